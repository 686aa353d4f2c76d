#include "compress/InflatingTee.h"

#include <zlib.h>

#include <new>

#include "compress/PayloadCheck.h"

namespace {

// At most this many written blocks wait for the inflating thread; the writer waits
// beyond that, so the copies never hold more than a few blocks. Inflating is many times
// faster than level-9 deflate, so it does not in practice.
constexpr size_t kMaxQueued = 3;
constexpr size_t kOutChunk = 262144;

}  // namespace

InflatingTee::InflatingTee(platform::TStream& destination, bool onItsOwnThread)
    : destination_(destination), stream_(std::make_unique<z_stream>()) {
  *stream_ = z_stream{};
  ok_ = ::inflateInit(stream_.get()) == Z_OK;
  out_.reset(new (std::nothrow) uint8_t[kOutChunk]);
  ok_ = ok_ && out_ != nullptr;
  if (!onItsOwnThread) return;
  // Room for every block that can be in use at once, so the thread never has to allocate
  // to give one back.
  spare_.reserve(kMaxQueued + 2);
  inflater_ = std::thread([this] { InflateQueued(); });
}

InflatingTee::~InflatingTee() {
  Stop(false);
  ::inflateEnd(stream_.get());
}

int32_t InflatingTee::Write(const void* buffer, int32_t count) {
  const int32_t n = destination_.Write(buffer, count);
  // Once finished, the tee only passes bytes on: the proof given stays as it was.
  if (n <= 0 || finished_) return n;
  written_ += n;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (!inflater_.joinable()) {
    Inflate(bytes, static_cast<size_t>(n));
    return n;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queued_.size() < kMaxQueued || dropping_; });
  std::vector<uint8_t> copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  copy.assign(bytes, bytes + n);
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
  finished_ = true;
  Proof proof = proof_;
  proof.wholeStream = ok_ && ended_ && !moved_;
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

// Any fault (a broken stream, bytes after its end) leaves the proof not whole; the bytes
// still count towards the stream's length and CRC.
void InflatingTee::Inflate(const uint8_t* block, size_t size) {
  proof_.streamSize += static_cast<int64_t>(size);
  proof_.streamCrc = payload_check::Crc32(proof_.streamCrc, block, size);
  if (ended_ && size > 0) ok_ = false;  // bytes after the end of the stream
  z_stream& stream = *stream_;
  stream.next_in = const_cast<Bytef*>(block);
  stream.avail_in = static_cast<uInt>(size);
  // Until the block is taken, and then until zlib holds no more output for it.
  while (ok_ && !ended_) {
    stream.next_out = out_.get();
    stream.avail_out = static_cast<uInt>(kOutChunk);
    const int result = ::inflate(&stream, Z_NO_FLUSH);
    const size_t got = kOutChunk - stream.avail_out;
    proof_.inflatedSize += static_cast<int64_t>(got);
    proof_.inflatedCrc = payload_check::Crc32(proof_.inflatedCrc, out_.get(), got);
    if (result == Z_STREAM_END) {
      ended_ = true;
      if (stream.avail_in > 0) ok_ = false;
    } else if (result == Z_BUF_ERROR && stream.avail_in == 0) {
      break;  // all taken, nothing held: the next block goes on
    } else if (result != Z_OK) {
      ok_ = false;
    } else if (stream.avail_in == 0 && got < kOutChunk) {
      break;
    }
  }
}

// The tee's thread: inflates each written block as it comes, until the writer is done.
// The blocks are taken even after a fault, so the writer never waits for a thread that
// stopped.
void InflatingTee::InflateQueued() {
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
    Inflate(block.data(), block.size());
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(block));
  }
}
