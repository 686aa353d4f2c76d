#include "platform/files/Abilities.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Lacking {
  dev_t device;
  unsigned abilities;  // one bit per FsAbility found missing
};

std::mutex lackingMutex;
std::vector<Lacking> lacking;

unsigned Bit(FsAbility ability) {
  return 1U << static_cast<unsigned>(ability);
}

dev_t DeviceOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_dev : 0;
}

}  // namespace

bool SeamOffers(FsAbility ability) {
  TestSeam* seam = InstalledTestSeam();
  return seam == nullptr || seam->Offers(ability);
}

bool Offers(dev_t device, FsAbility ability) {
  if (!SeamOffers(ability)) return false;
  const std::lock_guard<std::mutex> lock(lackingMutex);
  for (const Lacking& entry : lacking) {
    if (entry.device == device) return (entry.abilities & Bit(ability)) == 0;
  }
  return true;
}

void NoteLacks(dev_t device, FsAbility ability) {
  const std::lock_guard<std::mutex> lock(lackingMutex);
  for (Lacking& entry : lacking) {
    if (entry.device == device) {
      entry.abilities |= Bit(ability);
      return;
    }
  }
  lacking.push_back({device, Bit(ability)});
}

Attempt SetMode(int fd, mode_t mode) {
  const dev_t device = DeviceOf(fd);
  if (!Offers(device, FsAbility::ModeChanges)) return Attempt::Unsupported;
  if (::fchmod(fd, mode) == 0) return Attempt::Done;
  // The file is the caller's own, so a refusal means the file system cannot store the mode.
  if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP) {
    NoteLacks(device, FsAbility::ModeChanges);
    return Attempt::Unsupported;
  }
  return Attempt::Failed;
}

Attempt LockExclusive(int fd) {
  const dev_t device = DeviceOf(fd);
  if (!Offers(device, FsAbility::Locks)) return Attempt::Unsupported;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Attempt::Done;
  if (errno == EWOULDBLOCK || errno == EINTR) return Attempt::Failed;
  // No locks to be had this time (a network file system whose lock service is away): the
  // file is used without one, and the next open asks again.
  if (errno == ENOLCK) return Attempt::Unsupported;
  if (errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP || errno == EINVAL) {
    NoteLacks(device, FsAbility::Locks);
    return Attempt::Unsupported;
  }
  return Attempt::Failed;
}

}  // namespace platform
