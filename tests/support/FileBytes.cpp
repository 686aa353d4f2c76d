/*
 * Reads and writes whole files as raw bytes through standard streams, and lists a folder's entry
 * names in sorted order.
 */
#include "support/FileBytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open yields an empty range, so a missing file gives no bytes.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto name = entry.path().filename().generic_u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // Sorting makes the result independent of the order the directory iterator happens to return.
  std::sort(names.begin(), names.end());
  return names;
}
