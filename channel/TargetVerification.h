#pragma once
// The check of a written target before it may take its name: the whole file is read
// back from the disk and must be exactly the A2.xx file of the source the Open check
// verified and of the payload the compression step compressed.

#include <cstdint>

#include "channel/ConversionState.h"
#include "platform/files/FileIo.h"

// True when the file open as target, written with a compressed payload of compressedSize
// bytes, is whole and right for the source and payload that state describes: its size,
// both headers, both length fields, both CRCs, the copied prefix, the sub-header, and a
// compressed payload that inflates to exactly the service payload. Also false when the
// source (open in state) no longer has the size the check saw. Moves both handles'
// positions.
bool TargetIsVerified(const ConversionState& state, platform::THandle target,
                      int32_t compressedSize);
