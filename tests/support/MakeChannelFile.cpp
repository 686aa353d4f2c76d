// Writes a valid A1.xx channel file made by the fixture builder, for the scripts that
// convert one outside the test programs (the package check, the Windows check).
//
// Usage: make-channel-file PATH [PAYLOAD-BYTES] [SEED]

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/ChannelFixture.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s PATH [PAYLOAD-BYTES] [SEED]\n", argv[0]);
    return 2;
  }
  const std::size_t payload = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 65536;
  const auto seed = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
  try {
    fixture::ChannelFixture().Payload(fixture::ServicePayload(payload, seed)).WriteFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
