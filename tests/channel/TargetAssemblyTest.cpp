// Assembles A2.xx targets from fixtures and payloads compressed by TZlib, and checks every
// range of each result with zlib's own crc32 and inflate. The failure cases block the
// target or make one transfer of the pass fall short, and check that no success is claimed
// and nothing is left behind: no partial target, no held source, no held payload.

#include <sys/stat.h>
#include <zlib.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "channel/TargetAssembly.h"
#include "compress/TZlib.h"
#include "platform/application/BoxCodes.h"
#include "platform/files/FileIo.h"
#include "platform/threads/TThread.h"
#include "support/ChannelFixture.h"
#include "support/TMemoryStream.h"
#include "support/TargetCheck.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

using fixture::ChannelFixture;
using platform::IoCall;
using platform::IoVerdict;

Q_DECLARE_METATYPE(platform::IoCall)

namespace {

const char* const kSuccessLine = "The New ZARVO Channel File Successfully Created.";
const char* const kLevel9 = "Level[9] : Couldn't create New ZCN File.";
const char* const kLevel10 = "Level[10] : Couldn't create New ZCN File.";

QByteArray Range(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  if (at + count > bytes.size()) return QByteArray("<past the end>");
  return QByteArray(reinterpret_cast<const char*>(bytes.data() + at), static_cast<int>(count));
}

QByteArray All(const std::vector<uint8_t>& bytes) {
  return Range(bytes, 0, bytes.size());
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool Logged(const char* line) {
  const std::vector<std::string> lines = LogLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<uint8_t> CompressWithTZlib(const std::vector<uint8_t>& payload) {
  fixture::TMemoryStream source;
  fixture::TMemoryStream dest;
  source.Write(payload.data(), static_cast<int32_t>(payload.size()));
  source.Seek(0, platform::soFromBeginning);
  auto zlib = std::make_unique<TZlib>();  // its two blocks are too large for the stack
  if (zlib->Compress(&source, &dest, 9) != 0) return {};
  return dest.Bytes();
}

// zlib's stored form of payload, 11 bytes longer than it, so that a test knows the
// compressed size in advance; empty if zlib refuses.
std::vector<uint8_t> StoredStream(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> stream(payload.size() + 11);
  uLongf size = stream.size();
  if (compress2(stream.data(), &size, payload.data(), payload.size(), 0) != Z_OK) return {};
  stream.resize(size);
  return stream;
}

// A valid source whose headers hold bytes the target must not keep: the file header all
// but the tested magic, the type and the sealed length and CRC fields, and the service
// record header after its magic.
ChannelFixture SpoiledSource(size_t firstRecordSize, size_t payloadSize) {
  const size_t r = 64 + firstRecordSize;
  ChannelFixture source;
  source.FirstRecord(ChannelFixture::Record(firstRecordSize))
      .Payload(fixture::ServicePayload(payloadSize, 3))
      .CarriedWord(0xAB, 0xCD)
      .Patch(4, std::vector<uint8_t>(12, 'x'))
      .Patch(20, std::vector<uint8_t>(12, 0xEE))
      .Patch(36, std::vector<uint8_t>(24, 0xEE))
      .Patch(r + 5, std::vector<uint8_t>(59, 0xEE));
  return source;
}

// A source on disk, held in Conversion as a successful Open and compression leave it.
struct HeldSource {
  ChannelFixture fixture;
  std::string path;
  std::string targetPath;
  std::vector<uint8_t> bytes;       // the source as written
  std::vector<uint8_t> compressed;  // the payload handed to the assembly
};

HeldSource Hold(const ChannelFixture& fixture, const std::string& dir, const std::string& name,
                std::vector<uint8_t> compressed) {
  HeldSource held{fixture, dir + "/" + name, dir + "/A2_xx_" + name, {}, std::move(compressed)};
  held.bytes = fixture.WriteFile(held.path);
  Conversion.SourcePath = held.path;
  Conversion.SourceHandle = platform::FileOpen(held.path, platform::fmOpenReadWrite);
  bool throughLink = false;
  Conversion.SourceFolder =
      platform::Folder::Holding(held.path, Conversion.SourceHandle, throughLink);
  // The check reads the source and leaves its position well past the start.
  platform::FileSeek(Conversion.SourceHandle, 0, platform::soFromEnd);
  Conversion.RecordOffset = fixture.R();
  Conversion.CarriedWord[0] = fixture.CarriedWord()[0];
  Conversion.CarriedWord[1] = fixture.CarriedWord()[1];
  Conversion.TargetPath = held.targetPath;
  Conversion.CompressedSize = static_cast<int32_t>(held.compressed.size());
  Conversion.CompressedPayload.reset(new uint8_t[held.compressed.size()]);
  std::memcpy(Conversion.CompressedPayload.get(), held.compressed.data(), held.compressed.size());
  // What the check and the compression step record of the source and its payload.
  const size_t r = static_cast<size_t>(fixture.R());
  Conversion.SourceSize = static_cast<int64_t>(held.bytes.size());
  Conversion.SourceBodyCrc = static_cast<uint32_t>(
      crc32(0, held.bytes.data() + 64, static_cast<uInt>(held.bytes.size() - 64)));
  Conversion.PrefixCrc =
      static_cast<uint32_t>(crc32(0, held.bytes.data() + 64, static_cast<uInt>(r - 64)));
  Conversion.PayloadLength = static_cast<int32_t>(fixture.Payload().size());
  Conversion.PayloadCrc = static_cast<uint32_t>(
      crc32(0, fixture.Payload().data(), static_cast<uInt>(fixture.Payload().size())));
  Form1->Convert->SetEnabled(true);
  return held;
}

// The target against its source, and the compressed payload the assembly was handed, as
// it was handed.
void CheckTarget(const std::vector<uint8_t>& t, const HeldSource& held) {
  const size_t r = static_cast<size_t>(held.fixture.R());
  const size_t c = held.compressed.size();
  const std::string problem = fixture::TargetProblem(t, held.bytes, r);
  QVERIFY2(problem.empty(), problem.c_str());
  QCOMPARE(t.size(), r + 80 + c);
  QCOMPARE(Range(t, r + 80, c), All(held.compressed));
}

// After a run that ended well: both files closed and free, the payload let go, the source
// untouched.
void CheckReleasedAfterSuccess(const HeldSource& held) {
  QCOMPARE(Conversion.SourceHandle, -1);
  QVERIFY(Conversion.Target == nullptr);
  QVERIFY(!Conversion.CompressedPayload);
  QCOMPARE(All(ReadFileBytes(held.path)), All(held.bytes));
  for (const std::string& path : {held.path, held.targetPath}) {
    const platform::THandle handle = platform::FileOpen(path, platform::fmOpenReadWrite);
    QVERIFY2(handle >= 0, ("still held: " + path).c_str());
    platform::FileClose(handle);
  }
}

// After a run that failed or was abandoned: no success claimed, nothing held, the source
// as it was, and a new Open of it passes.
void CheckAbandoned(ScriptedSeam& seam, const HeldSource& held) {
  QVERIFY(!Logged(kSuccessLine));
  for (const ScriptedSeam::Box& box : seam.Boxes()) QVERIFY(box.caption != "Success");
  QCOMPARE(Conversion.SourceHandle, -1);
  QVERIFY(Conversion.Target == nullptr);
  QVERIFY(!Conversion.CompressedPayload);
  QCOMPARE(All(ReadFileBytes(held.path)), All(held.bytes));

  seam.QueueOpenAnswer(held.path);
  Form1->OpenClick(nullptr);
  QVERIFY2(Conversion.SourceHeld(), "the source cannot be opened again");
  QVERIFY(Form1->Convert->Enabled());
  Conversion.CloseSource();
}

void CheckOneBox(ScriptedSeam& seam, const std::string& text, const std::string& caption) {
  const std::vector<ScriptedSeam::Box> boxes = seam.Boxes();
  QCOMPARE(boxes.size(), size_t{1});
  QCOMPARE(boxes[0].text, text);
  QCOMPARE(boxes[0].caption, caption);
  QCOMPARE(boxes[0].flags, platform::MB_OK);
}

class AssemblyThread : public platform::TThread {
 public:
  AssemblyThread() : TThread(false) {}

 protected:
  void Execute() override { AssembleTargetFile(Conversion, Host()); }
};

// Transfer counts that depend on the compressed size, for the rows of the short-transfer
// table; resolved when the size is known.
enum SizedCount { kPayloadCount = -1, kWholeFileCount = -2 };

// Spoilings of a target that change its size, for the rows of the target check's table.
enum SizeSpoiling { kLastByteCut = -1, kByteAppended = -2 };

}  // namespace

class TargetAssemblyTest : public QObject {
  Q_OBJECT

 private:
  ScriptedSeam seam_;

 private slots:
  void init() {
    seam_.SetIoRule(nullptr);
    seam_.onBox = nullptr;
    seam_.ClearBoxes();
    seam_.ResetIo();
    MakeMainWindow();
  }

  void cleanup() {
    seam_.SetIoRule(nullptr);
    seam_.onBox = nullptr;
    DestroyMainWindow();
  }

  void assemblesTarget_data() {
    QTest::addColumn<int>("firstRecordSize");
    QTest::addColumn<int>("payloadSize");
    // 0: the payload compressed by TZlib; otherwise zlib's stored form, whose size is
    // the payload's plus 11, so that the worked example gets its exact numbers.
    QTest::addColumn<int>("handMadeSize");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("oldTarget");

    QTest::newRow("worked example: R 200, compressed size 100")
        << 136 << 89 << 100 << "SAT.ZCN" << false;
    QTest::newRow("R below one copy block") << 300 << 4096 << 0 << "SAT.ZCN" << false;
    QTest::newRow("R two whole copy blocks") << 4032 << 20000 << 0 << "list.zcn" << false;
    QTest::newRow("R past a block boundary, over a longer old target")
        << 4936 << 4096 << 0 << "SAT.ZCN" << true;
  }

  void assemblesTarget() {
    QFETCH(int, firstRecordSize);
    QFETCH(int, payloadSize);
    QFETCH(int, handMadeSize);
    QFETCH(QString, name);
    QFETCH(bool, oldTarget);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const std::string dir = temp.path().toStdString() + "/sets";
    QVERIFY(::mkdir(dir.c_str(), 0755) == 0);

    const ChannelFixture source =
        SpoiledSource(static_cast<size_t>(firstRecordSize), static_cast<size_t>(payloadSize));
    std::vector<uint8_t> compressed;
    if (handMadeSize > 0) {
      compressed = StoredStream(source.Payload());
      QCOMPARE(compressed.size(), static_cast<size_t>(handMadeSize));
    } else {
      compressed = CompressWithTZlib(source.Payload());
      QVERIFY(!compressed.empty());
    }
    const HeldSource held = Hold(source, dir, name.toStdString(), compressed);
    QVERIFY(Conversion.SourceHeld());
    if (oldTarget) WriteFileBytes(held.targetPath, std::vector<uint8_t>(100000, 0x33));

    AssembleTargetFile(Conversion, Host());

    const std::vector<uint8_t> target = ReadFileBytes(held.targetPath);
    CheckTarget(target, held);
    if (QTest::currentTestFailed()) return;
    if (handMadeSize > 0) {
      // The numbers of the worked example, as bytes.
      QCOMPARE(target.size(), size_t{380});
      QCOMPARE(Range(target, 16, 4), QByteArray("\x00\x00\x01\x3C", 4));
      QCOMPARE(Range(target, 200 + 16, 4), QByteArray("\x00\x00\x00\x74", 4));
      QCOMPARE(Range(target, 200 + 72, 4), QByteArray("\x64\x00\x00\x00", 4));
      QCOMPARE(Range(target, 200 + 76, 2), QByteArray("\x00\x03", 2));
    }

    QCOMPARE(LogLines().back(), std::string(kSuccessLine));
    CheckOneBox(seam_, "A2_xx_" + name.toStdString() + " Created", "Success");
    if (QTest::currentTestFailed()) return;
    CheckReleasedAfterSuccess(held);
  }

  // The check that every test of a whole target relies on, against the worked example's
  // real target spoiled in one place: it must find the fault and name its field, not
  // only the CRC over it.
  void targetCheckNamesTheSpoiledField_data() {
    QTest::addColumn<int>("at");  // the byte whose bits are flipped, or a SizeSpoiling
    QTest::addColumn<QString>("named");

    QTest::newRow("file header name") << 3 << "file header name at 0";
    QTest::newRow("file header zeros") << 15 << "file header zeros at 14";
    QTest::newRow("body length") << 18 << "file header body length at 16";
    QTest::newRow("file header type") << 34 << "file header type at 32";
    QTest::newRow("file header FF run") << 50 << "file header FF run at 48";
    QTest::newRow("body CRC") << 60 << "file header body CRC at 60";
    QTest::newRow("copied prefix") << 150 << "copied prefix differs from the source's at 150";
    QTest::newRow("record header name") << 205 << "record header name at 200";
    QTest::newRow("record length") << 219 << "record header length at 216";
    QTest::newRow("record header zeros") << 240 << "record header zeros at 236";
    QTest::newRow("record header CRC field") << 262 << "record header CRC field at 260";
    QTest::newRow("sub-header tag") << 265 << "sub-header tag at 264";
    QTest::newRow("record CRC") << 268 << "sub-header record CRC at 268";
    QTest::newRow("compressed size") << 273 << "sub-header compressed size at 272";
    QTest::newRow("version word") << 277 << "sub-header version at 276";
    QTest::newRow("carried word") << 279 << "sub-header carried word at 278";
    QTest::newRow("zlib header") << 280 << "payload at 280 is not one whole zlib stream";
    QTest::newRow("payload data") << 330 << "payload at 280 is not one whole zlib stream";
    QTest::newRow("last byte cut off") << int{kLastByteCut} << "file header body length at 16";
    QTest::newRow("byte appended") << int{kByteAppended} << "file header body length at 16";
  }

  void targetCheckNamesTheSpoiledField() {
    QFETCH(int, at);
    QFETCH(QString, named);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const ChannelFixture source = SpoiledSource(136, 89);
    const HeldSource held =
        Hold(source, temp.path().toStdString(), "SAT.ZCN", StoredStream(source.Payload()));
    AssembleTargetFile(Conversion, Host());
    std::vector<uint8_t> target = ReadFileBytes(held.targetPath);
    QCOMPARE(target.size(), size_t{380});
    QCOMPARE(fixture::TargetProblem(target, held.bytes, 200), std::string());

    if (at == kLastByteCut) {
      target.pop_back();
    } else if (at == kByteAppended) {
      target.push_back(0);
    } else {
      target[static_cast<size_t>(at)] ^= 0xFF;
    }
    const std::string problem = fixture::TargetProblem(target, held.bytes, 200);
    QVERIFY2(problem.rfind(named.toStdString(), 0) == 0, problem.c_str());
  }

  // The worker's status line and box are carried out on the UI thread, the line first,
  // and the files stay held until the box is closed.
  void reportsFromTheWorkerOnTheUiThread() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const ChannelFixture source = SpoiledSource(300, 4096);
    const HeldSource held =
        Hold(source, temp.path().toStdString(), "SAT.ZCN", CompressWithTZlib(source.Payload()));
    QVERIFY(Conversion.SourceHeld());

    bool onUiThread = false;
    bool lineBeforeBox = false;
    bool targetHeldDuringBox = false;
    seam_.onBox = [&](const platform::BoxRequest&) {
      onUiThread = QThread::currentThread() == qApp->thread();
      lineBeforeBox = Logged(kSuccessLine);
      const platform::THandle probe = platform::FileOpen(held.targetPath, platform::fmOpenRead);
      targetHeldDuringBox = probe < 0;
      platform::FileClose(probe);
    };
    bool ended = false;
    auto* thread = new AssemblyThread;
    thread->SetOnTerminate([&](platform::TThread*) { ended = true; });
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 20000));
    const bool raised = static_cast<bool>(thread->FatalException());
    delete thread;
    QVERIFY(!raised);

    CheckOneBox(seam_, "A2_xx_SAT.ZCN Created", "Success");
    QVERIFY(seam_.Boxes()[0].forWorker);
    QVERIFY(onUiThread);
    QVERIFY(lineBeforeBox);
    QVERIFY(targetHeldDuringBox);
    CheckTarget(ReadFileBytes(held.targetPath), held);
    if (QTest::currentTestFailed()) return;
    CheckReleasedAfterSuccess(held);
  }

  void refusesBlockedTarget_data() {
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("text");

    QTest::newRow("read-only file at the target path") << "read-only" << kLevel9;
    QTest::newRow("directory at the target path") << "directory" << kLevel10;
    QTest::newRow("target would reach 2 GiB") << "too large" << kLevel10;
  }

  void refusesBlockedTarget() {
    QFETCH(QString, blocker);
    QFETCH(QString, text);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const ChannelFixture source = SpoiledSource(300, 4096);
    const HeldSource held =
        Hold(source, temp.path().toStdString(), "SAT.ZCN", CompressWithTZlib(source.Payload()));
    QVERIFY(Conversion.SourceHeld());
    const std::vector<uint8_t> old(5000, 0x33);
    if (blocker == "read-only") {
      WriteFileBytes(held.targetPath, old);
      QVERIFY(::chmod(held.targetPath.c_str(), 0444) == 0);
    } else if (blocker == "directory") {
      QVERIFY(::mkdir(held.targetPath.c_str(), 0755) == 0);
    } else {
      // Only the size is claimed: nothing of the payload may be touched before the refusal.
      Conversion.CompressedSize = INT32_MAX - 50;
    }

    AssembleTargetFile(Conversion, Host());

    CheckOneBox(seam_, text.toStdString(), "Error");
    QVERIFY(!Form1->Convert->Enabled());
    CheckAbandoned(seam_, held);
    struct stat st {};
    if (blocker == "read-only") {
      QCOMPARE(All(ReadFileBytes(held.targetPath)), All(old));
      QVERIFY(::stat(held.targetPath.c_str(), &st) == 0 && (st.st_mode & 0777) == 0444);
    } else if (blocker == "directory") {
      QVERIFY(::stat(held.targetPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    } else {
      QVERIFY(!Exists(held.targetPath));
    }
  }

  // R = 5000 makes the prefix after the file header two whole blocks and a last part of
  // 840 bytes. A row picks
  // one transfer by its call, its byte count and how many such transfers came before it.
  void failsWhenATransferFallsShort_data() {
    QTest::addColumn<platform::IoCall>("call");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<bool>("fails");  // the call fails outright instead of falling one short

    QTest::newRow("source read of the second block") << IoCall::FileRead << 2048 << 1 << false;
    QTest::newRow("file header") << IoCall::FileWrite << 64 << 0 << false;
    QTest::newRow("prefix, first block") << IoCall::FileWrite << 2048 << 0 << false;
    QTest::newRow("prefix, last part") << IoCall::FileWrite << 840 << 0 << false;
    QTest::newRow("service record header") << IoCall::FileWrite << 64 << 1 << false;
    QTest::newRow("sub-header") << IoCall::FileWrite << 16 << 0 << false;
    QTest::newRow("payload") << IoCall::FileWrite << int{kPayloadCount} << 0 << false;
    QTest::newRow("payload, I/O error") << IoCall::FileWrite << int{kPayloadCount} << 0 << true;
    QTest::newRow("flush of the target") << IoCall::FileFlush << 0 << 0 << true;
    QTest::newRow("read-back of the whole file")
        << IoCall::FileRead << int{kWholeFileCount} << 0 << false;
    QTest::newRow("seek to the start of the target") << IoCall::FileSeek << 0 << 0 << true;
  }

  void failsWhenATransferFallsShort() {
    QFETCH(platform::IoCall, call);
    QFETCH(int, count);
    QFETCH(int, occurrence);
    QFETCH(bool, fails);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const ChannelFixture source = SpoiledSource(4936, 4096);
    const HeldSource held =
        Hold(source, temp.path().toStdString(), "SAT.ZCN", CompressWithTZlib(source.Payload()));
    QVERIFY(Conversion.SourceHeld());
    QCOMPARE(source.R(), 5000);

    const int c = static_cast<int>(held.compressed.size());
    if (count == kPayloadCount) count = c;
    if (count == kWholeFileCount) count = source.R() + 80 + c;

    auto seen = std::make_shared<int>(0);
    auto hit = std::make_shared<bool>(false);
    seam_.SetIoRule([=](IoCall made, int64_t asked, int) {
      if (made != call || asked != count || (*seen)++ != occurrence) return IoVerdict{};
      *hit = true;
      return fails ? IoVerdict{IoVerdict::Fail, 0} : IoVerdict{IoVerdict::Short, 1};
    });
    AssembleTargetFile(Conversion, Host());
    seam_.SetIoRule(nullptr);

    QVERIFY2(*hit, "the chosen transfer was never made");
    CheckOneBox(seam_, kLevel10, "Error");
    QVERIFY(!Form1->Convert->Enabled());
    QVERIFY(!Exists(held.targetPath));
    CheckAbandoned(seam_, held);
  }

  // An exception inside the assembly (here memory for the verification that cannot be had)
  // used to end the run in silence; it is a failed creation, reported with its box, and
  // takes the partial target, the held source and the payload with it.
  void exceptionIsReportedAndLeavesNothingBehind() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const ChannelFixture source = SpoiledSource(300, 4096);
    const HeldSource held =
        Hold(source, temp.path().toStdString(), "SAT.ZCN", CompressWithTZlib(source.Payload()));
    QVERIFY(Conversion.SourceHeld());
    const int64_t readBack = static_cast<int64_t>(source.R()) + 80 + held.compressed.size();
    seam_.SetIoRule([readBack](IoCall made, int64_t asked, int) {
      if (made == IoCall::FileRead && asked == readBack) throw std::bad_alloc();
      return IoVerdict{};
    });

    AssembleTargetFile(Conversion, Host());
    seam_.SetIoRule(nullptr);

    CheckOneBox(seam_, kLevel10, "Error");
    QVERIFY(!Exists(held.targetPath));
    CheckAbandoned(seam_, held);
  }
};

QTEST_MAIN(TargetAssemblyTest)
#include "TargetAssemblyTest.moc"
