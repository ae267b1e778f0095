/*
 * Checks the point-editing geometry: the hit square around a vertex, scaling and turning a point
 * about a centre with rounding to whole pixels, the direction angle of a vector in screen
 * coordinates, and finding the corner and the opposite anchor that a corner drag scales about.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "deform/Editing.h"

// The hit test accepts up to 5 pixels away on each axis, edges included, so 95..105 by 45..55 is
// near (100, 50).
TEST(Editing, NearPointIsAnElevenPixelSquareEdgesIncluded) {
  const TPoint p{100, 50};
  const struct {
    int x, y;
    bool near;
  } cases[] = {{100, 50, true},  {105, 55, true}, {95, 45, true},  {106, 50, false},
               {100, 44, false}, {94, 55, false}, {105, 56, false}};
  for (const auto& c : cases) EXPECT_EQ(NearPoint(p, c.x, c.y), c.near) << c.x << "," << c.y;
}

TEST(Editing, ScalingRoundsHalfToEven) {
  // (1 - 0) x 2.5 = 2.5 -> 2; (3 - 0) x 2.5 = 7.5 -> 8.
  EXPECT_EQ(ScaleAroundPoint({1, 3}, {0, 0}, 2.5), (TPoint{2, 8}));
  // (428 - 22) x 2 + 22 = 834 and (190 - 10) x 2 + 10 = 370.
  EXPECT_EQ(ScaleAroundPoint({428, 190}, {22, 10}, 2.0), (TPoint{834, 370}));
  EXPECT_EQ(ScaleAroundPoint({7, -3}, {7, -3}, 0.0), (TPoint{7, -3}));
}

TEST(Editing, TurningAndDirections) {
  const double pi = std::acos(-1.0);
  // A half turn about (225, 100) maps (22, 10) to (225 + 203, 100 + 90) = (428, 190).
  EXPECT_EQ(TurnAroundPoint({22, 10}, {225, 100}, std::cos(pi), std::sin(pi)), (TPoint{428, 190}));
  // Because y grows downward, a positive quarter turn takes a point to the right of the centre to
  // one below it.
  EXPECT_EQ(TurnAroundPoint({235, 100}, {225, 100}, std::cos(pi / 2), std::sin(pi / 2)), (TPoint{225, 110}));
  // A zero vector has no angle; the test expects 90 for it.
  EXPECT_DOUBLE_EQ(Direction(0, 0), 90);
  EXPECT_DOUBLE_EQ(Direction(1, 0), 0);
  EXPECT_DOUBLE_EQ(Direction(0, 5), 90);    // downwards on screen
  EXPECT_DOUBLE_EQ(Direction(0, -5), -90);  // upwards
  EXPECT_DOUBLE_EQ(Direction(-3, 0), 180);
}

TEST(Editing, CornersScaleAboutTheOppositeCorner) {
  const std::vector<TPoint> top{{22, 10}, {428, 10}}, bottom{{22, 190}, {428, 190}};
  const TCornerAnchor br = CornerAndAnchor(top, bottom, kBottomRight);
  EXPECT_EQ(br.corner, (TPoint{428, 190}));
  EXPECT_EQ(br.anchor, (TPoint{22, 10}));
  EXPECT_EQ(CornerAndAnchor(top, bottom, kTopRight).anchor, (TPoint{22, 190}));
  // The anchor stays at (22, 10); dragging the corner from (428, 190) to (834, 370) doubles both
  // distances, so the scale is 2.
  EXPECT_DOUBLE_EQ(CornerScale(br, 834, 370), 2.0);
  EXPECT_EQ(CornerScale({{5, 5}, {5, 5}}, 9, 9), 0.0);  // no scale from a point onto itself
}
