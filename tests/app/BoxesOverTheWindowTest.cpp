// Boxes over the real main window: a box shown for the worker leaves the window usable,
// and boxes are centred on the window's screen, stacked so that none hides another, and
// take the keyboard focus.

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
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
};

QTEST_MAIN(BoxesOverTheWindowTest)
#include "BoxesOverTheWindowTest.moc"
