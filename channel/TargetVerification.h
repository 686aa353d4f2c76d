#pragma once
// The check of a written target before it may take its name: the whole file is read
// back from the disk and must be exactly the A2.xx file of the source the Open check
// verified and of the payload the compression step compressed.

#include <cstdint>

#include "platform/files/FileIo.h"

// True when the file open as target, written with a compressed payload of compressedSize
// bytes, is whole and right: its size, both headers, both length fields, both CRCs, the
// copied prefix, the sub-header, and a compressed payload that inflates to exactly the
// service payload. Also false when the source (open as source) no longer has the size
// the check saw. Moves both handles' positions.
bool TargetIsVerified(platform::THandle target, platform::THandle source, int32_t compressedSize);
