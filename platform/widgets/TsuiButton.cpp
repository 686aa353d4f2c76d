#include "platform/widgets/TsuiButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/threads/UiThread.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

TsuiButton::TsuiButton(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (OnClick) OnClick(this);
  });
}

void TsuiButton::SetGlyph(const QString& pictureName, QSize size) {
  glyphName_ = pictureName;
  glyphSize_ = size;
  if (theme_ != nullptr) theme_->Prepare(glyphName_, glyphSize_, devicePixelRatioF());
}

void TsuiButton::SetEnabled(bool enabled) {
  RunOnUiThread([&] { setEnabled(enabled); });
}

bool TsuiButton::Enabled() const {
  bool enabled = false;
  RunOnUiThread([&] { enabled = isEnabled(); });
  return enabled;
}

void TsuiButton::keyPressEvent(QKeyEvent* event) {
  // Space is the button's own key already; Enter is added for those who expect a
  // dialog's buttons to take it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (!event->isAutoRepeat()) click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void TsuiButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const bool down = isDown();
  const TsuiBuiltInFileTheme::ButtonFace look =
      TsuiBuiltInFileTheme::ButtonFaceFor(isEnabled(), underMouse() && isEnabled(), down);
  const QColor& top = look.top;
  const QColor& bottom = look.bottom;
  const QColor& edge = look.edge;
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient gradient(face.topLeft(), face.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  QPainterPath outline;
  outline.addRoundedRect(face, 5, 5);
  painter.fillPath(outline, gradient);
  painter.setPen(QPen(edge, 1));
  painter.drawPath(outline);
  if (hasFocus()) {
    // The focus ring, just inside the edge, over the light face.
    const qreal ring = TsuiBuiltInFileTheme::kFocusRingWidth;
    const qreal inset = 1.5 + ring / 2;
    painter.setPen(QPen(TsuiBuiltInFileTheme::FocusRing(), ring));
    painter.drawRoundedRect(face.adjusted(inset, inset, -inset, -inset), 3, 3);
  }

  // Glyph and caption side by side, the pair centred.
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text());
  const bool hasGlyph = theme_ != nullptr && !glyphName_.isEmpty();
  // The design's spacing, narrowed where the caption's font is wider than the one the
  // design was made with, so the caption is never cut.
  int spacing = spacing_;
  const int room = width() - 12;
  if (hasGlyph && glyphSize_.width() + spacing + textWidth > room) {
    spacing = std::max(4, room - glyphSize_.width() - textWidth);
  }
  const int glyphWidth = hasGlyph ? glyphSize_.width() + spacing : 0;
  int x = (width() - glyphWidth - textWidth) / 2 + (down ? 1 : 0);
  const int shift = down ? 1 : 0;
  if (hasGlyph) {
    const QPixmap glyph = theme_->Picture(glyphName_, glyphSize_, devicePixelRatioF());
    painter.setOpacity(isEnabled() ? 1.0 : 0.35);
    painter.drawPixmap(QRect(QPoint(x, (height() - glyphSize_.height()) / 2 + shift), glyphSize_),
                       glyph);
    painter.setOpacity(1.0);
    x += glyphWidth;
  }
  painter.setPen(isEnabled() ? fontColor_ : TsuiBuiltInFileTheme::DisabledText());
  painter.drawText(QRect(x, shift, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
}

}  // namespace platform
