// The program run as a user runs it, for empty-home-test.sh, which gives it a home of its
// own and looks afterwards at what the run left there. In the current directory the
// driver writes a valid channel file, SAT.ZCN, then presses Ctrl+O on the main window,
// types the file's path into the real Open dialog (no test seam answers it) and clicks
// its Open button; once the file is checked it closes the window with Ctrl+Q, and the program ends.
//
// With --planted-state FOLDER it also fails if the dialog shows what a planted state file
// asks for: FOLDER among the folders to go back to or its places, or the list view.
//
// Exits 0 when the file was checked and the program ended, 1 otherwise.

#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "platform/application/TApplication.h"
#include "tests/support/ChannelFixture.h"

using platform::Application;

namespace {

bool failed = false;

void Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  failed = true;
}

QFileDialog* VisibleFileDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Types the file's name into the dialog as a user would, once the dialog is up. The
// dialog starts in the program's current directory, which holds the file.
void AnswerDialog(const QString& name, const QString& plantedFolder) {
  QFileDialog* dialog = VisibleFileDialog();
  if (dialog == nullptr) {
    QTimer::singleShot(20, [name, plantedFolder] { AnswerDialog(name, plantedFolder); });
    return;
  }
  if (!plantedFolder.isEmpty()) {
    const QStringList history = dialog->history();
    QStringList shortcuts;
    for (const QUrl& place : dialog->sidebarUrls()) shortcuts << place.toLocalFile();
    const QStringList offered = history + shortcuts;
    if (std::any_of(offered.cbegin(), offered.cend(),
                    [&](const QString& folder) { return folder.contains(plantedFolder); })) {
      Fail("the Open dialog offers a folder that only the planted state file names");
    }
    // The planted file asks for the list view; the dialog's own default is the detailed one.
    if (dialog->viewMode() != QFileDialog::Detail) {
      Fail("the Open dialog took its view mode from the planted state file");
    }
  }
  auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (field == nullptr) {
    Fail("the Open dialog has no file name field");
    dialog->reject();
    return;
  }
  field->clear();
  QTest::keyClicks(field, name);
  // Clicked, not Enter: Enter would go to the completion list that typing opened.
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  QPushButton* open = buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (open == nullptr) {
    Fail("the Open dialog has no Open button");
    dialog->reject();
    return;
  }
  QTest::mouseClick(open, Qt::LeftButton);
}

// Keys go to the active window: the main window is made active first, as it is when
// the user types into it.
void PressOnMainWindow(const QKeySequence& keys) {
  Form1->activateWindow();
  if (!QTest::qWaitForWindowActive(Form1)) Fail("the main window did not become active");
  QTest::keySequence(Form1, keys);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  QString plantedFolder;
  if (args.size() == 2 && args[0] == "--planted-state") {
    plantedFolder = QString::fromStdString(args[1]);
  } else if (!args.empty()) {
    std::fprintf(stderr, "usage: %s [--planted-state FOLDER]\n", argv[0]);
    return 2;
  }
  char cwd[PATH_MAX] = {};
  if (::getcwd(cwd, sizeof cwd) == nullptr) return 1;
  fixture::ChannelFixture().WriteFile(std::string(cwd) + "/SAT.ZCN");

  StartProgram();
  QTimer::singleShot(0, Form1, [plantedFolder] {
    QTimer::singleShot(0, [plantedFolder] { AnswerDialog("SAT.ZCN", plantedFolder); });
    // Returns once the dialog has closed and the file has been checked.
    PressOnMainWindow(QKeySequence("Ctrl+O"));
    const std::vector<std::string> log = Form1->Memo1->Lines->All();
    if (std::find(log.cbegin(), log.cend(), "You can proceed.") == log.cend()) {
      Fail("the file chosen in the Open dialog was not checked");
    }
    PressOnMainWindow(QKeySequence("Ctrl+Q"));
  });
  // Gives up rather than hang when a dialog or box waits for an answer.
  QTimer::singleShot(20000, [] {
    Fail("the run did not end in time");
    QApplication::exit(1);
  });
  Application->Run();
  return failed ? 1 : 0;
}
