/*
 * Checks the design model. Resizing scales both envelope lines or keeps them, and the start
 * envelope keeps a margin of one twentieth of each side. The sample count measures a polyline
 * along its longer axis, and each enum table gives keys, captions and indices in the enum's order.
 */
#include <gtest/gtest.h>

#include "model/Design.h"
#include "model/Names.h"

TEST(Design, ResizeScalesTheEnvelopeTruncatingOrKeepsIt) {
  TDesign d = DefaultDesign();
  // From the 450 x 200 default, doubling takes (22, 10) to (44, 20) and (428, 190) to (856, 380).
  ResizeDesign(d, 900, 400);
  EXPECT_EQ(d.envelope.top, (std::vector<TPoint>{{44, 20}, {856, 20}}));
  EXPECT_EQ(d.envelope.bottom, (std::vector<TPoint>{{44, 380}, {856, 380}}));
  d = DefaultDesign();
  // Scaling by 300/450 gives 22 x 2/3 = 14.67 and 428 x 2/3 = 285.33, cut down to 14 and 285.
  ResizeDesign(d, 300, 200);
  EXPECT_EQ(d.envelope.top, (std::vector<TPoint>{{14, 10}, {285, 10}}));
  d = DefaultDesign();
  // With false the width changes but the envelope stays the 450 x 200 start one.
  ResizeDesign(d, 100, 50, false);
  EXPECT_EQ(d.settings.width, 100);
  EXPECT_EQ(d.envelope, StartEnvelope(450, 200));
}

TEST(Design, StartEnvelopeFollowsTheSize) {
  EXPECT_EQ(StartEnvelope(600, 300).top, (std::vector<TPoint>{{30, 15}, {570, 15}}));
  EXPECT_EQ(StartEnvelope(600, 300).bottom, (std::vector<TPoint>{{30, 285}, {570, 285}}));
}

TEST(Design, SampleCountIsThePixelsAlongTheLongerAxis) {
  EXPECT_EQ(EnvelopeSampleCount({}), 0);
  EXPECT_EQ(EnvelopeSampleCount({{5, 5}}), 0);
  EXPECT_EQ(EnvelopeSampleCount({{22, 10}, {428, 10}}), 407);
  // The first segment spans 11 rows, and the repeated end point adds one more.
  EXPECT_EQ(EnvelopeSampleCount({{0, 0}, {3, 10}, {3, 10}}), 11 + 1);
  // A span over the whole int32 range counts 2^32 samples, which needs 64 bits.
  EXPECT_EQ(EnvelopeSampleCount({{-2147483647 - 1, 0}, {2147483647, 0}}), int64_t(1) << 32);
}

TEST(Names, OneTableGivesKeysCaptionsAndIndices) {
  EXPECT_EQ(EnumCaptions<TAlign>(), QStringList({"Left justified", "Centered", "Right-justified"}));
  EXPECT_EQ(EnumCaptions<TProfile>(), QStringList({"flat", "Linear", "Convex", "Concave"}));
  EXPECT_EQ(EnumCaptions<TShadowDirection>(), QStringList({"0\u00b0", "-45\u00b0", "45\u00b0"}));
  EXPECT_EQ(EnumKeys<TSurfaceKind>(), QStringList({"colour", "texture", "ownTexture"}));
  TContourMode mode = TContourMode::None;
  EXPECT_TRUE(EnumFromKey(QStringLiteral("random"), mode));
  EXPECT_EQ(mode, TContourMode::Random);
  EXPECT_FALSE(EnumFromKey(QStringLiteral("Random"), mode));
  TFrameStyle style = TFrameStyle::None;
  EXPECT_TRUE(EnumFromIndex(4, style));
  EXPECT_EQ(style, TFrameStyle::Flat);
  EXPECT_FALSE(EnumFromIndex(5, style));
  EXPECT_EQ(EnumIndex(TShadowDirection::Right), 2);
  // Every list's order is the enum's order, so a combo box index is the value.
  for (int i = 0; i < int(EnumCount<TProfile>()); ++i) EXPECT_EQ(EnumIndex(TProfile(i)), i);
}
