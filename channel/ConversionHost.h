#pragma once
// What the source check and the steps of a conversion need of whoever runs them: a
// status line, a message box, the skinned error dialog, the Convert button, the busy
// flag, progress and cancel. The main window implements it, and so does the console
// program; the steps know nothing else of either.
//
// Each call is carried out before it returns, also when the worker makes it (the window
// does it on its UI thread); a status line and the progress the window may instead take
// in order after the call returns, before anything the worker asks of it later.

#include <cstdint>
#include <string>

class ConversionHost {
 public:
  // The buttons of a message box.
  enum class BoxButtons { Ok, OkCancel };

  virtual ~ConversionHost() = default;

  // Appends a line to the status log.
  virtual void AddStatusLine(const std::string& line) = 0;
  // Shows a message box and waits until it is closed; its answer is not needed.
  virtual void ShowMessageBox(const std::string& caption, const std::string& text,
                              BoxButtons buttons = BoxButtons::Ok) = 0;
  virtual void SetConvertEnabled(bool enabled) = 0;
  // Shows the skinned error dialog (one OK button) and waits until it is closed.
  virtual void ShowErrorDialog(const std::string& caption, const std::string& text) = 0;
  // 1 while a conversion runs, 0 otherwise.
  virtual int32_t GetBusy() const = 0;
  // Shows how far the compression has come, in percent.
  virtual void ShowProgress(int32_t percent) = 0;
  // True once the user has asked to cancel the conversion under way.
  virtual bool CancelRequested() const = 0;
};

// Ends a run that the user cancelled: a status line says so. The source stays open for
// another Convert.
void ReportCancelled(ConversionHost& host);

// The window program's host, which its worker reports to. Set by the main window for its
// lifetime.
void SetConversionHost(ConversionHost* host);
ConversionHost& Host();
