#pragma once
// The conversion of a checked source: compression, then the target file. It runs on
// whatever thread its caller gives it (the window's worker, the console program's) and
// reports to the host it is given.

#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"

// The whole conversion of the source held in state. True when the target was created;
// every other outcome has been reported.
bool RunConversion(ConversionState& state, ConversionHost& host);

// Compresses the source's service payload into state. False when it failed or was
// cancelled; the outcome has then been reported.
bool CompressServiceData(ConversionState& state, ConversionHost& host);
