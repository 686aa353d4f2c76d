#pragma once

#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"

// Writes the A2.xx file beside the source from the open source and the compressed
// payload in state, then closes both files and releases the payload. Runs on the
// worker; reports to host. True when the target was created.
bool AssembleTargetFile(ConversionState& state, ConversionHost& host);
