/*
 * Implements Folder's operations on an open directory descriptor, looking up, removing and
 * flushing names relative to fd_ with the *at calls. Holding combines Of with device-and-inode
 * comparisons to confirm that an already-open file is the one standing at the name.
 */
#include "platform/files/Folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileSystem.h"
#include "platform/files/Paths.h"
#include "platform/seam/TestSeam.h"

namespace platform {

Folder Folder::Of(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  // A bare name such as "a.txt" opens "." but keeps path_ empty, so Path() plus the name still
  // gives "a.txt".
  return Folder(TheFileSystem().OpenFolder(folder.empty() ? "." : folder.c_str()), folder);
}

namespace {

// Only device and inode are compared, so two names of one file match.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// The name itself is looked at first: either it is the file, or it is a link that leads
// to the file. Another user swapping the name between a link and a file meanwhile can
// then only make the answer "a link" (the stricter one) or make the check fail.
Folder Folder::Holding(const std::string& path, THandle file, bool& throughLink) {
  throughLink = false;
  const std::string base = ExtractFileName(path);
  struct stat opened {};
  if (base.empty() || file < 0 || ::fstat(file, &opened) != 0) return Folder();
  Folder folder = Of(path);
  struct stat atName {};
  if (!folder.IsOpen() || ::fstatat(folder.fd_, base.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0) {
    return Folder();
  }
  // The unfollowed entry is tried first, so throughLink is set only when the entry itself is a
  // link.
  if (SameFile(atName, opened)) return folder;
  struct stat followed {};
  if (S_ISLNK(atName.st_mode) && ::fstatat(folder.fd_, base.c_str(), &followed, 0) == 0 &&
      SameFile(followed, opened)) {
    throughLink = true;
    return folder;
  }
  return Folder();
}

dev_t Folder::Device() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? st.st_dev : 0;
}

bool Folder::OwnedByUser() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid();
}

bool Folder::FileExists(const std::string& name) const {
  struct stat st {};
  // The link is followed, so a link to a directory gives false.
  return !name.empty() && ::fstatat(fd_, name.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

bool Folder::Holds(const std::string& name, int fd) const {
  struct stat atName {};
  struct stat open {};
  return ::fstatat(fd_, name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && SameFile(atName, open);
}

void Folder::RemoveIfHolds(const std::string& name, int fd) const {
  // Holds does not follow links, so a link leading to the file is left alone.
  if (IsOpen() && Holds(name, fd)) ::unlinkat(fd_, name.c_str(), 0);
}

bool Folder::MayReplace(const std::string& name) const {
  struct stat st {};
  // Any lookup failure, not only a missing name, counts as replaceable.
  if (name.empty() || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (S_ISDIR(st.st_mode)) return false;
  return !S_ISREG(st.st_mode) ||
         (!detail::IsReadOnlyMode(st.st_mode) && !detail::IsHeldAt(fd_, name.c_str()));
}

bool Folder::Flush() const {
  if (detail::SeamFails(IoCall::DirectoryFlush)) return false;
  // fd_ may lack read access (O_PATH on Linux), which fsync cannot use, so a readable descriptor
  // of the same folder is opened.
  const int entries = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (entries < 0) return false;
  const bool flushed = ::fsync(entries) == 0;
  ::close(entries);
  return flushed;
}

void Folder::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting lets the destructor run safely after an explicit Close.
  fd_ = -1;
}

}  // namespace platform
