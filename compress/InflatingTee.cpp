#include "compress/InflatingTee.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "compress/PayloadCheck.h"

namespace {

// At most this many written blocks wait for the inflating thread; the writer waits
// beyond that, so the copies never hold more than a few blocks. Inflating is many times
// faster than level-9 deflate, so it does not in practice.
constexpr size_t kMaxQueued = 3;
constexpr size_t kOutChunk = 262144;

}  // namespace

InflatingTee::InflatingTee(platform::TStream& destination) : destination_(destination) {
  // Room for every block that can be in use at once, so the thread never has to allocate
  // to give one back.
  spare_.reserve(kMaxQueued + 2);
  inflater_ = std::thread([this] { InflateAll(); });
}

InflatingTee::~InflatingTee() {
  Stop(false);
}

int32_t InflatingTee::Write(const void* buffer, int32_t count) {
  const int32_t n = destination_.Write(buffer, count);
  if (n <= 0) return n;
  written_ += n;
  std::unique_lock<std::mutex> lock(mutex_);
  // Once finished, the tee only passes bytes on: nothing inflates them any more, and the
  // proof already given stays as it was.
  if (closing_) return n;
  changed_.wait(lock, [this] { return queued_.size() < kMaxQueued || dropping_; });
  std::vector<uint8_t> copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  copy.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + n);
  queued_.push_back(std::move(copy));
  changed_.notify_all();
  return n;
}

int64_t InflatingTee::Seek(int64_t offset, int origin) {
  const int64_t position = destination_.Seek(offset, origin);
  if (position != written_) moved_ = true;
  return position;
}

int64_t InflatingTee::Size() {
  return destination_.Size();
}

InflatingTee::Proof InflatingTee::Finish() {
  Stop(true);
  Proof proof = proof_;
  if (moved_) proof.wholeStream = false;
  return proof;
}

void InflatingTee::Stop(bool drain) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    if (!drain) dropping_ = true;
    changed_.notify_all();
  }
  if (inflater_.joinable()) inflater_.join();
}

// The thread: inflates each written block as it comes, keeping the CRC-32 of the stream
// and of what it inflates to, until the writer is done. Any fault (a broken stream, bytes
// after its end, memory) leaves the proof not whole; the blocks are still taken, so the
// writer never waits for a thread that stopped.
void InflatingTee::InflateAll() {
  z_stream stream{};
  bool ok = ::inflateInit(&stream) == Z_OK;
  bool ended = false;
  std::unique_ptr<uint8_t[]> out(ok ? new (std::nothrow) uint8_t[kOutChunk] : nullptr);
  ok = ok && out != nullptr;
  Proof proof;

  for (;;) {
    std::vector<uint8_t> block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queued_.empty() || closing_; });
      if (dropping_ || queued_.empty()) break;
      block = std::move(queued_.front());
      queued_.pop_front();
      changed_.notify_all();
    }
    proof.streamSize += static_cast<int64_t>(block.size());
    proof.streamCrc = payload_check::Crc32(proof.streamCrc, block.data(), block.size());
    if (ended && !block.empty()) ok = false;  // bytes after the end of the stream
    stream.next_in = block.data();
    stream.avail_in = static_cast<uInt>(block.size());
    while (ok && !ended && stream.avail_in > 0) {
      stream.next_out = out.get();
      stream.avail_out = static_cast<uInt>(kOutChunk);
      const int result = ::inflate(&stream, Z_NO_FLUSH);
      const size_t got = kOutChunk - stream.avail_out;
      proof.inflatedSize += static_cast<int64_t>(got);
      proof.inflatedCrc = payload_check::Crc32(proof.inflatedCrc, out.get(), got);
      if (result == Z_STREAM_END) {
        ended = true;
        if (stream.avail_in > 0) ok = false;
      } else if (result != Z_OK) {
        ok = false;
      }
    }
    // The output may still be held inside zlib with all input taken: drain it.
    while (ok && !ended && stream.avail_in == 0) {
      stream.next_out = out.get();
      stream.avail_out = static_cast<uInt>(kOutChunk);
      const int result = ::inflate(&stream, Z_NO_FLUSH);
      const size_t got = kOutChunk - stream.avail_out;
      proof.inflatedSize += static_cast<int64_t>(got);
      proof.inflatedCrc = payload_check::Crc32(proof.inflatedCrc, out.get(), got);
      if (result == Z_STREAM_END) ended = true;
      if (got == 0 || (result != Z_OK && result != Z_STREAM_END)) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(block));
  }
  ::inflateEnd(&stream);
  proof.wholeStream = ok && ended;
  std::lock_guard<std::mutex> lock(mutex_);
  proof_ = proof;
}
