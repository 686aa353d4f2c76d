#pragma once
// The file system as Linux offers it: unnamed files (O_TMPFILE), renames that exchange or
// refuse to replace (renameat2), folders opened without reading them (O_PATH), and the
// creation mask read from /proc. Each falls back to the portable way where the kernel, the
// file system or a missing /proc does not allow it.

#include "platform/files/PosixFileSystem.h"

namespace platform {

class LinuxFileSystem : public PosixFileSystem {
 public:
  int OpenFolder(const char* path) override;
  int CreateUnnamed(int folder, Attempt& attempt) override;
  Attempt NameUnnamed(int fd, int folder, const char* name) override;
  Attempt Exchange(int folder, const char* first, const char* second) override;
  Attempt RenameNoReplace(int folder, const char* from, const char* to) override;
  mode_t CreationMask() override;
  bool HasAccessList(int fd) override;
};

}  // namespace platform
