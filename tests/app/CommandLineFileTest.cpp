// A file named on the command line is checked as the Open command checks the same file
// chosen in its dialog: the same boxes, status lines, field, OpenDir and Convert. Each row
// runs both ways on a fresh window and compares everything the user and the next command
// see; the row's own expectation keeps both from agreeing on doing nothing.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "support/ChannelFixture.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

namespace {

// What a check leaves for the user and for the commands after it.
struct Outcome {
  QStringList boxes;  // "caption: text"
  QStringList log;
  QString field;
  QString openDir;
  QString source;
  bool converts = false;
};

Outcome Observe(const ScriptedSeam& seam) {
  Outcome outcome;
  for (const ScriptedSeam::Box& box : seam.Boxes()) {
    outcome.boxes << QString::fromStdString(box.caption + ": " + box.text);
  }
  for (const std::string& line : LogLines()) outcome.log << QString::fromStdString(line);
  outcome.field = QString::fromStdString(Form1->Edit1->Text());
  outcome.openDir = QString::fromStdString(OpenDir);
  outcome.source = QString::fromStdString(Conversion.SourcePath);
  outcome.converts = Form1->Convert->isEnabled();
  return outcome;
}

}  // namespace

class CommandLineFileTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { DestroyMainWindow(); }
  void fileArgumentIsCheckedAsOpenChecksIt_data();
  void fileArgumentIsCheckedAsOpenChecksIt();

 private:
  QTemporaryDir dir_;
};

void CommandLineFileTest::fileArgumentIsCheckedAsOpenChecksIt_data() {
  QTest::addColumn<QString>("name");      // the file in the row's folder
  QTest::addColumn<bool>("exists");       // made there, or left missing
  QTest::addColumn<QString>("argument");  // as typed in the row's folder
  QTest::addColumn<QString>("firstBox");  // the check's box, or empty for none
  QTest::addColumn<bool>("converts");

  QTest::newRow("channel file") << "SAT.ZCN" << true << "{folder}/SAT.ZCN"
                                << "" << true;
  QTest::newRow("name relative to the current folder") << "SAT.ZCN" << true << "SAT.ZCN"
                                                       << "" << true;
  QTest::newRow("path with dot segments") << "SAT.ZCN" << true << "./sub/../SAT.ZCN"
                                          << "" << true;
  QTest::newRow("wrong extension") << "list.txt" << true << "{folder}/list.txt"
                                   << "Error: Level[1] : Wrong File Format." << false;
  QTest::newRow("missing file") << "GONE.ZCN" << false << "{folder}/GONE.ZCN"
                                << "File Error: Error[1] : Couldn't open ZARVO channel file.\n"
                                << false;
}

void CommandLineFileTest::fileArgumentIsCheckedAsOpenChecksIt() {
  QFETCH(QString, name);
  QFETCH(bool, exists);
  QFETCH(QString, argument);
  QFETCH(QString, firstBox);
  QFETCH(bool, converts);

  QVERIFY(dir_.isValid());
  const QString folder = dir_.path() + "/" + QTest::currentDataTag();
  QVERIFY(QDir().mkpath(folder + "/sub"));
  const std::string path = (folder + "/" + name).toStdString();
  if (exists) fixture::ChannelFixture().WriteFile(path);
  // The program is started from the row's folder; OpenDir starts there.
  const ScopedCurrentDir inFolder(folder.toStdString());

  // Started with the file on its command line; the check runs once events are handled.
  std::optional<Outcome> fromCommandLine;
  {
    ScriptedSeam seam;
    DestroyMainWindow();
    std::string program = "zcn-converter";
    std::string given = argument.replace("{folder}", folder).toStdString();
    char* argv[] = {program.data(), given.data(), nullptr};
    const std::optional<int> status = StartFromCommandLine(2, argv);
    QVERIFY(!status.has_value());
    Form1->show();
    QCoreApplication::processEvents();
    QVERIFY(seam.OpenRequests().empty());  // the dialog is never asked
    fromCommandLine = Observe(seam);
  }

  // The same file chosen in the Open dialog of a window started without arguments.
  std::optional<Outcome> fromOpen;
  {
    ScriptedSeam seam;
    MakeMainWindow();
    seam.QueueOpenAnswer(path);
    Form1->OpenClick(nullptr);
    fromOpen = Observe(seam);
  }

  QCOMPARE(fromCommandLine->boxes, fromOpen->boxes);
  QCOMPARE(fromCommandLine->log, fromOpen->log);
  QCOMPARE(fromCommandLine->field, fromOpen->field);
  QCOMPARE(fromCommandLine->openDir, fromOpen->openDir);
  QCOMPARE(fromCommandLine->source, fromOpen->source);
  QCOMPARE(fromCommandLine->converts, fromOpen->converts);

  QCOMPARE(fromOpen->boxes.value(0), firstBox);
  QCOMPARE(fromOpen->converts, converts);
  QCOMPARE(fromOpen->openDir, folder + "/");
}

QTEST_MAIN(CommandLineFileTest)
#include "CommandLineFileTest.moc"
