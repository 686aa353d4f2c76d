#pragma once
// What a successful source check leaves for the conversion, and what the conversion
// fills in and uses up. The window program has one process-wide set, `Conversion`:
// written by the Open command on the UI thread and, while Busy is set, by the worker;
// Busy keeps the two apart. The console program makes one for each file.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/FileIo.h"
#include "platform/files/Folder.h"
#include "platform/files/SafeFile.h"

struct ConversionState {
  std::string SourcePath;               // full path confirmed in the dialog
  std::string SourceExtension;          // with its dot; empty when the name has none
  std::string TargetPath;               // the source's directory, "A2_xx_", the source's name
  platform::THandle SourceHandle = -1;  // open from a successful check until used up
  platform::Folder SourceFolder;        // the folder that held it, held as long as it is
  bool SourceThroughLink = false;       // the name picked was a link to the file
  int32_t RecordOffset = 0;             // R: where the service record's header starts
  uint8_t CarriedWord[2] = {0, 0};      // the source's bytes at R + 74 and R + 75
  int32_t CompressedSize = 0;
  std::unique_ptr<uint8_t[]> CompressedPayload;
  // The target while it is written, under a hidden name or none, until it is put in place.
  std::unique_ptr<platform::SafeFile> Target;

  // What the check saw of the source, so that a conversion can prove it uses the same
  // content: its size, the CRC-32 of its body (offset 64 to the end) and of the part of
  // the body before the service record (64 to R).
  int64_t SourceSize = 0;
  uint32_t SourceBodyCrc = 0;
  uint32_t PrefixCrc = 0;
  // The service payload that was compressed, for the check of the written target.
  int32_t PayloadLength = 0;
  uint32_t PayloadCrc = 0;
  // What was proven of the compressor's output while it was made: its stream of
  // ProvenStreamSize bytes, with CRC-32 ProvenStreamCrc, inflates to exactly that
  // payload. The check of the written target then only has to find those bytes in it.
  bool StreamProven = false;
  uint32_t ProvenStreamCrc = 0;
  int32_t ProvenStreamSize = 0;

  bool SourceHeld() const { return SourceHandle >= 0; }
  // The target's name inside the folder that held the source when it was checked, where
  // every operation on the target takes place, whatever that folder's name is now.
  std::string TargetName() const;
  void CloseSource();
  void CloseTarget();
  void ReleasePayload();
};

// The window program's one set.
extern ConversionState Conversion;
