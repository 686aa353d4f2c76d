// Dropping a file on the main window: one local file runs the Open command on it as if it
// had been confirmed in the dialog (busy gate first, then every check); any other drag is
// refused when it enters and changes nothing.

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "channel/ConversionState.h"
#include "platform/application/BoxCodes.h"
#include "support/ChannelFixture.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"

using fixture::ChannelFixture;

namespace {

constexpr const char* kPrompt = "Please Select A ZARVO Channel File.";

QStringList LogText() {
  QStringList list;
  for (const std::string& line : LogLines()) list << QString::fromStdString(line);
  return list;
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

struct DragOutcome {
  bool entered = false;
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// Drags data over the window's centre and lets go, as the window system delivers it to
// the window; then runs what the drop queued.
DragOutcome DragAndDrop(const QMimeData& data,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
  const QPoint pos = Form1->rect().center();
  QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Form1, &enter);
  DragOutcome outcome;
  outcome.entered = enter.isAccepted();
  if (outcome.entered) {
    QDropEvent drop(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form1, &drop);
    outcome.dropped = drop.isAccepted();
    outcome.action = drop.dropAction();
  }
  QCoreApplication::processEvents();
  return outcome;
}

// The widget that the window system hands a drag over pos to: the one under it, or its
// nearest enclosing widget that takes drops.
QWidget* DropTargetAt(QPoint pos) {
  QWidget* widget = Form1->childAt(pos);
  if (widget == nullptr) widget = Form1;
  while (widget != Form1 && !widget->acceptDrops()) widget = widget->parentWidget();
  return widget->acceptDrops() ? widget : nullptr;
}

// Makes a drag's data, given the folder of the test's files.
using MimeMaker = std::function<std::unique_ptr<QMimeData>(const QString& folder)>;

}  // namespace

Q_DECLARE_METATYPE(MimeMaker)

class DragAndDropTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    seam_.ClearBoxes();
    MakeMainWindow();
  }
  void cleanup() { Busy = 0; }
  void cleanupTestCase() { DestroyMainWindow(); }

  void droppedFileIsOpened_data();
  void droppedFileIsOpened();
  void otherDragsAreRefused_data();
  void otherDragsAreRefused();
  void everyPartOfTheWindowTakesTheDrop();

 private:
  QTemporaryDir dir_;
  ScriptedSeam seam_;
};

void DragAndDropTest::droppedFileIsOpened_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("busy");
  QTest::addColumn<QString>("box");  // empty: none
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("converts");

  const QStringList success{"Service DataBase : OK", "Source File successfully Opened.",
                            "You can proceed."};
  QTest::newRow("channel file") << "SAT.ZCN" << false << "" << success << true;
  QTest::newRow("wrong extension")
      << "list.txt" << false << "Level[1] : Wrong File Format." << QStringList{} << false;
  QTest::newRow("during a conversion")
      << "SAT.ZCN" << true << "W[1] : Application Busy." << QStringList{} << false;
}

void DragAndDropTest::droppedFileIsOpened() {
  QFETCH(QString, name);
  QFETCH(bool, busy);
  QFETCH(QString, box);
  QFETCH(QStringList, lines);
  QFETCH(bool, converts);

  const QString folder = dir_.path() + "/" + QTest::currentDataTag();
  QVERIFY(QDir().mkpath(folder));
  const std::string path = (folder + "/" + name).toStdString();
  ChannelFixture().WriteFile(path);
  const std::string openDirBefore = OpenDir;
  Busy = busy ? 1 : 0;

  const auto data = Urls({QUrl::fromLocalFile(QString::fromStdString(path))});
  const DragOutcome outcome = DragAndDrop(*data);

  QVERIFY(outcome.entered);
  QVERIFY(outcome.dropped);
  // Taken as a copy even where a move was offered: the dragged file stays where it is.
  QCOMPARE(outcome.action, Qt::CopyAction);
  QVERIFY(QFileInfo::exists(QString::fromStdString(path)));

  const std::vector<ScriptedSeam::Box> boxes = seam_.Boxes();
  QCOMPARE(boxes.size(), box.isEmpty() ? size_t{0} : size_t{1});
  if (!box.isEmpty()) QCOMPARE(QString::fromStdString(boxes[0].text), box);
  QCOMPARE(LogText(), QStringList{kPrompt} + lines);
  QCOMPARE(Form1->Convert->isEnabled(), converts);
  QVERIFY(seam_.OpenRequests().empty());  // the dialog is never asked
  if (busy) {
    QCOMPARE(OpenDir, openDirBefore);
    QVERIFY(!Conversion.SourceHeld());
  } else {
    QCOMPARE(QString::fromStdString(OpenDir), folder + "/");
    QCOMPARE(Conversion.SourcePath, path);
    QCOMPARE(QString::fromStdString(Conversion.TargetPath), folder + "/A2_xx_" + name);
  }
}

void DragAndDropTest::otherDragsAreRefused_data() {
  QTest::addColumn<MimeMaker>("make");
  QTest::addColumn<int>("actions");
  const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
  const auto file = [](const QString& folder, const char* name) {
    return QUrl::fromLocalFile(folder + "/" + name);
  };

  QTest::newRow("two files") << MimeMaker([&](const QString& folder) {
    return Urls({file(folder, "SAT.ZCN"), file(folder, "OTHER.ZCN")});
  }) << copyOrMove;
  QTest::newRow("a folder") << MimeMaker([](const QString& folder) {
    return Urls({QUrl::fromLocalFile(folder)});
  }) << copyOrMove;
  QTest::newRow("a remote address")
      << MimeMaker([](const QString&) { return Urls({QUrl("https://www.zarvo.example/SAT.ZCN")}); })
      << copyOrMove;
  QTest::newRow("text naming a file") << MimeMaker([](const QString& folder) {
    auto data = std::make_unique<QMimeData>();
    data->setText(folder + "/SAT.ZCN");
    return data;
  }) << copyOrMove;
  QTest::newRow("no addresses") << MimeMaker([](const QString&) { return Urls({}); }) << copyOrMove;
  // Taking a move would make the file manager remove the file it dragged.
  QTest::newRow("a file offered for moving only")
      << MimeMaker([&](const QString& folder) { return Urls({file(folder, "SAT.ZCN")}); })
      << int(Qt::MoveAction);
}

void DragAndDropTest::otherDragsAreRefused() {
  QFETCH(MimeMaker, make);
  QFETCH(int, actions);
  ChannelFixture().WriteFile((dir_.path() + "/SAT.ZCN").toStdString());
  ChannelFixture().WriteFile((dir_.path() + "/OTHER.ZCN").toStdString());
  const std::string openDirBefore = OpenDir;

  const std::unique_ptr<QMimeData> data = make(dir_.path());
  const QPoint pos = Form1->rect().center();
  QDragEnterEvent enter(pos, Qt::DropActions(actions), data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Form1, &enter);
  QVERIFY(!enter.isAccepted());
  // A drop that comes all the same (the window system does not send one after a refused
  // enter) is refused as well.
  QDropEvent drop(QPointF(pos), Qt::DropActions(actions), data.get(), Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(Form1, &drop);
  QVERIFY(!drop.isAccepted());
  QCoreApplication::processEvents();

  QVERIFY(seam_.Boxes().empty());
  QVERIFY(seam_.OpenRequests().empty());
  QCOMPARE(LogText(), QStringList{kPrompt});
  QCOMPARE(OpenDir, openDirBefore);
  QVERIFY(!Form1->Convert->isEnabled());
}

void DragAndDropTest::everyPartOfTheWindowTakesTheDrop() {
  // The read-only fields would otherwise catch drags over them and turn them away.
  for (QWidget* control : std::initializer_list<QWidget*>{
           Form1->suiImagePanel1, Form1->Edit1, Form1->Open, Form1->Convert, Form1->GroupBox1,
           Form1->Memo1, Form1->suiURLLabel1}) {
    const QPoint centre = control->mapTo(Form1, control->rect().center());
    QCOMPARE(DropTargetAt(centre), static_cast<QWidget*>(Form1));
  }
}

QTEST_MAIN(DragAndDropTest)
#include "DragAndDropTest.moc"
