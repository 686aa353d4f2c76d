/*
 * Runs actions on the application object's thread, either waiting for them or posting them through
 * Qt's event queue.
 */
#include "platform/threads/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <utility>

namespace platform {

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // With no application object, every thread counts as the UI thread, so actions run in place.
  return app == nullptr || QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& action) {
  if (OnUiThread()) {
    action();
    return;
  }
  std::exception_ptr failure;
  // The exception is caught on the UI thread and rethrown here, since it cannot cross the event
  // queue.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        try {
          action();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void PostToUiThread(QObject* context, std::function<void()> action) {
  if (OnUiThread()) {
    action();
    return;
  }
  QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

}  // namespace platform
