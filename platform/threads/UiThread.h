#pragma once
// Every widget belongs to the UI thread. Operations that the worker may ask for are
// carried out there for it, one at a time in the order asked, and the asking thread goes
// on only when the operation is done. What need not be waited for (a progress bar's new
// position, a line of the log) a control may post instead, in the same order.

#include <functional>

class QObject;

namespace platform {

bool OnUiThread();

// Runs action on the UI thread and returns when it has run. An exception it raises is
// passed back to the caller.
void RunOnUiThread(const std::function<void()>& action);

// Runs action on the UI thread without waiting for it: at once when called there, else
// posted, to run after everything the calling thread asked of the UI thread before it and
// before anything it asks later. It is dropped if context is destroyed first.
void PostToUiThread(QObject* context, std::function<void()> action);

}  // namespace platform
