#include "platform/widgets/TsuiBuiltInFileTheme.h"

#include <QPainter>
#include <QSvgRenderer>
#include <system_error>
#include <utility>

namespace platform {

namespace {
QString PicturePath(const QString& name) {
  return QStringLiteral(":/skin/%1.svg").arg(name);
}

QString PictureKey(const QString& name, QSize size, qreal ratio) {
  return QStringLiteral("%1@%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(ratio);
}

// Rendered from the vector picture at the screen's own resolution, not scaled up from a
// 1x pixmap, which would blur it on a scaled screen. An image, not a pixmap, so that a
// worker thread can draw it; a pixmap on this platform is the same image.
QImage DrawPicture(const QString& name, QSize size, qreal ratio) {
  QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QSvgRenderer renderer(PicturePath(name));
  if (renderer.isValid()) {
    QPainter painter(&picture);
    // The whole image, which rounding to whole pixels may have made a fraction smaller.
    renderer.render(&painter, QRectF(QPointF(0, 0), picture.deviceIndependentSize()));
  }
  return picture;
}
}  // namespace

TsuiBuiltInFileTheme::TsuiBuiltInFileTheme(QObject* parent) : QObject(parent) {}

TsuiBuiltInFileTheme::~TsuiBuiltInFileTheme() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    orders_.clear();
  }
  if (worker_.joinable()) worker_.join();
}

void TsuiBuiltInFileTheme::Prepare(const QString& name, QSize size, qreal ratio) {
  const QString key = PictureKey(name, size, ratio);
  if (cache_.contains(key) || drawing_.count(key) != 0) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  Order& order = orders_.emplace_back(Order{name, size, ratio, {}});
  std::future<QImage> picture = order.picture.get_future();
  if (!workerRunning_) {
    // A worker that found no more orders has ended, or is about to without the lock.
    if (worker_.joinable()) worker_.join();
    try {
      worker_ = std::thread([this] { DrawOrders(); });
    } catch (const std::system_error&) {
      // No thread to spare: Picture draws it when it is asked for, as it would unprepared.
      orders_.pop_back();
      return;
    }
    workerRunning_ = true;
  }
  drawing_.emplace(key, std::move(picture));
}

void TsuiBuiltInFileTheme::DrawOrders() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (orders_.empty()) {
      workerRunning_ = false;
      return;
    }
    Order order = std::move(orders_.front());
    orders_.pop_front();
    lock.unlock();
    try {
      order.picture.set_value(DrawPicture(order.name, order.size, order.ratio));
    } catch (...) {
      order.picture.set_exception(std::current_exception());
    }
  }
}

QPixmap TsuiBuiltInFileTheme::Picture(const QString& name, QSize size, qreal ratio) const {
  const QString key = PictureKey(name, size, ratio);
  auto cached = cache_.constFind(key);
  if (cached != cache_.constEnd()) return *cached;

  QImage drawn;
  auto prepared = drawing_.find(key);
  if (prepared != drawing_.end()) {
    drawn = prepared->second.get();
    drawing_.erase(prepared);
  } else {
    drawn = DrawPicture(name, size, ratio);
  }
  const QPixmap picture = QPixmap::fromImage(drawn);
  cache_.insert(key, picture);
  return picture;
}

QColor TsuiBuiltInFileTheme::CaptionBlue() {
  return QColor(0x40, 0x64, 0xA2);
}
QColor TsuiBuiltInFileTheme::BorderBlue() {
  return QColor(0x53, 0x71, 0xAA);
}
QColor TsuiBuiltInFileTheme::WindowColour() {
  return QColor(0xCD, 0xD9, 0xF1);
}
QColor TsuiBuiltInFileTheme::DisabledText() {
  return QColor(0x90, 0x90, 0x90);
}
QColor TsuiBuiltInFileTheme::Text() {
  return QColor(Qt::black);
}
QColor TsuiBuiltInFileTheme::WindowOutline() {
  return QColor(Qt::black);
}
QColor TsuiBuiltInFileTheme::PanelCaptionText() {
  return QColor(Qt::white);
}
QColor TsuiBuiltInFileTheme::FocusRing() {
  return QColor(0x0B, 0x1F, 0x4B);
}
QColor TsuiBuiltInFileTheme::FocusRingHalo() {
  return QColor(Qt::white);
}

// A soft vertical gradient that brightens under the mouse, sinks when pressed and greys
// out when disabled.
TsuiBuiltInFileTheme::ButtonFace TsuiBuiltInFileTheme::ButtonFaceFor(bool enabled, bool hot,
                                                                     bool down) {
  if (!enabled)
    return {QColor(0xF2, 0xF2, 0xF2), QColor(0xDD, 0xDD, 0xDD), QColor(0xA8, 0xA8, 0xA8)};
  ButtonFace face{QColor(0xF7, 0xFA, 0xFF), QColor(0xC3, 0xD3, 0xEE), BorderBlue()};
  if (hot) face = {QColor(0xFF, 0xFF, 0xFF), QColor(0xD6, 0xE4, 0xFA), BorderBlue()};
  if (down) std::swap(face.top, face.bottom);
  return face;
}

namespace {
// The text, background and selection colours of the skin's white fields.
QString FieldColours() {
  return QStringLiteral(
             "color: %1; background: white;"
             " selection-color: white; selection-background-color: %2;")
      .arg(TsuiBuiltInFileTheme::Text().name(), TsuiBuiltInFileTheme::CaptionBlue().name());
}
}  // namespace

// The field's black border is next to the ring in tone, so its ring is a pixel wider:
// two pixels of it still stand out from the white inside.
QString TsuiBuiltInFileTheme::EditStyleSheet() {
  return QStringLiteral(
             "QLineEdit { border: 1px solid black; %1 }"
             "QLineEdit:focus { border: %2px solid %3; }")
      .arg(FieldColours())
      .arg(kFocusRingWidth + 1)
      .arg(FocusRing().name());
}

QString TsuiBuiltInFileTheme::MemoStyleSheet(const QColor& border) {
  return QStringLiteral(
             "QPlainTextEdit { border: 1px solid %1; %2 }"
             "QPlainTextEdit:focus { border: %3px solid %4; }")
      .arg(border.name(), FieldColours())
      .arg(kFocusRingWidth)
      .arg(FocusRing().name());
}

QString TsuiBuiltInFileTheme::GroupBoxStyleSheet(const QColor& border, const QColor& title) {
  return QStringLiteral(
             "QGroupBox { border: 1px solid %1; margin-top: 7px; }"
             "QGroupBox::title { subcontrol-origin: margin; left: 8px;"
             " padding: 0 3px; color: %2; }")
      .arg(border.name(), title.name());
}

QString TsuiBuiltInFileTheme::FoldButtonStyleSheet() {
  return QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
      .arg(PanelCaptionText().name());
}

QString TsuiBuiltInFileTheme::MessageDialogStyleSheet() {
  return QStringLiteral(
             "QDialog#suiMessageDialog { background: %1; border: 1px solid black; }"
             "QLabel#DialogCaption { background: %2; color: white; padding: 6px 10px; }"
             "QLabel#MessageText { color: %3; }"
             "QPushButton { min-width: 80px; min-height: 24px; }")
      .arg(WindowColour().name(), CaptionBlue().name(), Text().name());
}

}  // namespace platform
