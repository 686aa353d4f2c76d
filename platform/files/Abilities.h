#pragma once
// Which optional abilities each file system has: every one is assumed until an attempt on
// that file system reports it unsupported, and is then not tried there again. A test seam
// may take any of them away everywhere. Mode changes and locks are used through the two
// calls below, which tell a file system that cannot hold a permission or a lock from an
// attempt that failed.

#include <sys/types.h>

#include "platform/files/FileSystem.h"
#include "platform/seam/TestSeam.h"

namespace platform {

// False when the installed test seam takes the ability away.
bool SeamOffers(FsAbility ability);

// False when the seam takes the ability away or the file system on device was found to
// lack it.
bool Offers(dev_t device, FsAbility ability);
void NoteLacks(dev_t device, FsAbility ability);

// Gives the file open as fd the permission bits mode. Unsupported where the file system
// cannot hold them (FAT refuses, a FUSE file system may not implement it): there its
// mount options decide, which is not a failure.
Attempt SetMode(int fd, mode_t mode);

// Takes the exclusive lock that makes an open unshared. flock locks belong to the open
// file description, so two opens within this process exclude each other as well. Failed
// when someone holds the file; Unsupported where the file system has no locks (some
// network file systems), where the file is then used without one.
Attempt LockExclusive(int fd);

}  // namespace platform
