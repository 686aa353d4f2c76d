#include "platform/files/TerminationCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

namespace platform {

namespace {

// A conversion holds at most three files at once; the rest is headroom.
constexpr int kSlots = 8;

enum SlotState : int { kFree = 0, kChanging = 1, kArmed = 2 };

// One registered file. A slot's fields are written only while it is changing, and the
// generation counts every change: the handler takes a slot only when it saw it armed
// with the same generation before and after reading it, so it never acts on an entry
// that was being rewritten meanwhile.
struct Slot {
  std::atomic<int> state{kFree};
  std::atomic<unsigned> generation{0};
  int dirFd = -1;  // the folder that holds the file, so a later chdir does not matter
  dev_t device = 0;
  ino_t inode = 0;
  char baseName[NAME_MAX + 1] = {};
};

Slot slots[kSlots];
std::atomic<bool> installed{false};

// Runs in the signal handler: only async-signal-safe calls.
void RemoveRegisteredFiles() {
  for (Slot& slot : slots) {
    const unsigned before = slot.generation.load();
    if (slot.state.load() != kArmed) continue;
    const int dirFd = slot.dirFd;
    const dev_t device = slot.device;
    const ino_t inode = slot.inode;
    char baseName[sizeof slot.baseName];
    std::memcpy(baseName, slot.baseName, sizeof baseName);
    if (slot.state.load() != kArmed || slot.generation.load() != before) continue;
    struct stat st {};
    if (::fstatat(dirFd, baseName, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device &&
        st.st_ino == inode) {
      ::unlinkat(dirFd, baseName, 0);
    }
  }
}

}  // namespace

namespace {

// Set once the process is ending; counts the files being created and not yet registered.
std::atomic<bool> ending{false};
std::atomic<int> creating{0};

// Ends the program's creates first: none may begin from now on, and those under way are
// given a moment to register their file, so that the removal that follows sees it. The
// wait is bounded, as the create under way may be on the very thread that ends.
void StopCreatesAndRemoveFiles() {
  ending.store(true);
  constexpr int kWaitSteps = 100;
  const struct timespec step { 0, 1000000 };  // 1 ms
  for (int waited = 0; creating.load() > 0 && waited < kWaitSteps; ++waited) {
    ::nanosleep(&step, nullptr);
  }
  RemoveRegisteredFiles();
}

}  // namespace

bool BeginCreate() {
  creating.fetch_add(1);
  if (!ending.load()) return true;
  creating.fetch_sub(1);
  return false;
}

void EndCreate() {
  creating.fetch_sub(1);
}

void RemoveRegisteredFilesNow() {
  StopCreatesAndRemoveFiles();
}

namespace {

// The handler is installed with SA_RESETHAND: the raise below, delivered when the handler
// returns, ends the process the way the signal would have without us.
void OnTerminationSignal(int signal) {
  const int savedErrno = errno;
  StopCreatesAndRemoveFiles();
  ::raise(signal);
  errno = savedErrno;
}

// The signals whose default is to end the process and that can be caught, but those
// that stand for a fault of the program itself (SIGSEGV and the like), which are left to
// whatever handles them (a debugger, a sanitizer). The real-time signals are added when
// the handler is installed.
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGINT,  SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE,
    SIGALRM,   SIGABRT, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

std::vector<int> EndingSignals() {
  std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
#ifdef SIGRTMIN
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) signals.push_back(realTime);
#endif
  return signals;
}

}  // namespace

void InstallTerminationCleanup() {
  if (installed.exchange(true)) return;
  const std::vector<int> signals = EndingSignals();
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // On the thread that handles one of them the others wait. Another thread may still
  // handle a second signal at the same time; removing a file twice is harmless, since
  // each removal first checks that the file is still the registered one.
  for (int blocked : signals) sigaddset(&action.sa_mask, blocked);
  for (int handled : signals) {
    // A signal the program was started to ignore (nohup, a background job) stays ignored,
    // and one that something else already handles stays with it.
    struct sigaction previous {};
    if (::sigaction(handled, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
        (previous.sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    ::sigaction(handled, &action, nullptr);
  }
  // A write past the file-size limit then fails with EFBIG and takes the path of every
  // failed write: a box, and the files of the run removed.
  ::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Lets an armed slot go, unless another thread took it meanwhile.
void FreeSlot(Slot& slot) {
  int expected = kArmed;
  if (!slot.state.compare_exchange_strong(expected, kChanging)) return;
  slot.generation.fetch_add(1);
  ::close(slot.dirFd);
  slot.dirFd = -1;
  slot.state.store(kFree);
}

// Frees the slots whose file is gone from its name or was replaced there: nothing is left
// to remove for them, and a slot kept would wait for a file that took the name later.
void ForgetVanishedFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load() != kArmed) continue;
    struct stat st {};
    if (::fstatat(slot.dirFd, slot.baseName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == slot.device && st.st_ino == slot.inode) {
      continue;
    }
    FreeSlot(slot);
  }
}

}  // namespace

void RemoveOnTermination(int folder, const std::string& name, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) RemoveOnTermination(folder, name, st.st_dev, st.st_ino);
}

void RemoveOnTermination(int folder, const std::string& name, dev_t device, ino_t inode) {
  ForgetVanishedFiles();
  if (name.empty() || name.size() > NAME_MAX) return;
  for (Slot& slot : slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kChanging)) continue;
    slot.generation.fetch_add(1);
    // A folder of its own, so that the caller may close theirs.
    slot.dirFd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (slot.dirFd < 0) {
      slot.state.store(kFree);
      return;
    }
    slot.device = device;
    slot.inode = inode;
    std::memcpy(slot.baseName, name.c_str(), name.size() + 1);
    slot.state.store(kArmed);
    return;
  }
}

// Registration and forgetting happen on one thread at a time (the worker, or the UI
// thread between runs), so an armed slot's file can be read without taking the slot;
// only the slot that matches changes state, and the handler keeps seeing every other one.
void ForgetOnTermination(dev_t device, ino_t inode) {
  for (Slot& slot : slots) {
    if (slot.state.load() == kArmed && slot.device == device && slot.inode == inode) {
      FreeSlot(slot);
    }
  }
}

void ForgetOnTermination(int fd) {
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0) ForgetOnTermination(st.st_dev, st.st_ino);
}

}  // namespace platform
