// The main window as the program builds it: its state right after start, its design
// (places, hints, tab order, fixed size), what keyboard and screen-reader users get, the
// title bar, the website links and the busy gate of both commands.

#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "convert/Unit2.h"
#include "platform/application/BoxCodes.h"
#include "platform/application/TApplication.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"
#include "platform/widgets/TsuiTitleButton.h"
#include "tests/harness/ScriptedSeam.h"
#include "tests/harness/WindowHarness.h"
#include "tests/support/ThreadCount.h"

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

// The desktop's colours the window is tried under: Qt's own light ones, and dark ones
// like those of a dark desktop theme (light text on dark fields).
QPalette DesktopPalette(const QString& name) {
  if (name == "light") return QApplication::style()->standardPalette();
  const QColor window(0x35, 0x35, 0x35), text(0xEE, 0xEE, 0xEC), base(0x2D, 0x2D, 0x2D);
  QPalette dark(text, window, window.lighter(130), window.darker(150), window.darker(120), text,
                base);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  return dark;
}

// The main window made afresh under the named desktop palette; the palette goes back to
// the application's own when the test ends.
class UnderPalette {
 public:
  explicit UnderPalette(const QString& name) : saved_(QApplication::palette()) {
    QApplication::setPalette(DesktopPalette(name));
    MakeMainWindow();
  }
  ~UnderPalette() { QApplication::setPalette(saved_); }
  UnderPalette(const UnderPalette&) = delete;
  UnderPalette& operator=(const UnderPalette&) = delete;

 private:
  QPalette saved_;
};

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double Luminance(QRgb colour) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
         0.0722 * channel(qBlue(colour));
}
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The longest run of neighbouring pixels on a line that the focus changed to a colour
// that stands out by at least 3:1 (WCAG's measure for controls) from what was there.
int StrongRun(const QImage& before, const QImage& after, QPoint from, QPoint step, int length) {
  int longest = 0, run = 0;
  for (QPoint p = from; length-- > 0; p += step) {
    run = Contrast(before.pixel(p), after.pixel(p)) >= 3.0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    seam_.ClearBoxes();
    MakeMainWindow();
  }
  void cleanup() {
    Busy = 0;
    seam_.yesNoAnswer = platform::IDYES;
  }
  void cleanupTestCase() { DestroyMainWindow(); }

  void startState();
  void hints_data();
  void hints();
  void tabOrder();
  void focusStartsOnOpen();
  void shortcuts_data();
  void shortcuts();
  void textIsLegibleUnderEveryPalette_data();
  void textIsLegibleUnderEveryPalette();
  void skinIsDrawnAtTheScreensRatio_data();
  void skinIsDrawnAtTheScreensRatio();
  void skinPicturesAtEveryRatio_data();
  void skinPicturesAtEveryRatio();
  void skinPicturesDrawnAheadInTurn();
  void statusLogClearsWhole();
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

void MainWindowTest::focusStartsOnOpen() {
  QVERIFY(ActivateMainWindow());
  QCOMPARE(QApplication::focusWidget(), Form1->Open);
  // Enter right after start is Open: it asks for a file and opens no website.
  const size_t requestsBefore = seam_.OpenRequests().size();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(seam_.OpenRequests().size(), requestsBefore + 1);
  QVERIFY(seam_.ShellOpens().empty());
}

void MainWindowTest::shortcuts_data() {
  QTest::addColumn<QKeySequence>("keys");
  QTest::addColumn<bool>("busy");
  QTest::addColumn<int>("openRequests");
  QTest::addColumn<QString>("box");
  QTest::addColumn<bool>("closes");
  QTest::newRow("Ctrl+O asks for a file") << QKeySequence("Ctrl+O") << false << 1 << "" << false;
  QTest::newRow("Ctrl+O during a run is refused as Open is")
      << QKeySequence("Ctrl+O") << true << 0 << "W[1] : Application Busy." << false;
  QTest::newRow("Ctrl+Q closes the window") << QKeySequence("Ctrl+Q") << false << 0 << "" << true;
  // Answered No (the test's answer to every question in this table): the run goes on.
  QTest::newRow("Ctrl+Q during a run asks first")
      << QKeySequence("Ctrl+Q") << true << 0 << "Cancel the conversion?" << false;
}

void MainWindowTest::shortcuts() {
  QFETCH(QKeySequence, keys);
  QFETCH(bool, busy);
  QFETCH(int, openRequests);
  QFETCH(QString, box);
  QFETCH(bool, closes);
  Busy = busy ? 1 : 0;
  seam_.yesNoAnswer = platform::IDNO;
  QVERIFY(ActivateMainWindow());
  // From any control: the log has the focus here, not Open.
  Form1->Memo1->setFocus(Qt::TabFocusReason);
  const size_t requestsBefore = seam_.OpenRequests().size();

  QTest::keySequence(Form1, keys);

  QCOMPARE(seam_.OpenRequests().size(), requestsBefore + openRequests);
  const std::vector<ScriptedSeam::Box> boxes = seam_.Boxes();
  QCOMPARE(boxes.size(), size_t{box.isEmpty() ? 0u : 1u});
  if (!box.isEmpty()) QCOMPARE(Q(boxes[0].text), box);
  QCOMPARE(Form1->isVisible(), !closes);
}

void MainWindowTest::textIsLegibleUnderEveryPalette_data() {
  QTest::addColumn<QString>("palette");
  QTest::addColumn<QString>("control");
  for (const char* palette : {"light", "dark"}) {
    QTest::addRow("log, %s palette", palette) << palette << "Memo1";
    QTest::addRow("file field, %s palette", palette) << palette << "Edit1";
  }
}

// The text as drawn, not as configured: the colour that stands out most from the field's
// background (its commonest colour) must do so by WCAG's 4.5:1 for text.
void MainWindowTest::textIsLegibleUnderEveryPalette() {
  QFETCH(QString, palette);
  QFETCH(QString, control);
  const UnderPalette desktop(palette);
  QWidget* field = control == "Memo1" ? Form1->Memo1->viewport() : Control("Edit1");
  // Inside the frame, which has colours of its own.
  const QImage drawn = field->grab(field->rect().adjusted(3, 3, -3, -3))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);

  QHash<QRgb, int> counts;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) ++counts[drawn.pixel(x, y)];
  }
  QRgb background = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > counts.value(background)) background = it.key();
  }
  double best = 1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    best = std::max(best, Contrast(it.key(), background));
  }
  QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("text stands out %1:1 from %2")
                                       .arg(best, 0, 'f', 2)
                                       .arg(QColor(background).name())));
}

void MainWindowTest::skinIsDrawnAtTheScreensRatio_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("picture");
  QTest::newRow("banner") << "suiImagePanel1"
                          << "banner";
  QTest::newRow("title bar's close button") << "closeButton"
                                            << "button-close-normal";
}

// Run at a scale of 2 as well (ctest's app_window_scaled_tests): the skin's pictures on
// the screen are then the vector pictures drawn at twice the pixels, not 1x pictures
// stretched, which look soft.
void MainWindowTest::skinIsDrawnAtTheScreensRatio() {
  QFETCH(QString, control);
  QFETCH(QString, picture);
  QWidget* widget = Control(qPrintable(control));
  QVERIFY(widget != nullptr);
  Form1->setFocus();  // the banner's focus ring is no part of its picture
  const qreal ratio = widget->devicePixelRatioF();
  const QImage shown =
      widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QCOMPARE(shown.size(), (QSizeF(widget->size()) * ratio).toSize());

  // The picture drawn straight at the screen's resolution, over what is behind it.
  QImage sharp(shown.size(), QImage::Format_ARGB32_Premultiplied);
  sharp.setDevicePixelRatio(ratio);
  sharp.fill(widget->palette().color(widget->backgroundRole()));
  {
    QPainter painter(&sharp);
    QSvgRenderer(QStringLiteral(":/skin/%1.svg").arg(picture))
        .render(&painter, QRectF(widget->rect()));
  }
  // Passing through a pixmap may round a channel by a step or two; a picture stretched
  // from fewer pixels differs by far more along every edge.
  int differing = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = sharp.pixel(x, y);
      const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      if (most > 4) ++differing;
    }
  }
  QCOMPARE(differing, 0);
}

void MainWindowTest::skinPicturesAtEveryRatio_data() {
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<qreal>("ratio");
  // The ratio the picture was drawn ahead for at start-up, 0 for none.
  QTest::addColumn<qreal>("preparedRatio");
  for (const qreal ratio : {1.25, 1.5, 2.0}) {
    QTest::addRow("banner at %.2f", ratio) << "banner" << QSize(473, 57) << ratio << 0.0;
    QTest::addRow("Open glyph at %.2f", ratio) << "glyph-open" << QSize(28, 28) << ratio << 0.0;
    QTest::addRow("banner at %.2f, drawn ahead", ratio)
        << "banner" << QSize(473, 57) << ratio << ratio;
  }
  // The screen's scale changed between the start and the first paint.
  QTest::addRow("banner at 2.00, drawn ahead at 1.00") << "banner" << QSize(473, 57) << 2.0 << 1.0;
}

namespace {
// The skin's vector picture drawn straight into `pixels`, to compare a theme's with.
QImage SharpPicture(const QString& picture, QSize pixels) {
  QImage sharp(pixels, QImage::Format_ARGB32_Premultiplied);
  sharp.fill(Qt::transparent);
  QPainter painter(&sharp);
  QSvgRenderer(QStringLiteral(":/skin/%1.svg").arg(picture)).render(&painter);
  return sharp;
}

QImage PixelsOf(const QPixmap& picture) {
  QImage pixels = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  pixels.setDevicePixelRatio(1);
  return pixels;
}
}  // namespace

// A picture for a scaled screen has the ratio's pixels, and they are the vector picture
// drawn at that size.
void MainWindowTest::skinPicturesAtEveryRatio() {
  QFETCH(QString, picture);
  QFETCH(QSize, size);
  QFETCH(qreal, ratio);
  QFETCH(qreal, preparedRatio);
  platform::TsuiBuiltInFileTheme theme;
  if (preparedRatio > 0) theme.Prepare(picture, size, preparedRatio);
  const QPixmap drawn = theme.Picture(picture, size, ratio);
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  QCOMPARE(drawn.size(), pixels);
  QCOMPARE(drawn.devicePixelRatio(), ratio);
  QCOMPARE(PixelsOf(drawn), SharpPicture(picture, pixels));
}

// Pictures ordered one after another are drawn ahead in turn, each the one asked for, and
// taken in any order; the worker ends when no order is left and starts again for the
// next. A theme that goes with orders still waiting drops them and leaves no thread.
void MainWindowTest::skinPicturesDrawnAheadInTurn() {
  const int threadsBefore = fixture::ThreadCountBefore();
  const std::vector<std::pair<QString, QSize>> pictures{{"banner", QSize(473, 57)},
                                                        {"glyph-open", QSize(28, 28)},
                                                        {"glyph-convert", QSize(28, 28)},
                                                        {"title-left", QSize(323, 50)}};
  {
    platform::TsuiBuiltInFileTheme theme;
    for (const auto& [picture, size] : pictures) theme.Prepare(picture, size, 1.5);
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
      const QSize pixels = (QSizeF(it->second) * 1.5).toSize();
      QCOMPARE(PixelsOf(theme.Picture(it->first, it->second, 1.5)),
               SharpPicture(it->first, pixels));
    }
    QTRY_COMPARE(fixture::ThreadCount(), threadsBefore);

    theme.Prepare("banner", QSize(473, 57), 2.0);
    QCOMPARE(PixelsOf(theme.Picture("banner", QSize(473, 57), 2.0)),
             SharpPicture("banner", QSize(946, 114)));
    for (const auto& [picture, size] : pictures) theme.Prepare(picture, size, 3.0);
  }
  QCOMPARE(fixture::ThreadCountSettledAt(threadsBefore), threadsBefore);
}

// Clearing the status log leaves no line in the list or on the screen, and the next line
// starts the log again.
void MainWindowTest::statusLogClearsWhole() {
  platform::TStrings& lines = *Form1->Memo1->Lines;
  const std::vector<std::string> before = lines.All();
  lines.Add("second");
  lines.Clear();
  QCOMPARE(lines.Count(), 0);
  QCOMPARE(Form1->Memo1->toPlainText(), QString());
  lines.Add("first again");
  QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("first again"));
  lines.Clear();
  for (const std::string& line : before) lines.Add(line);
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
  QTest::addColumn<QString>("palette");
  QTest::addColumn<QString>("control");
  for (const char* palette : {"light", "dark"}) {
    for (const char* control : {"suiImagePanel1", "Edit1", "Open", "Convert", "Memo1"}) {
      QTest::addRow("%s, %s palette", control, palette) << palette << control;
    }
  }
}

// The focus shows as a ring at least 2 pixels wide that stands out from what it covers,
// on the left and the top side, whatever the desktop's palette.
void MainWindowTest::focusIsShown() {
  QFETCH(QString, palette);
  QFETCH(QString, control);
  const UnderPalette desktop(palette);
  Form1->Convert->SetEnabled(true);
  QVERIFY(ActivateMainWindow());
  QWidget* widget = Control(qPrintable(control));
  Form1->setFocus();  // nothing of the control's has the focus
  const QImage without = widget->grab().toImage();
  widget->setFocus(Qt::TabFocusReason);
  QVERIFY(widget->hasFocus());
  const QImage with = widget->grab().toImage();

  const int depth = 8;  // how far in from the edge the ring is looked for
  const QPoint middleLeft(0, widget->height() / 2), middleTop(widget->width() / 2, 0);
  QVERIFY2(StrongRun(without, with, middleLeft, QPoint(1, 0), depth) >= 2, "left side");
  QVERIFY2(StrongRun(without, with, middleTop, QPoint(0, 1), depth) >= 2, "top side");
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
