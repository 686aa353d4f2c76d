#include "platform/files/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// Read while the program is still starting, on its only thread: umask can only be read
// by setting it, and another thread creating a file meanwhile would get the wrong mask.
const mode_t startingMask = [] {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}();

}  // namespace

int PosixFileSystem::OpenFolder(const char* path) {
#ifdef O_SEARCH
  const int searchOnly = ::open(path, O_SEARCH | O_DIRECTORY | O_CLOEXEC);
  if (searchOnly >= 0) return searchOnly;
#endif
  return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int PosixFileSystem::CreateUnnamed(int, Attempt& attempt) {
  attempt = Attempt::Unsupported;
  return -1;
}

Attempt PosixFileSystem::NameUnnamed(int, int, const char*) {
  return Attempt::Unsupported;
}

Attempt PosixFileSystem::Exchange(int, const char*, const char*) {
  return Attempt::Unsupported;
}

// Without a rename that refuses to replace, the name is tested first; the gap between the
// test and the rename is the price of portability, and the names involved are ones no
// one can guess.
Attempt PosixFileSystem::RenameNoReplace(int folder, const char* from, const char* to) {
  struct stat st {};
  if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return Attempt::Failed;
  }
  return ::renameat(folder, from, folder, to) == 0 ? Attempt::Done : Attempt::Failed;
}

mode_t PosixFileSystem::CreationMask() {
  return startingMask;
}

// POSIX has no call to read access lists; a system with them has its own implementation.
bool PosixFileSystem::HasAccessList(int) {
  return false;
}

#ifndef __linux__
FileSystem& TheFileSystem() {
  static PosixFileSystem posix;
  return posix;
}
#endif

}  // namespace platform
