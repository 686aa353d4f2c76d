#include "platform/files/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/Abilities.h"
#include "platform/files/FileSystem.h"
#include "platform/files/RandomName.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/seam/TestSeam.h"

namespace platform {

namespace {

// The random part of the probe's name.
constexpr std::string::size_type kSuffixLength = 8;

// An unnamed file is only of use if it can be named once whole: the file system must
// have links, and the process a way to link a file by its descriptor. That is found out
// for each file by naming an empty unnamed file beside it and removing it again: a few
// calls, and always true of the folder at hand, whatever was mounted there before.
bool UnnamedFilesWork(const Folder& folder) {
  const dev_t device = folder.Device();
  if (!Offers(device, FsAbility::UnnamedFiles) || !Offers(device, FsAbility::Links)) return false;
  FileSystem& system = TheFileSystem();
  Attempt attempt = Attempt::Failed;
  const int probe = system.CreateUnnamed(folder.Fd(), attempt);
  if (attempt == Attempt::Unsupported) NoteLacks(device, FsAbility::UnnamedFiles);
  if (probe < 0) return false;
  const std::string name = ".zcn-probe." + RandomLetters(kSuffixLength);
  // Named for an instant only; a signal meanwhile must not leave it behind either.
  RemoveOnTermination(folder.Fd(), name, probe);
  const bool mayName = BeginCreate();
  const Attempt named =
      mayName ? system.NameUnnamed(probe, folder.Fd(), name.c_str()) : Attempt::Failed;
  if (mayName) EndCreate();
  if (named == Attempt::Done) folder.RemoveIfHolds(name, probe);
  ForgetOnTermination(probe);
  ::close(probe);
  return named == Attempt::Done;
}

}  // namespace

SafeFile::SafeFile(const Folder& folder, std::string name)
    : folder_(folder), name_(std::move(name)) {}

SafeFile::~SafeFile() {
  Discard();
}

bool SafeFile::Create() {
  if (fd_ >= 0 || detail::SeamFails(IoCall::FileCreate) || !folder_.IsOpen() || name_.empty()) {
    return false;
  }
  struct stat standing {};
  if (::fstatat(folder_.Fd(), name_.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(standing.st_mode)) {
    return false;
  }
  return CreateUnnamed() || CreateHidden();
}

// First choice: a file without any name, which nothing else can reach and which a kill
// cannot leave behind. It gets its hidden name only when it is put in place.
bool SafeFile::CreateUnnamed() {
  if (!UnnamedFilesWork(folder_)) return false;
  Attempt attempt = Attempt::Failed;
  const int fd = TheFileSystem().CreateUnnamed(folder_.Fd(), attempt);
  if (fd < 0) return false;
  if (SetMode(fd, S_IRUSR | S_IWUSR) == Attempt::Failed || LockExclusive(fd) == Attempt::Failed) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  unnamed_ = true;
  hidden_ = HiddenNameFor(name_);
  return true;
}

// Where there are no unnamed files, a new name nobody can guess, created exclusively.
bool SafeFile::CreateHidden() {
  fd_ = CreateUnderHiddenName(name_, hidden_, [this](const std::string& candidate) {
    return detail::CreateNewAt(folder_.Fd(), candidate);
  });
  return fd_ >= 0;
}

// Once on the disk, the file's pages are let go from the cache, so that what is read
// back next comes from the medium itself: a file system that misplaced a write (FAT
// through FUSE has been seen to) shows it there, not in the cache that holds what the
// program meant to write. Letting go is advice a system may ignore, never a failure.
bool SafeFile::Flush() {
  if (fd_ < 0 || detail::SeamFails(IoCall::FileFlush) || ::fsync(fd_) != 0) return false;
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
  return true;
}

// A file made from another stays as private: others get no more than they have of the
// file it was made from. That takes the same group as well as no more bits: a new file
// gets the user's group (or a set-group folder's), whose members may not be able to read
// the source. Where the source's group cannot be given to it, its group gets nothing and
// everyone else no more than the source's group has. A source whose access goes beyond
// its bits (an access list) gives a file of its owner's alone.
mode_t SafeFile::AccessInPlace(THandle like, bool ownerOnly) const {
  constexpr mode_t kOwner = S_IRUSR | S_IWUSR;
  if (ownerOnly) return kOwner;
  mode_t mode = 0666 & ~TheFileSystem().CreationMask();
  if (like < 0) return (mode & 0777) | kOwner;
  struct stat model {};
  struct stat own {};
  if (::fstat(like, &model) != 0 || ::fstat(fd_, &own) != 0 ||
      TheFileSystem().HasAccessList(like)) {
    return kOwner;
  }
  mode &= model.st_mode;
  if (own.st_gid != model.st_gid && ::fchown(fd_, static_cast<uid_t>(-1), model.st_gid) != 0) {
    const mode_t groupMayHave = (model.st_mode & S_IRWXG) >> 3;
    mode &= ~(S_IRWXG | (S_IRWXO & ~groupMayHave));
  }
  return (mode & 0777) | kOwner;
}

bool SafeFile::PutInPlace(THandle like, bool ownerOnly) {
  if (fd_ < 0 || inPlace_) return false;
  if (SetMode(fd_, AccessInPlace(like, ownerOnly)) == Attempt::Failed) return false;
  if (unnamed_ && !GiveHiddenName()) return false;
  if (detail::SeamFails(IoCall::FileRename)) return false;
  inPlace_ = Rename();
  return inPlace_;
}

// An unnamed file is given its hidden name right before the rename.
bool SafeFile::GiveHiddenName() {
  RemoveOnTermination(folder_.Fd(), hidden_, fd_);
  if (!BeginCreate()) return false;
  const Attempt named = TheFileSystem().NameUnnamed(fd_, folder_.Fd(), hidden_.c_str());
  EndCreate();
  if (named != Attempt::Done) {
    ForgetOnTermination(fd_);
    return false;
  }
  unnamed_ = false;
  return true;
}

// Moves the file from its hidden name to its name in one step. A rename moves whatever has
// the hidden name, and in a folder where others may rename files that may no longer be
// this file; so what stood at the name is exchanged with it, not removed, until the file
// at the name is known to be this one, and is put back otherwise. Where the file system
// cannot exchange, a plain rename is checked the same way, and a wrong file is at least
// taken off the name again.
bool SafeFile::Rename() {
  FileSystem& system = TheFileSystem();
  const int folder = folder_.Fd();
  const char* hidden = hidden_.c_str();
  const char* name = name_.c_str();
  struct stat standing {};
  const bool occupied = ::fstatat(folder, name, &standing, AT_SYMLINK_NOFOLLOW) == 0;
  if (occupied && S_ISDIR(standing.st_mode)) return false;

  const dev_t device = folder_.Device();
  if (occupied && Offers(device, FsAbility::ExchangeRename)) {
    // What stood at the name comes to the hidden name, to be removed there; a signal in
    // between removes it too, rather than leave it under a name no one knows.
    RemoveOnTermination(folder, hidden_, standing.st_dev, standing.st_ino);
    const Attempt exchanged = system.Exchange(folder, hidden, name);
    if (exchanged == Attempt::Done && folder_.Holds(name_, fd_)) {
      // The hidden name now holds what stood at the name before, a link never followed.
      ForgetOnTermination(fd_);
      ::unlinkat(folder, hidden, 0);
      ForgetOnTermination(standing.st_dev, standing.st_ino);
      return true;
    }
    if (exchanged == Attempt::Done) system.Exchange(folder, hidden, name);
    ForgetOnTermination(standing.st_dev, standing.st_ino);
    if (exchanged != Attempt::Unsupported) return false;
    NoteLacks(device, FsAbility::ExchangeRename);
  }

  // A name that was free is taken only if it still is: whatever appeared there since is
  // not something the user chose to replace.
  const bool renamed = occupied ? ::renameat(folder, hidden, folder, name) == 0
                                : system.RenameNoReplace(folder, hidden, name) == Attempt::Done;
  if (!renamed) return false;
  ForgetOnTermination(fd_);
  if (folder_.Holds(name_, fd_)) return true;
  if (!occupied) system.RenameNoReplace(folder, name, hidden);
  return false;
}

void SafeFile::Discard() {
  if (fd_ < 0) return;
  if (!inPlace_ && !unnamed_) folder_.RemoveIfHolds(hidden_, fd_);
  ForgetOnTermination(fd_);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
