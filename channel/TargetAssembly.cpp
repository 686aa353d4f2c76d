// The last step of a conversion: the A2.xx file is written in one forward pass (the
// source's prefix, a new service record header, the sub-header and the compressed
// payload), its two CRCs are computed from bytes read back, and the file header is
// written last.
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

// Lets go of everything a failed assembly holds: the unfinished target goes, the source
// is closed (unchanged) and the payload released, so the next Open of the file works.
void Abandon() {
  Conversion.CloseTarget();
  Conversion.CloseSource();
  Conversion.ReleasePayload();
}

void ReportCreationFailure(const char* text) {
  Abandon();
  Host().ShowMessageBox("Error", text);
  Host().SetConvertEnabled(false);
}

// The template with the type filled in: the start of both headers of the target.
std::array<uint8_t, kHeaderSize> TypedHeader() {
  std::array<uint8_t, kHeaderSize> header = HeaderTemplate;
  std::memcpy(header.data() + kTypeOffset, kType.data(), kType.size());
  return header;
}

// The source's first R bytes through one block; its file header among them is
// overwritten last.
void CopyPrefix(THandle source, THandle target, int32_t r) {
  SeekTo(target, 0);
  SeekTo(source, 0);
  uint8_t block[kCopyBlockSize];
  int32_t remaining = r;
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

// The service record: its header from the template, the sub-header with room for the
// record CRC, then the payload in one write, which is released once written.
void WriteServiceRecord(THandle target, const std::array<uint8_t, kHeaderSize>& header,
                        int32_t compressedSize) {
  Write(target, header.data(), kHeaderSize);
  const uint8_t crcPlaceholder[kWordSize] = {};
  uint8_t sizeBytes[kWordSize];
  WriteLittleEndian32(sizeBytes, static_cast<uint32_t>(compressedSize));
  Write(target, kSubHeaderTag.data(), kWordSize);
  Write(target, crcPlaceholder, kWordSize);
  Write(target, sizeBytes, kWordSize);
  Write(target, kVersionA2.data(), kVersionSize);
  Write(target, Conversion.CarriedWord, kCarriedSize);
  Write(target, Conversion.CompressedPayload.get(), compressedSize);
  Conversion.ReleasePayload();
}

// The CRC-32 of length bytes of the target read back from offset, as written.
uint32_t CrcReadBack(THandle target, int64_t offset, int32_t length) {
  std::unique_ptr<uint8_t[]> written(new uint8_t[static_cast<size_t>(length)]);
  SeekTo(target, offset);
  Read(target, written.get(), length);
  return Crc32(0, written.get(), static_cast<uint32_t>(length));
}

// The record CRC over everything from the compressed size field to the end, then the
// record's length: both in place before the body is read back for the file CRC.
void PatchServiceRecord(THandle target, int32_t r, int32_t compressedSize) {
  uint8_t crcBytes[kWordSize];
  WriteLittleEndian32(crcBytes,
                      CrcReadBack(target, static_cast<int64_t>(r) + kA2CompressedSizeOffset,
                                  compressedSize + kA2RecordCrcFixedSize));
  SeekTo(target, static_cast<int64_t>(r) + kA2RecordCrcOffset);
  Write(target, crcBytes, kWordSize);

  uint8_t recordLength[kWordSize];
  WriteBigEndian32(recordLength, static_cast<uint32_t>(compressedSize + kA2SubHeaderSize));
  SeekTo(target, static_cast<int64_t>(r) + kLengthOffset);
  Write(target, recordLength, kWordSize);
}

// The file header last, with the body's length and its CRC over the body as it now
// stands.
void WriteFileHeader(THandle target, std::array<uint8_t, kHeaderSize> header, int32_t bodyLength) {
  const uint32_t fileCrc = CrcReadBack(target, kHeaderSize, bodyLength);
  SeekTo(target, 0);
  WriteBigEndian32(header.data() + kLengthOffset, static_cast<uint32_t>(bodyLength));
  WriteBigEndian32(header.data() + kCrcOffset, fileCrc);
  Write(target, header.data(), kHeaderSize);
}

// The target's one forward pass, then its patches and its header; then the whole file is
// pushed to the disk, where a full disk may only show.
void WriteTarget() {
  const THandle target = Conversion.Target->Handle();
  const int32_t r = Conversion.RecordOffset;
  const int32_t compressedSize = Conversion.CompressedSize;
  const std::array<uint8_t, kHeaderSize> header = TypedHeader();

  CopyPrefix(Conversion.SourceHandle, target, r);
  WriteServiceRecord(target, header, compressedSize);
  PatchServiceRecord(target, r, compressedSize);
  WriteFileHeader(target, header, r + compressedSize + kA2SubHeaderSize);
  if (!Conversion.Target->Flush()) throw CreationFailed{};
}

// A copy never becomes readable by someone who could not read the list it was made from:
// in a folder of another user's, or when the name picked was a link (into a private
// folder, say), the target is its owner's alone.
bool TargetOwnerOnly() {
  return Conversion.SourceThroughLink || !Conversion.SourceFolder.OwnedByUser();
}

// The written file takes the target's name only once it is proven whole and right; the
// folder is flushed after the rename so the new name is on the disk too. A failed folder
// flush does not undo the rename: the file at the name is then whole and verified, and
// reporting a failure would hide it.
void VerifyAndPutInPlace(int32_t compressedSize) {
  SafeFile& target = *Conversion.Target;
  if (!TargetIsVerified(target.Handle(), Conversion.SourceHandle, compressedSize)) {
    throw CreationFailed{};
  }
  const Folder& folder = Conversion.SourceFolder;
  if (folder.FileExists(Conversion.TargetName()) && !folder.MayReplace(Conversion.TargetName())) {
    throw TargetBlocked{};
  }
  if (!target.PutInPlace(Conversion.SourceHandle, TargetOwnerOnly())) throw CreationFailed{};
  folder.Flush();
}

}  // namespace

void AssembleTargetFile() {
  // Every operation goes through the folder held since the check; the box names the file.
  const Folder& folder = Conversion.SourceFolder;
  const std::string targetName = Conversion.TargetName();

  // Clearing the way keeps its meaning without taking anything away yet: a file standing
  // at the name must be one that may be replaced. A link there is always replaced, never
  // followed; a directory fails the create below.
  if (folder.FileExists(targetName) && !folder.MayReplace(targetName)) {
    ReportCreationFailure("Level[9] : Couldn't create New ZCN File.");
    return;
  }

  // The target must stay below 2 GiB like every channel file.
  const int64_t targetSize =
      static_cast<int64_t>(Conversion.RecordOffset) + kA2PayloadOffset + Conversion.CompressedSize;
  Conversion.Target = std::make_unique<SafeFile>(folder, targetName);
  if (targetSize > INT32_MAX || !Conversion.Target->Create()) {
    ReportCreationFailure("Level[10] : Couldn't create New ZCN File.");
    return;
  }

  const int32_t compressedSize = Conversion.CompressedSize;
  try {
    WriteTarget();
    VerifyAndPutInPlace(compressedSize);
  } catch (const TargetBlocked&) {
    ReportCreationFailure("Level[9] : Couldn't create New ZCN File.");
    return;
  } catch (...) {
    // A short read or write, a target that does not verify, and also what the run could
    // not have (memory for a read-back): the target was not created, and the user is told.
    ReportCreationFailure("Level[10] : Couldn't create New ZCN File.");
    return;
  }

  Host().AddStatusLine("The New ZARVO Channel File Successfully Created.");
  Host().ShowMessageBox("Success", ExtractFileName(Conversion.TargetPath) + " Created");
  Conversion.CloseSource();
  Conversion.CloseTarget();
}
