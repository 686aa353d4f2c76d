// Boxes over the real main window: a box shown for the worker leaves the window usable,
// and boxes are centred on the window's screen, stacked so that none hides another, and
// take the keyboard focus.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <string>

#include "app/Unit1.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"
#include "platform/widgets/TsuiMessageDialog.h"
#include "tests/harness/Dialogs.h"
#include "tests/harness/LambdaThread.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

using platform::Application;
using platform::TThread;

class BoxesOverTheWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    Busy = 0;
    DestroyMainWindow();
  }

  void realBoxForWorkerLeavesTheMainWindowUsable() {
    MakeMainWindow();
    ScriptedSeam seam;
    seam.showReal = [](const platform::BoxRequest& request) { return request.forWorker; };
    std::atomic<bool> answered{false};
    int result = 0;
    auto* worker = new LambdaThread([&] {
      result = Application->MessageBox("Compression failed.", "Zlib Error", platform::MB_OK);
      answered = true;
    });
    bool terminated = false;
    worker->SetOnTerminate([&](TThread*) { terminated = true; });

    QPointer<QDialog> box;
    QVERIFY(QTest::qWaitFor([&] { return (box = VisibleDialog("Zlib Error")) != nullptr; }, 5000));
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The UI thread goes on serving its events: a timer ticks...
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(5);
    QVERIFY(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    // ...and the main window takes a click: Open refuses while a conversion runs.
    Busy = 1;
    QTest::mouseClick(Form1->Open, Qt::LeftButton);
    Busy = 0;
    const auto boxes = seam.Boxes();
    QCOMPARE(boxes.size(), size_t{2});
    QCOMPARE(boxes[1].text, std::string("W[1] : Application Busy."));
    QCOMPARE(boxes[1].caption, std::string("Warning"));
    QVERIFY(!boxes[1].forWorker);
    QVERIFY(!answered);

    // The user closes the worker's box, and the worker goes on.
    QVERIFY(!box.isNull());
    QPushButton* ok = BoxButton(box, QDialogButtonBox::Ok);
    QVERIFY(ok != nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return terminated; }, 5000));
    QVERIFY(answered);
    QCOMPARE(result, platform::IDOK);
    QVERIFY(QTest::qWaitFor([&] { return box.isNull(); }, 5000));  // the box is released
    delete worker;
    DestroyMainWindow();
  }

  void realBoxesAreCentredStackedAndTakeTheFocus() {
    MakeMainWindow();
    const QRect area = Form1->screen()->availableGeometry();
    ScriptedSeam seam;
    seam.showReal = [](const platform::BoxRequest&) { return true; };

    // What each box showed: its frame, and where the keyboard focus was.
    struct Seen {
      QRect frame;
      bool active = false;
      bool focusOnDefaultButton = false;
    };
    Seen first, second;
    bool firstShownUnderSecond = false;
    int secondAnswer = 0;
    int stage = 0;  // 0: waiting for the first box, 1: for the second, 2: done
    const auto see = [](QDialog* box) {
      // The window system reports the activation a moment after the box appears.
      const bool active =
          QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 1000);
      auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
      return Seen{box->frameGeometry(), active,
                  button != nullptr && button->window() == box && button->isDefault()};
    };
    // A timer is not run again while its own slot waits in a box, so each box has one.
    QTimer firstTicker, secondTicker;
    connect(&firstTicker, &QTimer::timeout, this, [&] {
      QDialog* box = VisibleDialog("Error");
      if (stage != 0 || box == nullptr) return;
      first = see(box);
      stage = 1;
      // A second box opens while the first is still shown.
      platform::TsuiMessageDialog skinned(nullptr);
      skinned.SetCaption("Compression Error");
      skinned.SetText("Error[8] : Compression failed.");
      secondAnswer = skinned.ShowModal();
      // Enter answers the first box once it has the focus again.
      if (QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 1000) &&
          QApplication::focusWidget() != nullptr) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      }
    });
    connect(&secondTicker, &QTimer::timeout, this, [&] {
      QDialog* box = VisibleDialog("Compression Error");
      if (stage != 1 || box == nullptr) return;
      second = see(box);
      firstShownUnderSecond = VisibleDialog("Error") != nullptr;
      stage = 2;
      if (QApplication::focusWidget() != nullptr) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      }
    });
    firstTicker.start(10);
    secondTicker.start(10);
    // Boxes that Enter did not answer are closed after a while, so the test fails
    // instead of hanging.
    QTimer::singleShot(5000, this, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
          dialog->done(0);
        }
      }
    });
    const int firstAnswer =
        Application->MessageBox("Level[1] : Wrong File Format.", "Error", platform::MB_OK);
    QCOMPARE(stage, 2);
    QCOMPARE(firstAnswer, platform::IDOK);
    QCOMPARE(secondAnswer, 1);

    // Centred on the main window's screen, inside its free area...
    QVERIFY(area.contains(first.frame));
    QVERIFY((first.frame.center() - area.center()).manhattanLength() <= 2);
    // ...and the one that opened over it moved down and right, both texts in view.
    QVERIFY(firstShownUnderSecond);
    QVERIFY(area.contains(second.frame));
    QVERIFY((second.frame.center() - area.center() - QPoint(32, 32)).manhattanLength() <= 2);

    // Each took the keyboard focus on its default button.
    for (const Seen* seen : {&first, &second}) {
      QVERIFY(seen->active);
      QVERIFY(seen->focusOnDefaultButton);
    }
    DestroyMainWindow();
  }

  void longTextsWrapInsideTheScreen_data() {
    QTest::addColumn<bool>("skinned");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // A name of 300 characters with no space to break at, as the success box shows it;
    // a long sentence with spaces; both at once, in the skinned error dialog.
    const QString name = QString(296, QLatin1Char('n')) + QStringLiteral(".zcn");
    const QString sentence = QStringLiteral("The file could not be read. ").repeated(12);
    QTest::newRow("success box, long name")
        << false << "Success" << QStringLiteral("A2_xx_%1 Created").arg(name);
    QTest::newRow("plain box, long sentence") << false << "Error" << sentence;
    QTest::newRow("skinned dialog, name and sentence")
        << true << "Compression Error" << sentence + name;
    // A path as long as the system allows is taller than the screen once wrapped.
    const QString longest = QStringLiteral("/") + QString(4094, QLatin1Char('p'));
    QTest::newRow("plain box, longest path") << false << "Error" << longest;
    QTest::newRow("skinned dialog, longest path") << true << "Compression Error" << longest;
  }

  // The box is no wider and no taller than the screen's free area, it and its buttons
  // are wholly on the screen, and the whole text is in it, only broken into lines.
  void longTextsWrapInsideTheScreen() {
    QFETCH(bool, skinned);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    MakeMainWindow();
    const QRect area = Form1->screen()->availableGeometry();
    ScriptedSeam seam;
    seam.showReal = [](const platform::BoxRequest&) { return true; };

    QRect frame;
    QList<QRect> buttons;
    QString shown;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
      QDialog* box = VisibleDialog(caption);
      if (box == nullptr || !frame.isNull()) return;
      frame = box->frameGeometry();
      for (QPushButton* button : box->findChildren<QPushButton*>()) {
        buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
      }
      if (auto* label = box->findChild<QLabel*>("MessageText")) shown = label->text();
      box->done(0);
    });
    look.start(10);
    if (skinned) {
      platform::TsuiMessageDialog dialog(nullptr);
      dialog.SetCaption(caption.toStdString());
      dialog.SetText(text.toStdString());
      dialog.ShowModal();
    } else {
      Application->MessageBox(text.toStdString(), caption.toStdString(), platform::MB_OK);
    }

    QVERIFY(!frame.isNull());
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("box %1x%2 on a free area of %3x%4")
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    QVERIFY(!buttons.isEmpty());
    for (const QRect& button : buttons) QVERIFY(area.contains(button));
    QVERIFY(shown.count(QLatin1Char('\n')) > 0);
    const auto withoutSpaces = [](QString s) { return s.remove(QRegularExpression("\\s")); };
    QCOMPARE(withoutSpaces(shown), withoutSpaces(text));
  }
};

QTEST_MAIN(BoxesOverTheWindowTest)
#include "BoxesOverTheWindowTest.moc"
