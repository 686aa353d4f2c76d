#pragma once
// The check of a chosen A1.xx channel file, step by step: the extension, the magic and
// type of the file header, the body CRC, the service record and its version word. Each
// failure ends the check with its box; on success the source stays open in the state
// and Convert is enabled. Runs on the thread that owns the host.

#include <string>

#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"

// Checks the file at path into state, reporting to host. openDir is set to its folder as
// soon as the check starts, whatever the outcome, so the Open dialog next starts there.
void CheckSourceFile(ConversionState& state, ConversionHost& host, const std::string& path,
                     std::string& openDir);
