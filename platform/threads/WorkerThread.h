#pragma once
// A worker thread in plain C++, for a program without an event loop: the work runs on a
// new thread that carries a name for debuggers, and the caller waits for it.

#include <functional>

namespace platform {

// Runs work on a new thread named name and returns once that thread has ended. What work
// raises is raised again here; so is the error of a thread that cannot be started.
void RunOnWorkerThread(const char* name, const std::function<void()>& work);

}  // namespace platform
