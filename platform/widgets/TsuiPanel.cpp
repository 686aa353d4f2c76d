/*
 * A panel whose caption bar carries a fold button that shrinks the panel to the bar and back. The
 * button is wired to SetFolded, which hides or shows every direct child widget except the button,
 * resizes the panel and renames the button. resizeEvent keeps the button at the bar's right end,
 * and paintEvent draws the background, the gradient bar, the caption and the border.
 */
#include "platform/widgets/TsuiPanel.h"

#include <QPainter>
#include <QToolButton>

#include "platform/widgets/SkinLook.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

TsuiPanel::TsuiPanel(QWidget* parent)
    : QWidget(parent),
      border_(Qt::black),
      captionColor_(Qt::darkBlue),
      color_(Qt::white),
      foldButton_(new QToolButton(this)) {
  foldButton_->setObjectName("FoldButton");
  foldButton_->setArrowType(Qt::UpArrow);
  foldButton_->setAutoRaise(true);
  foldButton_->setFocusPolicy(Qt::NoFocus);
  foldButton_->setCursor(Qt::PointingHandCursor);
  foldButton_->setStyleSheet(TsuiBuiltInFileTheme::FoldButtonStyleSheet());
  connect(foldButton_, &QToolButton::clicked, this, [this] { SetFolded(!folded_); });
  NameFoldButton();
}

void TsuiPanel::NameFoldButton() {
  foldButton_->setAccessibleName(folded_ ? tr("Unfold") : tr("Fold"));
  foldButton_->setAccessibleDescription(folded_ ? tr("Show the panel's controls again")
                                                : tr("Fold the panel to its caption bar"));
}

void TsuiPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}
// These colour setters do not repaint; the new colour shows at the next paint.
void TsuiPanel::SetBorderColor(uint32_t color) {
  border_ = TColorToQColor(color);
}
void TsuiPanel::SetCaptionColor(uint32_t color) {
  captionColor_ = TColorToQColor(color);
}
void TsuiPanel::SetColor(uint32_t color) {
  color_ = TColorToQColor(color);
}

void TsuiPanel::SetFolded(bool folded) {
  if (folded == folded_) return;
  folded_ = folded;
  // The height is saved only when folding, so unfolding restores the height from before the last
  // fold. The starting 0 is never used, because an unfold needs an earlier fold.
  if (folded_) unfoldedHeight_ = height();
  for (QObject* child : children()) {
    // The button stays visible so that the panel can be unfolded again.
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget != foldButton_) {
      widget->setVisible(!folded_);
    }
  }
  resize(width(), folded_ ? kCaptionHeight : unfoldedHeight_);
  foldButton_->setArrowType(folded_ ? Qt::DownArrow : Qt::UpArrow);
  NameFoldButton();
}

void TsuiPanel::resizeEvent(QResizeEvent*) {
  // This is an 18-pixel square 2 pixels from the top; on a 200-wide panel it spans x 178 to 196.
  foldButton_->setGeometry(width() - kCaptionHeight, 2, kCaptionHeight - 4, kCaptionHeight - 4);
}

void TsuiPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
  // Caption bar: the caption colour fading to a lighter tone, the text in white.
  const QRect bar(0, 0, width(), kCaptionHeight);
  QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
  gradient.setColorAt(0, captionColor_.lighter(135));
  gradient.setColorAt(1, captionColor_);
  painter.fillRect(bar, gradient);
  painter.setPen(TsuiBuiltInFileTheme::PanelCaptionText());
  painter.setFont(font());
  // The caption starts 8 pixels in and stops before the fold button's corner.
  painter.drawText(bar.adjusted(8, 0, -kCaptionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   caption_);
  painter.setPen(border_);
  // The rectangle is shrunk by one so the one-pixel border falls on the last row and column inside
  // the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace platform
