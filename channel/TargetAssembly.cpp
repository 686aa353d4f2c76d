// The last step of a conversion: the A2.xx file is written in one forward pass (a new
// file header, the source's prefix, a new service record header, the sub-header and the
// compressed payload), with both CRCs computed before it is written.
//
// The file is written beside the target, without a name or under a hidden one, and
// flushed; it is then read back whole and verified, and only then takes the target's name
// in one rename. Whatever stood at the name before stays as it was until that rename, and
// on any failure the unfinished file is removed: a failed, killed or full-disk run never
// costs an older target and never leaves a part of a file at its name. Every read and write is
// checked; one that falls short, or a written file that does not verify, is a failed creation
// (Level[10]), never a success.

#include "channel/TargetAssembly.h"

#include <climits>
#include <cstring>
#include <memory>

#include "channel/ChannelFormat.h"
#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"
#include "channel/TargetVerification.h"
#include "compress/PayloadCheck.h"
#include "platform/files/FileIo.h"
#include "platform/files/Paths.h"

using namespace platform;
using namespace channel;

namespace {

constexpr int32_t kCopyBlockSize = 2048;

// Raised inside the assembly when the target could not be written or read back whole.
struct CreationFailed {};
// Raised when what stands at the target's name became something that may not be replaced
// while the target was written.
struct TargetBlocked {};

void Write(THandle handle, const void* bytes, int32_t count) {
  if (FileWrite(handle, bytes, count) != count) throw CreationFailed{};
}

void Read(THandle handle, void* bytes, int32_t count) {
  if (FileRead(handle, bytes, count) != count) throw CreationFailed{};
}

void SeekTo(THandle handle, int64_t offset) {
  if (FileSeek(handle, offset, soFromBeginning) != offset) throw CreationFailed{};
}

// The template with the type filled in: the start of both headers of the target.
std::array<uint8_t, kHeaderSize> TypedHeader() {
  std::array<uint8_t, kHeaderSize> header = HeaderTemplate;
  std::memcpy(header.data() + kTypeOffset, kType.data(), kType.size());
  return header;
}

// The headers and the sub-header, made before anything is written, so that the file is
// written in one forward pass with every byte once. Some file systems (FAT through FUSE)
// misplace a write that goes back over what was just written, and a target written in
// order is also the cheapest one to write. The CRCs are the ones of the bytes as they
// will stand in the file: the prefix's is the one the check computed over the source
// (the compression step proved the source unchanged since), the rest is computed here;
// the verification then reads the written file back from the disk and checks both.
struct TargetParts {
  std::array<uint8_t, kHeaderSize> fileHeader;
  std::array<uint8_t, kA2PayloadOffset> serviceRecord;  // record header and sub-header
};

// The source's bytes after its file header up to R, through one block.
void CopyPrefix(THandle source, THandle target, int32_t r) {
  SeekTo(source, kHeaderSize);
  uint8_t block[kCopyBlockSize];
  int32_t remaining = r - kHeaderSize;
  while (remaining >= kCopyBlockSize) {
    Read(source, block, kCopyBlockSize);
    Write(target, block, kCopyBlockSize);
    remaining -= kCopyBlockSize;
  }
  if (remaining > 0) {
    Read(source, block, remaining);
    Write(target, block, remaining);
  }
}

// One assembly of one target, from one state, reporting to one host.
struct TargetAssembly {
  ConversionState& state;
  ConversionHost& host;

  // Lets go of everything a failed assembly holds: the unfinished target goes, the source
  // is closed (unchanged) and the payload released, so the next Open of the file works.
  void Abandon() {
    state.CloseTarget();
    state.CloseSource();
    state.ReleasePayload();
  }

  void ReportCreationFailure(const char* text) {
    Abandon();
    host.ShowMessageBox("Error", text);
    host.SetConvertEnabled(false);
  }

  TargetParts MakeParts(int32_t r, const uint8_t* payload, int32_t compressedSize) const {
    const std::array<uint8_t, kHeaderSize> typed = TypedHeader();
    TargetParts parts{typed, {}};

    uint8_t* record = parts.serviceRecord.data();
    std::memcpy(record, typed.data(), kHeaderSize);
    WriteBigEndian32(record + kLengthOffset,
                     static_cast<uint32_t>(compressedSize + kA2SubHeaderSize));
    std::memcpy(record + kA2TagOffset, kSubHeaderTag.data(), kSubHeaderTag.size());
    WriteLittleEndian32(record + kA2CompressedSizeOffset, static_cast<uint32_t>(compressedSize));
    std::memcpy(record + kA2VersionOffset, kVersionA2.data(), kVersionSize);
    std::memcpy(record + kA2CarriedOffset, state.CarriedWord, kCarriedSize);

    // The record CRC: the compressed size field to the end of the file.
    const uint32_t payloadCrc = Crc32(0, payload, static_cast<uint32_t>(compressedSize));
    const uint32_t fixedCrc = Crc32(0, record + kA2CompressedSizeOffset, kA2RecordCrcFixedSize);
    WriteLittleEndian32(record + kA2RecordCrcOffset,
                        payload_check::CombineCrc32(fixedCrc, payloadCrc, compressedSize));

    // The file CRC: the prefix after the file header, the service record, the payload.
    const uint32_t recordCrc = Crc32(0, record, kA2PayloadOffset);
    const uint32_t fileCrc = payload_check::CombineCrc32(
        payload_check::CombineCrc32(state.PrefixCrc, recordCrc, kA2PayloadOffset), payloadCrc,
        compressedSize);
    WriteBigEndian32(parts.fileHeader.data() + kLengthOffset,
                     static_cast<uint32_t>(r + compressedSize + kA2SubHeaderSize));
    WriteBigEndian32(parts.fileHeader.data() + kCrcOffset, fileCrc);
    return parts;
  }

  // The target in order: the new file header, the copied prefix, the service record, and
  // the payload in one write, which is released once written; then the whole file is
  // pushed to the disk, where a full disk may only show.
  void WriteTarget() {
    const THandle target = state.Target->Handle();
    const int32_t r = state.RecordOffset;
    const int32_t compressedSize = state.CompressedSize;
    const TargetParts parts = MakeParts(r, state.CompressedPayload.get(), compressedSize);

    SeekTo(target, 0);
    Write(target, parts.fileHeader.data(), kHeaderSize);
    CopyPrefix(state.SourceHandle, target, r);
    Write(target, parts.serviceRecord.data(), kHeaderSize);
    Write(target, parts.serviceRecord.data() + kHeaderSize, kA2SubHeaderSize);
    Write(target, state.CompressedPayload.get(), compressedSize);
    state.ReleasePayload();
    if (!state.Target->Flush()) throw CreationFailed{};
  }

  // A copy never becomes readable by someone who could not read the list it was made from:
  // in a folder of another user's, or when the name picked was a link (into a private
  // folder, say), the target is its owner's alone.
  bool TargetOwnerOnly() const {
    return state.SourceThroughLink || !state.SourceFolder.OwnedByUser();
  }

  // The written file takes the target's name only once it is proven whole and right; the
  // folder is flushed after the rename so the new name is on the disk too. A failed folder
  // flush does not undo the rename: the file at the name is then whole and verified, and
  // reporting a failure would hide it.
  void VerifyAndPutInPlace(int32_t compressedSize) {
    SafeFile& target = *state.Target;
    if (!TargetIsVerified(state, target.Handle(), compressedSize)) {
      throw CreationFailed{};
    }
    const Folder& folder = state.SourceFolder;
    if (folder.FileExists(state.TargetName()) && !folder.MayReplace(state.TargetName())) {
      throw TargetBlocked{};
    }
    if (!target.PutInPlace(state.SourceHandle, TargetOwnerOnly())) throw CreationFailed{};
    folder.Flush();
  }

  bool Run();
};

bool TargetAssembly::Run() {
  // Every operation goes through the folder held since the check; the box names the file.
  const Folder& folder = state.SourceFolder;
  const std::string targetName = state.TargetName();

  // Clearing the way keeps its meaning without taking anything away yet: a file standing
  // at the name must be one that may be replaced. A link there is always replaced, never
  // followed; a directory fails the create below.
  if (folder.FileExists(targetName) && !folder.MayReplace(targetName)) {
    ReportCreationFailure("Level[9] : Couldn't create New ZCN File.");
    return false;
  }

  // The target must stay below 2 GiB like every channel file.
  const int64_t targetSize =
      static_cast<int64_t>(state.RecordOffset) + kA2PayloadOffset + state.CompressedSize;
  state.Target = std::make_unique<SafeFile>(folder, targetName);
  if (targetSize > INT32_MAX || !state.Target->Create()) {
    ReportCreationFailure("Level[10] : Couldn't create New ZCN File.");
    return false;
  }

  const int32_t compressedSize = state.CompressedSize;
  try {
    WriteTarget();
    // A cancel asked for meanwhile still leaves no target: the written file goes, the
    // source stays open for another Convert.
    if (host.CancelRequested()) {
      state.CloseTarget();
      state.ReleasePayload();
      ReportCancelled(host);
      return false;
    }
    VerifyAndPutInPlace(compressedSize);
  } catch (const TargetBlocked&) {
    ReportCreationFailure("Level[9] : Couldn't create New ZCN File.");
    return false;
  } catch (...) {
    // A short read or write, a target that does not verify, and also what the run could
    // not have (memory for a read-back): the target was not created, and the user is told.
    ReportCreationFailure("Level[10] : Couldn't create New ZCN File.");
    return false;
  }

  host.AddStatusLine("The New ZARVO Channel File Successfully Created.");
  host.ShowMessageBox("Success", ExtractFileName(state.TargetPath) + " Created");
  state.CloseSource();
  state.CloseTarget();
  return true;
}

}  // namespace

bool AssembleTargetFile(ConversionState& state, ConversionHost& host) {
  return TargetAssembly{state, host}.Run();
}
