#pragma once
// Handle-based file functions. Every open is unshared: a second open of a file that is
// held (by this process or another) fails. A file without any write permission bit is
// read-only, for root as for anyone: it cannot be opened for writing, created over or
// deleted. Positions are 64-bit; counts are signed 32-bit as the callers use them.
// On Windows an open is unshared by share mode 0, so nobody else may even read a held
// file, and read-only is the file's read-only attribute.

#include <cstdint>
#include <string>

namespace platform {

enum class IoCall;

using THandle = int;  // negative when an open failed

constexpr int fmOpenRead = 0x0000;
constexpr int fmOpenWrite = 0x0001;
constexpr int fmOpenReadWrite = 0x0002;
constexpr int fmCreate = 0xFFFF;

// Seek origins.
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

// Opens an existing file; negative on failure.
THandle FileOpen(const std::string& name, int mode);
// Creates the file for reading and writing, owner-only (0600 whatever the umask); negative
// on failure. What stands at name is first removed when it is a link, or a regular file of
// the user's own with a single link that nobody holds; anything else fails the create.
// The new file is created exclusively and never through a link.
THandle FileCreate(const std::string& name);
// Returns the number of bytes moved, or -1 on failure.
int32_t FileRead(THandle handle, void* buffer, int32_t count);
int32_t FileWrite(THandle handle, const void* buffer, int32_t count);
// Returns the new position, or -1 on failure.
int64_t FileSeek(THandle handle, int64_t offset, int origin);
void FileClose(THandle handle);
// True when a file (not a directory) stands at name.
bool FileExists(const std::string& name);
// True when the file was deleted; fails on read-only and on held files.
bool DeleteFile(const std::string& name);

namespace detail {
// True when the installed test seam makes the operation fail.
bool SeamFails(IoCall call);
// The byte count a transfer of count bytes may move once the test seam has had its say:
// all of it without a seam, fewer when it falls short, -1 when it fails.
int32_t AllowedCount(IoCall call, int32_t count);
// The unshared open behind FileOpen and TFileStream, reported to the seam as `call`;
// mode fmCreate goes to CreateExclusive. Returns a descriptor or -1.
int OpenUnshared(const std::string& name, int mode, IoCall call);
// The exclusive owner-only create behind FileCreate and TFileStream(fmCreate), of the
// file name in the folder open as folder.
int CreateExclusive(int folder, const std::string& name, IoCall call);
// Creates name in folder exclusively, owner-only (where the file system holds modes),
// never through a link, locks it (where it has locks) and registers it for removal on
// termination. -1 with errno on failure: EEXIST when the name is taken.
int CreateNewAt(int folder, const std::string& name);
// True for a file without any write permission bit.
bool IsReadOnlyMode(unsigned mode);
// True when another open file description holds the lock of name in folder.
bool IsHeldAt(int folder, const char* name);
// Plain transfers and seeks on a descriptor, without asking the seam: whole counts
// unless the end of the file or an error comes first; -1 when nothing moved.
int32_t ReadAll(int fd, void* buffer, int32_t count);
int32_t WriteAll(int fd, const void* buffer, int32_t count);
int64_t SeekTo(int fd, int64_t offset, int origin);
}  // namespace detail

}  // namespace platform
