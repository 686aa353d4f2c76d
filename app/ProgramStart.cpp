#include "app/ProgramStart.h"

#include "app/Unit1.h"
#include "app/VersionInfo.h"
#include "platform/application/TApplication.h"

using platform::Application;

void StartProgram() {
  Application->Initialize();
  version_info::Apply();
  Application->SetTitle("ZARVO vA1.xx to A2.xx DataBase Converter v1.0");
  Application->CreateForm(&Form1);
}
