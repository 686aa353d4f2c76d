// The safe target on Windows. Windows has no unnamed files, so the file is always created
// under a hidden name beside its name: a leading dot, a suffix nobody can guess and the
// hidden attribute. It is held unshared from its creation on, so nobody else can read,
// change, rename or remove it; and it is put in place by renaming that very handle,
// replacing what stands at the name in one step. A rename by handle cannot move another
// file, so the file at the name afterwards is this one without a second look.

#include <io.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "Win32Files.h"
#include "platform/files/RandomName.h"
#include "platform/files/SafeFile.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

// The native form of a long path (\\?\C:\... becomes \??\C:\...), which the rename by
// handle takes as the full name of the file's new place.
std::wstring NativePath(const std::wstring& longPath) {
  return L"\\??\\" + longPath.substr(4);
}

}  // namespace

SafeFile::SafeFile(const Folder& folder, std::string name)
    : folder_(folder), name_(std::move(name)) {}

SafeFile::~SafeFile() {
  Discard();
}

bool SafeFile::Create() {
  if (fd_ >= 0 || detail::SeamFails(IoCall::FileCreate) || !folder_.IsOpen() || name_.empty()) {
    return false;
  }
  win32::FileId standing;
  if (win32::IdAt(win32::PathIn(folder_.Fd(), name_), false, standing) &&
      win32::IsDirectory(standing) && !win32::IsLink(standing)) {
    return false;
  }
  return CreateHidden();
}

// The file gets what its folder hands down, as a new file there would: while it is
// written, being held unshared keeps everyone else out of it.
bool SafeFile::CreateHidden() {
  fd_ = CreateUnderHiddenName(name_, hidden_, [this](const std::string& candidate) {
    return win32::CreateNewIn(folder_.Fd(), candidate, FILE_ATTRIBUTE_HIDDEN, false);
  });
  return fd_ >= 0;
}

// Windows has no way to drop a file's cached pages, so the read-back that follows may
// come from the cache; the flush itself writes through to the medium.
bool SafeFile::Flush() {
  return fd_ >= 0 && !detail::SeamFails(IoCall::FileFlush) &&
         ::FlushFileBuffers(win32::OsHandle(fd_)) != 0;
}

// Its permissions: ownerOnly gives it a list that grants its owner alone; otherwise it
// keeps what its folder handed down, as any new file there (Windows lists cannot be cut
// down to what the source's list allows, so like is not consulted). The hidden attribute
// goes before the rename, so the file never stands hidden at its name.
bool SafeFile::PutInPlace(THandle, bool ownerOnly) {
  if (fd_ < 0 || inPlace_) return false;
  const HANDLE file = win32::OsHandle(fd_);
  if (ownerOnly && !win32::MakeOwnerOnly(file)) return false;
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return false;
  if (detail::SeamFails(IoCall::FileRename)) return false;
  inPlace_ = Rename();
  return inPlace_;
}

// Replaces what stands at the name, a link itself (never followed); a folder, a read-only
// file or a file someone has open refuses the rename and stays as it was. The rename and
// the end of the file's registration form one step for an end of the process: it removes
// the file before the rename or not at all.
bool SafeFile::Rename() {
  const std::wstring target = win32::PathIn(folder_.Fd(), name_);
  if (target.empty()) return false;
  // Windows refuses to replace a read-only file; asked here too, as Wine run by root would
  // not.
  win32::FileId standing;
  if (win32::IdAt(target, false, standing) && !win32::IsLink(standing) &&
      win32::IsReadOnly(standing)) {
    return false;
  }
  const std::wstring native = NativePath(target);
  const size_t nameBytes = native.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::copy(native.begin(), native.end(), rename->FileName);
  if (!BeginCreate()) return false;
  const bool renamed = ::SetFileInformationByHandle(win32::OsHandle(fd_), FileRenameInfo, rename,
                                                    static_cast<DWORD>(buffer.size())) != 0;
  if (renamed) ForgetOnTermination(fd_);
  EndCreate();
  return renamed;
}

void SafeFile::Discard() {
  if (fd_ < 0) return;
  if (!inPlace_) win32::DeleteThrough(win32::OsHandle(fd_));
  ForgetOnTermination(fd_);
  ::_close(fd_);
  fd_ = -1;
}

}  // namespace platform
