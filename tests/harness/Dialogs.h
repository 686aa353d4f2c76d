#pragma once
// Finding the real boxes and dialogs that the program shows, for the tests that answer
// them as a user would.

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>

// The visible dialog with this caption, or null.
QDialog* VisibleDialog(const QString& caption);

// The box's button of this kind, or null when it has none.
QPushButton* BoxButton(QDialog* box, QDialogButtonBox::StandardButton which);
