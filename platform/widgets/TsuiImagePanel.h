#pragma once
// The skinned picture panel: one picture of the skin stretched over the panel. It takes
// the keyboard focus, and Enter or Space on it is a click.

#include <QWidget>
#include <functional>

namespace platform {

class TsuiBuiltInFileTheme;

class TsuiImagePanel : public QWidget {
  Q_OBJECT
 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;

  explicit TsuiImagePanel(QWidget* parent);
  void SetPicture(TsuiBuiltInFileTheme* theme, const QString& pictureName);

  TNotifyEvent OnClick;
  // Runs OnClick, as a click does.
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TsuiBuiltInFileTheme* theme_ = nullptr;
  QString pictureName_;
};

}  // namespace platform
