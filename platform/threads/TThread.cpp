#include "platform/threads/TThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <atomic>

#include "platform/files/Exceptions.h"
#include "platform/seam/TestSeam.h"
#include "platform/threads/MessagePump.h"
#include "platform/threads/UiThread.h"

namespace platform {

namespace {

QThread::Priority ToQtPriority(TThreadPriority) {
  return QThread::NormalPriority;
}

// Constant-initialized and without a destructor, so that it stays readable to the very
// end of the process, from any thread and from an exit hook.
std::atomic<int> runningThreads{0};

// Counts the thread it is made on as running until it is destroyed there.
class RunningThread {
 public:
  RunningThread() = default;
  RunningThread(const RunningThread&) = delete;
  RunningThread& operator=(const RunningThread&) = delete;
  ~RunningThread() { runningThreads.fetch_sub(1); }
};

// The pump of a thread with a Qt event queue: its own events, never another thread's.
void ProcessQtEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

}  // namespace

// What the running thread and the object share. The thread keeps it alive on its own,
// so the object may go while the thread is still on its way out.
struct TThread::Shared {
  QSemaphore released;                 // Execute may begin
  std::atomic<bool> abandoned{false};  // the object is gone: run nothing more for it
  std::atomic<bool> executed{false};   // Execute has returned or raised
  QPointer<QThread> thread;            // deletes itself on the UI thread once finished
};

TThread::TThread(bool createSuspended) : shared_(std::make_shared<Shared>()) {
  // Long work on these threads pumps their Qt events.
  SetMessagePump(&ProcessQtEvents);
  TestSeam* seam = InstalledTestSeam();
  if (seam != nullptr && seam->FailThreadStart()) throw EThread("Thread creation error");

  std::shared_ptr<Shared> shared = shared_;
  // Counted from before the start, so that no moment of the thread's life goes uncounted;
  // the thread itself takes the count back as it leaves.
  runningThreads.fetch_add(1);
  shared->thread = QThread::create([this, shared] {
    const RunningThread counted;
    shared->released.acquire();
    if (shared->abandoned) return;
    Run();
  });
  // The QThread object lives on the UI thread and removes itself there once its thread
  // has ended, whether or not this object still exists.
  QObject::connect(shared->thread, &QThread::finished, shared->thread, &QObject::deleteLater);
  shared->thread->start();
  if (!shared->thread->isRunning()) {
    // Still gated, so the body never ran and never will: the count is taken back here.
    runningThreads.fetch_sub(1);
    delete shared->thread;
    shared->thread = nullptr;
    throw EThread("Thread creation error");
  }
  if (!createSuspended) {
    // Let Execute begin once the creating code is back in the event loop: by then the
    // derived object is complete and its OnTerminate is attached.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [shared] { shared->released.release(); },
        Qt::QueuedConnection);
  }
}

TThread::~TThread() {
  shared_->abandoned = true;
  // Still gated or still in Execute: release it, so that it leaves `this`.
  if (!shared_->executed) shared_->released.release();
  // Then wait for the thread to end. Once Execute has returned the thread waits for
  // nothing on this thread, so this is short; without it the program could go on to end
  // and take Qt down while the thread is still on its way out.
  if (!shared_->thread.isNull()) shared_->thread->wait();
}

int RunningThreadCount() {
  return runningThreads.load();
}

void TThread::SetPriority(TThreadPriority priority) {
  if (shared_->thread != nullptr && shared_->thread->isRunning()) {
    shared_->thread->setPriority(ToQtPriority(priority));
  }
}

// On the new thread.
void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    fatalException_ = std::current_exception();
  }
  std::shared_ptr<Shared> shared = shared_;
  shared->executed = true;
  // The finished notification runs on the UI thread; the thread does not wait for it,
  // so the handler may delete this object and the UI thread never waits for us.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, shared] {
        if (!shared->abandoned) DoTerminate();
      },
      Qt::QueuedConnection);
}

void TThread::DoTerminate() {
  // The handler may delete this object, and with it onTerminate_: call a copy, so that
  // the handler itself outlives the deletion.
  const TNotifyEvent handler = onTerminate_;
  if (handler) handler(this);
}

}  // namespace platform
