#include "platform/widgets/TsuiBuiltInFileTheme.h"

#include <QPainter>
#include <QSvgRenderer>
#include <utility>

namespace platform {

namespace {
QString PicturePath(const QString& name) {
  return QStringLiteral(":/skin/%1.svg").arg(name);
}
}  // namespace

TsuiBuiltInFileTheme::TsuiBuiltInFileTheme(QObject* parent) : QObject(parent) {}

QPixmap TsuiBuiltInFileTheme::Picture(const QString& name, QSize size) const {
  const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
  auto cached = cache_.constFind(key);
  if (cached != cache_.constEnd()) return *cached;

  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QSvgRenderer renderer(PicturePath(name));
  if (renderer.isValid()) {
    QPainter painter(&picture);
    renderer.render(&painter);
  }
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

QString TsuiBuiltInFileTheme::EditStyleSheet() {
  return QStringLiteral(
             "QLineEdit { border: 1px solid black; background: white; }"
             "QLineEdit:focus { border: 2px solid %1; }")
      .arg(CaptionBlue().name());
}

QString TsuiBuiltInFileTheme::MemoStyleSheet(const QColor& border) {
  return QStringLiteral(
             "QPlainTextEdit { border: 1px solid %1; background: white; }"
             "QPlainTextEdit:focus { border: 2px solid %2; }")
      .arg(border.name(), CaptionBlue().name());
}

QString TsuiBuiltInFileTheme::GroupBoxStyleSheet(const QColor& border, const QColor& title) {
  return QStringLiteral(
             "QGroupBox { border: 1px solid %1; margin-top: 7px; }"
             "QGroupBox::title { subcontrol-origin: margin; left: 8px;"
             " padding: 0 3px; color: %2; }")
      .arg(border.name(), title.name());
}

QString TsuiBuiltInFileTheme::FoldButtonStyleSheet() {
  return QStringLiteral("QToolButton { border: none; background: transparent; }");
}

QString TsuiBuiltInFileTheme::MessageDialogStyleSheet() {
  return QStringLiteral(
             "QDialog#suiMessageDialog { background: %1; border: 1px solid black; }"
             "QLabel#DialogCaption { background: %2; color: white; padding: 6px 10px; }"
             "QPushButton { min-width: 80px; min-height: 24px; }")
      .arg(WindowColour().name(), CaptionBlue().name());
}

}  // namespace platform
