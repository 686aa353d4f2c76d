/*
 * Finds the program's visible dialogs by caption among the application's top-level widgets, and a
 * box's standard buttons through its button box.
 */
#include "tests/harness/Dialogs.h"

#include <QApplication>

QDialog* VisibleDialog(const QString& caption) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == caption) {
      return dialog;
    }
  }
  return nullptr;
}

QPushButton* BoxButton(QDialog* box, QDialogButtonBox::StandardButton which) {
  // Only the first button box found is searched; a dialog without one gives null.
  auto* buttons = box->findChild<QDialogButtonBox*>();
  return buttons == nullptr ? nullptr : buttons->button(which);
}
