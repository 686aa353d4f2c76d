#include "channel/ConversionState.h"

#include "platform/files/Paths.h"

// The one set of values of the process, built empty when the program starts.
ConversionState Conversion;

void ConversionState::CloseSource() {
  if (SourceHandle >= 0) platform::FileClose(SourceHandle);
  SourceHandle = -1;
  SourceFolder.Close();
  SourceThroughLink = false;
  StreamProven = false;
}

std::string ConversionState::TargetName() const {
  return platform::ExtractFileName(TargetPath);
}

void ConversionState::CloseTarget() {
  Target.reset();
}

void ConversionState::ReleasePayload() {
  CompressedPayload.reset();
  CompressedSize = 0;
}
