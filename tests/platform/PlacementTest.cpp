// Where windows go: centred in the screen's free area, moved by an offset, and never
// past its edges.

#include <gtest/gtest.h>

#include "platform/application/Placement.h"

using platform::PlaceInside;

namespace {

TEST(PlacementTest, CentresInsideTheAreaAndNeverPastItsEdges) {
  struct Row {
    const char* name;
    QRect area;
    QSize size;
    QPoint offset;
    QPoint expected;
  };
  const Row rows[] = {
      {"even spare room", QRect(0, 0, 1280, 1024), QSize(474, 512), {}, {403, 256}},
      {"odd spare room rounds down", QRect(0, 0, 1281, 1025), QSize(474, 512), {}, {403, 256}},
      // A 1024-pixel screen at scale factor 2 is 512 high: the window fits exactly, so
      // it must start at the very top, not one pixel above it.
      {"exact fit at scale 2", QRect(0, 0, 640, 512), QSize(474, 512), {}, {83, 0}},
      {"area below a top panel", QRect(0, 27, 1280, 997), QSize(474, 512), {}, {403, 269}},
      {"second screen to the right", QRect(1280, 0, 1920, 1080), QSize(300, 100), {}, {2090, 490}},
      {"larger than the area", QRect(0, 0, 400, 300), QSize(474, 512), {}, {0, 0}},
      {"offset down and right", QRect(0, 0, 1000, 800), QSize(200, 100), {32, 32}, {432, 382}},
      {"offset stops at the edge", QRect(0, 0, 1000, 800), QSize(200, 100), {640, 640}, {800, 700}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QPoint place = PlaceInside(row.area, row.size, row.offset);
    EXPECT_EQ(place, row.expected);
    if (row.size.width() <= row.area.width() && row.size.height() <= row.area.height()) {
      EXPECT_TRUE(row.area.contains(QRect(place, row.size)));
    }
  }
}

}  // namespace
