// The Open command: the user picks an A1.xx channel file, in the dialog or by dropping it
// on the window, and it is checked. Refused while a conversion runs.

#include "app/Unit1.h"
#include "channel/SourceCheck.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"

using namespace platform;

namespace {

constexpr const char* kChannelFilter = "ZARVO Channel Files (*.zcn)|*.ZCN";

// The busy gate: while a conversion runs, Open is refused before anything else.
bool RefusedWhileBusy() {
  if (Busy == 0) return false;
  Application->MessageBox("W[1] : Application Busy.", "Warning", MB_OK);
  return true;
}

}  // namespace

void TForm1::OpenClick(QObject*) {
  if (RefusedWhileBusy()) return;

  OpenDialog1->SetOptions(0);
  OpenDialog1->SetFilter(kChannelFilter);
  OpenDialog1->SetFilterIndex(1);
  OpenDialog1->SetFileName("");
  OpenDialog1->SetInitialDir(OpenDir);
  if (!OpenDialog1->Execute()) return;
  OpenChosenFile(OpenDialog1->FileName());
}

void TForm1::OpenDroppedFile(const std::string& path) {
  if (RefusedWhileBusy()) return;
  OpenChosenFile(path);
}

void TForm1::OpenChosenFile(const std::string& path) {
  CheckSourceFile(Conversion, Host(), path, OpenDir);
}
