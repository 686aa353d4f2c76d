// The main window as the program builds it: its state right after start, its design
// (places, hints, tab order, fixed size), what keyboard and screen-reader users get, the
// title bar, the website links and the busy gate of both commands.

#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "convert/Unit2.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"
#include "platform/widgets/TsuiTitleButton.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QStringList LogText() {
  QStringList list;
  for (const std::string& line : LogLines()) list << Q(line);
  return list;
}

QWidget* Control(const char* name) {
  if (qstrcmp(name, "Form1") == 0) return Form1;
  return Form1->findChild<QWidget*>(name);
}

// The hint shown over a control: its own, or else that of the nearest enclosing control
// that has one, as Qt passes an unanswered tooltip request on to the parent.
QString ShownHint(const QWidget* control) {
  for (; control != nullptr; control = control->parentWidget()) {
    if (!control->toolTip().isEmpty()) return control->toolTip();
  }
  return {};
}

// Makes the main window the active one, so that it has a focus widget and takes keys.
bool ActivateMainWindow() {
  Form1->activateWindow();
  return QTest::qWaitForWindowActive(Form1);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    seam_.ClearBoxes();
    MakeMainWindow();
  }
  void cleanup() { Busy = 0; }
  void cleanupTestCase() { DestroyMainWindow(); }

  void startState();
  void hints_data();
  void hints();
  void tabOrder();
  void keysPressFocusedButtons_data();
  void keysPressFocusedButtons();
  void focusIsShown_data();
  void focusIsShown();
  void accessibleDescriptions_data();
  void accessibleDescriptions();
  void geometry_data();
  void geometry();
  void fixedSizeAndReadOnlyFields();
  void panelFolds();
  void titleBarButtons();
  void websiteLinks_data();
  void websiteLinks();
  void busyGate_data();
  void busyGate();

 private:
  ScriptedSeam seam_;
};

void MainWindowTest::startState() {
  QCOMPARE(LogText(), QStringList{"Please Select A ZARVO Channel File."});
  QVERIFY(!Form1->Convert->isEnabled());
  QCOMPARE(Q(Form1->Edit1->Text()), QStringLiteral("Open a ZARVO Channel File"));
  char cwd[PATH_MAX] = {};
  QVERIFY(getcwd(cwd, sizeof cwd) != nullptr);
  QCOMPARE(Q(OpenDir), QString::fromLocal8Bit(cwd));
  QCOMPARE(Busy, 0);

  // The skinned frame shows the caption; the window system (the taskbar) shows the
  // application's title, which reads "vA1.xx".
  QCOMPARE(Form1->suiForm1->Caption(),
           QStringLiteral("ZARVO A1.xx to A2.xx DataBase Converter v1.0"));
  QCOMPARE(Q(platform::Application->Title()),
           QStringLiteral("ZARVO vA1.xx to A2.xx DataBase Converter v1.0"));
  QCOMPARE(Form1->windowTitle(), QStringLiteral("ZARVO vA1.xx to A2.xx DataBase Converter v1.0"));
  // The id by which Wayland compositors find the desktop entry: its file's base name.
  QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("example.zarvo.zcnconverter"));
  QVERIFY(Form1->screen()->availableGeometry().contains(Form1->frameGeometry()));
}

void MainWindowTest::hints_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("hint");
  const QString panel = "Open an A1.xx channel file";
  const QString website = "Go To : www.zarvo.example";
  QTest::newRow("Edit1, from its panel") << "Edit1" << panel;
  QTest::newRow("Open, from its panel") << "Open" << panel;
  QTest::newRow("Panel1") << "Panel1" << panel;
  QTest::newRow("Convert") << "Convert"
                           << "Begin Conversion";
  QTest::newRow("GroupBox1") << "GroupBox1"
                             << "Status";
  QTest::newRow("Memo1") << "Memo1"
                         << "Status";
  QTest::newRow("banner") << "suiImagePanel1" << website;
  QTest::newRow("credit link") << "suiURLLabel1" << website;
}

void MainWindowTest::hints() {
  QFETCH(QString, control);
  QFETCH(QString, hint);
  QWidget* widget = Control(qPrintable(control));
  QVERIFY(widget != nullptr);
  QCOMPARE(ShownHint(widget), hint);
}

void MainWindowTest::tabOrder() {
  Form1->Convert->SetEnabled(true);
  QVERIFY(ActivateMainWindow());
  Form1->suiImagePanel1->setFocus(Qt::OtherFocusReason);
  // The controls that Tab visits, and Shift+Tab in reverse, all the way round.
  const QStringList order{"suiImagePanel1", "Edit1", "Open", "Convert", "Memo1", "suiImagePanel1"};
  for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int step = 1; step < order.size(); ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, direction);
      visited << QApplication::focusWidget()->objectName();
    }
    QStringList expected = order;
    if (direction == Qt::ShiftModifier) std::reverse(expected.begin(), expected.end());
    QCOMPARE(visited, expected);
  }
}

void MainWindowTest::keysPressFocusedButtons_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("box");
  for (const auto& [key, keyName] :
       {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Enter, "Enter"},
        std::pair{Qt::Key_Space, "Space"}}) {
    // While a conversion runs, a press shows the command's busy box and does nothing else.
    QTest::addRow("Open, %s", keyName) << "Open" << int(key) << "W[1] : Application Busy.";
    QTest::addRow("Convert, %s", keyName) << "Convert" << int(key) << "W[2] : Application Busy.";
  }
}

void MainWindowTest::keysPressFocusedButtons() {
  QFETCH(QString, control);
  QFETCH(int, key);
  QFETCH(QString, box);
  Form1->Convert->SetEnabled(true);
  Busy = 1;
  QVERIFY(ActivateMainWindow());
  Control(qPrintable(control))->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), Control(qPrintable(control)));

  // Space presses a button when it is let go, the others as they go down.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

  const std::vector<ScriptedSeam::Box> boxes = seam_.Boxes();
  QCOMPARE(boxes.size(), size_t{1});
  QCOMPARE(Q(boxes[0].text), box);
}

void MainWindowTest::focusIsShown_data() {
  QTest::addColumn<QString>("control");
  for (const char* control : {"suiImagePanel1", "Edit1", "Open", "Convert", "Memo1"}) {
    QTest::newRow(control) << control;
  }
}

void MainWindowTest::focusIsShown() {
  QFETCH(QString, control);
  Form1->Convert->SetEnabled(true);
  QVERIFY(ActivateMainWindow());
  QWidget* widget = Control(qPrintable(control));
  Form1->suiURLLabel1->setFocus();  // nothing of the control's has the focus
  Form1->setFocus();
  const QImage without = widget->grab().toImage();
  widget->setFocus(Qt::TabFocusReason);
  QVERIFY(widget->hasFocus());
  QVERIFY(widget->grab().toImage() != without);
}

void MainWindowTest::accessibleDescriptions_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("description");
  const QString caption = "ZARVO A1.xx to A2.xx DataBase Converter v1.0";
  const QString panel = "Open an A1.xx channel file";
  const QString website = "Go To : www.zarvo.example";
  const auto row = [](const char* tag, const char* control, QAccessible::Role role,
                      const QString& name, const QString& description) {
    QTest::newRow(tag) << control << int(role) << name << description;
  };
  row("main window", "Form1", QAccessible::Window, caption, "");
  row("skinned frame", "suiForm1", QAccessible::Client, caption, caption);
  row("banner", "suiImagePanel1", QAccessible::Link, "ZARVO website", website);
  row("source panel", "Panel1", QAccessible::Grouping, "Panel1", panel);
  row("field", "Edit1", QAccessible::EditableText, "Channel file", panel);
  row("Open", "Open", QAccessible::Button, "Open", panel);
  row("Convert", "Convert", QAccessible::Button, "Convert", "Begin Conversion");
  row("status frame", "GroupBox1", QAccessible::Grouping, "Status Window", "Status");
  row("log", "Memo1", QAccessible::EditableText, "Status log", "Status");
  row("credit link", "suiURLLabel1", QAccessible::Link, "by ZARVO", website);
  row("control box", "controlboxButton", QAccessible::Button, "Window menu",
      "Open the window menu");
  row("minimise", "minimizeButton", QAccessible::Button, "Minimise", "Minimise the window");
  row("maximise", "maximizeButton", QAccessible::Button, "Maximise", "The window has a fixed size");
  row("close", "closeButton", QAccessible::Button, "Close", "Close the window");
  row("fold button", "FoldButton", QAccessible::Button, "Fold",
      "Fold the panel to its caption bar");
}

void MainWindowTest::accessibleDescriptions() {
  QFETCH(QString, control);
  QFETCH(int, role);
  QFETCH(QString, name);
  QFETCH(QString, description);
  QWidget* widget = Control(qPrintable(control));
  QVERIFY(widget != nullptr);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->role(), QAccessible::Role(role));
  QCOMPARE(accessible->text(QAccessible::Name), name);
  QCOMPARE(accessible->text(QAccessible::Description), description);
}

void MainWindowTest::geometry_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("place");
  QTest::newRow("suiForm1") << "suiForm1"
                            << "Form1" << QRect(0, 0, 474, 512);
  QTest::newRow("suiImagePanel1") << "suiImagePanel1"
                                  << "suiForm1" << QRect(0, 48, 473, 57);
  QTest::newRow("Panel1") << "Panel1"
                          << "suiForm1" << QRect(0, 112, 473, 81);
  QTest::newRow("Edit1") << "Edit1"
                         << "Panel1" << QRect(8, 42, 329, 20);
  QTest::newRow("Open") << "Open"
                        << "Panel1" << QRect(344, 32, 120, 40);
  QTest::newRow("Convert") << "Convert"
                           << "suiForm1" << QRect(177, 224, 120, 40);
  QTest::newRow("GroupBox1") << "GroupBox1"
                             << "suiForm1" << QRect(0, 288, 473, 169);
  QTest::newRow("Memo1") << "Memo1"
                         << "GroupBox1" << QRect(8, 16, 457, 145);
  QTest::newRow("suiURLLabel1") << "suiURLLabel1"
                                << "suiForm1" << QRect(80, 464, 294, 37);
}

void MainWindowTest::geometry() {
  QFETCH(QString, control);
  QFETCH(QString, parent);
  QFETCH(QRect, place);
  QWidget* widget = Control(qPrintable(control));
  QVERIFY(widget != nullptr);
  QCOMPARE(widget->parentWidget(), Control(qPrintable(parent)));
  QCOMPARE(widget->geometry(), place);
  QVERIFY(widget->isVisible());
}

void MainWindowTest::fixedSizeAndReadOnlyFields() {
  QCOMPARE(Form1->size(), QSize(474, 512));
  QCOMPARE(Form1->minimumSize(), QSize(474, 512));
  QCOMPARE(Form1->maximumSize(), QSize(474, 512));

  QVERIFY(Form1->Memo1->isReadOnly());
  QCOMPARE(Form1->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(Form1->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  // Typing into either field changes nothing.
  const QString log = Form1->Memo1->toPlainText();
  QTest::keyClicks(Form1->Memo1, "typed");
  QCOMPARE(Form1->Memo1->toPlainText(), log);
  QTest::keyClicks(Form1->Edit1, "typed");
  QCOMPARE(Q(Form1->Edit1->Text()), QStringLiteral("Open a ZARVO Channel File"));
}

void MainWindowTest::panelFolds() {
  QToolButton* fold = Form1->Panel1->FoldButton();
  QVERIFY(fold->isVisible());

  QTest::mouseClick(fold, Qt::LeftButton);
  QCOMPARE(Form1->Panel1->height(), platform::TsuiPanel::kCaptionHeight);
  QCOMPARE(QAccessible::queryAccessibleInterface(fold)->text(QAccessible::Name),
           QStringLiteral("Unfold"));
  QVERIFY(!Form1->Edit1->isVisible());
  QVERIFY(!Form1->Open->isVisible());
  QVERIFY(fold->isVisible());

  QTest::mouseClick(fold, Qt::LeftButton);
  QCOMPARE(Form1->Panel1->geometry(), QRect(0, 112, 473, 81));
  QVERIFY(Form1->Edit1->isVisible());
  QVERIFY(Form1->Open->isVisible());
}

void MainWindowTest::titleBarButtons() {
  platform::TsuiForm* frame = Form1->suiForm1;
  QVERIFY(frame->MaximizeButton()->isVisible());
  QVERIFY(!frame->MaximizeButton()->isEnabled());
  QTest::mouseClick(frame->MaximizeButton(), Qt::LeftButton);
  QCOMPARE(Form1->windowState(), Qt::WindowNoState);
  QCOMPARE(Form1->size(), QSize(474, 512));

  QVERIFY(frame->MinimizeButton()->isEnabled());
  QTest::mouseClick(frame->MinimizeButton(), Qt::LeftButton);
  QVERIFY(Form1->isMinimized());

  QTest::mouseClick(frame->CloseButton(), Qt::LeftButton);
  QVERIFY(!Form1->isVisible());
}

void MainWindowTest::websiteLinks_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("how");
  QTest::newRow("banner, clicked") << "suiImagePanel1"
                                   << "click";
  QTest::newRow("banner, Enter") << "suiImagePanel1"
                                 << "Return";
  QTest::newRow("banner, Space") << "suiImagePanel1"
                                 << "Space";
  QTest::newRow("banner, pressed by a screen reader") << "suiImagePanel1"
                                                      << "press";
  QTest::newRow("credit link, clicked") << "suiURLLabel1"
                                        << "click";
  QTest::newRow("credit link, pressed by a screen reader") << "suiURLLabel1"
                                                           << "press";
}

void MainWindowTest::websiteLinks() {
  QFETCH(QString, control);
  QFETCH(QString, how);
  QWidget* widget = Control(qPrintable(control));
  const size_t before = seam_.ShellOpens().size();
  if (how == "click") {
    QTest::mouseClick(widget, Qt::LeftButton);
  } else if (how == "press") {
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(widget)->actionInterface();
    QVERIFY(actions != nullptr);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
  } else {
    QVERIFY(ActivateMainWindow());
    widget->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, how == "Space" ? Qt::Key_Space : Qt::Key_Return);
  }
  const std::vector<std::string> opens = seam_.ShellOpens();
  QCOMPARE(opens.size(), before + 1);
  QCOMPARE(Q(opens.back()), QStringLiteral("https://www.zarvo.example/"));
  QVERIFY(seam_.Boxes().empty());
  QCOMPARE(LogText(), QStringList{"Please Select A ZARVO Channel File."});
}

void MainWindowTest::busyGate_data() {
  QTest::addColumn<bool>("open");
  QTest::addColumn<QString>("text");
  QTest::newRow("Open") << true << "W[1] : Application Busy.";
  QTest::newRow("Convert") << false << "W[2] : Application Busy.";
}

void MainWindowTest::busyGate() {
  QFETCH(bool, open);
  QFETCH(QString, text);
  Busy = 1;
  const size_t requestsBefore = seam_.OpenRequests().size();

  if (open) {
    QTest::mouseClick(Form1->Open, Qt::LeftButton);
  } else {
    Form1->ConvertClick(nullptr);
  }

  const std::vector<ScriptedSeam::Box> boxes = seam_.Boxes();
  QCOMPARE(boxes.size(), size_t{1});
  QCOMPARE(Q(boxes[0].text), text);
  QCOMPARE(Q(boxes[0].caption), QStringLiteral("Warning"));
  QCOMPARE(boxes[0].flags, platform::MB_OK);
  QCOMPARE(seam_.OpenRequests().size(), requestsBefore);
  QCOMPARE(LogText(), QStringList{"Please Select A ZARVO Channel File."});
  QVERIFY(MYThread == nullptr);
  QCOMPARE(Busy, 1);
  QVERIFY(!Form1->Convert->isEnabled());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
