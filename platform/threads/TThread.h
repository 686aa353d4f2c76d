#pragma once
// A worker thread in the shape the conversion uses: created running, Execute on the new
// thread, and OnTerminate on the UI thread once Execute has returned or raised (the
// exception is kept, not passed on).
//
// The object may be deleted from its own OnTerminate: by then Execute has returned and
// the thread no longer touches the object; the destructor then waits only for the thread
// to end, which waits for nothing on the UI thread, so the wait is short and cannot
// deadlock.

#include <exception>
#include <functional>
#include <memory>

namespace platform {

// The one priority the program gives its worker; 3 on the scale of seven that the
// platform's thread class knows, from idle (0) to time-critical (6).
enum TThreadPriority {
  tpNormal = 3,
};

class TThread {
 public:
  using TNotifyEvent = std::function<void(TThread* sender)>;

  // Starts the thread (raising EThread when it cannot be started). With createSuspended
  // false, Execute begins as soon as the code that made the object has returned to the
  // UI thread's event loop, so a derived object is always fully built first. The program
  // never creates a thread suspended; one that is waits until it is deleted.
  explicit TThread(bool createSuspended);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void SetPriority(TThreadPriority priority);

  void SetOnTerminate(TNotifyEvent handler) { onTerminate_ = std::move(handler); }

  // What Execute raised, if anything.
  std::exception_ptr FatalException() const { return fatalException_; }

 protected:
  virtual void Execute() = 0;

 private:
  struct Shared;
  void Run();
  void DoTerminate();

  std::shared_ptr<Shared> shared_;
  TNotifyEvent onTerminate_;
  std::exception_ptr fatalException_;
};

// How many TThread threads have been started and not yet finished: a thread counts from
// its start until it has run Execute and posted its OnTerminate (or has left without
// running it). While this is not 0 the process must not be torn down around the thread.
int RunningThreadCount();

}  // namespace platform
