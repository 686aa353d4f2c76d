#include "platform/application/Boxes.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSemaphore>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/application/Placement.h"
#include "platform/application/TApplication.h"
#include "platform/threads/UiThread.h"

namespace platform {

namespace {

bool AnsweredBySeam(const BoxRequest& request, int& result) {
  TestSeam* seam = InstalledTestSeam();
  return seam != nullptr && seam->AnswerBox(request, result);
}

constexpr int kStackStep = 32;  // pixels down and right for each box still shown

// The boxes on screen now, in the order they appeared. UI thread only.
std::vector<QPointer<QWidget>>& ShownBoxes() {
  static std::vector<QPointer<QWidget>> boxes;
  return boxes;
}

// How many other boxes are on screen; forgets those that have gone.
int CountOtherShownBoxes(const QWidget* box) {
  std::vector<QPointer<QWidget>>& boxes = ShownBoxes();
  boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                             [box](const QPointer<QWidget>& shown) {
                               return shown.isNull() || shown == box || !shown->isVisible();
                             }),
              boxes.end());
  return static_cast<int>(boxes.size());
}

QRect FreeAreaOfMainScreen() {
  QWidget* main = Application->MainForm();
  QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Places its box and gives it the focus when it appears, and back to the box beneath
// when it goes. The box is placed by its frame, which the window system adds only once
// the box is shown: it is placed again when the frame appears or changes, while a
// user's move or resize of it is left alone.
class BoxPresenter : public QObject {
 public:
  BoxPresenter(QWidget* box, bool focusDefaultButton)
      : QObject(box), box_(box), focusDefaultButton_(focusDefaultButton) {
    box->installEventFilter(this);
  }

  void Place() {
    const QRect area = FreeAreaOfMainScreen();
    if (area.isEmpty()) return;
    placedMargins_ = FrameMargins();
    box_->move(PlaceInside(area, box_->frameGeometry().size(), QPoint(offset_, offset_)));
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        offset_ = kStackStep * CountOtherShownBoxes(box_);
        ShownBoxes().emplace_back(box_);
        Place();
        TakeFocus();
        break;
      case QEvent::Hide:
        // The box beneath, if one is still shown, takes the keyboard back.
        if (CountOtherShownBoxes(box_) > 0) ShownBoxes().back()->activateWindow();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        if (box_->isVisible() && FrameMargins() != placedMargins_) Place();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // What the window system's frame adds to the box's size.
  QSize FrameMargins() const { return box_->frameGeometry().size() - box_->size(); }

  void TakeFocus() {
    box_->activateWindow();
    if (!focusDefaultButton_) return;
    for (QPushButton* button : box_->findChildren<QPushButton*>()) {
      if (button->isDefault()) {
        button->setFocus(Qt::ActiveWindowFocusReason);
        return;
      }
    }
  }

  QWidget* box_;
  bool focusDefaultButton_;
  int offset_ = 0;
  QSize placedMargins_;
};

// A line longer than this is hard to read; boxes on wide screens stay this narrow.
constexpr int kWidestLine = 520;
// What a window system's frame may add left and right, and above and below (its title
// bar); it is known only once the box is shown.
constexpr int kFrameAllowance = 2 * 16;
constexpr int kFrameAllowanceHeight = 48;

// The width of the scroll bar that a text too tall for the screen gets beside it.
int ScrollBarWidth() {
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void ChopTrailingSpaces(QString& line) {
  while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
}

}  // namespace

QString WrapForBox(const QString& text, const QFont& font, int chrome) {
  int width = kWidestLine;
  const QRect area = FreeAreaOfMainScreen();
  if (!area.isEmpty()) {
    width = std::min(width, area.width() - chrome - kFrameAllowance - ScrollBarWidth());
  }
  width = std::max(width, 1);

  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString shown = paragraph.mid(line.textStart(), line.textLength());
      ChopTrailingSpaces(shown);
      lines << shown;
    }
    layout.endLayout();
  }
  return lines.join(QLatin1Char('\n'));
}

QWidget* ScrollIfTooTall(QLabel* text, int chrome) {
  const QRect area = FreeAreaOfMainScreen();
  const QSize lines = text->sizeHint();
  const int room = std::max(area.height() - chrome - kFrameAllowanceHeight, lines.height() / 8);
  if (area.isEmpty() || lines.height() <= room) return text;
  auto* view = new QScrollArea;
  view->setFrameShape(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setWidget(text);
  // The box's own background shows through, as it does behind the label alone (taking
  // the label in, the view had made it fill its background).
  view->viewport()->setAutoFillBackground(false);
  text->setAutoFillBackground(false);
  view->setFixedSize(lines.width() + ScrollBarWidth(), room);
  return view;
}

void PresentBox(QWidget* box, bool focusDefaultButton) {
  // The size it is shown with: laid out now, as showing it would, so it is placed by its
  // real size and not by the default one a widget has before its first layout.
  if (!box->testAttribute(Qt::WA_Resized)) box->adjustSize();
  auto* presenter = new BoxPresenter(box, focusDefaultButton);
  presenter->Place();
}

int ShowBox(BoxRequest request, const std::function<QDialog*()>& build) {
  request.forWorker = !OnUiThread();
  if (!request.forWorker) {
    int result = 0;
    if (AnsweredBySeam(request, result)) return result;
    std::unique_ptr<QDialog> box(build());
    PresentBox(box.get());
    return box->exec();
  }

  // For the worker: the UI thread shows the box without a modal loop of its own and
  // returns to its events at once; the worker waits for the answer.
  struct Answer {
    QSemaphore ready;
    int result = 0;
  };
  auto answer = std::make_shared<Answer>();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [request, build, answer] {
        if (AnsweredBySeam(request, answer->result)) {
          answer->ready.release();
          return;
        }
        QDialog* box = build();
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        PresentBox(box);
        QObject::connect(box, &QDialog::finished, box, [answer](int result) {
          answer->result = result;
          answer->ready.release();
        });
        box->show();
      },
      Qt::QueuedConnection);
  answer->ready.acquire();
  return answer->result;
}

}  // namespace platform
