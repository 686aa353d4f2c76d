/*
 * Carries out the Windows side of the file layer: conversion between UTF-8 and UTF-16, prefixed
 * absolute paths, folder paths looked up by descriptor, file identities, removal through a handle,
 * and owner-only permissions. Names pass through Widen into LongPath or PathIn, and PathIn takes
 * its folder part from the table that NoteFolder fills and ForgetFolder empties under one mutex.
 * The user's token data is read once and cached in statics, which the permission functions at the
 * end rely on.
 */
#include "Win32Files.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <cwchar>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace win32 {

namespace {

// These are two forms of one prefix: a drive path gets the first, and a share path \\srv\share\x
// becomes \\?\UNC\srv\share\x, losing its own leading two backslashes.
constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

// Only the prefix's length of text is compared, so a text shorter than the prefix compares
// unequal.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The process token's information of one class, as the bytes Windows fills in.
std::vector<BYTE> TokenInformation(TOKEN_INFORMATION_CLASS kind) {
  // The first call has no buffer; it fails but reports the size needed. A size of 0 or a failed
  // second call leaves the result empty, which callers take as unknown.
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<BYTE> bytes(size);
  if (size == 0 || !::GetTokenInformation(token, kind, bytes.data(), size, &size)) bytes.clear();
  ::CloseHandle(token);
  return bytes;
}

// The user running the program, and the owner its new objects get; read once, as they do
// not change while it runs.
PSID UserSid() {
  // The SID points into the cached bytes, so it stays valid for the whole run; it is nullptr when
  // the token could not be read.
  static const std::vector<BYTE> user = TokenInformation(TokenUser);
  return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

PSID DefaultOwnerSid() {
  static const std::vector<BYTE> owner = TokenInformation(TokenOwner);
  return owner.empty() ? nullptr : reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
}

// The descriptor behind OwnerOnlySecurity: a protected list (nothing inherited from the
// folder) with one entry, full access for the user.
PSECURITY_DESCRIPTOR MakeOwnerOnlyDescriptor() {
  // The SID is turned into text to build D:P(A;;FA;;;<user SID>). That is a DACL, protected from
  // inheritance, with one allow entry granting all file access.
  PSID user = UserSid();
  LPWSTR sid = nullptr;
  if (user == nullptr || !::ConvertSidToStringSidW(user, &sid)) return nullptr;
  const std::wstring sddl = std::wstring(L"D:P(A;;FA;;;") + sid + L")";
  ::LocalFree(sid);
  // Windows allocates the descriptor, and the static in OwnerOnlySecurity holds it for the rest of
  // the run.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return nullptr;
  }
  return descriptor;
}

// The text a Windows call writes into a buffer of the size it asks for: such a call returns
// the length it wrote, or the size it needs when the buffer is too small. The size it
// asks for may change between calls (a folder renamed meanwhile), so it is asked again a
// few times. Empty on failure.
template <typename Call>
std::wstring Grown(Call call) {
  // As a trace, the buffer starts at 261 characters. If the call needs 300 it returns 300, so the
  // buffer becomes 301 and the call runs again. A return of 299 is below the size, so it is the
  // written length and the text is cut to it. A zero return, or a buffer too small on all four
  // attempts, gives empty.
  std::wstring text(MAX_PATH + 1, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = call(&text[0], static_cast<DWORD>(text.size()));
    if (length == 0) return std::wstring();
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.assign(length + 1, L'\0');
  }
  return std::wstring();
}

}  // namespace

// With MB_ERR_INVALID_CHARS, any ill-formed byte fails the whole conversion, so the result is
// empty rather than holding replacement characters. The first call only measures.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, &wide[0], length);
  return wide;
}

// It measures and then converts, as Widen does; under WC_ERR_INVALID_CHARS an unpaired surrogate
// fails it and gives empty.
std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size,
                                           nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string narrow(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, &narrow[0], length,
                        nullptr, nullptr);
  return narrow;
}

std::wstring LongPath(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.empty()) return std::wstring();
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (StartsWith(wide, kLongPrefix)) return wide;
  const std::wstring full = Grown([&wide](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  });
  if (full.empty()) return std::wstring();
  if (StartsWith(full, L"\\\\.\\")) return std::wstring();  // a device, never a file of ours
  if (StartsWith(full, L"\\\\")) return kLongUncPrefix + full.substr(2);
  return kLongPrefix + full;
}

namespace {

// Maps a folder descriptor to the path noted when it was opened; the mutex guards it for callers
// on several threads.
std::mutex folderPathsMutex;
std::unordered_map<int, std::wstring> folderPaths;

std::wstring FinalPath(HANDLE handle) {
  // FILE_NAME_NORMALIZED with VOLUME_NAME_DOS yields the \\?\-prefixed drive or UNC form, the same
  // form LongPath produces.
  std::wstring path = Grown([handle](wchar_t* buffer, DWORD size) {
    return ::GetFinalPathNameByHandleW(handle, buffer, size,
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  return path;
}

}  // namespace

void NoteFolder(int folder, const std::wstring& path) {
  // Windows' own path is preferred because the links on the way are resolved in it; the path used
  // to open serves only when the handle reports none.
  std::wstring final = FinalPath(OsHandle(folder));
  if (final.empty()) final = path;
  if (!final.empty() && final.back() == L'\\') final.pop_back();  // names are joined with one
  const std::lock_guard<std::mutex> lock(folderPathsMutex);
  folderPaths[folder] = final;
}

void ForgetFolder(int folder) {
  const std::lock_guard<std::mutex> lock(folderPathsMutex);
  folderPaths.erase(folder);
}

std::wstring FolderPath(int folder) {
  {
    const std::lock_guard<std::mutex> lock(folderPathsMutex);
    const auto known = folderPaths.find(folder);
    if (known != folderPaths.end()) return known->second;
  }
  return FinalPath(OsHandle(folder));
}

std::wstring PathIn(int folder, const std::string& name) {
  // Empty names, the dot entries, and any name containing '/', '\' or ':' are refused, which gives
  // empty.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string::npos) {
    return std::wstring();
  }
  const std::wstring base = Widen(name);
  const std::wstring path = FolderPath(folder);
  // A name that is not well-formed UTF-8, or a folder with no known path, also gives empty.
  if (base.empty() || path.empty()) return std::wstring();
  return path + L"\\" + base;
}

HANDLE OsHandle(int fd) {
  // A negative descriptor is answered without asking the C library.
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

int AdoptHandle(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  // On success the descriptor owns the handle, and closing it closes the handle. On failure the
  // handle is closed here, so the caller never has to.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

bool IdOf(HANDLE handle, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  // The index joins the two 32-bit halves: high 1 and low 5 give 0x100000005. Only volume and
  // index form the identity; attributes and link count ride along for the tests below.
  id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.attributes = info.dwFileAttributes;
  id.links = info.nNumberOfLinks;
  id.reparseTag = 0;
  // The tag is asked for only on a reparse point. Any other file, or a failed request, keeps 0,
  // which IsLink reads as not a link.
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if ((id.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    id.reparseTag = tag.ReparseTag;
  }
  return true;
}

bool IdAt(const std::wstring& path, bool followLink, FileId& id) {
  if (path.empty()) return false;
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well. When not following,
  // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself rather than its target.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdOf(handle, id);
  ::CloseHandle(handle);
  return known;
}

// Other reparse points (deduplicated or cloud files) are files in their own right.
bool IsLink(const FileId& id) {
  return (id.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (id.reparseTag == IO_REPARSE_TAG_SYMLINK || id.reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

bool IsDirectory(const FileId& id) {
  return (id.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsReadOnly(const FileId& id) {
  return (id.attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool DeleteThrough(HANDLE handle) {
  // An INVALID_HANDLE_VALUE fails at once, without calling Windows.
  FILE_DISPOSITION_INFO disposition{TRUE};  // its one member, DeleteFile
  return handle != INVALID_HANDLE_VALUE &&
         ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition);
}

SECURITY_ATTRIBUTES* OwnerOnlySecurity() {
  // Function statics are built once, on the first call, even when threads race to it.
  // bInheritHandle FALSE keeps the handles created with it out of child processes.
  static PSECURITY_DESCRIPTOR descriptor = MakeOwnerOnlyDescriptor();
  static SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  return descriptor == nullptr ? nullptr : &attributes;
}

bool MakeOwnerOnly(HANDLE handle) {
  SECURITY_ATTRIBUTES* security = OwnerOnlySecurity();
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  // Only the DACL of that descriptor is applied, with the protected flag, so entries the folder
  // would hand down are dropped. Passing null for owner, group and SACL leaves those unchanged.
  if (security == nullptr ||
      !::GetSecurityDescriptorDacl(security->lpSecurityDescriptor, &present, &list, &defaulted)) {
    return false;
  }
  return ::SetSecurityInfo(handle, SE_FILE_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, list, nullptr) == ERROR_SUCCESS;
}

bool OwnedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  PSID user = UserSid();
  PSID defaultOwner = DefaultOwnerSid();
  // The owner pointer points into the descriptor, so it is compared before the descriptor is
  // freed. An owner matching either SID counts.
  const bool own =
      owner != nullptr && ((user != nullptr && ::EqualSid(owner, user)) ||
                           (defaultOwner != nullptr && ::EqualSid(owner, defaultOwner)));
  ::LocalFree(descriptor);
  return own;
}

}  // namespace win32
}  // namespace platform
