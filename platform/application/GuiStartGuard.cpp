#include "platform/application/GuiStartGuard.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// A message of Qt's with the context it came with, copied: the context's strings are
// only valid during the call.
struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;
const char* guardedProgram = "";

void HoldOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt's own account (a plugin that "could not be initialized", the list of the others
    // and advice to reinstall) would only mislead: what is missing is the display. The
    // half-made GUI is left alone; nothing of the program's own needs cleaning up yet.
    std::fprintf(stderr, "%s: cannot show the window: no display is available\n", guardedProgram);
    std::fflush(stderr);
    ::_exit(1);
  }
  const std::lock_guard<std::mutex> lock(heldMutex);
  held.push_back({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

GuiStartGuard::GuiStartGuard(const char* programName) {
  guardedProgram = programName;
  previousHandler = qInstallMessageHandler(&HoldOrGiveUp);
}

GuiStartGuard::~GuiStartGuard() {
  qInstallMessageHandler(previousHandler);
  std::vector<HeldMessage> messages;
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    messages.swap(held);
  }
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                     m.category.constData());
    previousHandler(m.type, context, m.text);
  }
}

}  // namespace platform
