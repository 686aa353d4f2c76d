/*
 * A link label that is red while the mouse is over it and blue otherwise. It opens its stored
 * address through ShellExecute on a left click released inside it, or when Click is called.
 */
#include "platform/widgets/TsuiURLLabel.h"

#include <QMouseEvent>

#include "platform/application/Shell.h"

namespace platform {

TsuiURLLabel::TsuiURLLabel(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  SetHot(false);
}

void TsuiURLLabel::SetHot(bool hot) {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, hot ? Qt::red : Qt::blue);
  setPalette(colours);
}

void TsuiURLLabel::enterEvent(QEnterEvent*) {
  SetHot(true);
}
void TsuiURLLabel::leaveEvent(QEvent*) {
  SetHot(false);
}

void TsuiURLLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Click();
  }
}

void TsuiURLLabel::Click() {
  ShellExecute(window(), "open", address_, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
