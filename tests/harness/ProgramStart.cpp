/*
 * Runs the program's start-up on the global application, leaving Form1 created but not shown.
 */
#include "tests/harness/ProgramStart.h"

#include "app/Unit1.h"
#include "platform/application/TApplication.h"

void StartProgram() {
  platform::Application->Initialize();
  platform::Application->SetTitle("ZARVO vA1.xx to A2.xx DataBase Converter v1.0");
  platform::Application->CreateForm(&Form1);
}
