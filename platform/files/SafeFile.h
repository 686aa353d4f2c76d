#pragma once
// A new file that takes its name only once it is whole: it is created in its folder
// without a name where the file system allows it, else under a hidden name nobody can
// guess, owner-only and locked; the caller writes it, flushes it and checks it; then it is
// put in place at its name in one step, or discarded. Whatever stood at the name stays as
// it was until then. The object owns the file: destroyed before it was put in place, it
// removes it.

#include <sys/types.h>

#include <string>

#include "platform/files/FileIo.h"
#include "platform/files/Folder.h"

namespace platform {

class SafeFile {
 public:
  // The file to be put in place at name in folder, which must stay open while this lives.
  SafeFile(const Folder& folder, std::string name);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Creates the file; false when it cannot be (a directory at the name, where no file
  // could ever be put; a folder that cannot be written).
  bool Create();
  // The open file, for reading and writing; negative before Create.
  THandle Handle() const { return fd_; }
  // The path of the hidden name the file has, or will be given just before it takes its
  // name.
  std::string HiddenPath() const { return folder_.Path() + hidden_; }

  // Pushes what was written to the disk, and has the next read of it come from the disk;
  // false on failure.
  bool Flush();
  // Puts the file in place at its name in one step, replacing whatever stands there (a
  // link is replaced, never followed). Its permission bits: ownerOnly gives readable and
  // writable by its owner alone; otherwise what a new file gets under the creation mask,
  // but nothing that the file open as like (when given) lacks, with like's group, and
  // always readable and writable by its owner. False when it could not, and also when the file then
  // at the name is not this one (another user renamed a file of theirs to the hidden name).
  // On Windows, where permissions are lists: ownerOnly gives a list that grants its owner
  // alone; otherwise the file keeps what its folder hands down, and like is not consulted.
  bool PutInPlace(THandle like, bool ownerOnly);
  // Removes the file if it was not put in place; the handle is closed either way.
  void Discard();

 private:
  bool CreateUnnamed();
  bool CreateHidden();
  bool GiveHiddenName();
  bool Rename();
  // The permission bits to put the file in place with; may give it like's group.
  mode_t AccessInPlace(THandle like, bool ownerOnly) const;

  const Folder& folder_;
  std::string name_;
  std::string hidden_;
  int fd_ = -1;
  bool unnamed_ = false;
  bool inPlace_ = false;
};

}  // namespace platform
