#include "channel/SourceCheck.h"

#include <climits>
#include <cstring>
#include <memory>

#include "channel/ChannelFormat.h"
#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"
#include "compress/PayloadCheck.h"
#include "platform/files/Exceptions.h"
#include "platform/files/FileIo.h"
#include "platform/files/Paths.h"

using namespace platform;
using namespace channel;

namespace {

constexpr const char* kTargetPrefix = "A2_xx_";

// The body of the source, from offset 64 to its end, with the CRC its header states.
struct SourceBody {
  int64_t size = 0;  // of the whole file
  int32_t length = 0;
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t storedCrc = 0;
};

// Where the second magic of the body starts; for fewer than two, where the search ended.
// The positions examined are 0 to n - 6, and only where the magic's first letter stands:
// memchr finds those far faster than a comparison at every position would.
int32_t FindServiceRecord(const uint8_t* body, int32_t n) {
  const int32_t end = n - 5;
  int32_t count = 0;
  int32_t pos = 0;
  while (pos < end) {
    const void* letter = std::memchr(body + pos, kMagic[0], static_cast<size_t>(end - pos));
    if (letter == nullptr) {
      pos = end;
      break;
    }
    pos = static_cast<int32_t>(static_cast<const uint8_t*>(letter) - body);
    if (std::memcmp(body + pos, kMagic.data(), kMagic.size()) == 0 && ++count == 2) break;
    ++pos;
  }
  return pos;
}

// One check of one source, reporting to one host and filling in one state.
struct SourceCheck {
  ConversionState& state;
  ConversionHost& host;

  // Ends a failed check: the file it opened is closed again.
  void FailCheck(const char* text, const char* caption) {
    host.ShowMessageBox(caption, text);
    state.CloseSource();
  }

  // The source's names, before any test: its path and extension, the folder the dialog
  // starts in next, and the target beside it.
  void NoteNames(const std::string& path, std::string& openDir) {
    state.SourcePath = path;
    state.SourceExtension = ExtractFileExt(state.SourcePath);
    openDir = ExtractFilePath(state.SourcePath);
    state.TargetPath = openDir + kTargetPrefix + ExtractFileName(state.SourcePath);
  }

  bool HasChannelExtension() {
    if (AnsiCompareStr(AnsiUpperCase(state.SourceExtension), ".ZCN") == 0) return true;
    host.ShowMessageBox("Error", "Level[1] : Wrong File Format.");
    return false;
  }

  // Opens the source and holds the folder it is in, where its target will be written: a
  // folder renamed or replaced by a link after the check cannot send the target elsewhere.
  bool OpenSource(const std::string& path) {
    state.SourceHandle = FileOpen(path, fmOpenReadWrite);
    if (state.SourceHandle >= 0) {
      bool throughLink = false;
      state.SourceFolder = Folder::Holding(path, state.SourceHandle, throughLink);
      if (state.SourceFolder.IsOpen()) {
        state.SourceThroughLink = throughLink;
        return true;
      }
      state.CloseSource();
    }
    state.SourceHandle = -1;
    host.ShowMessageBox("File Error", "Error[1] : Couldn't open ZARVO channel file.\n");
    return false;
  }

  // The magic's first four letters, and the type "SER" with its zero byte.
  bool HeaderIsChannelFile() {
    // Cleared first, so that a file shorter than a header meets the tests with zeros
    // where it has no bytes.
    uint8_t header[kHeaderSize] = {};
    FileRead(state.SourceHandle, header, kHeaderSize);
    if (std::memcmp(header, kMagic.data(), kFileMagicTestSize) != 0) {
      FailCheck("Error[2] : Wrong file format, Not a ZARVO File!", "File Error");
      return false;
    }
    const uint8_t type[kTypeFieldSize] = {kType[0], kType[1], kType[2], 0};
    if (std::memcmp(header + kTypeOffset, type, kTypeFieldSize) != 0) {
      FailCheck("Error[3] : Wrong file format, Not a channel File!", "File Error");
      return false;
    }
    return true;
  }

  // Reads the whole body in one piece; raises when it cannot be had.
  SourceBody ReadBody() const {
    const THandle source = state.SourceHandle;
    SourceBody body;
    // Sizes are signed 32-bit throughout: a file of 2 GiB or more cannot be taken.
    body.size = FileSeek(source, 0, soFromEnd);
    if (body.size < 0) throw EReadError("The size of the source could not be read");
    if (body.size > INT32_MAX) throw EReadError("The source is too large");
    body.length = static_cast<int32_t>(body.size) - kHeaderSize;
    if (body.length < 0) throw EReadError("The source ends inside its header");
    // Not cleared: the read below fills it whole, or the check ends.
    body.bytes.reset(new uint8_t[static_cast<size_t>(body.length)]);

    uint8_t storedCrcBytes[kWordSize] = {};
    FileSeek(source, kCrcOffset, soFromBeginning);
    if (FileRead(source, storedCrcBytes, kWordSize) != kWordSize ||
        FileRead(source, body.bytes.get(), body.length) != body.length) {
      throw EReadError("The source could not be read");
    }
    body.storedCrc = ReadBigEndian32(storedCrcBytes);
    return body;
  }

  // The version word 00 02 at R + 72. A file without a second record ends before it: the
  // short read leaves the cleared word, which fails the test.
  bool ServiceRecordIsA1() {
    uint8_t version[kVersionSize] = {};
    FileSeek(state.SourceHandle, static_cast<int64_t>(state.RecordOffset) + kA1VersionOffset,
             soFromBeginning);
    FileRead(state.SourceHandle, version, kVersionSize);
    if (std::memcmp(version, kVersionA1.data(), kVersionSize) == 0) return true;
    host.AddStatusLine("Wrong Service DataBase Version");
    FailCheck("Error[5] : Wrong File Format.", "Error");
    return false;
  }

  // Keeps what the conversion needs, and what it proves against that the source is still
  // the file checked here, then reports success. The carried word comes from the body whose
  // CRC was just checked, not from a read of its own whose failure would go unseen and
  // leave zeros in the target. A file that ends before it cannot be converted anyway: the
  // conversion refuses a source that ends before its payload.
  void AcceptSource(const SourceBody& body, uint32_t bodyCrc) {
    host.AddStatusLine("Service DataBase : OK");
    const int64_t carriedAt = static_cast<int64_t>(state.RecordOffset) + kA1CarriedOffset;
    uint8_t carried[kCarriedSize] = {};
    if (carriedAt + kCarriedSize <= body.size) {
      std::memcpy(carried, body.bytes.get() + (carriedAt - kHeaderSize), kCarriedSize);
    }
    std::memcpy(state.CarriedWord, carried, kCarriedSize);
    state.SourceSize = body.size;
    state.SourceBodyCrc = bodyCrc;
    state.PrefixCrc = payload_check::Crc32(0, body.bytes.get(),
                                           static_cast<size_t>(state.RecordOffset - kHeaderSize));
    host.SetConvertEnabled(true);
    host.AddStatusLine("Source File successfully Opened.");
    host.AddStatusLine("You can proceed.");
  }

  void Run(const std::string& path, std::string& openDir);
};

void SourceCheck::Run(const std::string& path, std::string& openDir) {
  try {
    NoteNames(path, openDir);
    // A source held from an earlier check is let go before anything else is opened, so
    // no file stays locked and a conversion can only use the file checked last.
    state.CloseSource();
    host.SetConvertEnabled(false);

    if (!HasChannelExtension() || !OpenSource(path) || !HeaderIsChannelFile()) return;

    const SourceBody body = ReadBody();
    const uint32_t bodyCrc = Crc32(0, body.bytes.get(), static_cast<uint32_t>(body.length));
    if (bodyCrc != body.storedCrc) {
      FailCheck("Error[4] : Wrong CRC, The file is corrupted!", "CRC Error");
      return;
    }
    state.RecordOffset = FindServiceRecord(body.bytes.get(), body.length) + kHeaderSize;
    if (!ServiceRecordIsA1()) return;
    AcceptSource(body, bodyCrc);
  } catch (...) {
    host.AddStatusLine("An error occured.");
    host.ShowMessageBox("File Error", "Problem writing to file.",
                        ConversionHost::BoxButtons::OkCancel);
    state.CloseSource();
    host.SetConvertEnabled(false);
  }
}

}  // namespace

void CheckSourceFile(ConversionState& state, ConversionHost& host, const std::string& path,
                     std::string& openDir) {
  SourceCheck{state, host}.Run(path, openDir);
}
