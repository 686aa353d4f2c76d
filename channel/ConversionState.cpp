#include "channel/ConversionState.h"

// The one set of values of the process, built empty when the program starts.
ConversionState Conversion;

void ConversionState::CloseSource() {
  if (SourceHandle >= 0) platform::FileClose(SourceHandle);
  SourceHandle = -1;
}

void ConversionState::CloseTarget() {
  if (TargetHandle >= 0) platform::FileClose(TargetHandle);
  TargetHandle = -1;
}

void ConversionState::ReleasePayload() {
  CompressedPayload.reset();
  CompressedSize = 0;
}
