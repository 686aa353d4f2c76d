#include "channel/ChannelFormat.h"

#include <zlib.h>

#include <utility>

namespace channel {
// The standard CRC-32 (reflected polynomial 0xEDB88320, register and result inverted),
// the one zlib computes: zlib's routine gives the same numbers as the format's table loop,
// several bytes at a time.
uint32_t Crc32(uint32_t crc, const void* data, uint32_t length) {
  return static_cast<uint32_t>(::crc32(crc, static_cast<const Bytef*>(data), length));
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

void ReverseBytes(void* buffer, uint32_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < count / 2; ++i) std::swap(bytes[i], bytes[count - 1 - i]);
}

void WriteBigEndian32(uint8_t* bytes, uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    bytes[i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

void WriteLittleEndian32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

}  // namespace channel
