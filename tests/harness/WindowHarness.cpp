/*
 * Tears down the main window and the conversion globals and rebuilds them through the program's
 * own start-up, so each test starts from the same state. DestroyMainWindow waits for idle first,
 * so no worker is still running while the window and the conversion state are reset.
 */
#include "tests/harness/WindowHarness.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <climits>
#include <fstream>
#include <iterator>

#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "convert/Unit2.h"

void DestroyMainWindow() {
  WaitUntilIdle();
  delete Form1;
  Form1 = nullptr;
  Conversion.CloseSource();
  Conversion.CloseTarget();
  Conversion.ReleasePayload();
  Conversion = ConversionState{};
  OpenDir.clear();
}

void MakeMainWindow() {
  DestroyMainWindow();
  StartProgram();
  Form1->show();
  QCoreApplication::processEvents();
}

std::vector<std::string> LogLines() {
  return Form1->Memo1->Lines->All();
}

bool WaitUntilIdle(int timeoutMs) {
  return QTest::qWaitFor([] { return Busy == 0 && MYThread == nullptr; }, timeoutMs);
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) {
  char buffer[PATH_MAX] = {};
  if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
  // A failed chdir clears previous_, so the destructor does not try to change back.
  if (chdir(dir.c_str()) != 0) previous_.clear();
}

ScopedCurrentDir::~ScopedCurrentDir() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
    // Nothing sensible to do in a destructor; the next test sets its own directory.
  }
}
