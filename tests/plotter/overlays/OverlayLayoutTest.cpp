// The corner layout: columns from one corner, the four corners, the boxes
// the user placed kept on the screen and stepped past, and the bounds of a
// pass.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "OverlayFixture.h"

namespace {

using Positions = std::vector<std::pair<int32_t, int32_t>>;

class OverlayLayoutTest : public OverlayTest {
protected:
  static tDataBoxOptionsArray Array(const std::vector<tDataBoxOptions>& boxes,
                                    tRect area = kWholeScreenArea) {
    tDataBoxOptionsArray array;
    for (const tDataBoxOptions& box : boxes) array.Append(box);
    array.Area = area;
    return array;
  }
  static Positions Laid(tDataBoxOptionsArray& array, int32_t corners) {
    tDataOverlay context;
    LayoutDataOverlays(corners, context, array);
    Positions positions;
    for (int32_t i = 0; i < array.Count; ++i) positions.emplace_back(array[i].X, array[i].Y);
    return positions;
  }
};

TEST_F(OverlayLayoutTest, OneCornerStacksDownAndRunsIntoASecondColumn) {
  // The first box is the widest: the second column starts right of it.
  tDataBoxOptionsArray array =
      Array({Sized(80, 100), Sized(60, 100), Sized(60, 100), Sized(60, 100), Sized(60, 100), Sized(60, 100)});
  EXPECT_EQ(Laid(array, 1), (Positions{{5, 5}, {5, 110}, {5, 215}, {5, 320}, {90, 5}, {90, 110}}));
  // Inside a smaller area the same boxes start at its corner.
  array = Array({Sized(80, 100), Sized(60, 100), Sized(60, 100)}, {100, 50, 399, 279});
  EXPECT_EQ(Laid(array, 1), (Positions{{105, 55}, {105, 160}, {190, 55}}));
}

TEST_F(OverlayLayoutTest, FourCornersTakeTheBoxesInTurn) {
  // Boxes of the right corners hang from their right edge, those of the
  // bottom corners stand on their bottom edge.
  const uint16_t right = kBoxRightEdge, bottom = kBoxBottomEdge;
  tDataBoxOptionsArray array = Array(
      {Sized(50, 20), Sized(50, 20, right), Sized(50, 20, bottom), Sized(50, 20, uint16_t(right | bottom)),
       Sized(50, 30), Sized(50, 30, right), Sized(50, 30, bottom), Sized(50, 30, uint16_t(right | bottom))});
  EXPECT_EQ(Laid(array, 4),
            (Positions{{5, 5}, {794, 5}, {5, 474}, {794, 474}, {5, 30}, {794, 30}, {5, 449}, {794, 449}}));
  // Three corners: the fourth box goes back to the first corner.
  array = Array({Sized(50, 20), Sized(50, 20, right), Sized(50, 20, bottom), Sized(50, 20)});
  EXPECT_EQ(Laid(array, 3)[3], (std::pair<int32_t, int32_t>{5, 30}));
}

TEST_F(OverlayLayoutTest, HiddenBoxesKeepTheirPlaceAndTakeNoRoom) {
  tDataBoxOptions hidden = Sized(60, 100);
  hidden.Flags = 0;
  hidden.X = 300;
  hidden.Y = 300;
  tDataBoxOptionsArray array = Array({Sized(60, 100), hidden, Sized(60, 100)});
  EXPECT_EQ(Laid(array, 1), (Positions{{5, 5}, {300, 300}, {5, 110}}));
}

TEST_F(OverlayLayoutTest, TheUsersBoxesAreOnlyKeptOnTheScreen) {
  struct tCase {
    int32_t Style;
    uint16_t Flags;
    int16_t X, Y;
    int32_t WantX, WantY;
  };
  const tCase cases[] = {
      {0, 0, 300, 200, 300, 200},             // inside: stays
      {0, 0, -10, -20, 0, 0},                 // whole box back on the screen
      {0, 0, 780, 470, 750, 450},             //
      {0, kBoxRightEdge, 30, 10, 50, 10},     // x is its right edge
      {0, kBoxBottomEdge, 10, 500, 10, 480},  // y is its bottom edge
      {1, 0, -40, -20, -25, -15},             // a centred style keeps only its centre
      {1, kBoxRightEdge, 10, 100, 25, 100},   //
      {2, 0, 790, 470, 775, 465},             //
      {2, uint16_t(kBoxRightEdge | kBoxBottomEdge), 830, 500, 825, 495},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    tDataBoxOptions box = Sized(50, 30, uint16_t(kBoxPlacedByUser | c.Flags), c.Style);
    box.X = c.X;
    box.Y = c.Y;
    tDataBoxOptionsArray array = Array({box}, {100, 100, 300, 300});  // the screen counts, not the area
    EXPECT_EQ(Laid(array, 1), (Positions{{c.WantX, c.WantY}}));
  }
}

TEST_F(OverlayLayoutTest, AutomaticBoxesStepPastTheUsersBoxes) {
  // The user's box lies under the first corner: the automatic boxes go on
  // below it.
  tDataBoxOptions user = Sized(100, 40, kBoxPlacedByUser);
  user.X = 5;
  user.Y = 5;
  tDataBoxOptionsArray array = Array({user, Sized(60, 30), Sized(60, 30)});
  EXPECT_EQ(Laid(array, 1), (Positions{{5, 5}, {5, 50}, {5, 85}}));
  // Touching counts: the box with its 4-pixel margin reaches y 39 exactly.
  user.Y = 39;
  array = Array({Sized(60, 30), user});
  EXPECT_EQ(Laid(array, 1)[0], (std::pair<int32_t, int32_t>{5, 84}));
  user.Y = 40;
  array = Array({Sized(60, 30), user});
  EXPECT_EQ(Laid(array, 1)[0], (std::pair<int32_t, int32_t>{5, 5}));
  // Two boxes of centred styles may overlap.
  user.Y = 5;
  user.Style = 1;
  array = Array({Sized(60, 30, 0, 2), user});
  EXPECT_EQ(Laid(array, 1)[0], (std::pair<int32_t, int32_t>{5, 5}));
}

TEST_F(OverlayLayoutTest, NoCornersLaysOutNothing) {
  tDataBoxOptions box = Sized(60, 30);
  box.X = 123;
  box.Y = 45;
  tDataBoxOptionsArray array = Array({box, box});
  EXPECT_EQ(Laid(array, 0), (Positions{{123, 45}, {123, 45}}));
  EXPECT_EQ(Laid(array, -2), (Positions{{123, 45}, {123, 45}}));
}

TEST_F(OverlayLayoutTest, APassEndsWhereNoColumnCanHoldTheBox) {
  // Taller than the area: every place opens a new column; the pass still
  // ends, and the boxes after it keep their places.
  tDataBoxOptions later = Sized(10, 10);
  later.X = 7;
  later.Y = 7;
  tDataBoxOptionsArray array = Array({Sized(5, 600), later});
  const Positions laid = Laid(array, 1);
  EXPECT_EQ(laid[0].second, 5);
  EXPECT_GT(laid[0].first, 5);
  EXPECT_EQ(laid[1], (std::pair<int32_t, int32_t>{7, 7}));
}

}  // namespace
