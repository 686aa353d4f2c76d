#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/files/Paths.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

IoVerdict AskSeam(IoCall call, int64_t count) {
  TestSeam* seam = InstalledTestSeam();
  return seam ? seam->OnIo(call, count) : IoVerdict{};
}

bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Takes the exclusive lock that makes an open unshared. flock locks belong to the open
// file description, so two opens within this process exclude each other as well.
bool LockExclusive(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// True when another open file description holds the file's lock. The probe opens the name
// itself, so it never follows a link and never blocks on a pipe. Only a lock that is
// taken counts: where locks cannot be had at all (some network file systems refuse them
// on a file open for reading), the file is not held by anyone.
bool IsHeld(const std::string& name) {
  const int probe = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (probe < 0) return false;
  const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(probe);
  return held;
}

// True when name is the file open as fd (same device and inode), not followed if a link.
bool IsFileAt(const std::string& name, int fd) {
  struct stat atName {};
  struct stat open {};
  return ::lstat(name.c_str(), &atName) == 0 && ::fstat(fd, &open) == 0 &&
         atName.st_dev == open.st_dev && atName.st_ino == open.st_ino;
}

// Makes room for an exclusive create at name: a link goes, and so does a regular file of
// the user's own with a single link that is neither read-only nor held (a file the user
// would expect to be overwritten). Anything else stays, and the create fails: another
// user's file, a file with other names, a directory, a pipe.
bool ClearForCreate(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT;
  const bool removable =
      S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
                              !IsReadOnly(st) && !IsHeld(name));
  if (!removable) return false;
  return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

// Creates name exclusively, owner-only, never through a link, and locks it. A name that
// appeared meanwhile fails the create (EEXIST) instead of being written through.
int CreateNew(const std::string& name) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // The umask may have taken the owner's own bits; a file the owner cannot write would
  // then be read-only by our own rule and could not even be deleted.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || !LockExclusive(fd)) {
    ::close(fd);
    ::unlink(name.c_str());
    return -1;
  }
  RemoveOnTermination(fd, name);
  return fd;
}

// The mode a file created with 0666 gets under the process's umask, read from the kernel
// so that the umask is never changed to learn it.
mode_t ModeUnderUmask() {
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return static_cast<mode_t>(0666 & ~mask);
}

// A name no one can guess, for the hidden file beside a target.
std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::memcpy(bytes, &now, std::min(sizeof bytes, sizeof now));
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

// The longest part of a target's name that a hidden name keeps: with the leading dot, the
// dot before the suffix and the suffix, it stays within 255 bytes.
constexpr std::string::size_type kHiddenBaseMax = 200;

std::string FolderOf(const std::string& name) {
  const std::string folder = ExtractFilePath(name);
  return folder.empty() ? "." : folder;
}

// Moves the file open as handle from hiddenName to name in one step. A rename moves
// whatever has the hidden name, and in a folder where others may rename files that may no
// longer be our file; so what stood at name is exchanged with it, not removed, until the
// file at name is known to be ours, and is put back otherwise. Where the file system
// cannot exchange, a plain rename is checked the same way, and a wrong file is at least
// taken off the name again.
bool PutInPlace(int fd, const std::string& hiddenName, const std::string& name) {
  const char* hidden = hiddenName.c_str();
  const char* target = name.c_str();
  struct stat standing {};
  const bool occupied = ::lstat(target, &standing) == 0;
  if (occupied && S_ISDIR(standing.st_mode)) return false;

  if (occupied && ::renameat2(AT_FDCWD, hidden, AT_FDCWD, target, RENAME_EXCHANGE) == 0) {
    if (!IsFileAt(target, fd)) {
      ::renameat2(AT_FDCWD, hidden, AT_FDCWD, target, RENAME_EXCHANGE);
      return false;
    }
    // The hidden name now holds what stood at the name before, a link never followed.
    ForgetOnTermination(hiddenName);
    ::unlink(hidden);
    return true;
  }
  const bool exchangeUnsupported = occupied && (errno == EINVAL || errno == ENOSYS);
  if (occupied && !exchangeUnsupported) return false;

  if (::rename(hidden, target) != 0) return false;
  ForgetOnTermination(hiddenName);
  if (IsFileAt(target, fd)) return true;
  if (!occupied) ::renameat2(AT_FDCWD, target, AT_FDCWD, hidden, RENAME_NOREPLACE);
  return false;
}

}  // namespace

namespace detail {

int32_t AllowedCount(IoCall call, int32_t count) {
  const IoVerdict verdict = AskSeam(call, count);
  switch (verdict.kind) {
    case IoVerdict::Proceed:
      return count;
    case IoVerdict::Fail:
      return -1;
    case IoVerdict::Short:
      return std::max<int32_t>(0, count - verdict.shortBy);
  }
  return count;
}

int OpenUnshared(const std::string& name, int mode, IoCall call) {
  if (mode == fmCreate) return CreateExclusive(name, call);
  if (AskSeam(call, 0).kind == IoVerdict::Fail) return -1;
  if (name.empty()) return -1;

  const bool writing = (mode & 3) != fmOpenRead;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return -1;
  // Only regular files: a pipe or a terminal would block the first read for good.
  if (!S_ISREG(st.st_mode)) return -1;
  if (writing && IsReadOnly(st)) return -1;

  // Non-blocking, so that a pipe put in the file's place since the test above cannot hold
  // the open itself; the check after the open refuses it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  if ((mode & 3) == fmOpenWrite) {
    flags |= O_WRONLY;
  } else if ((mode & 3) == fmOpenReadWrite) {
    flags |= O_RDWR;
  } else {
    flags |= O_RDONLY;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !LockExclusive(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int CreateExclusive(const std::string& name, IoCall call) {
  if (AskSeam(call, 0).kind == IoVerdict::Fail) return -1;
  if (name.empty() || !ClearForCreate(name)) return -1;
  return CreateNew(name);
}

int32_t ReadAll(int fd, void* buffer, int32_t count) {
  if (fd < 0 || count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t WriteAll(int fd, const void* buffer, int32_t count) {
  if (fd < 0 || count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, in + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? done : -1;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t SeekTo(int fd, int64_t offset, int origin) {
  if (fd < 0) return -1;
  int whence = SEEK_SET;
  if (origin == soFromCurrent) whence = SEEK_CUR;
  if (origin == soFromEnd) whence = SEEK_END;
  const off_t pos = ::lseek(fd, static_cast<off_t>(offset), whence);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

}  // namespace detail

THandle FileOpen(const std::string& name, int mode) {
  return detail::OpenUnshared(name, mode & 0xF, IoCall::FileOpen);
}

THandle FileCreate(const std::string& name) {
  return detail::CreateExclusive(name, IoCall::FileCreate);
}

THandle FileCreateHidden(const std::string& name, std::string& hiddenName) {
  hiddenName.clear();
  if (AskSeam(IoCall::FileCreate, 0).kind == IoVerdict::Fail) return -1;
  const std::string base = ExtractFileName(name);
  struct stat st {};
  if (base.empty() || (::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return -1;
  const std::string folder = ExtractFilePath(name);
  // The hidden name is the target's, cut short enough that the dot and the suffix still
  // fit the file system's limit of 255 bytes for a name.
  const std::string hiddenBase = "." + base.substr(0, kHiddenBaseMax) + ".";

  // First choice: a file without any name, which nothing else can reach and which a kill
  // cannot leave behind. It gets the hidden name only when it is put in place.
  const int unnamed =
      ::open(FolderOf(name).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (unnamed >= 0) {
    if (::fchmod(unnamed, S_IRUSR | S_IWUSR) != 0 || !LockExclusive(unnamed)) {
      ::close(unnamed);
      return -1;
    }
    hiddenName = folder + hiddenBase + RandomSuffix();
    return unnamed;
  }

  // Where the file system has no unnamed files, a new name nobody can guess. Another
  // name is tried only when one is taken; every other failure is final.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string candidate = folder + hiddenBase + RandomSuffix();
    const int fd = CreateNew(candidate);
    if (fd >= 0) {
      hiddenName = candidate;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

bool FileRename(THandle handle, const std::string& hiddenName, const std::string& name,
                THandle like) {
  struct stat own {};
  if (handle < 0 || ::fstat(handle, &own) != 0) return false;
  // A file made from a private one stays as private: others get no more than they have
  // of the file it was made from.
  mode_t mode = ModeUnderUmask();
  struct stat model {};
  if (like >= 0) {
    if (::fstat(like, &model) != 0) return false;
    mode &= model.st_mode;
  }
  if (::fchmod(handle, (mode & 0777) | S_IRUSR | S_IWUSR) != 0) return false;
  // An unnamed file is given its hidden name now, right before the rename.
  if (own.st_nlink == 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hiddenName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return false;
    }
    RemoveOnTermination(handle, hiddenName);
  }
  if (AskSeam(IoCall::FileRename, 0).kind == IoVerdict::Fail) return false;
  return PutInPlace(handle, hiddenName, name);
}

THandle FolderHolding(const std::string& path, THandle file) {
  const std::string base = ExtractFileName(path);
  if (base.empty() || file < 0) return -1;
  const int dir = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  // The name is followed like the open that made file followed it.
  struct stat atName {};
  struct stat opened {};
  if (::fstatat(dir, base.c_str(), &atName, 0) != 0 || ::fstat(file, &opened) != 0 ||
      atName.st_dev != opened.st_dev || atName.st_ino != opened.st_ino) {
    ::close(dir);
    return -1;
  }
  return dir;
}

std::string PathInFolder(THandle folder, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

bool DirectoryFlush(const std::string& name) {
  if (AskSeam(IoCall::DirectoryFlush, 0).kind == IoVerdict::Fail) return false;
  const int dir = ::open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool flushed = ::fsync(dir) == 0;
  ::close(dir);
  return flushed;
}

void FileDiscard(THandle handle, const std::string& hiddenName) {
  if (hiddenName.empty()) return;
  if (IsFileAt(hiddenName, handle)) ::unlink(hiddenName.c_str());
  ForgetOnTermination(hiddenName);
}

int32_t FileRead(THandle handle, void* buffer, int32_t count) {
  if (count < 0) return -1;
  const int32_t allowed = detail::AllowedCount(IoCall::FileRead, count);
  return allowed < 0 ? -1 : detail::ReadAll(handle, buffer, allowed);
}

int32_t FileWrite(THandle handle, const void* buffer, int32_t count) {
  if (count < 0) return -1;
  const int32_t allowed = detail::AllowedCount(IoCall::FileWrite, count);
  return allowed < 0 ? -1 : detail::WriteAll(handle, buffer, allowed);
}

int64_t FileSeek(THandle handle, int64_t offset, int origin) {
  if (AskSeam(IoCall::FileSeek, 0).kind == IoVerdict::Fail) return -1;
  return detail::SeekTo(handle, offset, origin);
}

bool FileFlush(THandle handle) {
  if (AskSeam(IoCall::FileFlush, 0).kind == IoVerdict::Fail || handle < 0) return false;
  return ::fsync(handle) == 0;
}

void FileClose(THandle handle) {
  if (handle >= 0) ::close(handle);
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool MayReplace(const std::string& name) {
  struct stat st {};
  if (name.empty() || ::lstat(name.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) return false;
  return !S_ISREG(st.st_mode) || (!IsReadOnly(st) && !IsHeld(name));
}

bool DeleteFile(const std::string& name) {
  if (AskSeam(IoCall::DeleteFile, 0).kind == IoVerdict::Fail) return false;
  // Deleted or not, a file the program created is no longer its to remove on a signal:
  // after a failed delete it may be anyone's, and its name may be taken again.
  ForgetOnTermination(name);
  struct stat st {};
  if (name.empty() || ::lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // A read-only file, or one that someone holds open unshared, cannot be deleted, as on
  // the platform whose rules the program follows.
  if (S_ISREG(st.st_mode) && (IsReadOnly(st) || IsHeld(name))) return false;
  return ::unlink(name.c_str()) == 0;
}

bool DeleteFileA(const std::string& name) {
  return DeleteFile(name);
}

}  // namespace platform
