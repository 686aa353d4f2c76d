#pragma once
// Showing a box or dialog and waiting for its answer, from either thread.
//
// On the UI thread the box is modal and the call returns when it is closed. For another
// thread the box is shown on the UI thread without blocking the main window, and the
// asking thread waits until the user has closed it: the run is held up, not the window.
// An installed test seam may answer the box instead.
//
// Used inside the platform only: the rest of the program asks for boxes through the
// application object and the skinned dialog, and takes their codes from BoxCodes.h.

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QString>
#include <functional>

#include "platform/application/BoxCodes.h"
#include "platform/seam/TestSeam.h"

namespace platform {

// build makes the dialog on the UI thread; its result() becomes the answer. The box is
// shown as PresentBox lays down.
int ShowBox(BoxRequest request, const std::function<QDialog*()>& build);

// Sets up a box or dialog before it is first shown: it is centred on the screen that
// shows the main window, inside that screen's free area, and moved 32 pixels down and
// right for each box still shown, so no box hides another's text. When it appears it
// takes the keyboard focus, on its default button where focusDefaultButton is set, so
// that Enter answers it.
void PresentBox(QWidget* box, bool focusDefaultButton = true);

// The text of a box broken into lines that fit it on the screen that shows the main
// window: at word boundaries, and inside a word that is wider than a line (a long file
// name), so the box is never wider than the screen's free area. `chrome` is the width the
// box adds around its text (margins); the window system's frame is allowed for.
QString WrapForBox(const QString& text, const QFont& font, int chrome);

// What a box shows its wrapped text in: the label itself, or, where the lines are taller
// than the screen's free area leaves room for, the label in a view that scrolls, so that
// the box's buttons stay on the screen. `chrome` is the height the rest of the box takes
// (margins, caption, buttons); the window system's frame is allowed for.
QWidget* ScrollIfTooTall(QLabel* text, int chrome);

}  // namespace platform
