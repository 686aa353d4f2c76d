#pragma once
// Checks that the conversion uses to prove its own work, over zlib: a fast CRC-32 with
// the same results as the channel format's byte-at-a-time routine, the CRC of two ranges
// joined, and a full inflate of a written payload. They never stand in for the format's
// own CRCs; they only confirm that what was checked is what was converted and written.

#include <cstddef>
#include <cstdint>

namespace payload_check {

// The standard CRC-32 of count bytes, continuing from crc (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count);
// The CRC-32 of a range A followed by a range B of length lengthB, from their own CRCs.
uint32_t CombineCrc32(uint32_t crcA, uint32_t crcB, int64_t lengthB);

// True when data holds exactly one complete zlib stream (nothing after it) that inflates
// to `length` bytes whose CRC-32 is `crc`. Inflates through a small buffer of its own, so
// the payload is never held in memory a second time.
bool InflatesTo(const uint8_t* data, size_t size, int64_t length, uint32_t crc);

}  // namespace payload_check
