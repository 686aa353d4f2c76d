#pragma once
// The skinned progress bar that shows how far a conversion has come.

#include <QProgressBar>

namespace platform {

class TsuiProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit TsuiProgressBar(QWidget* parent);

  // Carried out on the UI thread. A caller on another thread goes on at once; the value
  // is shown before anything that thread asks of the UI thread later.
  void SetPosition(int percent);
  // Carried out on the UI thread; the caller waits for it.
  void SetBorderColor(unsigned color);
};

}  // namespace platform
