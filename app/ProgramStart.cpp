/*
 * Starts the program in a fixed order: StartFromCommandLine reads the arguments first, so help,
 * version and usage errors end it before any window exists; otherwise StartProgram builds the
 * application and main window, and a named file is queued for checking.
 */
#include "app/ProgramStart.h"

#include <QMetaObject>
#include <QStringList>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "app/VersionInfo.h"
#include "platform/application/TApplication.h"

using platform::Application;

void StartProgram() {
  Application->Initialize();
  // Called before CreateForm so that the icon's pictures are read on another thread while the
  // window is built; the window's showIcon then takes them.
  version_info::Apply();
  Application->SetTitle("ZARVO vA1.xx to A2.xx DataBase Converter v1.0");
  Application->CreateForm(&Form1);
}

std::optional<int> StartFromCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLine commandLine = ReadCommandLine(arguments);
  if (commandLine.exitStatus) return commandLine.exitStatus;

  StartProgram();
  if (commandLine.file) {
    // Queued, as a drop is: the check's boxes are modal and belong over the shown window.
    QMetaObject::invokeMethod(
        Form1, [path = *commandLine.file] { Form1->OpenDroppedFile(path); }, Qt::QueuedConnection);
  }
  return std::nullopt;
}
