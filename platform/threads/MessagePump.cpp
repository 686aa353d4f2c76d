/*
 * Keeps the one pump in an atomic, stored with release and loaded with acquire, so any thread may
 * call it.
 */
#include "platform/threads/MessagePump.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<void (*)()> installedPump{nullptr};
}  // namespace

void ProcessThreadMessages() {
  if (auto* pump = installedPump.load(std::memory_order_acquire)) pump();
}

void SetMessagePump(void (*pump)()) {
  installedPump.store(pump, std::memory_order_release);
}

}  // namespace platform
