/*
 * Checks the channel format's low-level helpers against fixed expectations. The compile-time
 * asserts tie the format's size constants to a worked example. The CRC-32 routine is compared with
 * a published check value, with zlib's crc32 over many lengths and unaligned starts, with a
 * bit-by-bit reference, and with itself when a range is continued from a running value. The
 * byte-order helpers are checked for both orders and for partial reversal, and the header template
 * is compared byte for byte with a spelled-out sequence.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "channel/ChannelFormat.h"

namespace {

using namespace channel;

// The target's numbers for R = 200 and a compressed payload of 100 bytes, as the format's
// own worked example gives them.
constexpr int32_t kR = 200;
constexpr int32_t kCompressed = 100;
// Taken together, the four asserts pin kA2PayloadOffset at 80 (200 + 80 + 100 = 380), kHeaderSize
// at 64 (200 − 64 + 80 + 100 = 316) and kA2SubHeaderSize at 16 (16 + 100 = 116), so changing any
// of them breaks the build here.
static_assert(kR + kA2PayloadOffset + kCompressed == 380, "target size");
static_assert(kR - kHeaderSize + kA2PayloadOffset + kCompressed == 316, "file body length");
static_assert(kA2SubHeaderSize + kCompressed == 116, "service record length");
static_assert(kR + kA2PayloadOffset == 280, "first payload byte");

// A linear congruential generator with a fixed seed, so every run gets the same bytes and a
// failing case can be repeated; each byte is bits 16 to 23 of the state.
std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(Crc32(0, "", 0), 0u) << "an empty range has the CRC 0";
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
}

// zlib computes the same CRC-32 independently; compare over lengths on both sides of the
// eight-byte main loop and over starts that are not aligned.
TEST(Crc32, MatchesZlibOverLengthsAndAlignments) {
  // The 8 extra bytes keep every start from 0 to 7 in bounds at the longest length: 7 + 4099 =
  // 4106, below the 4107 allocated.
  const std::vector<uint8_t> data = RandomBytes(4099 + 8);
  const uint32_t lengths[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,    10,
                              11, 12, 13, 14, 15, 16, 17, 64, 1000, 4099};
  for (uint32_t start = 0; start < 8; ++start) {
    for (uint32_t length : lengths) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", length " << length);
      const uint8_t* p = data.data() + start;
      EXPECT_EQ(Crc32(0, p, length), crc32(0, p, length));
    }
  }
}

// The CRC-32 by its definition, one bit at a time: reflected polynomial 0xEDB88320,
// register started at all ones, result inverted. A reference that shares nothing with the
// routine under test, over random data of odd lengths and continued ranges.
uint32_t BitByBitCrc32(const uint8_t* bytes, size_t length) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < length; ++i) {
    c ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return c ^ 0xFFFFFFFF;
}

TEST(Crc32, MatchesTheBitByBitDefinition) {
  const std::vector<uint8_t> data = RandomBytes(70001);
  for (const size_t length :
       {size_t{1}, size_t{3}, size_t{7}, size_t{9}, size_t{255}, size_t{4097}, size_t{70001}}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Crc32(0, data.data(), static_cast<uint32_t>(length)),
              BitByBitCrc32(data.data(), length));
  }
}

TEST(Crc32, RunningValueContinuesARange) {
  const std::vector<uint8_t> data = RandomBytes(1000);
  // The first call's result is passed as the starting value of the second, which covers the other
  // 667 bytes; together they must equal one pass over all 1000.
  const uint32_t first = Crc32(0, data.data(), 333);
  EXPECT_EQ(Crc32(first, data.data() + 333, 667), Crc32(0, data.data(), 1000));
}

TEST(ByteOrder, ReadBigEndian32) {
  const uint8_t ordered[] = {0x12, 0x34, 0x56, 0x78};
  const uint8_t high[] = {0x80, 0x81, 0x82, 0x83};
  EXPECT_EQ(ReadBigEndian32(ordered), 0x12345678u);
  EXPECT_EQ(ReadBigEndian32(high), 0x80818283u) << "bytes above 0x7F must not spread their sign";
}

TEST(ByteOrder, ReverseBytes) {
  struct Case {
    uint32_t count;
    std::vector<uint8_t> expected;
  };
  // Each row reverses only the first count bytes of the same six: count 4 gives 4 3 2 1 and count
  // 1 or 0 leaves the buffer as it was.
  const Case cases[] = {
      {4, {4, 3, 2, 1, 5, 6}}, {3, {3, 2, 1, 4, 5, 6}}, {2, {2, 1, 3, 4, 5, 6}},
      {1, {1, 2, 3, 4, 5, 6}}, {0, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count);
    std::vector<uint8_t> buffer = {1, 2, 3, 4, 5, 6};
    ReverseBytes(buffer.data(), c.count);
    EXPECT_EQ(buffer, c.expected) << "bytes past count stay where they are";
  }
}

TEST(ByteOrder, ReverseBytesTurnsAMachineWordBigEndian) {
  // 316 is the worked example's file body length. On a little-endian host its bytes 3C 01 00 00
  // become 00 00 01 3C, which reads back big-endian as 316.
  uint32_t value = 316;
  ReverseBytes(&value, 4);
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  EXPECT_EQ(ReadBigEndian32(bytes), 316u);
}

TEST(ByteOrder, WriteBothOrders) {
  uint8_t big[4];
  uint8_t little[4];
  WriteBigEndian32(big, 0x12345678);
  WriteLittleEndian32(little, 0x12345678);
  EXPECT_EQ(std::vector<uint8_t>(big, big + 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(std::vector<uint8_t>(little, little + 4),
            (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
}

// 14 letters, 34 zeros, 6 bytes of 0xFF, 6 zeros and 4 fixed bytes make 64 bytes, the header size
// the asserts above fix.
TEST(HeaderTemplate, Bytes) {
  std::vector<uint8_t> expected;
  for (char c : std::string("PLOVA_V_ZR_ALL")) expected.push_back(static_cast<uint8_t>(c));
  expected.insert(expected.end(), 34, 0x00);
  expected.insert(expected.end(), 6, 0xFF);
  expected.insert(expected.end(), 6, 0x00);
  expected.insert(expected.end(), {0x11, 0x22, 0x33, 0x44});
  EXPECT_EQ(std::vector<uint8_t>(HeaderTemplate.begin(), HeaderTemplate.end()), expected);
}

}  // namespace
