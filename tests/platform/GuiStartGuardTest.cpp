// Qt's messages while the GUI starts are held back, so that a start that fails says one
// thing only; a start that succeeds must still pass every one of them on, unchanged and
// in order, to the handler that was there before. (Qt giving up is tested on the program
// itself, as it ends the process.)

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

#include "platform/application/GuiStartGuard.h"

namespace {

Q_LOGGING_CATEGORY(startCategory, "zcn.start")

std::vector<std::string> received;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  received.push_back(std::to_string(type) + " " + context.category + ": " + text.toStdString());
}

TEST(GuiStartGuardTest, HeldMessagesReachThePreviousHandlerWhenTheGuardGoes) {
  received.clear();
  const QtMessageHandler before = qInstallMessageHandler(&Record);
  {
    const platform::GuiStartGuard guard("zcn-converter");
    qWarning("first");
    qCWarning(startCategory) << "second";
    qInfo("third");
    EXPECT_TRUE(received.empty());
  }
  qWarning("after");
  qInstallMessageHandler(before);

  const std::vector<std::string> expected{
      std::to_string(QtWarningMsg) + " default: first",
      std::to_string(QtWarningMsg) + " zcn.start: second",
      std::to_string(QtInfoMsg) + " default: third",
      std::to_string(QtWarningMsg) + " default: after",
  };
  EXPECT_EQ(received, expected);
}

}  // namespace
