#include "convert/PayloadFile.h"

#include <algorithm>
#include <climits>

#include "compress/PayloadCheck.h"
#include "platform/files/FileIo.h"

using platform::soFromBeginning;
using platform::soFromCurrent;
using platform::soFromEnd;

namespace {

// The thread writes at most this much at a time, so the reader may start on the first
// block while the rest is written.
constexpr int64_t kWritePiece = 1048576;

}  // namespace

PayloadFile::PayloadFile(platform::TStream& file, std::unique_ptr<uint8_t[]> payload,
                         int64_t length)
    : file_(file), payload_(std::move(payload)), length_(length) {
  // A payload of one piece is written at once as it is made ready: a thread would only
  // cost its start.
  if (length_ > kWritePiece) writer_ = std::thread([this] { WriteAll(); });
}

PayloadFile::~PayloadFile() {
  Stop(false);
  payload_.reset();
}

bool PayloadFile::Ready(int64_t end) {
  if (!writer_.joinable() && !ended_) {
    if (!WriteUpTo(end) || written_ == length_) End();
    return !ended_ || outcome_.written;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ready_ = end;
  changed_.notify_all();
  return !ended_ || outcome_.written;
}

void PayloadFile::NoMoreReady() {
  std::lock_guard<std::mutex> lock(mutex_);
  noMore_ = true;
  changed_.notify_all();
}

PayloadFile::Outcome PayloadFile::Finish() {
  Stop(true);
  if (raised_) std::rethrow_exception(raised_);
  if (!ended_) End();
  return outcome_;
}

void PayloadFile::Stop(bool drain) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    noMore_ = true;
    if (!drain) dropping_ = true;
    changed_.notify_all();
  }
  if (writer_.joinable()) writer_.join();
}

int32_t PayloadFile::Read(void* buffer, int32_t count) {
  if (count <= 0 || readAt_ >= length_) return 0;
  const int64_t end = std::min(length_, readAt_ + count);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return written_ >= end || ended_; });
    if (written_ < end) return 0;  // the writing failed or was given up
  }
  // Asked of the file as the compressor asked it: the file holds at least the bytes up
  // to end, and never more than the payload, so the read gets exactly those.
  std::lock_guard<std::mutex> use(fileUse_);
  if (file_.Seek(readAt_, soFromBeginning) != readAt_) return 0;
  const int32_t n = file_.Read(buffer, count);
  if (n > 0) readAt_ += n;
  return n;
}

int64_t PayloadFile::Seek(int64_t offset, int origin) {
  const int64_t base = origin == soFromCurrent ? readAt_ : origin == soFromEnd ? length_ : 0;
  if (base + offset < 0) return -1;
  readAt_ = base + offset;
  return readAt_;
}

// Writes the payload from where the writing stands up to end, in pieces, taking its CRC
// on the way. False when a write fell short; the writing then ends there.
bool PayloadFile::WriteUpTo(int64_t end) {
  while (written_ < end) {
    const int64_t pieceEnd = std::min(end, written_ + kWritePiece);
    const auto count = static_cast<int32_t>(pieceEnd - written_);
    const uint8_t* bytes = payload_.get() + written_;
    crc_ = payload_check::Crc32(crc_, bytes, static_cast<size_t>(count));
    bool whole = false;
    {
      std::lock_guard<std::mutex> use(fileUse_);
      whole =
          file_.Seek(written_, soFromBeginning) == written_ && file_.Write(bytes, count) == count;
    }
    if (!whole) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    written_ = pieceEnd;
    changed_.notify_all();
  }
  return true;
}

// The writing has ended, whole or not. Every byte was made ready and written when it is
// whole, so the reader is done with the buffer; in any other case it may still be reading
// into it, and the buffer goes with this object.
void PayloadFile::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  outcome_.written = written_ == length_;
  outcome_.crc = crc_;
  if (outcome_.written) payload_.reset();
  ended_ = true;
  changed_.notify_all();
}

// The thread: writes each stretch made ready as soon as it is, until the whole payload is
// written or the reader makes no more ready. A write that falls short ends the writing;
// the reader of the file then sees its end, and Finish tells.
void PayloadFile::WriteAll() {
  try {
    for (;;) {
      int64_t end = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return ready_ > written_ || noMore_; });
        if (dropping_ || ready_ == written_) break;
        end = ready_;
      }
      if (!WriteUpTo(end) || written_ == length_) break;
    }
  } catch (...) {
    raised_ = std::current_exception();
  }
  End();
}
