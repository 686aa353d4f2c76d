#include "convert/PayloadFile.h"

#include <algorithm>

#include "compress/PayloadCheck.h"

using platform::soFromBeginning;
using platform::soFromCurrent;
using platform::soFromEnd;

PayloadFile::PayloadFile(platform::TStream& file, SourceRead read, int64_t length)
    : file_(file), read_(std::move(read)), length_(length) {
  // A payload of one piece is read and written at once: a thread would only cost its start.
  if (length_ <= kPiece) {
    Transfer();
    return;
  }
  writer_ = std::thread([this] {
    try {
      Transfer();
    } catch (...) {
      raised_ = std::current_exception();
      End();
    }
  });
}

PayloadFile::~PayloadFile() {
  Stop(false);
}

PayloadFile::Outcome PayloadFile::Finish() {
  Stop(true);
  if (raised_) std::rethrow_exception(raised_);
  return outcome_;
}

void PayloadFile::GiveUp() {
  Stop(false);
  if (raised_) std::rethrow_exception(raised_);
}

void PayloadFile::Stop(bool drain) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!drain) dropping_ = true;
  }
  if (writer_.joinable()) writer_.join();
}

int32_t PayloadFile::Read(void* buffer, int32_t count) {
  if (count <= 0 || readAt_ >= length_) return 0;
  const int64_t end = std::min(length_, readAt_ + count);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return written_ >= end || ended_; });
    if (written_ < end) return 0;  // the reading or writing failed, or was given up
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

// Reads and writes the payload piece by piece through one buffer of a piece, until all
// of it is written, a read or a write falls short, or the writing is given up; the
// compressor then sees the end of what was written, and Finish tells.
void PayloadFile::Transfer() {
  std::unique_ptr<uint8_t[]> piece(new uint8_t[static_cast<size_t>(std::min(length_, kPiece))]);
  while (written_ < length_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (dropping_) break;
    }
    const auto count = static_cast<int32_t>(std::min(kPiece, length_ - written_));
    if (!read_(piece.get(), count) || !WritePiece(piece.get(), count)) break;
  }
  End();
}

// Writes the next piece and takes it into the CRC; false when the write fell short.
bool PayloadFile::WritePiece(const uint8_t* bytes, int32_t count) {
  {
    std::lock_guard<std::mutex> use(fileUse_);
    if (file_.Seek(written_, soFromBeginning) != written_ || file_.Write(bytes, count) != count) {
      return false;
    }
  }
  crc_ = payload_check::Crc32(crc_, bytes, static_cast<size_t>(count));
  std::lock_guard<std::mutex> lock(mutex_);
  written_ += count;
  changed_.notify_all();
  return true;
}

// The writing has ended, whole or not.
void PayloadFile::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  outcome_.written = written_ == length_;
  outcome_.crc = crc_;
  ended_ = true;
  changed_.notify_all();
}
