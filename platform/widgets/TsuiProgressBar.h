#pragma once
// The skinned progress bar that shows how far a conversion has come.

#include <QProgressBar>

namespace platform {

class TsuiProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit TsuiProgressBar(QWidget* parent);

  // Both carried out on the UI thread.
  void SetPosition(int percent);
  void SetBorderColor(unsigned color);
};

}  // namespace platform
