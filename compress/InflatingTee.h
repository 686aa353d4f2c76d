#pragma once
// A destination stream that passes every byte written to it on to another stream and, at
// the same time, inflates those bytes on a thread of its own. Once the writer is done,
// Finish tells whether what was written is exactly one complete zlib stream, its length
// and CRC-32, and the length and CRC-32 of what it inflates to. The compressor's output is
// so proven while it is made, on the core the compressor leaves free, instead of after it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/TStream.h"

class InflatingTee : public platform::TStream {
 public:
  // What the inflating thread found in the bytes written.
  struct Proof {
    bool wholeStream = false;  // one complete zlib stream and nothing after it
    int64_t streamSize = 0;
    uint32_t streamCrc = 0;
    int64_t inflatedSize = 0;
    uint32_t inflatedCrc = 0;
  };

  // Writes go to destination, which must outlive this object. Raises when the thread
  // cannot be started.
  explicit InflatingTee(platform::TStream& destination);
  // Stops the thread and waits for it; what it has not inflated yet is dropped.
  ~InflatingTee() override;

  // Nothing is read back through the tee.
  int32_t Read(void*, int32_t) override { return 0; }
  // Writes to the destination and hands what it took to the inflating thread.
  int32_t Write(const void* buffer, int32_t count) override;
  // Seeks the destination. Only appends are proven: a move away from the end of what was
  // written spoils the proof.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override;

  // Waits until everything written is inflated and returns what was found.
  Proof Finish();

 private:
  void InflateAll();
  // Stops the thread once the queue is empty (drain) or at once, and waits for it.
  void Stop(bool drain);

  platform::TStream& destination_;
  int64_t written_ = 0;
  bool moved_ = false;  // a seek left the end of the stream

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queued_;  // written, not inflated yet
  std::vector<std::vector<uint8_t>> spare_;  // inflated, for the next writes
  bool closing_ = false;
  bool dropping_ = false;
  Proof proof_;  // the thread's, read once it has ended
  std::thread inflater_;
};
