// zlib's own inflate for the tests: what a stream holds, read without the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixture {

struct Inflated {
  std::vector<uint8_t> bytes;  // everything zlib inflated, up to where the stream stopped
  bool complete = false;       // one whole stream, its check value right, nothing after it
};

// Inflates the zlib stream that should fill exactly [data, data + size).
Inflated Inflate(const uint8_t* data, std::size_t size);
inline Inflated Inflate(const std::vector<uint8_t>& stream) {
  return Inflate(stream.data(), stream.size());
}

}  // namespace fixture
