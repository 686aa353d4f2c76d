// Checks an A2.xx target against the A1.xx source it was made from, with zlib's crc32 and
// inflate alone: it shares no code with the program's own format code, so the tests and
// the fuzz target can judge what the program wrote.
//
// Layout it expects, R the offset of the source's service record header:
//   0..63       file header: the template (name "PLOVA_V_ZR_ALL", type "SER\0", six FF at
//               48, zeros elsewhere) with the body length at 16 and the body CRC at 60,
//               both big-endian
//   64..R-1     the source's bytes, unchanged
//   R..R+63     service record header: the template with compressed size + 16 at R+16
//               (big-endian) and 11 22 33 44 at R+60
//   R+64..R+79  sub-header: "-SER", the record CRC over R+72..end and the compressed size
//               (both little-endian), version 00 03, the source's carried word
//   R+80..      one zlib stream that inflates to exactly the source's service payload
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ChannelFixture.h"

namespace fixture {

// Empty when target is the whole and right A2.xx form of source, whose service record
// header stands at r; otherwise the first thing found wrong, with what was found there and
// what belongs there. The CRCs are checked last, so a wrong field is named as itself.
std::string TargetProblem(const std::vector<uint8_t>& target, const std::vector<uint8_t>& source,
                          std::size_t r);
// The same for a source made by the fixture builder.
std::string TargetProblem(const std::vector<uint8_t>& target, const ChannelFixture& source);

}  // namespace fixture
