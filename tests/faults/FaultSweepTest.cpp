// Runs one conversion with every file operation in turn made to fail, and reads and
// writes also made to fall one byte short, and checks after each run that nothing was
// lost or claimed: no success for a target that is not whole, the source unchanged, an
// older target never lost, no partial or hidden target, no temporary file left, Busy back
// to 0, and the file can be opened again. The operations include the exclusive creates,
// the read-back that verifies the target, its rename and the folder flush.

#include <sys/stat.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "convert/Unit2.h"
#include "support/ChannelFixture.h"
#include "support/TargetCheck.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

using platform::IoCall;
using platform::IoVerdict;

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The hidden files a run writes its target as, left in dir.
std::vector<std::string> HiddenFiles(const std::string& dir) {
  std::vector<std::string> hidden;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".A2_xx_", 0) == 0) hidden.push_back(name);
  }
  return hidden;
}

struct RunResult {
  std::vector<ScriptedSeam::Box> boxes;
  std::vector<std::string> log;
  std::vector<ScriptedSeam::Io> io;
  bool convertClicked = false;
};

class FaultSweepTest : public QObject {
  Q_OBJECT

 private:
  fixture::ChannelFixture fixture_ =
      fixture::ChannelFixture().Payload(fixture::ServicePayload(6000, 7));

  // One Open and, when it passes, one Convert, with `rule` deciding every file operation.
  RunResult Run(const std::string& dir, ScriptedSeam::IoRule rule) {
    ScriptedSeam seam;
    MakeMainWindow();
    ScopedCurrentDir cwd(dir);
    seam.SetIoRule(std::move(rule));
    seam.QueueOpenAnswer(dir + "/SAT.ZCN");
    Form1->OpenClick(nullptr);
    RunResult result;
    if (Form1->Convert->isEnabled()) {
      result.convertClicked = true;
      QTest::mouseClick(Form1->Convert, Qt::LeftButton);
      if (!WaitUntilIdle()) qFatal("the conversion did not end");
    }
    result.boxes = seam.Boxes();
    result.log = LogLines();
    result.io = seam.IoLog();
    return result;
  }

 private slots:
  void everyFaultIsReportedAndLosesNothing_data() {
    QTest::addColumn<bool>("oldTarget");
    QTest::newRow("no target yet") << false;
    QTest::newRow("an old target to replace") << true;
  }

  void everyFaultIsReportedAndLosesNothing() {
    QFETCH(bool, oldTarget);
    const std::vector<uint8_t> oldBytes(100, 0x5A);
    QTemporaryDir baseDir;
    const std::string base = baseDir.path().toStdString();
    fixture_.WriteFile(base + "/SAT.ZCN");
    if (oldTarget) WriteFileBytes(base + "/A2_xx_SAT.ZCN", oldBytes);
    const RunResult clean = Run(base, {});
    const std::string cleanProblem =
        fixture::TargetProblem(ReadFileBytes(base + "/A2_xx_SAT.ZCN"), fixture_);
    QVERIFY2(cleanProblem.empty(), cleanProblem.c_str());
    const int calls = static_cast<int>(clean.io.size());
    QVERIFY(calls > 20);

    int injected = 0;
    for (int k = 0; k < calls; ++k) {
      const IoCall call = clean.io[k].call;
      const bool transfer = call == IoCall::FileRead || call == IoCall::FileWrite ||
                            call == IoCall::StreamRead || call == IoCall::StreamWrite;
      std::vector<IoVerdict> faults{{IoVerdict::Fail, 0}};
      if (transfer && clean.io[k].count > 0) faults.push_back({IoVerdict::Short, 1});

      for (const IoVerdict& fault : faults) {
        ++injected;
        const QByteArray what = QByteArray("call ") + QByteArray::number(k) + " " +
                                IoCallName(call) +
                                (fault.kind == IoVerdict::Short ? " short by one" : " failing");
        QTemporaryDir runDir;
        const std::string dir = runDir.path().toStdString();
        const std::vector<uint8_t> sourceBytes = fixture_.WriteFile(dir + "/SAT.ZCN");
        if (oldTarget) WriteFileBytes(dir + "/A2_xx_SAT.ZCN", oldBytes);
        const RunResult run = Run(dir, [k, fault](IoCall, int64_t, int index) {
          return index == k ? fault : IoVerdict{};
        });

        const bool success = std::any_of(run.boxes.begin(), run.boxes.end(),
                                         [](const auto& box) { return box.caption == "Success"; });
        const bool successLine =
            std::find(run.log.begin(), run.log.end(),
                      "The New ZARVO Channel File Successfully Created.") != run.log.end();
        const std::string target = dir + "/A2_xx_SAT.ZCN";
        QVERIFY2(success == successLine, what);
        if (success) {
          const std::string problem = fixture::TargetProblem(ReadFileBytes(target), fixture_);
          QVERIFY2(problem.empty(), what + ": " + QByteArray::fromStdString(problem));
        } else if (oldTarget) {
          // A failed run never costs the older target, nor changes it.
          QVERIFY2(ReadFileBytes(target) == oldBytes, what);
        } else {
          QVERIFY2(!Exists(target), what);
        }
        QVERIFY2(HiddenFiles(dir).empty(), what);
        QVERIFY2(ReadFileBytes(dir + "/SAT.ZCN") == sourceBytes, what);
        QVERIFY2(Busy == 0 && MYThread == nullptr, what);

        // Temporary files are deleted on every way out, but where their own deletion was
        // the operation that failed.
        if (call != IoCall::DeleteFile) {
          QVERIFY2(!Exists(dir + "/ser.tmp") && !Exists(dir + "/comp_ser.tmp"), what);
        }
        // Every run reports how it ended with a box; none ends in silence.
        QVERIFY2(!run.convertClicked || !run.boxes.empty(), what);

        // Nothing is left locked: the same file opens and passes again.
        ScriptedSeam again;
        again.QueueOpenAnswer(dir + "/SAT.ZCN");
        Form1->OpenClick(nullptr);
        QVERIFY2(LogLines().back() == "You can proceed.", what);
      }
    }
    qInfo("%d faults injected over %d file operations", injected, calls);
  }
};

}  // namespace

QTEST_MAIN(FaultSweepTest)
#include "FaultSweepTest.moc"
