#include "channel/ConversionHost.h"

#include <atomic>
#include <cassert>

namespace {
// Set on the UI thread before any worker starts, read by the worker: atomic for the
// reads that a window made again by the tests could race with.
std::atomic<ConversionHost*> host{nullptr};
}  // namespace

void SetConversionHost(ConversionHost* newHost) {
  host.store(newHost);
}

ConversionHost& Host() {
  ConversionHost* current = host.load();
  assert(current != nullptr && "no window to report to");
  return *current;
}

void ReportCancelled(ConversionHost& host) {
  host.AddStatusLine("Conversion cancelled.");
}
