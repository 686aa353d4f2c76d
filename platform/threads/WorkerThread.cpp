/*
 * Runs work on a named thread and joins it, carrying any exception back to the caller.
 */
#include "platform/threads/WorkerThread.h"

#include <exception>
#include <thread>

#include "platform/threads/ThreadName.h"

namespace platform {

void RunOnWorkerThread(const char* name, const std::function<void()>& work) {
  std::exception_ptr raised;
  std::thread worker([&] {
    NameCurrentThread(name);
    try {
      work();
    } catch (...) {
      raised = std::current_exception();
    }
  });
  // Joining before reading raised makes the worker's write visible to this read.
  worker.join();
  if (raised) std::rethrow_exception(raised);
}

}  // namespace platform
