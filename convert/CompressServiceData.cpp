// The compression step: the source's service payload goes through "ser.tmp" into the
// compressor, whose output comes back from "comp_ser.tmp" into state. Both
// temporary files lie in the current directory and are deleted before the step ends, by
// whatever way it ends.
//
// A payload that cannot be read or written whole, or a source that is no longer the file
// the Open check verified, is a failed compression, reported like a compressor error: a
// target is never made from a cut or changed payload.

#include <climits>
#include <memory>
#include <string>

#include "channel/ChannelFormat.h"
#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"
#include "compress/InflatingTee.h"
#include "compress/PayloadCheck.h"
#include "compress/TZlib.h"
#include "convert/ConversionPipeline.h"
#include "convert/PayloadFile.h"
#include "platform/files/Exceptions.h"
#include "platform/files/FileIo.h"
#include "platform/files/TTemporaryFileStream.h"

using namespace platform;

namespace {

constexpr const char* kPayloadFile = "ser.tmp";
constexpr const char* kCompressedFile = "comp_ser.tmp";
constexpr int kLevel = 9;
// What the compressor returns when its abort flag stopped it.
constexpr int32_t kUserAbort = -7;

// The two temporary files of the step and their streams. Each file the step made is
// deleted when its stream is released, on every way out, an exception included, so that
// no copy of the user's payload stays behind in a folder others may read.
class TemporaryFiles {
 public:
  // Raise EFCreateError when the file cannot be created.
  TFileStream& CreatePayload() { return Create(payload_, kPayloadFile); }
  TFileStream& CreateCompressed() { return Create(compressed_, kCompressedFile); }

  void CloseAndDeletePayload() { payload_.reset(); }
  void CloseAndDeleteCompressed() { compressed_.reset(); }
  void CloseAndDeleteBoth() {
    compressed_.reset();
    payload_.reset();
  }

 private:
  static TFileStream& Create(std::unique_ptr<TTemporaryFileStream>& stream, const char* name) {
    stream = std::make_unique<TTemporaryFileStream>(name);
    return *stream;
  }

  // Released in reverse order of creation: the compressed file first.
  std::unique_ptr<TTemporaryFileStream> payload_;
  std::unique_ptr<TTemporaryFileStream> compressed_;
};

// How reading the payload ended.
enum class PayloadRead {
  Whole,
  // The source is no longer the file that was checked, or could not be read whole.
  Failed,
  // The source ends before its payload would start: it can never be converted.
  EndsEarly,
};

// One compression step, of one state's source, reporting to one host.
struct CompressionStep {
  ConversionState& state;
  ConversionHost& host;

  // Where the service payload lies: from R + 76 to the end of the source, whose size
  // must still be the one the check saw.
  PayloadRead LocatePayload(int64_t& start, int32_t& length) {
    const int64_t size = FileSeek(state.SourceHandle, 0, soFromEnd);
    if (size < 0) return PayloadRead::Failed;
    start = static_cast<int64_t>(state.RecordOffset) + channel::kA1PayloadOffset;
    const int64_t n = size - start;
    if (size != state.SourceSize || n > INT32_MAX) return PayloadRead::Failed;
    if (n < 0) return PayloadRead::EndsEarly;
    length = static_cast<int32_t>(n);
    return PayloadRead::Whole;
  }

  // How the payload file reads the payload: on from where the source stands, a piece at a
  // time. Its thread is the only user of the source until it has ended.
  PayloadFile::SourceRead PayloadReader() {
    const THandle source = state.SourceHandle;
    return [source](uint8_t* buffer, int32_t count) {
      return FileRead(source, buffer, count) == count;
    };
  }

  // The CRC-32 of the rest of the body, from its start to the payload: the first record,
  // the service record's header and the 12 bytes after it. False when it cannot be read.
  bool ReadHeadCrc(int64_t start, uint32_t& crc) {
    const THandle source = state.SourceHandle;
    const int32_t headLength = static_cast<int32_t>(start - channel::kHeaderSize);
    std::unique_ptr<uint8_t[]> head(new uint8_t[static_cast<size_t>(headLength)]);
    if (FileSeek(source, channel::kHeaderSize, soFromBeginning) != channel::kHeaderSize ||
        FileRead(source, head.get(), headLength) != headLength) {
      return false;
    }
    crc = payload_check::Crc32(0, head.get(), static_cast<size_t>(headLength));
    return true;
  }

  // True when the payload was written whole and the source is still the file the Open
  // check verified: a body (64 to the end) with the same CRC-32, which catches a rewrite
  // of a single byte.
  bool PayloadProven(const PayloadFile::Outcome& written, uint32_t headCrc, int32_t n) {
    if (!written.written) return false;
    state.PayloadCrc = written.crc;
    state.PayloadLength = n;
    return payload_check::CombineCrc32(headCrc, written.crc, n) == state.SourceBodyCrc;
  }

  void ShowCompressionError() {
    host.ShowErrorDialog("Compression Error", "Error[8] : Couldn't Compress the dat file!");
  }

  // A failed compression uses up the source: it is closed, and another run needs another
  // Open.
  bool ReportFailure() {
    ShowCompressionError();
    state.CloseSource();
    return false;
  }

  // Takes the compressor's whole output into the state; false when it cannot be read whole.
  bool TakeCompressedPayload(TFileStream& compressed) {
    const int64_t size = compressed.Size();
    if (size < 0 || size > INT32_MAX) return false;
    state.CompressedSize = static_cast<int32_t>(size);
    state.CompressedPayload.reset(new uint8_t[static_cast<size_t>(size)]);
    return compressed.Seek(0, soFromBeginning) == 0 &&
           compressed.Read(state.CompressedPayload.get(), state.CompressedSize) ==
               state.CompressedSize;
  }

  // Keeps what the tee proved of the compressor's whole output (size bytes in
  // "comp_ser.tmp"): one complete stream that inflates to exactly the payload read.
  void NoteProof(const InflatingTee::Proof& proof, int64_t size) {
    state.StreamProven = proof.wholeStream && proof.streamSize == size &&
                         proof.inflatedSize == state.PayloadLength &&
                         proof.inflatedCrc == state.PayloadCrc;
    state.ProvenStreamCrc = proof.streamCrc;
    state.ProvenStreamSize = static_cast<int32_t>(proof.streamSize);
  }

  // The step proper. Raises when a temporary file cannot be created or written, or memory
  // cannot be had.
  bool CompressThroughTemporaryFiles() {
    auto zlib = std::make_unique<TZlib>();
    state.CompressedSize = 0;
    state.PayloadLength = 0;
    state.StreamProven = false;
    // The compressor's progress goes to the window, and a cancel asked for there stops it
    // at the next block through its own abort flag, set here on its own thread.
    zlib->SetOnProgress([this](TZlib* compressor, int32_t percent) {
      host.ShowProgress(percent);
      if (host.CancelRequested()) compressor->SetAbort(true);
    });

    int64_t start = 0;
    int32_t n = 0;
    const PayloadRead found = LocatePayload(start, n);
    if (found == PayloadRead::EndsEarly) return ReportFailure();
    if (host.CancelRequested()) {
      ReportCancelled(host);
      return false;
    }

    TemporaryFiles temporaries;
    TFileStream& serStream = temporaries.CreatePayload();
    // The payload is read from the source and written to "ser.tmp" on a thread of its own,
    // and the compressor reads the file behind the writing. The rest of the body is read
    // first, while the source is still this thread's. Released before the files on every
    // way out, an exception included: its thread has then ended.
    std::unique_ptr<PayloadFile> payload;
    uint32_t headCrc = 0;
    bool whole = found == PayloadRead::Whole && ReadHeadCrc(start, headCrc) &&
                 FileSeek(state.SourceHandle, start, soFromBeginning) == start;
    if (whole) payload = std::make_unique<PayloadFile>(serStream, PayloadReader(), n);

    TFileStream& compStream = temporaries.CreateCompressed();
    whole = compStream.Seek(0, soFromBeginning) == 0 && whole;

    // The compressor writes "comp_ser.tmp" through a tee that inflates its output as it
    // comes, on the other core for a payload of more than one piece; released like the
    // payload file.
    auto tee = std::make_unique<InflatingTee>(compStream, n > PayloadFile::kPiece);
    int32_t result = whole ? zlib->Compress(payload.get(), tee.get(), kLevel) : -1;
    // The compressor takes a failed read for the end of the data: it must have read the
    // payload to its end, or the stream it made is of a cut payload. The payload must also
    // be the one checked, and be in "ser.tmp" whole.
    if (result == 0 && payload->Seek(0, soFromCurrent) != n) result = -1;
    // A run that failed or was cancelled gives up the rest of the writing at once. What
    // the payload's thread raised is the failure of a run that failed; a cancelled run is
    // reported as cancelled whatever that thread met meanwhile.
    const bool cancelled = result == kUserAbort && host.CancelRequested();
    if (result == 0) {
      const PayloadFile::Outcome written = payload->Finish();
      if (!PayloadProven(written, headCrc, n)) result = -1;
    } else if (payload && !cancelled) {
      payload->GiveUp();
    }
    payload.reset();

    if (result != 0) {
      tee.reset();
      if (!cancelled) ReportFailure();
      zlib.reset();
      temporaries.CloseAndDeleteBoth();
      if (cancelled) ReportCancelled(host);
      return false;
    }

    // The tee is still inflating the compressor's last block, while its output is read
    // back; the tee has written its last byte, so the file is the worker's alone.
    zlib.reset();
    temporaries.CloseAndDeletePayload();
    const bool taken = TakeCompressedPayload(compStream);
    if (taken) NoteProof(tee->Finish(), state.CompressedSize);
    tee.reset();
    temporaries.CloseAndDeleteCompressed();
    if (taken) return true;
    state.ReleasePayload();
    return ReportFailure();
  }
};

}  // namespace

// A run that cannot have a temporary file (a current directory the user cannot write, a
// name held by another run or another user, no descriptor left), whose compressor cannot
// write (a full folder, a file-size limit) or that runs out of memory ends with the
// compression box too, never in silence. The source stays open, so Convert can be tried
// again once the cause is gone.
bool CompressServiceData(ConversionState& state, ConversionHost& host) {
  CompressionStep step{state, host};
  try {
    return step.CompressThroughTemporaryFiles();
  } catch (...) {
    state.ReleasePayload();
    step.ShowCompressionError();
    return false;
  }
}
