// The folder on Windows is held by a handle that shares reading and writing but not
// deletion: while the program holds it, nobody can rename or remove it, so the path that
// Windows reports for the handle stays the folder's, and every name is reached through
// that path. Links within it are judged by opening the name itself (the reparse point),
// never what it leads to.

#include <io.h>

#include "Win32Files.h"
#include "platform/files/Folder.h"
#include "platform/files/Paths.h"
#include "platform/seam/TestSeam.h"

namespace platform {

Folder Folder::Of(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const std::wstring wide = win32::LongPath(folder.empty() ? "." : folder);
  if (wide.empty()) return Folder();
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Folder();
  win32::FileId id;
  if (!win32::IdOf(handle, id) || !win32::IsDirectory(id)) {
    ::CloseHandle(handle);
    return Folder();
  }
  const int fd = win32::AdoptHandle(handle);
  if (fd < 0) return Folder();
  win32::NoteFolder(fd, wide);
  return Folder(fd, folder);
}

// As on Linux, the name itself is looked at first: either it is the file, or it is a link
// that leads to the file.
Folder Folder::Holding(const std::string& path, THandle file, bool& throughLink) {
  throughLink = false;
  const std::string base = ExtractFileName(path);
  win32::FileId opened;
  if (base.empty() || !win32::IdOf(win32::OsHandle(file), opened)) return Folder();
  Folder folder = Of(path);
  const std::wstring atName = folder.IsOpen() ? win32::PathIn(folder.fd_, base) : std::wstring();
  win32::FileId standing;
  if (!win32::IdAt(atName, false, standing)) return Folder();
  if (standing == opened) return folder;
  win32::FileId followed;
  if (win32::IsLink(standing) && win32::IdAt(atName, true, followed) && followed == opened) {
    throughLink = true;
    return folder;
  }
  return Folder();
}

// The volume's serial number stands for the device.
dev_t Folder::Device() const {
  win32::FileId id;
  return win32::IdOf(win32::OsHandle(fd_), id) ? static_cast<dev_t>(id.volume) : 0;
}

bool Folder::OwnedByUser() const {
  return IsOpen() && win32::OwnedByUser(win32::OsHandle(fd_));
}

bool Folder::FileExists(const std::string& name) const {
  win32::FileId id;
  return IsOpen() && win32::IdAt(win32::PathIn(fd_, name), true, id) && !win32::IsDirectory(id);
}

bool Folder::Holds(const std::string& name, int fd) const {
  win32::FileId atName;
  win32::FileId open;
  return IsOpen() && win32::IdAt(win32::PathIn(fd_, name), false, atName) &&
         win32::IdOf(win32::OsHandle(fd), open) && atName == open;
}

// Files of ours are held unshared, so they are removed through their own handle (opened
// with DELETE access); the name goes when that handle is closed.
void Folder::RemoveIfHolds(const std::string& name, int fd) const {
  if (Holds(name, fd)) win32::DeleteThrough(win32::OsHandle(fd));
}

bool Folder::MayReplace(const std::string& name) const {
  win32::FileId id;
  if (!IsOpen() || !win32::IdAt(win32::PathIn(fd_, name), false, id)) return true;
  if (win32::IsLink(id)) return true;
  if (win32::IsDirectory(id)) return false;
  return !win32::IsReadOnly(id) && !detail::IsHeldAt(fd_, name.c_str());
}

// Flushing a folder needs a handle that may write to it; where Windows refuses that
// (some file systems, shares), the rename rests on the file system's own journal.
bool Folder::Flush() const {
  if (detail::SeamFails(IoCall::DirectoryFlush)) return false;
  const std::wstring path = win32::FolderPath(fd_);
  if (path.empty()) return false;
  const HANDLE entries = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entries == INVALID_HANDLE_VALUE) return false;
  const bool flushed = ::FlushFileBuffers(entries) != 0;
  ::CloseHandle(entries);
  return flushed;
}

void Folder::Close() {
  if (fd_ >= 0) {
    win32::ForgetFolder(fd_);
    ::_close(fd_);
  }
  fd_ = -1;
}

}  // namespace platform
