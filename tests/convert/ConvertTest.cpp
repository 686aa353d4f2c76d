// The Convert command and the conversion worker, driven end to end through the real main
// window: a fixture is opened with the Open button, Convert is pressed, and the status log,
// the boxes, the target file and what the run leaves behind are checked. The target is
// checked with zlib's own crc32 and inflate, independent of the code under test.

#include <sys/resource.h>
#include <zlib.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "convert/Unit2.h"
#include "platform/application/TApplication.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"
#include "tests/support/ChannelFixture.h"
#include "tests/support/TargetCheck.h"

using platform::IoCall;
using platform::IoVerdict;

Q_DECLARE_METATYPE(ScriptedSeam::IoRule)

namespace {

namespace fs = std::filesystem;

constexpr int64_t kCompressorBlock = 2 * 1024 * 1024;

const QStringList kRunLines = {
    "Compressing the service file",
    "Compression of the Service DataBase Finished",
    "Creating the New A2.xx ZARVO Channel File",
    "The New ZARVO Channel File Successfully Created.",
};
const QStringList kStoppedInCompression = {"Compressing the service file"};

const QString kSuccessBox = "Success: A2_xx_SAT.ZCN Created [worker]";
const QString kCompressionErrorBox =
    "Compression Error: Error[8] : Couldn't Compress the dat file! [worker]";

// A temporary tree for one test: the source goes in source/, and work/ is the current
// directory, where the run makes its temporary files.
class Workspace {
 public:
  Workspace() : sourceDir_(MakeDir("source")), workDir_(MakeDir("work")), cwd_(workDir_) {}

  std::string Source(const std::string& name) const { return sourceDir_ + "/" + name; }
  std::string Work(const std::string& name) const { return workDir_ + "/" + name; }

 private:
  std::string MakeDir(const char* name) {
    const std::string path = root_.path().toStdString() + "/" + name;
    fs::create_directory(path);
    return path;
  }

  QTemporaryDir root_;
  std::string sourceDir_;
  std::string workDir_;
  ScopedCurrentDir cwd_;
};

QStringList LinesSince(size_t first) {
  const std::vector<std::string> all = LogLines();
  QStringList lines;
  for (size_t i = first; i < all.size(); ++i) lines << QString::fromStdString(all[i]);
  return lines;
}

QStringList Described(const std::vector<ScriptedSeam::Box>& boxes) {
  QStringList described;
  for (const auto& box : boxes) {
    described << QString::fromStdString(box.caption + ": " + box.text +
                                        (box.forWorker ? " [worker]" : " [ui]"));
  }
  return described;
}

// The program's state once a run has ended, in a form QCOMPARE can show.
QString RunState() {
  return QString("Busy=%1 worker=%2 source=%3 Convert=%4")
      .arg(Busy)
      .arg(MYThread == nullptr ? "none" : "present")
      .arg(Conversion.SourceHeld() ? "open" : "closed")
      .arg(Form1->Convert->isEnabled() ? "on" : "off");
}
const QString kUsedUp = "Busy=0 worker=none source=closed Convert=off";
const QString kStillOpen = "Busy=0 worker=none source=open Convert=on";

// The temporary files of a run that are left in the current directory.
QStringList TempFiles() {
  QStringList left;
  for (const char* name : {"ser.tmp", "comp_ser.tmp"}) {
    if (fs::is_regular_file(name)) left << name;
  }
  return left;
}

QStringList ThreadNames() {
  QStringList names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names << QString::fromStdString(name);
  }
  return names;
}

// The hidden files of a target left in the source's folder.
QStringList HiddenTargets(const Workspace& ws) {
  QStringList left;
  for (const auto& entry : fs::directory_iterator(fs::path(ws.Source("SAT.ZCN")).parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".A2_xx_", 0) == 0) left << QString::fromStdString(name);
  }
  return left;
}

QDialog* VisibleDialog(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == title) return dialog;
  }
  return nullptr;
}

// Gives `verdict` to the k-th call (from 1) of `call` whose byte count `pick` accepts;
// every other call proceeds.
ScriptedSeam::IoRule Nth(IoCall call, int k, IoVerdict verdict,
                         std::function<bool(int64_t)> pick = nullptr) {
  auto seen = std::make_shared<std::atomic<int>>(0);
  return [=](IoCall made, int64_t count, int) {
    if (made != call || (pick && !pick(count))) return IoVerdict{};
    return ++*seen == k ? verdict : IoVerdict{};
  };
}

const IoVerdict kFail{IoVerdict::Fail, 0};
const IoVerdict kOneByteShort{IoVerdict::Short, 1};

enum class Obstacle { SerTmpIsDirectory, CompSerTmpIsDirectory, CompressorWriteFails, ShortSource };

}  // namespace

Q_DECLARE_METATYPE(Obstacle)

class ConvertTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScriptedSeam> seam_;

  // Opens path with the Open button, as the user would; true when the check passed.
  bool OpenThroughWindow(const std::string& path) {
    seam_->QueueOpenAnswer(path);
    QTest::mouseClick(Form1->Open, Qt::LeftButton);
    const std::vector<std::string> lines = LogLines();
    return !lines.empty() && lines.back() == "You can proceed." && Form1->Convert->isEnabled();
  }

  // Writes a fixture as source/SAT.ZCN and opens it; the boxes of the Open are forgotten.
  std::vector<uint8_t> WriteAndOpen(const Workspace& ws, const fixture::ChannelFixture& made) {
    const std::vector<uint8_t> bytes = made.WriteFile(ws.Source("SAT.ZCN"));
    if (!OpenThroughWindow(ws.Source("SAT.ZCN"))) return {};
    seam_->ClearBoxes();
    return bytes;
  }

  static fixture::ChannelFixture SmallSource() {
    fixture::ChannelFixture made;
    made.Payload(fixture::ServicePayload(4096, 3)).CarriedWord(0xAB, 0xCD);
    return made;
  }

  static void Convert() { QTest::mouseClick(Form1->Convert, Qt::LeftButton); }

 private slots:
  void initTestCase() {
    // A test may close the main window; that must not end the test program's GUI.
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void init() {
    seam_ = std::make_unique<ScriptedSeam>();
    MakeMainWindow();
  }

  void cleanup() {
    // A failed test may leave a real box holding the run; close it so the run can end
    // before the window goes.
    while (QDialog* box = VisibleDialog("Success")) box->done(1);
    QVERIFY(WaitUntilIdle());
    DestroyMainWindow();
    seam_.reset();
  }

  void convertsEndToEnd_data() {
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<bool>("staleTempFiles");
    QTest::newRow("small file") << 4096 << false;
    QTest::newRow("empty service payload") << 0 << false;
    QTest::newRow("payload of several compressor blocks") << 5 * 1024 * 1024 << false;
    // Longer than what the run writes, so a file that was not emptied would show.
    QTest::newRow("stale ser.tmp and comp_ser.tmp") << 4096 << true;
  }

  void convertsEndToEnd() {
    QFETCH(int, payloadSize);
    QFETCH(bool, staleTempFiles);
    Workspace ws;
    fixture::ChannelFixture made;
    made.Payload(fixture::ServicePayload(static_cast<size_t>(payloadSize), 7))
        .CarriedWord(0x5A, 0xA5);
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    if (staleTempFiles) {
      const std::vector<uint8_t> junk(64 * 1024, 'X');
      WriteFileBytes(ws.Work("ser.tmp"), junk);
      WriteFileBytes(ws.Work("comp_ser.tmp"), junk);
    }
    const size_t before = LogLines().size();

    Convert();
    QVERIFY(WaitUntilIdle());

    QCOMPARE(LinesSince(before), kRunLines);
    QCOMPARE(Described(seam_->Boxes()), QStringList{kSuccessBox});
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(ReadFileBytes(ws.Source("SAT.ZCN")) == source);
    QCOMPARE(TempFiles(), QStringList{});
    QCOMPARE(RunState(), kUsedUp);
  }

  void convertPressedTwiceRunsOnce() {
    Workspace ws;
    const fixture::ChannelFixture made = SmallSource();
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    const size_t before = LogLines().size();

    Convert();
    Convert();
    QVERIFY(WaitUntilIdle());

    QCOMPARE(LinesSince(before), kRunLines);
    QCOMPARE(Described(seam_->Boxes()),
             (QStringList{"Warning: W[2] : Application Busy. [ui]", kSuccessBox}));
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
    QVERIFY2(problem.empty(), problem.c_str());
    QCOMPARE(RunState(), kUsedUp);
  }

  // The Success box holds the run: meanwhile Open is refused without showing its dialog,
  // and the worker thread carries its name.
  void whileTheRunIsHeld() {
    Workspace ws;
    const fixture::ChannelFixture made = SmallSource();
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    const size_t before = LogLines().size();
    const size_t dialogsBefore = seam_->OpenRequests().size();
    QStringList threadNames;
    int busyMeanwhile = -1;
    seam_->onBox = [&](const platform::BoxRequest& box) {
      if (box.caption != "Success") return;
      busyMeanwhile = Busy;
      threadNames = ThreadNames();
      QTest::mouseClick(Form1->Open, Qt::LeftButton);
    };

    Convert();
    QVERIFY(WaitUntilIdle());

    QCOMPARE(busyMeanwhile, 1);
    QCOMPARE(threadNames.count("ExtractThread"), 1);
    QCOMPARE(Described(seam_->Boxes()),
             (QStringList{kSuccessBox, "Warning: W[1] : Application Busy. [ui]"}));
    QCOMPARE(seam_->OpenRequests().size(), dialogsBefore);
    QCOMPARE(LinesSince(before), kRunLines);
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
    QVERIFY2(problem.empty(), problem.c_str());
    QCOMPARE(RunState(), kUsedUp);
  }

  // A real box shown for the worker holds the run, not the window.
  void realSuccessBoxLeavesWindowUsable() {
    Workspace ws;
    const fixture::ChannelFixture made = SmallSource();
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    seam_->showReal = [](const platform::BoxRequest& box) { return box.caption == "Success"; };

    Convert();
    QDialog* box = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (box = VisibleDialog("Success")) != nullptr; }, 20000));
    QCOMPARE(Busy, 1);
    QTest::mouseClick(Form1->Open, Qt::LeftButton);
    QCOMPARE(Described(seam_->Boxes()),
             (QStringList{kSuccessBox, "Warning: W[1] : Application Busy. [ui]"}));
    QVERIFY(MYThread != nullptr);

    auto* buttons = box->findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr && buttons->button(QDialogButtonBox::Ok) != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(WaitUntilIdle());

    QVERIFY(VisibleDialog("Success") == nullptr);
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
    QVERIFY2(problem.empty(), problem.c_str());
    QCOMPARE(RunState(), kUsedUp);
  }

  void compressionFailure_data() {
    QTest::addColumn<ScriptedSeam::IoRule>("fault");
    // The run's first file read is that of the rest of the body, for its CRC; the second
    // is that of the payload from the source.
    QTest::newRow("read of the body before the payload falls short")
        << Nth(IoCall::FileRead, 1, kOneByteShort);
    QTest::newRow("payload read from the source falls short")
        << Nth(IoCall::FileRead, 2, kOneByteShort);
    QTest::newRow("payload write to ser.tmp falls short")
        << Nth(IoCall::StreamWrite, 1, kOneByteShort);
    // The compressor takes a failed read for the end of its input.
    QTest::newRow("compressor's read of ser.tmp fails") << Nth(IoCall::StreamRead, 1, kFail);
    // The compressor reads whole blocks; the read-back asks for the compressed size.
    QTest::newRow("compressed result read back short")
        << Nth(IoCall::StreamRead, 1, kOneByteShort,
               [](int64_t count) { return count != kCompressorBlock; });
  }

  void compressionFailure() {
    QFETCH(ScriptedSeam::IoRule, fault);
    Workspace ws;
    const std::vector<uint8_t> source = WriteAndOpen(ws, SmallSource());
    QVERIFY(!source.empty());
    const size_t before = LogLines().size();
    seam_->SetIoRule(fault);

    Convert();
    QVERIFY(WaitUntilIdle());

    QCOMPARE(LinesSince(before), kStoppedInCompression);
    QCOMPARE(Described(seam_->Boxes()), QStringList{kCompressionErrorBox});
    QVERIFY(!fs::exists(ws.Source("A2_xx_SAT.ZCN")));
    QCOMPARE(TempFiles(), QStringList{});
    QCOMPARE(RunState(), kUsedUp);
    QVERIFY(ReadFileBytes(ws.Source("SAT.ZCN")) == source);
  }

  // A temporary file that cannot be had, or a compressor that cannot write, used to end
  // the run in silence. It ends with the compression box; the source stays open, so the
  // next Convert is accepted and, once the cause is gone, converts. A source that ends
  // before its payload can never be converted: the same box, and the source is let go.
  void failureAroundTheCompressorIsReported_data() {
    QTest::addColumn<Obstacle>("obstacle");
    QTest::newRow("ser.tmp cannot be created") << Obstacle::SerTmpIsDirectory;
    QTest::newRow("comp_ser.tmp cannot be created") << Obstacle::CompSerTmpIsDirectory;
    QTest::newRow("compressor's write fails") << Obstacle::CompressorWriteFails;
    QTest::newRow("source ends inside the service sub-header") << Obstacle::ShortSource;
  }

  void failureAroundTheCompressorIsReported() {
    QFETCH(Obstacle, obstacle);
    Workspace ws;
    fixture::ChannelFixture made = SmallSource();
    // Long enough to pass the check (it reads the version word at R + 72), too short to
    // hold a payload.
    if (obstacle == Obstacle::ShortSource) made.Truncate(static_cast<size_t>(made.R()) + 74);
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    if (obstacle == Obstacle::SerTmpIsDirectory) fs::create_directory(ws.Work("ser.tmp"));
    if (obstacle == Obstacle::CompSerTmpIsDirectory) fs::create_directory(ws.Work("comp_ser.tmp"));
    // The first stream write is the payload's to ser.tmp; the compressor's come after it.
    if (obstacle == Obstacle::CompressorWriteFails) {
      seam_->SetIoRule(Nth(IoCall::StreamWrite, 2, kFail));
    }
    size_t before = LogLines().size();

    Convert();
    QVERIFY(WaitUntilIdle());

    QCOMPARE(LinesSince(before), kStoppedInCompression);
    QCOMPARE(Described(seam_->Boxes()), QStringList{kCompressionErrorBox});
    QVERIFY(!fs::exists(ws.Source("A2_xx_SAT.ZCN")));
    if (obstacle == Obstacle::ShortSource) {
      QCOMPARE(RunState(), kUsedUp);
      return;
    }
    QCOMPARE(RunState(), kStillOpen);
    seam_->ClearBoxes();

    fs::remove(ws.Work("ser.tmp"));
    fs::remove(ws.Work("comp_ser.tmp"));
    seam_->SetIoRule(nullptr);
    before = LogLines().size();

    Convert();
    QVERIFY(WaitUntilIdle());

    QCOMPARE(LinesSince(before), kRunLines);
    QCOMPARE(Described(seam_->Boxes()), QStringList{kSuccessBox});
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
    QVERIFY2(problem.empty(), problem.c_str());
    QCOMPARE(TempFiles(), QStringList{});
    QCOMPARE(RunState(), kUsedUp);
  }

  // The bar shows the compressor's own percentages while the run is under way (for 5 MiB
  // of compressible data, a block of 2 MiB at a time: 40, 80, 100), a busy cursor is over
  // the window, and both go when the run ends.
  void progressBarFollowsTheCompressor() {
    Workspace ws;
    fixture::ChannelFixture made;
    made.Payload(fixture::ServicePayload(5 * 1024 * 1024, 5));
    QVERIFY(!WriteAndOpen(ws, made).empty());
    QVERIFY(!Form1->ProgressBar1->isVisible());
    QList<int> shown;
    connect(Form1->ProgressBar1, &QProgressBar::valueChanged, this,
            [&shown](int value) { shown << value; });

    Convert();
    QVERIFY(Form1->ProgressBar1->isVisible());
    QCOMPARE(Form1->cursor().shape(), Qt::BusyCursor);
    QVERIFY(WaitUntilIdle());

    QVERIFY2(shown.indexOf(40) >= 0 && shown.indexOf(40) < shown.indexOf(80) &&
                 shown.indexOf(80) < shown.indexOf(100),
             qPrintable(QString("values shown: %1").arg(QVariant::fromValue(shown).toString())));
    QVERIFY(!Form1->ProgressBar1->isVisible());
    QCOMPARE(Form1->ProgressBar1->value(), 0);
    QCOMPARE(Form1->cursor().shape(), Qt::ArrowCursor);
  }

  // Escape, or a close of the window, during a run asks whether to cancel it. Yes stops
  // the compressor at its next block: no target, no temporary file, the older target as
  // it was and the source still open; a close then takes place once the run has ended.
  // No lets the run go on to its "Success".
  void cancelDuringARun_data() {
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<bool>("yes");
    // The first operation of the phase in which the user acts.
    QTest::addColumn<IoCall>("during");
    QTest::newRow("Escape, Yes") << false << true << IoCall::StreamRead;
    QTest::newRow("Escape, No") << false << false << IoCall::StreamRead;
    QTest::newRow("close, Yes") << true << true << IoCall::StreamRead;
    QTest::newRow("close, No") << true << false << IoCall::StreamRead;
    QTest::newRow("Escape, Yes, while the target is written") << false << true << IoCall::FileWrite;
  }

  void cancelDuringARun() {
    QFETCH(bool, byClose);
    QFETCH(bool, yes);
    QFETCH(IoCall, during);
    Workspace ws;
    const fixture::ChannelFixture made = SmallSource();
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    const std::vector<uint8_t> older(100, 0x5A);
    WriteFileBytes(ws.Source("A2_xx_SAT.ZCN"), older);
    seam_->yesNoAnswer = yes ? platform::IDYES : platform::IDNO;
    const size_t before = LogLines().size();

    // The user acts while the compressor reads its first block, or as the target is
    // written; the worker goes on once the question has been answered.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto first = std::make_shared<std::atomic<bool>>(true);
    seam_->SetIoRule([=](IoCall call, int64_t, int) {
      if (call != during || !first->exchange(false)) return IoVerdict{};
      QMetaObject::invokeMethod(
          Form1,
          [=] {
            if (byClose) {
              Form1->close();
            } else {
              QTest::keyClick(Form1, Qt::Key_Escape);
            }
            *answered = true;
          },
          Qt::QueuedConnection);
      for (int waited = 0; !*answered && waited < 10000; ++waited) QThread::msleep(1);
      return IoVerdict{};
    });
    Convert();
    QVERIFY(Form1->ProgressBar1->isVisible());
    QVERIFY(WaitUntilIdle());
    QVERIFY(*answered);
    QVERIFY(!Form1->ProgressBar1->isVisible());

    const QString question = "Warning: Cancel the conversion? [ui]";
    QCOMPARE(TempFiles(), QStringList{});
    QCOMPARE(HiddenTargets(ws), QStringList{});
    QVERIFY(ReadFileBytes(ws.Source("SAT.ZCN")) == source);
    if (yes) {
      QCOMPARE(Described(seam_->Boxes()), QStringList{question});
      const QStringList linesBeforeCancel =
          during == IoCall::StreamRead ? kStoppedInCompression : kRunLines.mid(0, 3);
      QCOMPARE(LinesSince(before), linesBeforeCancel + QStringList{"Conversion cancelled."});
      QVERIFY(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")) == older);
      QCOMPARE(RunState(), kStillOpen);
    } else {
      QCOMPARE(Described(seam_->Boxes()), (QStringList{question, kSuccessBox}));
      QCOMPARE(LinesSince(before), kRunLines);
      const std::string problem =
          fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
      QVERIFY2(problem.empty(), problem.c_str());
    }
    // A close that was answered Yes is carried out once the run has ended.
    QCOMPARE(Form1->isVisible(), !(byClose && yes));
  }

  // A write past the user's file-size limit used to end the program by SIGXFSZ, leaving
  // ser.tmp behind. It fails like any other write: below the payload, ser.tmp cannot be
  // written and the run ends with the compression box; below the target (a large first
  // record, a small payload), the target cannot be written and the run ends with
  // Level[10]. Nothing is left behind and the older target stays as it was.
  void fileSizeLimitBelowWhatIsWritten_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("box");
    QTest::newRow("below the payload") << 2048 << kCompressionErrorBox;
    QTest::newRow("below the target")
        << 32768 << "Error: Level[10] : Couldn't create New ZCN File. [worker]";
  }

  void fileSizeLimitBelowWhatIsWritten() {
    QFETCH(int, limit);
    QFETCH(QString, box);
    Workspace ws;
    fixture::ChannelFixture made = SmallSource();
    // A first record of its header and 64 KiB of data.
    std::vector<uint8_t> first = made.FirstRecord();
    const std::vector<uint8_t> data = fixture::ServicePayload(65536, 7);
    first.insert(first.end(), data.begin(), data.end());
    made.FirstRecord(first);
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    const std::vector<uint8_t> older(100, 0x5A);
    WriteFileBytes(ws.Source("A2_xx_SAT.ZCN"), older);

    struct rlimit previous {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit lowered = previous;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    Convert();
    const bool ended = WaitUntilIdle();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    QVERIFY(ended);

    QCOMPARE(Described(seam_->Boxes()), QStringList{box});
    QVERIFY(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")) == older);
    QVERIFY(ReadFileBytes(ws.Source("SAT.ZCN")) == source);
    QCOMPARE(TempFiles(), QStringList{});
    QCOMPARE(HiddenTargets(ws), QStringList{});
    QCOMPARE(RunState(), kUsedUp);
  }

  void workerThatCannotStart() {
    Workspace ws;
    const fixture::ChannelFixture made = SmallSource();
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    const size_t before = LogLines().size();
    seam_->failThreadStart = true;

    Convert();

    const std::vector<ScriptedSeam::Box> boxes = seam_->Boxes();
    QCOMPARE(boxes.size(), size_t{1});
    QCOMPARE(boxes[0].caption, platform::Application->Title());
    QVERIFY(!boxes[0].forWorker && !boxes[0].text.empty());
    QCOMPARE(LinesSince(before), QStringList{});
    QCOMPARE(RunState(), kStillOpen);

    // Back to idle: Open and Convert both work again.
    seam_->failThreadStart = false;
    QVERIFY(OpenThroughWindow(ws.Source("SAT.ZCN")));
    seam_->ClearBoxes();
    const size_t beforeRun = LogLines().size();
    Convert();
    QVERIFY(WaitUntilIdle());
    QCOMPARE(LinesSince(beforeRun), kRunLines);
    QCOMPARE(Described(seam_->Boxes()), QStringList{kSuccessBox});
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(ws.Source("A2_xx_SAT.ZCN")), source, made.R());
    QVERIFY2(problem.empty(), problem.c_str());
  }

  // A close asked for while the compressor works, and answered Yes to the question
  // whether to cancel, is held while the run stops, and carried out once it has ended.
  void closingDuringRunWaitsForIt() {
    Workspace ws;
    const fixture::ChannelFixture made = SmallSource();
    const std::vector<uint8_t> source = WriteAndOpen(ws, made);
    QVERIFY(!source.empty());
    const size_t before = LogLines().size();
    std::atomic<bool> asked{false};
    bool heldMeanwhile = false;
    bool shownMeanwhile = false;
    // The compressor's first read of ser.tmp: both temporary files exist by then.
    seam_->SetIoRule([&](IoCall call, int64_t, int) {
      if (call == IoCall::StreamRead && !asked.exchange(true)) {
        QMetaObject::invokeMethod(
            Form1,
            [&] {
              Form1->close();
              heldMeanwhile = Form1->CloseHeld();
              shownMeanwhile = Form1->isVisible();
            },
            Qt::BlockingQueuedConnection);
      }
      return IoVerdict{};
    });

    Convert();
    QVERIFY(WaitUntilIdle());

    QVERIFY(asked);
    QVERIFY(heldMeanwhile && shownMeanwhile);
    QVERIFY(!Form1->isVisible());
    QCOMPARE(LinesSince(before),
             (QStringList{"Compressing the service file", "Conversion cancelled."}));
    QVERIFY(!fs::exists(ws.Source("A2_xx_SAT.ZCN")));
    QCOMPARE(TempFiles(), QStringList{});
  }
};

QTEST_MAIN(ConvertTest)
#include "ConvertTest.moc"
