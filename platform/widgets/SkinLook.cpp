/*
 * Converts colour numbers and font requests into Qt colours and fonts.
 */
#include "platform/widgets/SkinLook.h"

namespace platform {

QColor TColorToQColor(uint32_t color) {
  // For example, 0x0080FF gives red 0xFF, green 0x80 and blue 0x00. The top byte is ignored.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QFont SkinFont(const char* family, int pixelSize, bool bold) {
  QFont font(QString::fromLatin1(family));
  font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace platform
