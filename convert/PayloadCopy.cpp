/*
 * A writer thread copies an in-memory payload to a stream as Ready announces how much of it is in
 * place, taking a CRC-32 of each byte it writes. The caller raises the end with Ready, then calls
 * Finish to drain what is ready and collect the outcome, or lets the destructor drop the rest.
 * ready_, closing_ and dropping_ are shared under mutex_; outcome_ and raised_ are read only after
 * the thread has been joined.
 */
#include "convert/PayloadCopy.h"

#include <climits>

#include "compress/PayloadCheck.h"

PayloadCopy::PayloadCopy(platform::TStream& destination, const uint8_t* payload)
    : destination_(destination), payload_(payload), writer_([this] { WriteAll(); }) {}

PayloadCopy::~PayloadCopy() {
  Stop(false);
}

void PayloadCopy::Ready(int64_t end) {
  std::lock_guard<std::mutex> lock(mutex_);
  ready_ = end;
  changed_.notify_all();
}

PayloadCopy::Outcome PayloadCopy::Finish() {
  Stop(true);
  if (raised_) std::rethrow_exception(raised_);
  return outcome_;
}

void PayloadCopy::Stop(bool drain) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (!drain) dropping_ = true;
    changed_.notify_all();
  }
  if (writer_.joinable()) writer_.join();
}

// The thread: writes each stretch made ready as soon as it is, until the reader is done.
// A write that falls short ends the writing; the reader finds out at Finish.
void PayloadCopy::WriteAll() {
  Outcome outcome;
  outcome.written = true;
  try {
    for (;;) {
      int64_t end = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return ready_ > outcome.length || closing_; });
        // Ends on a drop, or on a close once all that was made ready is written; a drain with
        // bytes still pending writes them first.
        if (dropping_ || ready_ == outcome.length) break;
        end = ready_;
      }
      while (outcome.written && outcome.length < end) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(end - outcome.length, INT32_MAX));
        const uint8_t* bytes = payload_ + outcome.length;
        outcome.crc = payload_check::Crc32(outcome.crc, bytes, static_cast<size_t>(count));
        outcome.written = destination_.Write(bytes, count) == count;
        outcome.length += count;
      }
      if (!outcome.written) break;
    }
  } catch (...) {
    raised_ = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  outcome_ = outcome;
}
