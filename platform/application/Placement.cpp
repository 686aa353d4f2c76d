#include "platform/application/Placement.h"

#include <algorithm>

namespace platform {

namespace {

// One axis: centred, moved, then clamped to [start, start + room - length].
int PlaceOnAxis(int start, int room, int length, int offset) {
  const int spare = room - length;
  if (spare <= 0) return start;
  // Halving the spare room, not subtracting half the length from QRect::center(): the
  // latter rounds towards the top-left and leaves an exactly fitting window a pixel
  // outside the area.
  return start + std::clamp(spare / 2 + offset, 0, spare);
}

}  // namespace

QPoint PlaceInside(const QRect& area, const QSize& size, const QPoint& offset) {
  return {PlaceOnAxis(area.left(), area.width(), size.width(), offset.x()),
          PlaceOnAxis(area.top(), area.height(), size.height(), offset.y())};
}

}  // namespace platform
