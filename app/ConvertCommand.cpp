// The Convert command and the end of a run, both on the UI thread.

#include <exception>

#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "convert/Unit2.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"

using namespace platform;

// The progress bar and a busy cursor over the window while a run is under way; the
// window still takes clicks (Open and Convert answer that the program is busy).
void TForm1::ShowRunUnderWay(bool running) {
  ProgressBar1->setValue(0);
  ProgressBar1->setVisible(running);
  if (running) {
    setCursor(Qt::BusyCursor);
  } else {
    unsetCursor();
  }
}

void TForm1::ConvertClick(QObject*) {
  if (Busy != 0) {
    Application->MessageBox("W[2] : Application Busy.", "Warning", MB_OK);
    return;
  }
  Busy = 1;
  CancelAsked = false;
  try {
    MYThread = new ConvertThread(false);
    MYThread->SetPriority(tpNormal);
    MYThread->SetOnTerminate([this](TThread*) { EndMYThread(nullptr); });
  } catch (const std::exception& e) {
    // No run started: the program goes back to idle so Open and Convert work again.
    delete MYThread;
    MYThread = nullptr;
    Busy = 0;
    Application->ShowException(e);
    return;
  }
  ShowRunUnderWay(true);
}

void TForm1::EndMYThread(QObject*) {
  Busy = 0;
  if (MYThread != nullptr) delete MYThread;
  MYThread = nullptr;
  ShowRunUnderWay(false);
  // A run that used up its source leaves nothing to convert until the next Open.
  if (!Conversion.SourceHeld()) Convert->SetEnabled(false);
  CarryOutHeldClose();
}
