// Removal on termination, Windows: Ctrl+C, Ctrl+Break, the console window closed, a log
// off or a shut down reach the program through its console control handler, which runs on
// a thread of its own. A registered file that the program still holds open (unshared, so
// nobody else can have renamed or replaced it) is removed through that handle; one it has
// closed is removed by its name, if the name still leads to the same file. The handler
// then passes the event on, and Windows' own handler ends the process as it would have
// without us (exit status STATUS_CONTROL_C_EXIT).

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "Win32Files.h"
#include "platform/files/TerminationCleanup.h"

namespace platform {

namespace {

// A conversion holds at most three files at once; the rest is headroom.
constexpr int kSlots = 8;
// How long an end of the process waits for a create or a rename under way to finish.
constexpr std::chrono::seconds kStepWait{2};

// A slot keeps the handle's value, never a duplicate: a duplicate would hold the file
// open, and unshared, after the program closed it. Before the handle is used it is checked
// to still reach the registered file, as a closed handle's value may have been reused.
struct Slot {
  std::atomic<bool> armed{false};
  HANDLE file = INVALID_HANDLE_VALUE;
  win32::FileId id;
  std::wstring path;
};

Slot slots[kSlots];
std::atomic<bool> installed{false};
std::atomic<bool> ending{false};
// Held across a create up to its registration, a rename up to the end of its
// registration, and every change of the slots; the end of the process takes it too, so
// it never sees a step half done.
std::recursive_timed_mutex steps;

void RemoveFile(const Slot& slot) {
  win32::FileId id;
  if (win32::IdOf(slot.file, id) && id == slot.id) {
    win32::DeleteThrough(slot.file);
    return;
  }
  const HANDLE named = ::CreateFileW(slot.path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return;
  if (win32::IdOf(named, id) && id == slot.id) win32::DeleteThrough(named);
  ::CloseHandle(named);
}

void RemoveRegisteredFiles() {
  for (const Slot& slot : slots) {
    if (slot.armed.load()) RemoveFile(slot);
  }
}

// Stops every create from now on and removes the files. A step under way is waited for,
// within bounds: the step may be stuck on a share that no longer answers.
void StopCreatesAndRemoveFiles() {
  const bool locked = steps.try_lock_for(kStepWait);
  ending.store(true);
  RemoveRegisteredFiles();
  if (locked) steps.unlock();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      StopCreatesAndRemoveFiles();
      break;
    default:
      break;
  }
  return FALSE;  // on to the next handler: in the end Windows' own, which ends the process
}

void FreeSlot(Slot& slot) {
  slot.armed.store(false);
  slot.file = INVALID_HANDLE_VALUE;
  slot.path.clear();
}

// Frees the slots whose file is gone: closed by the program and gone from its name, or
// replaced there. Nothing is left to remove for them, and slots kept would crowd out the
// files registered later.
void ForgetVanishedFiles() {
  for (Slot& slot : slots) {
    if (!slot.armed.load()) continue;
    win32::FileId id;
    if ((win32::IdOf(slot.file, id) && id == slot.id) ||
        (win32::IdAt(slot.path, false, id) && id == slot.id)) {
      continue;
    }
    FreeSlot(slot);
  }
}

}  // namespace

void InstallTerminationCleanup() {
  if (installed.exchange(true)) return;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RemoveRegisteredFilesNow() {
  StopCreatesAndRemoveFiles();
}

bool BeginCreate() {
  steps.lock();
  if (!ending.load()) return true;
  steps.unlock();
  return false;
}

void EndCreate() {
  steps.unlock();
}

void RemoveOnTermination(int folder, const std::string& name, int fd) {
  win32::FileId id;
  const HANDLE file = win32::OsHandle(fd);
  const std::wstring path = win32::PathIn(folder, name);
  if (path.empty() || !win32::IdOf(file, id)) return;
  const std::lock_guard<std::recursive_timed_mutex> lock(steps);
  ForgetVanishedFiles();
  for (Slot& slot : slots) {
    if (slot.armed.load()) continue;
    slot.file = file;
    slot.id = id;
    slot.path = path;
    slot.armed.store(true);
    return;
  }
}

void ForgetOnTermination(int fd) {
  win32::FileId id;
  if (!win32::IdOf(win32::OsHandle(fd), id)) return;
  const std::lock_guard<std::recursive_timed_mutex> lock(steps);
  for (Slot& slot : slots) {
    if (slot.armed.load() && slot.id == id) FreeSlot(slot);
  }
}

}  // namespace platform
