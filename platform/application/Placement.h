#pragma once
// Where a window goes on its screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

// The top-left corner for a window of the given size (its frame included) centred in
// area, moved by offset, and kept wholly inside area. A window larger than the area
// starts at the area's top-left corner, so its title bar stays reachable.
QPoint PlaceInside(const QRect& area, const QSize& size, const QPoint& offset = QPoint());

}  // namespace platform
