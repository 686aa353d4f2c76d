#pragma once
// The main window and the process-wide state that its commands share.

#include <atomic>
#include <cstdint>
#include <string>

#include "channel/ConversionHost.h"
#include "platform/application/TForm.h"
#include "platform/application/TOpenDialog.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"
#include "platform/widgets/TsuiButton.h"
#include "platform/widgets/TsuiEdit.h"
#include "platform/widgets/TsuiForm.h"
#include "platform/widgets/TsuiGroupBox.h"
#include "platform/widgets/TsuiImagePanel.h"
#include "platform/widgets/TsuiMemo.h"
#include "platform/widgets/TsuiMessageDialog.h"
#include "platform/widgets/TsuiPanel.h"
#include "platform/widgets/TsuiProgressBar.h"
#include "platform/widgets/TsuiURLLabel.h"

// The window holds its controls only: every other value lives in the process-wide
// variables below, shared by the handlers and the worker.
class TForm1 : public platform::TForm, public ConversionHost {
  Q_OBJECT
 public:
  TForm1();
  ~TForm1() override;

  platform::TsuiForm* suiForm1;
  platform::TsuiBuiltInFileTheme* suiBuiltInFileTheme1;
  platform::TOpenDialog* OpenDialog1;
  platform::TsuiImagePanel* suiImagePanel1;
  platform::TsuiPanel* Panel1;
  platform::TsuiEdit* Edit1;
  platform::TsuiButton* Open;
  platform::TsuiButton* Convert;
  platform::TsuiGroupBox* GroupBox1;
  platform::TsuiMemo* Memo1;
  platform::TsuiURLLabel* suiURLLabel1;
  platform::TsuiMessageDialog* suiMessageDialog1;
  // Shown only while a conversion runs: how far its compression has come.
  platform::TsuiProgressBar* ProgressBar1;

  void suiImagePanel1Click(QObject* Sender);
  void OpenClick(QObject* Sender);  // the Open command: checks a source file
  void FormCreate(QObject* Sender);
  void ConvertClick(QObject* Sender);  // the Convert command: starts the worker
  void EndMYThread(QObject* Sender);   // the worker has finished

  // Asks whether to cancel the conversion under way; true when it is to be cancelled
  // (the worker then stops at its next step).
  bool AskToCancel();

  // The Open command on a file dropped on the window: the busy gate, then the check.
  void OpenDroppedFile(const std::string& path);
  // The Open command's check of a chosen file, from the dialog or a drop.
  void OpenChosenFile(const std::string& path);

  // What the check and the conversion show on this window.
  void AddStatusLine(const std::string& line) override;
  void ShowMessageBox(const std::string& caption, const std::string& text,
                      BoxButtons buttons) override;
  void SetConvertEnabled(bool enabled) override;
  void ShowErrorDialog(const std::string& caption, const std::string& text) override;
  int32_t GetBusy() const override;
  void ShowProgress(int32_t percent) override;
  bool CancelRequested() const override;

 private:
  void createWindow();
  void createFrame();
  void createBanner();
  void createSourcePanel();
  void createConvertButton();
  void createProgressBar();
  void createStatusWindow();
  void createCreditLink();
  void createDialogs();
  void describeControls();
  void createShortcuts();
  void connectWindowEvents();
  void showIcon();
  void ShowRunUnderWay(bool running);

 protected:
  // One local file dropped anywhere on the window is opened as if it had been chosen
  // in the Open dialog; any other drag is refused.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Escape during a conversion asks whether to cancel it.
  void keyPressEvent(QKeyEvent* event) override;
};

extern TForm1* Form1;

// 1 while a conversion runs, 0 otherwise. Written only on the UI thread.
extern int32_t Busy;

// Set on the UI thread when the user asks to cancel the conversion under way; read by the
// worker. Cleared when a conversion starts.
extern std::atomic<bool> CancelAsked;

// The directory the Open dialog starts in.
extern std::string OpenDir;

// The maker's website, opened by the banner and the credit link.
extern const char* const kWebsiteAddress;
extern const char* const kWebsiteHost;
