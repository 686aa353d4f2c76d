/*
 * A focusable picture panel. SetPicture records the theme and picture name and has the theme
 * prepare the picture at the panel's current size and pixel ratio. paintEvent stretches that
 * picture over the panel and, while focused, adds a two-tone ring. A left-button release inside
 * the panel, or a non-repeated Enter, Return or Space, ends in Click, which runs OnClick if it is
 * set.
 */
#include "platform/widgets/TsuiImagePanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

TsuiImagePanel::TsuiImagePanel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void TsuiImagePanel::Click() {
  if (OnClick) OnClick(this);
}

void TsuiImagePanel::SetPicture(TsuiBuiltInFileTheme* theme, const QString& pictureName) {
  theme_ = theme;
  pictureName_ = pictureName;
  // A null theme is accepted; paintEvent then draws nothing at all.
  if (theme_ != nullptr) theme_->Prepare(pictureName_, size(), devicePixelRatioF());
  update();
}

void TsuiImagePanel::paintEvent(QPaintEvent*) {
  if (theme_ == nullptr) return;
  QPainter painter(this);
  painter.drawPixmap(rect(), theme_->Picture(pictureName_, size(), devicePixelRatioF()));
  if (hasFocus()) {
    // The picture is dark in places and light in others: the ring has a light tone
    // outside its dark one, so one of the two stands out wherever it runs.
    const int ring = TsuiBuiltInFileTheme::kFocusRingWidth;
    // The pen is centred on the rectangle, so a half-ring inset keeps the halo inside the panel;
    // the dark ring sits one ring width further in.
    const QRectF outer = QRectF(rect()).adjusted(ring / 2.0, ring / 2.0, -ring / 2.0, -ring / 2.0);
    painter.setPen(QPen(TsuiBuiltInFileTheme::FocusRingHalo(), ring));
    painter.drawRect(outer);
    painter.setPen(QPen(TsuiBuiltInFileTheme::FocusRing(), ring));
    painter.drawRect(outer.adjusted(ring, ring, -ring, -ring));
  }
}

void TsuiImagePanel::mouseReleaseEvent(QMouseEvent* event) {
  // A release that ends outside the panel is not a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Click();
  }
}

void TsuiImagePanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!event->isAutoRepeat()) Click();
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace platform
