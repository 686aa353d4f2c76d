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
  update();
}

void TsuiImagePanel::paintEvent(QPaintEvent*) {
  if (theme_ == nullptr) return;
  QPainter painter(this);
  painter.drawPixmap(rect(), theme_->Picture(pictureName_, size()));
  if (hasFocus()) {
    // The focus frame of the skin's buttons: a dotted line in the skin's border blue.
    painter.setPen(QPen(TsuiBuiltInFileTheme::BorderBlue(), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }
}

void TsuiImagePanel::mouseReleaseEvent(QMouseEvent* event) {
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
