#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/Abilities.h"
#include "platform/files/Folder.h"
#include "platform/files/Paths.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

bool IsReadOnly(const struct stat& st) {
  return detail::IsReadOnlyMode(st.st_mode);
}

// Makes room for an exclusive create at name in folder: a link goes, and so does a
// regular file of the user's own with a single link that is neither read-only nor held (a
// file the user would expect to be overwritten). Anything else stays, and the create
// fails: another user's file, a file with other names, a directory, a pipe.
bool ClearForCreate(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  const bool removable =
      S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
                              !IsReadOnly(st) && !detail::IsHeldAt(folder, name.c_str()));
  if (!removable) return false;
  return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

}  // namespace

namespace detail {

int OpenUnshared(const std::string& name, int mode, IoCall call) {
  if (mode == fmCreate) {
    const Folder folder = Folder::Of(name);
    return CreateExclusive(folder.Fd(), ExtractFileName(name), call);
  }
  if (SeamFails(call)) return -1;
  if (name.empty()) return -1;

  const bool writing = (mode & 3) != fmOpenRead;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return -1;
  // Only regular files: a pipe or a terminal would block the first read for good.
  if (!S_ISREG(st.st_mode)) return -1;
  if (writing && IsReadOnly(st)) return -1;

  // Non-blocking, so that a pipe put in the file's place since the test above cannot hold
  // the open itself; the check after the open refuses it.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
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
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      LockExclusive(fd) == Attempt::Failed) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int CreateExclusive(int folder, const std::string& name, IoCall call) {
  if (SeamFails(call)) return -1;
  if (folder < 0 || name.empty() || !ClearForCreate(folder, name)) return -1;
  return CreateNewAt(folder, name);
}

// A name that appeared since the way was cleared fails the create (EEXIST) instead of
// being written through.
int CreateNewAt(int folder, const std::string& name) {
  if (!BeginCreate()) {
    errno = EINTR;
    return -1;
  }
  int fd;
  do {
    fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  // Registered at once: an end of the process from here on removes it.
  if (fd >= 0) RemoveOnTermination(folder, name, fd);
  EndCreate();
  if (fd < 0) return -1;
  // The umask may have taken the owner's own bits; a file the owner cannot write would
  // then be read-only by our own rule and could not even be deleted.
  if (SetMode(fd, S_IRUSR | S_IWUSR) == Attempt::Failed || LockExclusive(fd) == Attempt::Failed) {
    const int error = errno == EEXIST ? EIO : errno;
    ForgetOnTermination(fd);
    ::unlinkat(folder, name.c_str(), 0);
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool IsReadOnlyMode(unsigned mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The probe opens the name itself, so it never follows a link and never blocks on a
// pipe. Only a lock that is taken counts: where locks cannot be had at all (some network
// file systems refuse them), the file is not held by anyone.
bool IsHeldAt(int folder, const char* name) {
  const int probe = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (probe < 0) return false;
  const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(probe);
  return held;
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

void FileClose(THandle handle) {
  if (handle >= 0) ::close(handle);
}

bool FileExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& name) {
  if (detail::SeamFails(IoCall::DeleteFile)) return false;
  struct stat st {};
  if (name.empty() || ::lstat(name.c_str(), &st) != 0) return false;
  // Deleted or not, a file the program created is no longer its to remove on a signal:
  // after a failed delete it may be anyone's, and its name may be taken again.
  ForgetOnTermination(st.st_dev, st.st_ino);
  if (S_ISDIR(st.st_mode)) return false;
  // A read-only file, or one that someone holds open unshared, cannot be deleted, as on
  // the platform whose rules the program follows.
  if (S_ISREG(st.st_mode) && (IsReadOnly(st) || detail::IsHeldAt(AT_FDCWD, name.c_str()))) {
    return false;
  }
  return ::unlink(name.c_str()) == 0;
}

}  // namespace platform
