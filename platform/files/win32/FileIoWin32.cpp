// The handle functions over the Win32 API. An unshared open is an open with share mode 0,
// which Windows itself enforces against every other open, in this process or another. A
// descriptor is the C library's, made from the Windows handle, so THandle stays an int;
// transfers and seeks go to the handle directly, in binary, with 64-bit positions.

#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "Win32Files.h"
#include "platform/files/FileIo.h"
#include "platform/files/Folder.h"
#include "platform/files/Paths.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

// Makes room for an exclusive create at name in folder, as on Linux: a link goes, and so
// does a file of the user's own with a single link that is neither read-only nor held.
// Anything else stays and the create fails. The name is opened for deletion unshared,
// never following a link: that open fails when anyone has the file open (stricter than a
// lock, but a file open elsewhere cannot be deleted on Windows anyway), and what is
// deleted is exactly what was judged.
bool ClearForCreate(int folder, const std::string& name) {
  const std::wstring path = win32::PathIn(folder, name);
  if (path.empty()) return false;
  const HANDLE standing = ::CreateFileW(
      path.c_str(), DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (standing == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  win32::FileId id;
  const bool removable = win32::IdOf(standing, id) &&
                         (win32::IsLink(id) || (!win32::IsDirectory(id) && !win32::IsReadOnly(id) &&
                                                id.links == 1 && win32::OwnedByUser(standing)));
  const bool removed = removable && win32::DeleteThrough(standing);
  // Ours was the only handle, so the name is free once it is closed.
  ::CloseHandle(standing);
  return removed;
}

DWORD AccessFor(int mode) {
  switch (mode & 3) {
    case fmOpenWrite:
      return GENERIC_WRITE;
    case fmOpenReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

}  // namespace

namespace win32 {

int CreateNewIn(int folder, const std::string& name, DWORD attributes, bool ownerOnly) {
  const std::wstring path = PathIn(folder, name);
  if (path.empty()) {
    errno = EINVAL;
    return -1;
  }
  if (!BeginCreate()) {
    errno = EINTR;
    return -1;
  }
  // CREATE_NEW with the reparse point flag fails on any name that is taken, a link
  // included, instead of creating the file the link points to.
  const HANDLE created = ::CreateFileW(
      path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0,
      ownerOnly ? OwnerOnlySecurity() : nullptr, CREATE_NEW,
      (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  const DWORD error = ::GetLastError();
  const int fd = AdoptHandle(created);
  // Registered at once: an end of the process from here on removes it.
  if (fd >= 0) RemoveOnTermination(folder, name, fd);
  EndCreate();
  if (fd < 0) {
    errno = created == INVALID_HANDLE_VALUE &&
                    (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                ? EEXIST
                : EACCES;
  }
  return fd;
}

}  // namespace win32

namespace detail {

int OpenUnshared(const std::string& name, int mode, IoCall call) {
  if (mode == fmCreate) {
    const Folder folder = Folder::Of(name);
    return CreateExclusive(folder.Fd(), ExtractFileName(name), call);
  }
  if (SeamFails(call)) return -1;
  const std::wstring path = win32::LongPath(name);
  if (path.empty()) return -1;
  const HANDLE file = ::CreateFileW(path.c_str(), AccessFor(mode), 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // Only files on a disk: a pipe or a console would block the first read for good. A
  // read-only file is refused for writing here too, not only by Windows: an open that
  // does not enforce it (Wine run by root) must not get around the rule.
  win32::FileId id;
  const bool writing = (mode & 3) != fmOpenRead;
  if (::GetFileType(file) != FILE_TYPE_DISK || !win32::IdOf(file, id) || win32::IsDirectory(id) ||
      (writing && win32::IsReadOnly(id))) {
    ::CloseHandle(file);
    return -1;
  }
  return win32::AdoptHandle(file);
}

int CreateExclusive(int folder, const std::string& name, IoCall call) {
  if (SeamFails(call)) return -1;
  if (folder < 0 || name.empty() || !ClearForCreate(folder, name)) return -1;
  return CreateNewAt(folder, name);
}

int CreateNewAt(int folder, const std::string& name) {
  return win32::CreateNewIn(folder, name, 0, true);
}

// The C library's mode of a read-only file lacks the write bit, as on POSIX.
bool IsReadOnlyMode(unsigned mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Held means open by anyone in a way that refuses a reader: an unshared open refuses it.
bool IsHeldAt(int folder, const char* name) {
  const std::wstring path = win32::PathIn(folder, name);
  if (path.empty()) return false;
  const HANDLE probe = ::CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

int32_t ReadAll(int fd, void* buffer, int32_t count) {
  const HANDLE file = win32::OsHandle(fd);
  if (file == INVALID_HANDLE_VALUE || count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!::ReadFile(file, out + done, static_cast<DWORD>(count - done), &n, nullptr)) {
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t WriteAll(int fd, const void* buffer, int32_t count) {
  const HANDLE file = win32::OsHandle(fd);
  if (file == INVALID_HANDLE_VALUE || count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!::WriteFile(file, in + done, static_cast<DWORD>(count - done), &n, nullptr) || n == 0) {
      return done > 0 ? done : -1;
    }
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t SeekTo(int fd, int64_t offset, int origin) {
  const HANDLE file = win32::OsHandle(fd);
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD method = FILE_BEGIN;
  if (origin == soFromCurrent) method = FILE_CURRENT;
  if (origin == soFromEnd) method = FILE_END;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(file, distance, &position, method)) return -1;
  return position.QuadPart;
}

}  // namespace detail

void FileClose(THandle handle) {
  if (handle >= 0) ::_close(handle);
}

bool FileExists(const std::string& name) {
  win32::FileId id;
  return win32::IdAt(win32::LongPath(name), true, id) && !win32::IsDirectory(id);
}

// A file registered for removal on termination is held unshared by the program, so the
// open below fails on it: nothing registered is deleted by name here.
bool DeleteFile(const std::string& name) {
  if (detail::SeamFails(IoCall::DeleteFile)) return false;
  const std::wstring path = win32::LongPath(name);
  if (path.empty()) return false;
  const HANDLE file =
      ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  win32::FileId id;
  const bool deleted = win32::IdOf(file, id) && !win32::IsDirectory(id) && !win32::IsReadOnly(id) &&
                       win32::DeleteThrough(file);
  ::CloseHandle(file);
  return deleted;
}

}  // namespace platform
