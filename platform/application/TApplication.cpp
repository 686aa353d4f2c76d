#include "platform/application/TApplication.h"

#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/application/Boxes.h"
#include "platform/application/FontConfigurationLoad.h"
#include "platform/application/GuiStartGuard.h"
#include "platform/application/MessageBoxDialog.h"
#include "platform/files/Exceptions.h"
#include "platform/files/TerminationCleanup.h"
#include "platform/threads/TThread.h"
#include "platform/widgets/Accessibility.h"

namespace platform {

namespace {

// Reports an exception that escapes an event handler and lets the loop go on, as the
// platform's own loop does; Qt itself cannot carry an exception through its loop.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      Application->ShowException(e);
    } catch (...) {
      Application->ShowException(Exception(""));
    }
    return false;
  }
};

int argumentCount = 1;
char programName[] = "zcn-converter";
char* arguments[] = {programName, nullptr};

TApplication theApplication;

}  // namespace

TApplication* Application = &theApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() {
  // The window goes before the GUI it was made in; a GUI made by someone else (a test
  // runner) is theirs to tear down, with whatever windows it still has.
  if (app_) {
    delete mainForm_.data();
    app_.reset();
  }
}

// The process can end through exit() while the program still runs: Qt's X11 platform
// plugin calls exit(1) from inside the message loop when the connection to the display
// breaks (the session ended, a remote display dropped). The exit handlers then destroy
// static objects, Qt's own among them, and this object's destructor would take the window
// down on what is left of Qt and crash, while a conversion's worker may still be using
// what is being destroyed. This hook runs among those handlers, before the destructors of
// everything that existed when Initialize registered it, and ends such a process at once,
// as a failure, whatever status exit was given. An ordinary end (the loop over, no worker
// left) goes on as usual.
void TApplication::OnProcessExit() {
  if (RunningThreadCount() > 0) {
    // The worker is writing the run's files, which hold the user's data; a run cut short
    // is no result, so they go. Nothing else is done: the worker may hold any lock.
    RemoveRegisteredFilesNow();
    ::_exit(1);
  }
  if (theApplication.looping_.load()) {
    std::fflush(nullptr);
    ::_exit(1);
  }
}

void TApplication::Initialize() {
  // A conversion's own files are removed if the program is told to end during it.
  InstallTerminationCleanup();
  // Registered once, now: exit handlers run in the reverse order of their registration,
  // so the hook comes before the destructors of the statics that exist by now, this
  // object and the program's conversion state among them.
  static const bool exitHookRegistered = std::atexit(&TApplication::OnProcessExit) == 0;
  (void)exitHookRegistered;
  if (QApplication::instance() == nullptr) {
    // Loads on a second core while the GUI connects to the display, and is loaded when
    // the window's first control measures its text.
    const FontConfigurationLoad fonts;
    const GuiStartGuard guard(programName);
    app_ = std::make_unique<GuardedApplication>(argumentCount, arguments);
  }
  // Wayland compositors match a window to its desktop entry (name, icon) by this id:
  // the installed .desktop file's base name.
  QGuiApplication::setDesktopFileName(QStringLiteral("example.zarvo.zcnconverter"));
  InstallAccessibility();
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (!mainForm_.isNull()) mainForm_->setWindowTitle(QString::fromStdString(title_));
}

void TApplication::AdoptMainForm(QWidget* form, const std::function<void()>& created) {
  mainForm_ = form;
  // The window system shows the application's title for the main window (in the
  // taskbar); the skinned frame draws the window's own caption.
  form->setWindowTitle(QString::fromStdString(title_));
  created();
}

void TApplication::Run() {
  if (mainForm_.isNull() || QApplication::instance() == nullptr) return;
  mainForm_->show();
  looping_ = true;
  QApplication::exec();
  looping_ = false;
  // The loop has ended and so does the program: the window and the GUI we made go now,
  // while Qt and its platform plugin are still whole. Left to the exit handlers, they
  // would be torn down after parts of Qt already were, and the program would crash.
  if (app_) {
    delete mainForm_.data();
    app_.reset();
  }
}

void TApplication::ShowException(const std::exception& e) {
  if (QApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s\n", e.what());
    return;
  }
  const std::string text = e.what();
  const std::string caption = title_;
  ShowBox({text, caption, MB_OK},
          [text, caption] { return new MessageBoxDialog(text, caption, MB_OK); });
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  return ShowBox({text, caption, flags},
                 [text, caption, flags] { return new MessageBoxDialog(text, caption, flags); });
}

}  // namespace platform
