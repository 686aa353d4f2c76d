#pragma once
// The check of a chosen A1.xx channel file, step by step: the extension, the magic and
// type of the file header, the body CRC, the service record and its version word. Each
// failure ends the check with its box; on success the source stays open in Conversion
// and Convert is enabled. Runs on the UI thread; reports through Host().

#include <string>

// Checks the file at path. openDir is set to its folder as soon as the check starts,
// whatever the outcome, so the Open dialog next starts there.
void CheckSourceFile(const std::string& path, std::string& openDir);
