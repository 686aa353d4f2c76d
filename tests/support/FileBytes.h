// Files as the tests read and write them: whole, as bytes, and a folder's names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The file's bytes; none when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
// Replaces the file's content with bytes.
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// The names in a folder, hidden ones included, in UTF-8 and sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);
