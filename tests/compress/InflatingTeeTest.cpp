// The tee that inflates the compressor's output while it is written: it proves exactly one
// whole stream and nothing else, passes every byte on unchanged, and its thread ends on
// every way out.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "compress/InflatingTee.h"
#include "support/ChannelFixture.h"
#include "support/TMemoryStream.h"
#include "support/ThreadCount.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Deflate(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

uint32_t Crc(const Bytes& data) {
  return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Writes bytes through a tee in pieces of `piece` bytes and returns its proof; the
// destination must receive exactly the same bytes.
InflatingTee::Proof WriteThrough(const Bytes& bytes, size_t piece, bool onItsOwnThread) {
  fixture::TMemoryStream destination;
  InflatingTee tee(destination, onItsOwnThread);
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const auto n = static_cast<int32_t>(std::min(piece, bytes.size() - at));
    EXPECT_EQ(tee.Write(bytes.data() + at, n), n);
  }
  const InflatingTee::Proof proof = tee.Finish();
  EXPECT_TRUE(destination.Bytes() == bytes);
  return proof;
}

TEST(InflatingTeeTest, ProvesOneWholeStreamAndNothingElse) {
  const Bytes payload = fixture::ServicePayload(3 * 1048576 + 17, 5);
  const Bytes stream = Deflate(payload);
  Bytes flipped = stream;
  flipped[flipped.size() / 2] ^= 0x40;
  Bytes trailing = stream;
  trailing.push_back(0);
  const Bytes cut(stream.begin(), stream.end() - 1);
  const Bytes twice = [&] {
    Bytes both = stream;
    both.insert(both.end(), stream.begin(), stream.end());
    return both;
  }();

  struct Row {
    const char* name;
    const Bytes& bytes;
    bool whole;
  };
  const Row rows[] = {
      {"the stream", stream, true},
      {"a byte changed", flipped, false},
      {"a byte after its end", trailing, false},
      {"its last byte missing", cut, false},
      {"two streams", twice, false},
      {"nothing", Bytes(), false},
  };
  struct Way {
    size_t piece;
    bool onItsOwnThread;
  };
  for (const Row& row : rows) {
    for (const Way way : {Way{size_t{1} << 21, true}, Way{65521, true}, Way{65521, false}}) {
      SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(way.piece) +
                   (way.onItsOwnThread ? ", on its own thread" : ", on the writer's"));
      const InflatingTee::Proof proof = WriteThrough(row.bytes, way.piece, way.onItsOwnThread);
      EXPECT_EQ(proof.streamSize, static_cast<int64_t>(row.bytes.size()));
      EXPECT_EQ(proof.streamCrc, Crc(row.bytes));
      // A changed byte may still inflate to the end; then what it inflates to differs.
      const bool provesThePayload = proof.wholeStream &&
                                    proof.inflatedSize == static_cast<int64_t>(payload.size()) &&
                                    proof.inflatedCrc == Crc(payload);
      EXPECT_EQ(provesThePayload, row.whole);
    }
  }
}

TEST(InflatingTeeTest, AMoveAwayFromTheEndSpoilsTheProof) {
  const Bytes stream = Deflate(fixture::ServicePayload(100000, 2));
  fixture::TMemoryStream destination;
  InflatingTee tee(destination, true);
  ASSERT_EQ(tee.Write(stream.data(), 100), 100);
  EXPECT_EQ(tee.Seek(0, platform::soFromBeginning), 0);
  ASSERT_EQ(tee.Write(stream.data(), static_cast<int32_t>(stream.size())),
            static_cast<int32_t>(stream.size()));
  EXPECT_FALSE(tee.Finish().wholeStream);
}

// Given up on at any point, as an aborted or failed compression gives it up, the tee's
// thread ends with it: none is left behind.
TEST(InflatingTeeTest, ItsThreadEndsHoweverItIsLeft) {
  const Bytes stream = Deflate(fixture::ServicePayload(4 * 1048576, 3));
  const int before = fixture::ThreadCountBefore();
  if (before < 0) GTEST_SKIP() << "this system does not list a process's threads";
  for (const size_t written : {size_t{0}, stream.size() / 3, stream.size()}) {
    SCOPED_TRACE(written);
    {
      fixture::TMemoryStream destination;
      InflatingTee tee(destination, true);
      EXPECT_EQ(fixture::ThreadCount(), before + 1);
      for (size_t at = 0; at < written; at += 4096) {
        tee.Write(stream.data() + at, static_cast<int32_t>(std::min<size_t>(4096, written - at)));
      }
    }
    EXPECT_EQ(fixture::ThreadCountSettledAt(before), before);
  }
}

}  // namespace
