#include "support/Inflate.h"

#include <zlib.h>

namespace fixture {

Inflated Inflate(const uint8_t* data, std::size_t size) {
  Inflated out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return out;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  std::vector<uint8_t> chunk(1 << 16);
  // Z_OK while inflate makes progress; a cut stream ends in Z_BUF_ERROR, a spoiled one in
  // Z_DATA_ERROR, and a whole one in Z_STREAM_END once its Adler-32 has been checked.
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    out.bytes.insert(out.bytes.end(), chunk.data(), stream.next_out);
  }
  out.complete = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return out;
}

}  // namespace fixture
