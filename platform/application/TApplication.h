#pragma once
// The application object: start-up, the title, the main window, the message loop, boxes
// and the report of exceptions.

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>

class QApplication;

namespace platform {

class TApplication {
 public:
  TApplication();
  ~TApplication();

  // Starts the GUI. Qt is handed none of the program's arguments: the program reads its
  // own command line before and takes none of Qt's options. Without a display the
  // process ends here, with one line on standard error and status 1.
  void Initialize();
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }

  // Makes the main window. The reference is stored before the window's constructor
  // runs, so that the window's own creation code may already use it; the window's
  // creation handler runs once the window is built.
  template <class TFormClass>
  void CreateForm(TFormClass** reference);

  // Runs the message loop until the main window closes, then takes down the window and
  // the GUI that Initialize made.
  void Run();

  // Shows the exception's message in a modal box titled with Title.
  void ShowException(const std::exception& e);

  // A modal box: flags MB_OK or MB_OKCANCEL; returns IDOK or IDCANCEL.
  int MessageBox(const std::string& text, const std::string& caption, int flags);

  QWidget* MainForm() const { return mainForm_.data(); }

 private:
  void AdoptMainForm(QWidget* form, const std::function<void()>& created);
  // The exit hook that Initialize registers; see its definition.
  static void OnProcessExit();

  std::string title_;
  std::unique_ptr<QApplication> app_;
  QPointer<QWidget> mainForm_;        // cleared if the window is deleted by its owner
  std::atomic<bool> looping_{false};  // Run is in the message loop
};

extern TApplication* Application;

template <class TFormClass>
void TApplication::CreateForm(TFormClass** reference) {
  void* memory = ::operator new(sizeof(TFormClass));
  *reference = static_cast<TFormClass*>(memory);
  TFormClass* form = nullptr;
  try {
    form = new (memory) TFormClass();
  } catch (...) {
    *reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  AdoptMainForm(form, [form] { form->DoCreate(); });
}

}  // namespace platform
