/*
 * Implements a frameless top-level window whose optional handlers decide creation behaviour and
 * whether a close request closes now, is refused, or is held for CarryOutHeldClose to carry out
 * later.
 */
#include "platform/application/TForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/application/Placement.h"

namespace platform {

TForm::TForm() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::SetFixedClientSize(int width, int height) {
  setFixedSize(width, height);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(PlaceInside(screen->availableGeometry(), QSize(width, height)));
  }
}

void TForm::closeEvent(QCloseEvent* event) {
  const CloseAction action = OnCloseQuery ? OnCloseQuery() : CloseAction::Close;
  // Reset on every request, so a later Close or Refuse answer drops an earlier hold.
  closeHeld_ = action == CloseAction::Hold;
  if (action == CloseAction::Close) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm::CarryOutHeldClose() {
  // close() raises a new closeEvent, so OnCloseQuery is asked again and may hold once more.
  if (closeHeld_) close();
}

}  // namespace platform
