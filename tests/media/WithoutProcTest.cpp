// A conversion where /proc is not there, as in a container or a sandbox that does not
// mount it: without-proc runs this test in a mount namespace of its own with an empty
// folder over /proc. The source is converted through the main window on the scratch disk,
// over an older target and without one, and must give the same target as anywhere else.

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"
#include "tests/media/ConversionRun.h"
#include "tests/support/ChannelFixture.h"
#include "tests/support/TargetCheck.h"

// In a build with the address sanitizer: its leak check stops the program's threads at exit
// through /proc and fails without it, and the sanitizers read their options (ASAN_OPTIONS)
// from /proc as well, so the check is turned off here, from inside. The same conversion is
// checked for leaks where /proc is there.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

class WithoutProcTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScriptedSeam> seam_;

 private slots:
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY2(!QFileInfo::exists("/proc/self"),
             "/proc is there: run this test through without-proc, which hides it");
  }

  void init() {
    seam_ = std::make_unique<ScriptedSeam>();
    MakeMainWindow();
  }

  void cleanup() {
    QVERIFY(WaitUntilIdle());
    DestroyMainWindow();
    seam_.reset();
  }

  void converts_data() {
    QTest::addColumn<bool>("olderTarget");
    QTest::newRow("new target") << false;
    QTest::newRow("over an older target") << true;
  }

  void converts() {
    QFETCH(bool, olderTarget);
    const QTemporaryDir scratch;
    const std::string sourceDir = scratch.path().toStdString() + "/source";
    const std::string workDir = scratch.path().toStdString() + "/work";
    std::filesystem::create_directory(sourceDir);
    std::filesystem::create_directory(workDir);
    fixture::ChannelFixture made;
    made.Payload(fixture::ServicePayload(6 * 1024, 5)).CarriedWord(0x96, 0x69);
    const std::vector<uint8_t> source = made.WriteFile(sourceDir + "/" + kSourceName);
    if (olderTarget) {
      WriteFileBytes(sourceDir + "/" + kTargetName, std::vector<uint8_t>(source.size(), 0xEE));
    }

    const ConversionRun run = OpenAndConvert(*seam_, sourceDir + "/" + kSourceName, workDir);

    QVERIFY2(run.opened, qPrintable("the Open check refused the source: " + run.Story()));
    QVERIFY2(run.ended, qPrintable("the run did not end: " + run.Story()));
    QVERIFY2(run.boxes == QStringList{kSuccessBox}, qPrintable("no Success box: " + run.Story()));
    const std::string problem =
        fixture::TargetProblem(ReadFileBytes(sourceDir + "/" + kTargetName), made);
    QVERIFY2(problem.empty(), problem.c_str());
    QCOMPARE(FolderNames(sourceDir), (QStringList{QString::fromStdString(kTargetName),
                                                  QString::fromStdString(kSourceName)}));
    QCOMPARE(FolderNames(workDir), QStringList{});
  }
};

QTEST_MAIN(WithoutProcTest)
#include "WithoutProcTest.moc"
