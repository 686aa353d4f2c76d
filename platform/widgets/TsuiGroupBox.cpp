/*
 * Turns two colour values into the theme's group-box style sheet, so the border and title take
 * those colours.
 */
#include "platform/widgets/TsuiGroupBox.h"

#include "platform/widgets/SkinLook.h"
#include "platform/widgets/TsuiBuiltInFileTheme.h"

namespace platform {

TsuiGroupBox::TsuiGroupBox(QWidget* parent) : QGroupBox(parent) {}

void TsuiGroupBox::SetLook(uint32_t borderColor, uint32_t fontColor) {
  setStyleSheet(TsuiBuiltInFileTheme::GroupBoxStyleSheet(TColorToQColor(borderColor),
                                                         TColorToQColor(fontColor)));
}

}  // namespace platform
