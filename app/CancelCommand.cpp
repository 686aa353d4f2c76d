// Cancelling a conversion, on the UI thread: from Escape, or from a close of the window
// during a run. The worker is not stopped from here: it sees the request at its next
// step (the compressor's next block) and ends the run its own way, leaving no target and
// no temporary file behind.

#include <QKeyEvent>

#include "app/Unit1.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"

using namespace platform;

bool TForm1::AskToCancel() {
  if (Busy == 0) return false;
  const bool cancel =
      Application->MessageBox("Cancel the conversion?", "Warning", MB_YESNO) == IDYES;
  if (cancel && Busy != 0) CancelAsked = true;
  return cancel;
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && Busy != 0) {
    AskToCancel();
    event->accept();
    return;
  }
  TForm::keyPressEvent(event);
}
