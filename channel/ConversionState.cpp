#include "channel/ConversionState.h"

#include "platform/files/Paths.h"

// The one set of values of the process, built empty when the program starts.
ConversionState Conversion;

void ConversionState::CloseSource() {
  if (SourceHandle >= 0) platform::FileClose(SourceHandle);
  SourceHandle = -1;
  if (SourceFolder >= 0) platform::FileClose(SourceFolder);
  SourceFolder = -1;
}

std::string ConversionState::TargetInSourceFolder() const {
  if (SourceFolder < 0) return TargetPath;
  return platform::PathInFolder(SourceFolder, platform::ExtractFileName(TargetPath));
}

void ConversionState::CloseTarget() {
  if (TargetHandle >= 0) platform::FileClose(TargetHandle);
  TargetHandle = -1;
}

void ConversionState::ReleasePayload() {
  CompressedPayload.reset();
  CompressedSize = 0;
}
