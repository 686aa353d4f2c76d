#pragma once
// "ser.tmp" as the compressor reads it: the service payload is read from the source and
// written to the file piece by piece, in order, with its CRC-32 taken on the way, on a
// thread of its own (at once, for a payload of a single piece), while the compressor
// already reads the file behind it. A read waits until every byte it asks for is in the
// file, so the compressor reads exactly what it would read from a finished file, in the
// same blocks; reading the source and writing the file are thus hidden behind the
// compression instead of coming before it.
//
// Both sides use the one file stream, each from its own position, one at a time.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files/TStream.h"

class PayloadFile : public platform::TStream {
 public:
  // The payload is read and written this much at a time, so the compressor may start on
  // its first block while the rest is read and written. A payload of one piece needs no
  // thread.
  static constexpr int64_t kPiece = 1048576;

  // Reads the payload's next count bytes from the source into buffer; false when they
  // cannot be read whole. Called in order, from the first byte on, on the writing thread.
  using SourceRead = std::function<bool(uint8_t* buffer, int32_t count)>;

  // What the writing did: whether the whole payload was read and written, and the CRC-32
  // of what was written.
  struct Outcome {
    bool written = false;
    uint32_t crc = 0;
  };

  // Reads the payload's length bytes through read and writes them to file, which must
  // outlive this object; the reading and writing of a payload of more than one piece run
  // on a thread this starts. Raises when the thread cannot start, or, for a payload of
  // one piece, what the file stream raised.
  PayloadFile(platform::TStream& file, SourceRead read, int64_t length);
  // Stops the thread and waits for it; what was not written yet is dropped.
  ~PayloadFile() override;

  // Waits until the writing has ended and tells how it went. What the file stream raised
  // on the thread is raised again here.
  Outcome Finish();
  // Gives up what is not written yet, for a run that failed, and waits for the thread.
  // What was raised on it is raised again here, so that such a failure is reported as
  // itself and not as the cut payload it left. (A cancelled run only lets this object go.)
  void GiveUp();

  // The compressor's side: reads from the file once the bytes asked for are written; 0 at
  // the end of the payload or once the reading or writing has failed.
  int32_t Read(void* buffer, int32_t count) override;
  // Nothing is written through this side.
  int32_t Write(const void*, int32_t) override { return 0; }
  // Moves the read position; the file itself is moved only by each transfer.
  int64_t Seek(int64_t offset, int origin) override;
  // The payload's length, already while the file is still shorter.
  int64_t Size() override { return length_; }

 private:
  void Transfer();
  bool WritePiece(const uint8_t* bytes, int32_t count);
  void End();
  void Stop(bool drain);

  platform::TStream& file_;
  SourceRead read_;
  const int64_t length_;
  int64_t readAt_ = 0;  // the compressor's

  std::mutex fileUse_;  // one transfer on the file at a time
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t written_ = 0;
  uint32_t crc_ = 0;  // of the bytes written; the writing side's alone
  bool dropping_ = false;
  bool ended_ = false;  // the writing has ended, whole or not
  Outcome outcome_;
  std::exception_ptr raised_;
  std::thread writer_;
};
