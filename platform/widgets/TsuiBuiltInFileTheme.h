#pragma once
// The skin every skinned control takes its look from. The one skin, "Wave", is built
// into the program: its pictures are compiled in and ready at start.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace platform {

class TsuiBuiltInFileTheme : public QObject {
  Q_OBJECT
 public:
  explicit TsuiBuiltInFileTheme(QObject* parent = nullptr);

  // The skin's picture `name` (for example "title-left") drawn at the given size.
  QPixmap Picture(const QString& name, QSize size) const;

  // The skin's colours: caption blue for captions and focus borders, border blue for
  // frames, button edges and focus dots, and the window colour; the text of boxes, the
  // line around the window, and the caption text on a panel's bar.
  static QColor CaptionBlue();
  static QColor BorderBlue();
  static QColor WindowColour();
  static QColor DisabledText();
  static QColor Text();
  static QColor WindowOutline();
  static QColor PanelCaptionText();

  // A button's face, top and bottom of its gradient and its edge, in its present state.
  struct ButtonFace {
    QColor top;
    QColor bottom;
    QColor edge;
  };
  static ButtonFace ButtonFaceFor(bool enabled, bool hot, bool down);

  // The style sheets of the controls that Qt draws from one. A focused field shows a
  // border in caption blue, twice as wide.
  static QString EditStyleSheet();
  static QString MemoStyleSheet(const QColor& border);
  static QString GroupBoxStyleSheet(const QColor& border, const QColor& title);
  static QString FoldButtonStyleSheet();
  static QString MessageDialogStyleSheet();

 private:
  mutable QHash<QString, QPixmap> cache_;
};

}  // namespace platform
