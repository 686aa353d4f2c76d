#pragma once
// "ser.tmp" as the compressor reads it: the service payload is written to the file on a
// thread of its own (at once, for a payload of a single piece), piece by piece as the
// source is read and in order, with its CRC-32 taken on the way, while the compressor
// already reads the file behind it. A read waits
// until every byte it asks for is in the file, so the compressor reads exactly what it
// would read from a finished file, in the same blocks; the write is thus hidden behind
// the compression instead of coming before it.
//
// Both sides use the one file stream, each from its own position, one at a time.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files/TStream.h"

class PayloadFile : public platform::TStream {
 public:
  // What the writing thread did: whether the whole payload was written, and its CRC-32.
  struct Outcome {
    bool written = false;
    uint32_t crc = 0;
  };

  // Starts the thread that writes payload's length bytes, as they are made ready, to file,
  // which must outlive this object. The buffer is let go as soon as all of it is written,
  // else when this object is destroyed: the reader may still be filling it until then.
  // Raises when the thread cannot start.
  PayloadFile(platform::TStream& file, std::unique_ptr<uint8_t[]> payload, int64_t length);
  // Stops the thread and waits for it; what was not written yet is dropped.
  ~PayloadFile() override;

  // The payload's first end bytes are in the buffer and may be written; every byte is,
  // once end is the length. False once the writing has failed: the reader then stops
  // filling the buffer, which stays the object's until it is destroyed.
  bool Ready(int64_t end);
  // The reader will make no more bytes ready (a read from the source failed).
  void NoMoreReady();
  // Waits until the thread has ended and tells how it went. What the file stream raised
  // on the thread is raised again here.
  Outcome Finish();

  // The compressor's side: reads from the file once the bytes asked for are written; 0 at
  // the end of the payload or once the writing has failed.
  int32_t Read(void* buffer, int32_t count) override;
  // Nothing is written through this side.
  int32_t Write(const void*, int32_t) override { return 0; }
  // Moves the read position; the file itself is moved only by each transfer.
  int64_t Seek(int64_t offset, int origin) override;
  // The payload's length, already while the file is still shorter.
  int64_t Size() override { return length_; }

 private:
  bool WriteUpTo(int64_t end);
  void End();
  void WriteAll();
  void Stop(bool drain);

  platform::TStream& file_;
  std::unique_ptr<uint8_t[]> payload_;
  const int64_t length_;
  int64_t readAt_ = 0;  // the reader's

  std::mutex fileUse_;  // one transfer on the file at a time
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t ready_ = 0;
  int64_t written_ = 0;
  uint32_t crc_ = 0;  // of the bytes written
  bool noMore_ = false;
  bool dropping_ = false;
  bool ended_ = false;  // the writing has ended, whole or not
  Outcome outcome_;
  std::exception_ptr raised_;
  std::thread writer_;
};
