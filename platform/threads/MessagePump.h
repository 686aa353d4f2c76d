#pragma once
// The message pump long work calls between its blocks, so that the events of the thread
// it runs on are not held up. What pumping means belongs to whoever owns the thread's
// events: the window program installs its event loop's pump; without one, as in the
// console program, there is nothing to pump.

namespace platform {

// Handles every event waiting for the calling thread and returns once there is none.
// Only that thread's own events are touched: on the worker it never runs the window's.
void ProcessThreadMessages();

// Installs the function ProcessThreadMessages runs (null: none). Set once, before any
// worker starts.
void SetMessagePump(void (*pump)());

}  // namespace platform
