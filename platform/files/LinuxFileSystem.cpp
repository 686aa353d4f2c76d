#include "platform/files/LinuxFileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/Abilities.h"

namespace platform {

namespace {

// The errors by which a kernel or a file system says it lacks what was asked of it,
// rather than that this one attempt went wrong.
bool MeansUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EISDIR;
}

}  // namespace

int LinuxFileSystem::OpenFolder(const char* path) {
  // O_PATH needs no right to read the folder, only to pass through it.
  const int folder = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return folder >= 0 ? folder : PosixFileSystem::OpenFolder(path);
}

int LinuxFileSystem::CreateUnnamed(int folder, Attempt& attempt) {
  int fd;
  do {
    fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  } while (fd < 0 && errno == EINTR);
  attempt = fd >= 0                   ? Attempt::Done
            : MeansUnsupported(errno) ? Attempt::Unsupported
                                      : Attempt::Failed;
  return fd;
}

// A file without a name is linked by its descriptor: directly where the process may
// (AT_EMPTY_PATH wants the right to search any folder), else through its entry in
// /proc/self/fd. Without either the file cannot be named at all.
Attempt LinuxFileSystem::NameUnnamed(int fd, int folder, const char* name) {
  if (SeamOffers(FsAbility::DescriptorLinks)) {
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return Attempt::Done;
    if (errno == EEXIST) return Attempt::Failed;
  }
  if (!SeamOffers(FsAbility::ProcFiles)) return Attempt::Unsupported;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0) return Attempt::Done;
  return errno == ENOENT || errno == EPERM || MeansUnsupported(errno) ? Attempt::Unsupported
                                                                      : Attempt::Failed;
}

Attempt LinuxFileSystem::Exchange(int folder, const char* first, const char* second) {
  if (::renameat2(folder, first, folder, second, RENAME_EXCHANGE) == 0) return Attempt::Done;
  return MeansUnsupported(errno) ? Attempt::Unsupported : Attempt::Failed;
}

Attempt LinuxFileSystem::RenameNoReplace(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return Attempt::Done;
  if (!MeansUnsupported(errno)) return Attempt::Failed;
  return PosixFileSystem::RenameNoReplace(folder, from, to);
}

// The kernel shows the current mask in /proc; where /proc is not mounted (a container, a
// chroot), the mask the program started with.
mode_t LinuxFileSystem::CreationMask() {
  std::FILE* status =
      SeamOffers(FsAbility::ProcFiles) ? std::fopen("/proc/self/status", "re") : nullptr;
  if (status == nullptr) return PosixFileSystem::CreationMask();
  mode_t mask = PosixFileSystem::CreationMask();
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

// Linux keeps a file's access list in an extended attribute; a file with only the three
// classes of bits has none.
bool LinuxFileSystem::HasAccessList(int fd) {
  return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
}

FileSystem& TheFileSystem() {
  static LinuxFileSystem system;
  return system;
}

}  // namespace platform
