#pragma once
// What the file layer needs of the operating system beyond plain files: the abilities
// that some systems and file systems have and others lack. The portable implementation
// does everything with openat-family calls; the Linux one adds unnamed files, the
// exchange rename and the kernel's per-process files, and reports an attempt as
// unsupported where the file system at hand turns out not to have the ability. Callers
// then do without it (see Abilities.h), so which way is taken is found by trying, per
// file system, never by a file system's name.

#include <sys/types.h>

namespace platform {

// How an attempt to use an ability ended. Failed carries errno.
enum class Attempt { Done, Unsupported, Failed };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A descriptor for the folder at path, to be the base of *at calls; -1 on failure.
  virtual int OpenFolder(const char* path) = 0;
  // A new owner-only file without a name in folder, for reading and writing.
  virtual int CreateUnnamed(int folder, Attempt& attempt) = 0;
  // Gives the unnamed file open as fd the name in folder; never replaces a file.
  virtual Attempt NameUnnamed(int fd, int folder, const char* name) = 0;
  // Swaps the two names of folder in one step.
  virtual Attempt Exchange(int folder, const char* first, const char* second) = 0;
  // Renames from to to within folder, failing when to is taken.
  virtual Attempt RenameNoReplace(int folder, const char* from, const char* to) = 0;
  // The process's file-mode creation mask, learnt without changing it.
  virtual mode_t CreationMask() = 0;
  // True when the file open as fd grants access beyond its permission bits (an access
  // control list).
  virtual bool HasAccessList(int fd) = 0;
};

// The implementation for the system the program runs on.
FileSystem& TheFileSystem();

}  // namespace platform
