/*
 * Checks a converted target byte for byte against the source it came from. It returns an empty
 * string when every check passes, or else a message naming the first wrong thing. TargetProblem
 * first checks the lengths, then the file header, the prefix copied unchanged from 64 up to r, the
 * record header and sub-header fields, the inflated payload and last the two CRCs. Each stage runs
 * only while the problem is still empty, so this order decides which fault is reported. Field
 * lists go through FieldProblem, which compares each expected byte run at its offset and shows the
 * first mismatch in hex.
 */
#include "support/TargetCheck.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "support/Inflate.h"

namespace fixture {
namespace {

using Bytes = std::vector<uint8_t>;

// This is the size of both the file header and the record header template; the copied prefix
// starts here.
constexpr std::size_t kHeader = 64;
// The source's service payload follows its 64-byte record header, eight filler bytes, the
// version word and the carried word; the target's follows the 16-byte sub-header.
constexpr std::size_t kSourcePayload = 76;
// 64 + 8 filler + 2 version bytes gives 74, and the two carried bytes bring the payload to 76.
constexpr std::size_t kSourceCarried = 74;
// The 64-byte record header plus the 16-byte sub-header.
constexpr std::size_t kTargetPayload = 80;

// Most significant byte first: 0x01020304 gives 01 02 03 04, where LittleEndian gives 04 03 02 01.
Bytes BigEndian(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Bytes LittleEndian(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Up to 16 bytes in hex, "..." when there are more.
std::string Hex(const uint8_t* bytes, std::size_t count) {
  std::string text;
  // Two hex digits, a leading space and the terminator fill exactly four chars.
  char byte[4];
  for (std::size_t i = 0; i < std::min<std::size_t>(count, 16); ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += byte;
  }
  if (count > 16) text += " ...";
  return text;
}

// A field of the target: what it is called, where it stands and what belongs there.
struct Field {
  std::string name;
  std::size_t at;
  Bytes expected;
};

// Empty when every field holds what belongs there; otherwise the first that does not.
std::string FieldProblem(const Bytes& target, std::initializer_list<Field> fields) {
  for (const Field& field : fields) {
    // The caller must keep field.at plus the expected size within target; TargetProblem does so by
    // requiring at least r + 80 bytes, and with r of at least 64 every field ends by then.
    const auto at = target.begin() + static_cast<std::ptrdiff_t>(field.at);
    if (!std::equal(field.expected.begin(), field.expected.end(), at)) {
      return field.name + " at " + std::to_string(field.at) + " is " +
             Hex(&*at, field.expected.size()) + ", expected " +
             Hex(field.expected.data(), field.expected.size());
    }
  }
  return {};
}

// The fields that both headers take from the one template, for the header at `at`.
std::string TemplateProblem(const Bytes& target, std::size_t at, const std::string& header) {
  const Bytes name = {'P', 'L', 'O', 'V', 'A', '_', 'V', '_', 'Z', 'R', '_', 'A', 'L', 'L'};
  // The gaps at 16..19 and 60..63 are left to the caller, which checks the length and CRC fields
  // there.
  return FieldProblem(target, {{header + " name", at, name},
                               {header + " zeros", at + 14, Bytes(2, 0)},
                               {header + " zeros", at + 20, Bytes(12, 0)},
                               {header + " type", at + 32, {'S', 'E', 'R', 0}},
                               {header + " zeros", at + 36, Bytes(12, 0)},
                               {header + " FF run", at + 48, Bytes(6, 0xFF)},
                               {header + " zeros", at + 54, Bytes(6, 0)}});
}

std::string PayloadProblem(const Bytes& target, std::size_t at, const uint8_t* expected,
                           std::size_t expectedSize) {
  // The stream is taken to run from `at` to the end of the target.
  const Inflated inflated = Inflate(target.data() + at, target.size() - at);
  if (!inflated.complete) {
    return "payload at " + std::to_string(at) + " is not one whole zlib stream (" +
           std::to_string(inflated.bytes.size()) + " bytes inflated before it stopped)";
  }
  // The size is compared first, so std::equal never reads past the end of expected.
  if (inflated.bytes.size() != expectedSize ||
      !std::equal(inflated.bytes.begin(), inflated.bytes.end(), expected)) {
    return "payload inflates to " + std::to_string(inflated.bytes.size()) +
           " bytes unlike the source's " + std::to_string(expectedSize);
  }
  return {};
}

}  // namespace

std::string TargetProblem(const Bytes& target, const Bytes& source, std::size_t r) {
  if (r < kHeader || source.size() < r + kSourcePayload) {
    return "the source holds no whole service record at " + std::to_string(r);
  }
  if (target.size() < r + kTargetPayload) {
    return "target of " + std::to_string(target.size()) + " bytes is shorter than its headers (" +
           std::to_string(r + kTargetPayload) + ")";
  }
  // For example, a 1000-byte target with r = 200 gives 720 compressed bytes.
  const auto compressed = static_cast<uint32_t>(target.size() - r - kTargetPayload);

  std::string problem = TemplateProblem(target, 0, "file header");
  if (problem.empty()) {
    // The body length leaves out the 64-byte file header.
    problem = FieldProblem(target, {{"file header body length", 16,
                                     BigEndian(static_cast<uint32_t>(target.size() - kHeader))}});
  }
  if (!problem.empty()) return problem;

  const auto prefixEnd = static_cast<std::ptrdiff_t>(r);
  // The first 64 bytes are skipped because the file header is rewritten; only source[64..r) must
  // reappear at the same offsets.
  const auto differs =
      std::mismatch(source.begin() + kHeader, source.begin() + prefixEnd, target.begin() + kHeader);
  if (differs.first != source.begin() + prefixEnd) {
    const auto at = static_cast<std::size_t>(differs.first - source.begin());
    return "copied prefix differs from the source's at " + std::to_string(at);
  }

  problem = TemplateProblem(target, r, "record header");
  if (problem.empty()) {
    problem =
        FieldProblem(target, {{"record header length", r + 16, BigEndian(compressed + 16)},
                              {"record header CRC field", r + 60, {0x11, 0x22, 0x33, 0x44}},
                              {"sub-header tag", r + 64, {'-', 'S', 'E', 'R'}},
                              // Taken from the file's size: the size and the field must agree.
                              {"sub-header compressed size", r + 72, LittleEndian(compressed)},
                              {"sub-header version", r + 76, {0x00, 0x03}},
                              {"sub-header carried word",
                               r + 78,
                               {source[r + kSourceCarried], source[r + kSourceCarried + 1]}}});
  }
  if (problem.empty()) {
    // The expected payload is every source byte from r + 76 to the end.
    problem = PayloadProblem(target, r + kTargetPayload, source.data() + r + kSourcePayload,
                             source.size() - r - kSourcePayload);
  }
  // The record CRC lies inside the body, so it is checked before the body CRC.
  if (problem.empty()) {
    // The record CRC covers r + 72 to the end, and the body CRC covers everything from 64, record
    // CRC included.
    problem = FieldProblem(
        target, {{"sub-header record CRC", r + 68, LittleEndian(ZlibCrc32(target, r + 72))},
                 {"file header body CRC", 60, BigEndian(ZlibCrc32(target, kHeader))}});
  }
  return problem;
}

std::string TargetProblem(const Bytes& target, const ChannelFixture& source) {
  // The source bytes are built once here, and the record offset comes from the fixture's R().
  return TargetProblem(target, source.Build(), static_cast<std::size_t>(source.R()));
}

}  // namespace fixture
