#pragma once
// The file system as any POSIX system offers it: openat-family calls only, no unnamed
// files, no exchange rename, nothing read from /proc.

#include "platform/files/FileSystem.h"

namespace platform {

class PosixFileSystem : public FileSystem {
 public:
  int OpenFolder(const char* path) override;
  int CreateUnnamed(int folder, Attempt& attempt) override;
  Attempt NameUnnamed(int fd, int folder, const char* name) override;
  Attempt Exchange(int folder, const char* first, const char* second) override;
  Attempt RenameNoReplace(int folder, const char* from, const char* to) override;
  // The mask the process started with: POSIX can only read the mask by setting it, which
  // is safe only while the process has a single thread, before main.
  mode_t CreationMask() override;
  bool HasAccessList(int fd) override;
};

}  // namespace platform
