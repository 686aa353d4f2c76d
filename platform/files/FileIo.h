#pragma once
// Handle-based file functions. Every open is unshared: a second open of a file that is
// held (by this process or another) fails. A file without any write permission bit is
// read-only, for root as for anyone: it cannot be opened for writing, created over or
// deleted. Positions are 64-bit; counts are signed 32-bit as the callers use them.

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
// Creates, owner-only and locked, a new file in name's folder for a file that is to be put
// in place at name once it is whole: a file without a name where the file system allows
// it, else one under a hidden name nobody can guess. hiddenName receives the hidden name
// the file has or will have. Fails when a directory stands at name, where no file could
// ever be put.
THandle FileCreateHidden(const std::string& name, std::string& hiddenName);
// Puts the file open as handle, created by FileCreateHidden, in place at name in one
// step: it gets the mode a new file would get under the umask, but no permission that the
// file open as like (when given) lacks, always readable and writable by its owner; and it
// replaces whatever stands at name (a link is replaced, never followed). False when it
// could not, and also when the file then at name is not this one (another user renamed a
// file of theirs to the hidden name meanwhile).
bool FileRename(THandle handle, const std::string& hiddenName, const std::string& name,
                THandle like = -1);

// A handle on the folder that holds path, checked to hold the file open as file under
// that name. Through it the folder stays the same one when its name is later moved or
// replaced, by a link to another folder say. -1 when the folder cannot be opened, or
// when it no longer holds that file (it was swapped since the file was opened).
THandle FolderHolding(const std::string& path, THandle file);
// A path to name inside the folder held as folder, whatever that folder's name is now.
std::string PathInFolder(THandle folder, const std::string& name);
// Flushes the folder that holds name, so that a rename in it is on the disk; false on
// failure.
bool DirectoryFlush(const std::string& name);
// Removes the file open as handle from hiddenName if it stands there, a file this program
// created and has not put in place; never fails in a way a caller could act on.
void FileDiscard(THandle handle, const std::string& hiddenName);
// Returns the number of bytes moved, or -1 on failure.
int32_t FileRead(THandle handle, void* buffer, int32_t count);
int32_t FileWrite(THandle handle, const void* buffer, int32_t count);
// Returns the new position, or -1 on failure.
int64_t FileSeek(THandle handle, int64_t offset, int origin);
// Pushes what was written to the disk, so that a full disk shows before success is
// reported; false on failure.
bool FileFlush(THandle handle);
void FileClose(THandle handle);
// True when a file (not a directory) stands at name.
bool FileExists(const std::string& name);
// True when what stands at name may be replaced: a link, or a file that is neither
// read-only nor held open by anyone. Tells without changing anything.
bool MayReplace(const std::string& name);
// True when the file was deleted; fails on read-only and on held files.
bool DeleteFile(const std::string& name);
// The same deletion under the name the worker uses for its temporary files.
bool DeleteFileA(const std::string& name);

namespace detail {
// The byte count a transfer of count bytes may move once the test seam has had its say:
// all of it without a seam, fewer when it falls short, -1 when it fails.
int32_t AllowedCount(IoCall call, int32_t count);
// The unshared open behind FileOpen and TFileStream, reported to the seam as `call`;
// mode fmCreate goes to CreateExclusive. Returns a descriptor or -1.
int OpenUnshared(const std::string& name, int mode, IoCall call);
// The exclusive owner-only create behind FileCreate and TFileStream(fmCreate).
int CreateExclusive(const std::string& name, IoCall call);
// Plain transfers and seeks on a descriptor, without asking the seam: whole counts
// unless the end of the file or an error comes first; -1 when nothing moved.
int32_t ReadAll(int fd, void* buffer, int32_t count);
int32_t WriteAll(int fd, const void* buffer, int32_t count);
int64_t SeekTo(int fd, int64_t offset, int origin);
}  // namespace detail

}  // namespace platform
