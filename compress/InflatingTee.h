#pragma once
// A destination stream that passes every byte written to it on to another stream and
// inflates those bytes as they come: on a thread of its own for a large output, so that
// the compressor's output is proven on the core the compressor leaves free instead of
// after it; right away on the writer's thread for a small one, where a thread would cost
// more than it saves. Once the writer is done, Finish tells whether what was written is
// exactly one complete zlib stream, its length and CRC-32, and the length and CRC-32 of
// what it inflates to.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/TStream.h"

struct z_stream_s;  // zlib's stream record; only InflatingTee.cpp includes zlib.h

class InflatingTee : public platform::TStream {
 public:
  // What the inflating found in the bytes written.
  struct Proof {
    bool wholeStream = false;  // one complete zlib stream and nothing after it
    int64_t streamSize = 0;
    uint32_t streamCrc = 0;
    int64_t inflatedSize = 0;
    uint32_t inflatedCrc = 0;
  };

  // Writes go to destination, which must outlive this object. onItsOwnThread inflates on
  // a thread of its own; raises when that thread cannot be started.
  InflatingTee(platform::TStream& destination, bool onItsOwnThread);
  // Stops the thread and waits for it; what it has not inflated yet is dropped.
  ~InflatingTee() override;

  // Nothing is read back through the tee.
  int32_t Read(void*, int32_t) override { return 0; }
  // Writes to the destination and inflates what it took, or hands it to the thread.
  int32_t Write(const void* buffer, int32_t count) override;
  // Seeks the destination. Only appends are proven: a move away from the end of what was
  // written spoils the proof.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override;

  // Waits until everything written is inflated and returns what was found.
  Proof Finish();

 private:
  // Takes one written block into the stream's CRC and inflates it.
  void Inflate(const uint8_t* block, size_t size);
  void InflateQueued();
  // Stops the thread once the queue is empty (drain) or at once, and waits for it.
  void Stop(bool drain);

  platform::TStream& destination_;
  int64_t written_ = 0;
  bool moved_ = false;  // a seek left the end of the stream
  bool finished_ = false;

  // The inflating, used by the writer's thread or by the tee's own, never by both.
  std::unique_ptr<z_stream_s> stream_;
  std::unique_ptr<uint8_t[]> out_;
  bool ok_ = false;
  bool ended_ = false;
  Proof proof_;

  // The queue between the writer and the tee's thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queued_;  // written, not inflated yet
  std::vector<std::vector<uint8_t>> spare_;  // inflated, for the next writes
  bool closing_ = false;
  bool dropping_ = false;
  std::thread inflater_;
};
