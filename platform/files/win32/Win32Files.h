#pragma once
// What the Windows file layer shares: names in UTF-16 with the long-path prefix, the
// handle behind a descriptor, a file's identity, and removal through a handle of our own.
// Private to the file layer.

#include <windows.h>
// windows.h names DeleteFileA or DeleteFileW so; platform::DeleteFile keeps its own name.
#undef DeleteFile

#include <cstdint>
#include <string>

namespace platform {
namespace win32 {

// UTF-8 to UTF-16 and back; empty when the text is not well-formed.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// The name as Windows takes it from any caller: '/' turned to '\', made absolute against
// the current directory, and prefixed with \\?\ (\\?\UNC\ for a share), so that no part
// of it is reinterpreted and it may be longer than MAX_PATH. Empty on failure.
std::wstring LongPath(const std::string& path);
// The folder open as folder, in the same form: the path Windows reports for its handle,
// with every link on the way resolved, as noted when the folder was opened. The folder is
// held so that it cannot be renamed or removed, and this path stays its path.
std::wstring FolderPath(int folder);
// Notes the path of a folder just opened as folder, reached as path: the one Windows
// reports for its handle, or path itself where it reports none (Wine, for a path longer
// than MAX_PATH); and forgets it before the folder is closed.
void NoteFolder(int folder, const std::wstring& path);
void ForgetFolder(int folder);
// The path of a bare name in the folder open as folder; empty when name is not a bare name.
std::wstring PathIn(int folder, const std::string& name);

// The handle behind a descriptor (INVALID_HANDLE_VALUE for none), and a descriptor that
// owns handle (-1, with handle closed, when the C library has no room).
HANDLE OsHandle(int fd);
int AdoptHandle(HANDLE handle);

// Which file a handle reaches: the volume and the file's index on it.
struct FileId {
  DWORD volume = 0;
  uint64_t index = 0;
  DWORD attributes = 0;
  DWORD links = 0;
  DWORD reparseTag = 0;  // of a reparse point: which kind it is
  bool operator==(const FileId& other) const {
    return volume == other.volume && index == other.index;
  }
};
bool IdOf(HANDLE handle, FileId& id);
// The identity of what stands at path, a link itself or the file it leads to. Opens the
// name for its attributes only, which no share mode refuses, so a held file is seen too.
bool IdAt(const std::wstring& path, bool followLink, FileId& id);

// What stands there: a link (a symbolic link or a junction), a folder, a read-only file.
bool IsLink(const FileId& id);
bool IsDirectory(const FileId& id);
bool IsReadOnly(const FileId& id);

// Marks the file open as handle for deletion; it goes when its last handle is closed. The
// handle must have been opened with DELETE access.
bool DeleteThrough(HANDLE handle);

// Creates name in the folder open as folder exclusively and never through a link, unshared
// (share mode 0) and with DELETE access, so that the program alone reaches it and can remove
// it through its own handle, and registers it for removal on termination. attributes are
// the new file's (FILE_ATTRIBUTE_HIDDEN, say); ownerOnly gives it OwnerOnlySecurity,
// otherwise it gets what its folder hands down. -1 with errno on failure: EEXIST when the
// name is taken.
int CreateNewIn(int folder, const std::string& name, DWORD attributes, bool ownerOnly);

// A security descriptor whose list grants the user running the program, and no one else,
// full access to a new file; nullptr when it cannot be made (then a file gets its folder's
// inherited permissions).
SECURITY_ATTRIBUTES* OwnerOnlySecurity();
// Gives the file open as handle (with WRITE_DAC) the list of OwnerOnlySecurity.
bool MakeOwnerOnly(HANDLE handle);
// True when the user running the program owns the object open as handle: its owner is the
// user, or the owner the user's new objects get (the Administrators group, elevated).
bool OwnedByUser(HANDLE handle);

}  // namespace win32
}  // namespace platform
