/*
 * Runs one Open followed by one Convert through simulated mouse clicks and gathers what the run
 * showed: the seam's boxes, and only the log lines added since the call began. FolderNames lists a
 * folder, polling for up to a second for FUSE's .fuse_hidden leftovers to go.
 */
#include "tests/media/ConversionRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <vector>

#include "app/Unit1.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

QString ConversionRun::Story() const {
  QStringList shown;
  for (const QString& box : boxes) shown << box.simplified();
  return QString("opened=%1 ended=%2; boxes: [%3]; log: [%4]")
      .arg(opened ? "yes" : "no", ended ? "yes" : "no", shown.join(" | "), log.join(" | "));
}

ConversionRun OpenAndConvert(ScriptedSeam& seam, const std::string& source,
                             const std::string& currentDir, int timeoutMs) {
  // cwd puts the previous directory back only when the function returns, after the run has ended
  // or timed out.
  const ScopedCurrentDir cwd(currentDir);
  seam.ClearBoxes();
  // Lines already in the log are skipped below, so run.log holds only this run's lines.
  const size_t before = LogLines().size();
  ConversionRun run;

  seam.QueueOpenAnswer(source);
  QTest::mouseClick(Form1->Open, Qt::LeftButton);
  const std::vector<std::string> afterOpen = LogLines();
  // Open counts as passed only when the log's last line is the ready message and Convert is
  // enabled; otherwise ended stays false.
  run.opened =
      !afterOpen.empty() && afterOpen.back() == "You can proceed." && Form1->Convert->isEnabled();
  if (run.opened) {
    QTest::mouseClick(Form1->Convert, Qt::LeftButton);
    run.ended = WaitUntilIdle(timeoutMs);
  }

  for (const ScriptedSeam::Box& box : seam.Boxes()) {
    run.boxes << QString::fromStdString(box.caption + ": " + box.text);
  }
  const std::vector<std::string> lines = LogLines();
  for (size_t i = before; i < lines.size(); ++i) run.log << QString::fromStdString(lines[i]);
  return run;
}

QStringList FolderNames(const std::string& folder) {
  const QDir dir(QString::fromStdString(folder));
  const auto names = [&] {
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDir::Name);
  };
  const auto stillReleasing = [&] {
    return !names().filter(QRegularExpression("^\\.fuse_hidden")).isEmpty();
  };
  // Any that stay are listed with the rest.
  static_cast<void>(QTest::qWaitFor([&] { return !stillReleasing(); }, 1000));
  return names();
}
