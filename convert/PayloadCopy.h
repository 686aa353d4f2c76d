#pragma once
// The service payload written to "ser.tmp" on a thread of its own while it is still being
// read from the source, piece by piece, with its CRC-32 taken on the way: reading,
// proving and writing the payload then cost little more than the write alone. The file
// is written in order, each byte once, through the stream given.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/files/TStream.h"

class PayloadCopy {
 public:
  // What the thread did: whether every byte made ready was written whole, and the CRC-32
  // of those bytes.
  struct Outcome {
    bool written = false;
    int64_t length = 0;
    uint32_t crc = 0;
  };

  // Starts the thread that writes the bytes of payload, as they are made ready, to
  // destination; both must outlive this object. Raises when the thread cannot start.
  PayloadCopy(platform::TStream& destination, const uint8_t* payload);
  // Stops the thread and waits for it; what was not written yet is dropped.
  ~PayloadCopy();
  PayloadCopy(const PayloadCopy&) = delete;
  PayloadCopy& operator=(const PayloadCopy&) = delete;

  // The payload's first end bytes are in place and may be written.
  void Ready(int64_t end);
  // Waits until every byte made ready is written, and tells how it went. What the stream
  // raised on the thread is raised again here.
  Outcome Finish();

 private:
  void WriteAll();
  void Stop(bool drain);

  platform::TStream& destination_;
  const uint8_t* const payload_;

  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t ready_ = 0;
  bool closing_ = false;
  bool dropping_ = false;
  Outcome outcome_;  // the thread's, read once it has ended
  std::exception_ptr raised_;
  std::thread writer_;
};
