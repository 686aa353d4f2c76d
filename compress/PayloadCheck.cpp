#include "compress/PayloadCheck.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace payload_check {

namespace {

// zlib counts in uInt; larger ranges go through in pieces.
constexpr size_t kMaxPiece = UINT_MAX / 2;
// Inflated output is checked piece by piece through this buffer.
constexpr size_t kOutChunk = 256 * 1024;

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
  uLong value = crc;
  while (count > 0) {
    const size_t piece = std::min(count, kMaxPiece);
    value = ::crc32(value, bytes, static_cast<uInt>(piece));
    bytes += piece;
    count -= piece;
  }
  return static_cast<uint32_t>(value);
}

uint32_t CombineCrc32(uint32_t crcA, uint32_t crcB, int64_t lengthB) {
  return static_cast<uint32_t>(::crc32_combine(crcA, crcB, static_cast<z_off_t>(lengthB)));
}

bool InflatesTo(const uint8_t* data, size_t size, int64_t length, uint32_t crc) {
  if (size > UINT_MAX || length < 0) return false;
  z_stream stream{};
  if (::inflateInit(&stream) != Z_OK) return false;
  const std::unique_ptr<uint8_t[]> out(new uint8_t[kOutChunk]);
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);

  int64_t produced = 0;
  uint32_t outCrc = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = out.get();
    stream.avail_out = static_cast<uInt>(kOutChunk);
    result = ::inflate(&stream, Z_NO_FLUSH);
    const size_t got = kOutChunk - stream.avail_out;
    produced += static_cast<int64_t>(got);
    outCrc = Crc32(outCrc, out.get(), got);
    // More output than the payload had is wrong already; no need to inflate the rest.
    if (produced > length) result = Z_DATA_ERROR;
    // No progress with input left is a stream that cannot end (Z_BUF_ERROR).
    if (result == Z_BUF_ERROR) break;
  }
  const bool wholeStream = result == Z_STREAM_END && stream.avail_in == 0;
  ::inflateEnd(&stream);
  return wholeStream && produced == length && outCrc == crc;
}

}  // namespace payload_check
