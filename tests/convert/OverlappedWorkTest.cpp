// The work a conversion does beside the compressor (its output inflated on another
// thread as it is made) proves the output, lets the check of the written target use that
// proof, and ends cleanly on every way a run ends: compressed, failed, cancelled, or with
// a target that does not verify. No thread is left running and no file left behind.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "channel/ConversionState.h"
#include "channel/SourceCheck.h"
#include "channel/TargetAssembly.h"
#include "convert/ConversionPipeline.h"
#include "convert/PayloadFile.h"
#include "platform/seam/TestSeam.h"
#include "support/ChannelFixture.h"
#include "support/FileBytes.h"
#include "support/RecordingHost.h"
#include "support/TargetCheck.h"
#include "support/ThreadCount.h"

namespace fs = std::filesystem;
using platform::IoCall;
using platform::IoVerdict;

namespace {

using Lines = std::vector<std::string>;

// Which transfers of a kind a fault counts: the payload's writes to "ser.tmp" come in
// pieces of 1 MiB and a last one of 3 bytes, the compressor's in other sizes.
enum class Counts { Any, PayloadPieces, OtherThanPayloadPieces };
constexpr int64_t kPiece = PayloadFile::kPiece;
constexpr int64_t kLastPiece = 3;

// Makes one file operation fail or fall short: the nth of its kind (among the counts
// chosen), or the first read after the target was flushed (the read-back that verifies
// it).
class OneFault : public platform::TestSeam {
 public:
  OneFault(IoCall call, Counts counts, int nth, IoVerdict verdict, bool slowReads)
      : call_(call), counts_(counts), nth_(nth), verdict_(verdict), slowReads_(slowReads) {}
  IoVerdict OnIo(IoCall call, int64_t count) override {
    if (call == IoCall::FileFlush) flushed_ = true;
    // Slow reads of the source keep its reader at work well after a fault in the writing.
    if (slowReads_ && call == IoCall::FileRead) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool piece = count == kPiece || count == kLastPiece;
    const bool counted =
        call == call_ && (counts_ == Counts::Any || (counts_ == Counts::PayloadPieces) == piece);
    const bool due = nth_ > 0 ? counted && ++seen_ == nth_
                              : counted && nth_ == 0 && flushed_ && !spent_.exchange(true);
    return due ? verdict_ : IoVerdict{};
  }

 private:
  IoCall call_;
  Counts counts_;
  int nth_;  // 0: the first after the target's flush; -1: none
  IoVerdict verdict_;
  bool slowReads_;
  std::atomic<int> seen_{0};
  std::atomic<bool> flushed_{false};
  std::atomic<bool> spent_{false};
};

class OverlappedWorkTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zcn-overlap-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    previous_ = fs::current_path();
    fs::current_path(dir_ / "work");  // where the temporary files go
    // The program takes paths in UTF-8 with forward slashes, on Windows too.
    const auto path = (dir_ / "sat.zcn").generic_u8string();
    source_.assign(path.begin(), path.end());
    made_.WriteFile(source_);
    threads_ = fixture::ThreadCountBefore();
  }
  void TearDown() override {
    platform::InstallTestSeam(nullptr);
    state_.CloseSource();
    state_.CloseTarget();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  void Open() {
    std::string openDir;
    CheckSourceFile(state_, host_, source_, openDir);
    ASSERT_TRUE(state_.SourceHeld());
    host_.lines.clear();
    host_.busy = 1;
  }

  // No thread of the run is left, and nothing but the source and the files named.
  void ExpectNothingLeft(const std::vector<std::string>& besideTheSource) {
    if (threads_ >= 0) {
      EXPECT_EQ(fixture::ThreadCountSettledAt(threads_), threads_);
    }
    std::vector<std::string> expected = besideTheSource;
    expected.push_back("sat.zcn");
    expected.push_back("work");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(dir_), expected);
    EXPECT_TRUE(FolderNames(dir_ / "work").empty());
  }

  // Several blocks of the compressor's, so that its output comes in pieces.
  fixture::ChannelFixture made_ =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(5 * 1048576 + 3, 11));
  fs::path dir_;
  fs::path previous_;
  std::string source_;
  int threads_ = -1;
  ConversionState state_;
  fixture::RecordingHost host_;
};

TEST_F(OverlappedWorkTest, TheOutputIsProvenWhileItIsMadeAndTheTargetUsesTheProof) {
  Open();
  ASSERT_TRUE(CompressServiceData(state_, host_));
  EXPECT_TRUE(state_.StreamProven);
  EXPECT_EQ(state_.ProvenStreamSize, state_.CompressedSize);
  EXPECT_EQ(state_.ProvenStreamCrc,
            crc32(0, state_.CompressedPayload.get(), static_cast<uInt>(state_.CompressedSize)));
  ASSERT_TRUE(AssembleTargetFile(state_, host_));

  std::ifstream in(dir_ / "A2_xx_sat.zcn", std::ios::binary);
  const std::vector<uint8_t> target(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(fixture::TargetProblem(target, made_), "");
  ExpectNothingLeft({"A2_xx_sat.zcn"});
}

// A payload changed after it was proven is written with CRCs that agree with it; the
// check of the target still refuses it, as it is not the stream that was inflated.
TEST_F(OverlappedWorkTest, APayloadOtherThanTheProvenOneIsRefused) {
  for (const int32_t at : {0, 1000, -1}) {
    SCOPED_TRACE(at);
    Open();
    ASSERT_TRUE(CompressServiceData(state_, host_));
    ASSERT_TRUE(state_.StreamProven);
    state_.CompressedPayload[at >= 0 ? at : state_.CompressedSize - 1] ^= 0x01;
    host_.boxes.clear();
    EXPECT_FALSE(AssembleTargetFile(state_, host_));
    EXPECT_EQ(host_.boxes,
              std::vector<std::string>{"Error: Level[10] : Couldn't create New ZCN File."});
    ExpectNothingLeft({});
  }
}

// The compressor does not wait for the whole payload: with the source slow to read, its
// first read of "ser.tmp" comes while the source's last piece is still to be read.
TEST_F(OverlappedWorkTest, TheCompressorStartsBeforeTheSourceIsReadWhole) {
  class SlowSource : public platform::TestSeam {
   public:
    IoVerdict OnIo(IoCall call, int64_t count) override {
      if (call == IoCall::FileRead && (count == kPiece || count == kLastPiece)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        piecesRead_ += 1;
      }
      if (call == IoCall::StreamRead && readWhenCompressorStarted_ < 0) {
        readWhenCompressorStarted_ = piecesRead_.load();
      }
      return {};
    }
    std::atomic<int> piecesRead_{0};
    std::atomic<int> readWhenCompressorStarted_{-1};
  } seam;
  Open();
  platform::InstallTestSeam(&seam);
  ASSERT_TRUE(CompressServiceData(state_, host_));
  platform::InstallTestSeam(nullptr);
  EXPECT_EQ(seam.piecesRead_, 6);
  EXPECT_GE(seam.readWhenCompressorStarted_, 2);
  EXPECT_LT(seam.readWhenCompressorStarted_, 6);
  EXPECT_TRUE(state_.StreamProven);
  ExpectNothingLeft({});
}

// Memory that cannot be had while the payload's thread writes "ser.tmp" ends the run as it
// does on the worker: the compression box, no file and no thread left, and the source
// still open for another Convert; not as the cut payload it left behind. A run the user
// cancelled meanwhile is reported as cancelled.
TEST_F(OverlappedWorkTest, AnErrorRaisedOnThePayloadThreadKeepsTheSourceOpen) {
  class NoMemoryForTheFourthPiece : public platform::TestSeam {
   public:
    IoVerdict OnIo(IoCall call, int64_t count) override {
      if (call == IoCall::StreamWrite && count == kPiece && ++pieces_ == 4) throw std::bad_alloc();
      return {};
    }
    std::atomic<int> pieces_{0};
  };
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
    NoMemoryForTheFourthPiece seam;
    Open();
    host_.cancelOnProgress = cancel;
    host_.progress.clear();
    host_.boxes.clear();
    platform::InstallTestSeam(&seam);
    EXPECT_FALSE(RunConversion(state_, host_));
    platform::InstallTestSeam(nullptr);
    if (cancel) {
      EXPECT_EQ(host_.lines, (Lines{"Compressing the service file", "Conversion cancelled."}));
      EXPECT_TRUE(host_.boxes.empty());
    } else {
      EXPECT_EQ(host_.lines, Lines{"Compressing the service file"});
      EXPECT_EQ(host_.boxes, std::vector<std::string>{
                                 "Compression Error: Error[8] : Couldn't Compress the dat file!"});
    }
    EXPECT_TRUE(state_.SourceHeld());
    state_.CloseSource();
    ExpectNothingLeft({});
  }
}

TEST_F(OverlappedWorkTest, EveryWayARunEndsLeavesNoThreadAndNoFile) {
  struct Row {
    const char* name;
    IoCall call;
    Counts counts;
    int nth;  // 0: the first after the target's flush; -1: no fault
    IoVerdict verdict;
    bool slowReads;
    bool cancel;
    Lines lines;
    std::vector<std::string> boxes;
  };
  const Lines started = {"Compressing the service file"};
  const Lines assembling = {"Compressing the service file",
                            "Compression of the Service DataBase Finished",
                            "Creating the New A2.xx ZARVO Channel File"};
  const std::vector<std::string> compressionError = {
      "Compression Error: Error[8] : Couldn't Compress the dat file!"};
  // clang-format off
  const Row rows[] = {
      {"the payload's write to ser.tmp fails", IoCall::StreamWrite, Counts::PayloadPieces, 2,
       {IoVerdict::Fail}, false, false, started, compressionError},
      // The writing fails with the source slow to read: the reading stops there.
      {"the payload's first write fails while the source is read", IoCall::StreamWrite,
       Counts::PayloadPieces, 1, {IoVerdict::Fail}, true, false, started, compressionError},
      {"the payload's last write falls short", IoCall::StreamWrite, Counts::PayloadPieces, 6,
       {IoVerdict::Short, 1}, false, false, started, compressionError},
      {"a read of the payload from the source fails", IoCall::FileRead, Counts::PayloadPieces, 2,
       {IoVerdict::Fail}, false, false, started, compressionError},
      // Raised while the payload's thread writes "ser.tmp".
      {"comp_ser.tmp cannot be created", IoCall::StreamCreate, Counts::Any, 2, {IoVerdict::Fail},
       true, false, started, compressionError},
      {"the compressor's write fails", IoCall::StreamWrite, Counts::OtherThanPayloadPieces, 1,
       {IoVerdict::Fail}, false, false, started, compressionError},
      // Its reads are the only stream reads until its output is read back.
      {"the compressor's last read fails", IoCall::StreamRead, Counts::Any, 3, {IoVerdict::Fail},
       false, false, started, compressionError},
      {"the user cancels", IoCall::FileOpen, Counts::Any, -1, {}, false, true,
       {"Compressing the service file", "Conversion cancelled."}, {}},
      {"the target's read-back falls short", IoCall::FileRead, Counts::Any, 0,
       {IoVerdict::Short, 1}, false, false, assembling,
       {"Error: Level[10] : Couldn't create New ZCN File."}},
  };
  // clang-format on

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Open();
    OneFault seam(row.call, row.counts, row.nth, row.verdict, row.slowReads);
    platform::InstallTestSeam(&seam);
    host_.cancelOnProgress = row.cancel;
    host_.progress.clear();
    host_.boxes.clear();
    EXPECT_FALSE(RunConversion(state_, host_));
    platform::InstallTestSeam(nullptr);
    EXPECT_EQ(host_.lines, row.lines);
    EXPECT_EQ(host_.boxes, row.boxes);
    state_.CloseSource();
    ExpectNothingLeft({});
  }
}

}  // namespace
