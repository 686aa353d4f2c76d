#pragma once
// The skin every skinned control takes its look from. The one skin, "Wave", is built
// into the program: its pictures are compiled in and ready at start.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

class TsuiBuiltInFileTheme : public QObject {
  Q_OBJECT
 public:
  explicit TsuiBuiltInFileTheme(QObject* parent = nullptr);
  // Waits for the picture being drawn ahead; those not yet begun are dropped.
  ~TsuiBuiltInFileTheme() override;

  // The skin's picture `name` (for example "title-left") for the given size in logical
  // pixels, drawn at the device pixel ratio `ratio` (a widget's devicePixelRatioF()), so
  // it stays sharp on a scaled screen: the pixmap has size × ratio pixels.
  QPixmap Picture(const QString& name, QSize size, qreal ratio) const;

  // Starts drawing the picture that Picture(name, size, ratio) will be asked for on the
  // skin's worker thread, so that a control made now finds it ready when it is first painted
  // instead of drawing it then; the window's first frame waits for no picture that the
  // start-up had time to draw meanwhile.
  void Prepare(const QString& name, QSize size, qreal ratio);

  // The skin's colours: caption blue for captions and selected text, border blue for
  // frames and button edges, and the window colour; the text of fields and boxes, the
  // line around the window, and the caption text on a panel's bar.
  static QColor CaptionBlue();
  static QColor BorderBlue();
  static QColor WindowColour();
  static QColor DisabledText();
  static QColor Text();
  static QColor WindowOutline();
  static QColor PanelCaptionText();
  // The focus ring: a dark navy that stands out by at least 3:1 from every colour of the
  // skin it is drawn over (white, the window and button blues, the frames' border blue).
  static QColor FocusRing();
  // The second tone of the ring where it is drawn over a picture that is dark in places.
  static QColor FocusRingHalo();
  // The width of the focus ring in logical pixels.
  static constexpr int kFocusRingWidth = 2;

  // A button's face, top and bottom of its gradient and its edge, in its present state.
  struct ButtonFace {
    QColor top;
    QColor bottom;
    QColor edge;
  };
  static ButtonFace ButtonFaceFor(bool enabled, bool hot, bool down);

  // The style sheets of the controls that Qt draws from one. Each sets its text and its
  // background together, so that neither comes from a desktop palette that would pair it
  // with the other (light text on the skin's white under a dark theme). A focused field
  // shows the focus ring as its border.
  static QString EditStyleSheet();
  static QString MemoStyleSheet(const QColor& border);
  static QString GroupBoxStyleSheet(const QColor& border, const QColor& title);
  static QString FoldButtonStyleSheet();
  static QString MessageDialogStyleSheet();

 private:
  struct Order {
    QString name;
    QSize size;
    qreal ratio;
    std::promise<QImage> picture;
  };
  // The worker's loop: draws the orders in turn and ends when none is left, so that no
  // thread waits idle once the window is built.
  void DrawOrders();

  mutable QHash<QString, QPixmap> cache_;
  // The pictures Prepare ordered, by the key of cache_, until Picture takes them.
  mutable std::map<QString, std::future<QImage>> drawing_;
  // One worker draws the orders in turn: one thread for all of the window's pictures,
  // and one core left to the thread that builds the window.
  std::mutex mutex_;
  std::deque<Order> orders_;    // guarded by mutex_
  bool workerRunning_ = false;  // guarded by mutex_
  std::thread worker_;
};

}  // namespace platform
