#include "platform/TerminationCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// A conversion holds at most three files at once; the rest is headroom.
constexpr int kSlots = 8;

enum SlotState : int { kFree = 0, kChanging = 1, kArmed = 2 };

// One registered file. The signal handler reads only armed slots, and a slot is armed only
// once every field is written, so the handler never sees a half-written entry.
struct Slot {
  std::atomic<int> state{kFree};
  int dirFd = -1;  // the folder that holds the file, so a later chdir does not matter
  dev_t device = 0;
  ino_t inode = 0;
  char baseName[NAME_MAX + 1] = {};
  char fullName[PATH_MAX] = {};
};

Slot slots[kSlots];
std::atomic<bool> installed{false};

// Runs in the signal handler: only async-signal-safe calls.
void RemoveRegisteredFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load() != kArmed) continue;
    struct stat st {};
    if (::fstatat(slot.dirFd, slot.baseName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == slot.device && st.st_ino == slot.inode) {
      ::unlinkat(slot.dirFd, slot.baseName, 0);
    }
  }
}

// The handler is installed with SA_RESETHAND: the raise below, delivered when the handler
// returns, ends the process the way the signal would have without us.
void OnTerminationSignal(int signal) {
  const int savedErrno = errno;
  RemoveRegisteredFiles();
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void InstallTerminationCleanup() {
  if (installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // While one of them is handled, the others wait: the files are removed only once.
  for (int blocked : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, blocked);
  for (int handled : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(handled, &action, nullptr);
}

void RemoveOnTermination(int fd, const std::string& name) {
  const std::string::size_type slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  struct stat st {};
  if (base.empty() || base.size() > NAME_MAX || name.size() >= PATH_MAX ||
      ::fstat(fd, &st) != 0) {
    return;
  }
  for (Slot& slot : slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kChanging)) continue;
    slot.dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (slot.dirFd < 0) {
      slot.state.store(kFree);
      return;
    }
    slot.device = st.st_dev;
    slot.inode = st.st_ino;
    std::memcpy(slot.baseName, base.c_str(), base.size() + 1);
    std::memcpy(slot.fullName, name.c_str(), name.size() + 1);
    slot.state.store(kArmed);
    return;
  }
}

void ForgetOnTermination(const std::string& name) {
  for (Slot& slot : slots) {
    int expected = kArmed;
    if (!slot.state.compare_exchange_strong(expected, kChanging)) continue;
    if (name != slot.fullName) {
      slot.state.store(kArmed);
      continue;
    }
    ::close(slot.dirFd);
    slot.dirFd = -1;
    slot.state.store(kFree);
  }
}

}  // namespace platform
