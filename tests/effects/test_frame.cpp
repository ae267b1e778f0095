/*
 * Checks the frame effect by painting random or solid 24-bit pictures and comparing them with
 * expected pixels. ReferenceFrame restates the frame rules pixel by pixel, and Draw picks the
 * Buttonize function for a style, so EveryStyleMatchesThePixelRules can compare whole pictures for
 * styles 1 to 4 across many sizes and band widths. The other tests go through RenderBorder with
 * settings built by Frame and check single pixels against values worked out by hand.
 * FrameBandWidth is checked on its own for how a width percentage becomes a band width. Pixel
 * bytes are read in blue, green, red order throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "effects/Frame.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"

namespace {

// The int is cast straight to TFrameStyle, which lets NothingIsDrawnWithoutAFrame pass styles 0, 5
// and -1.
TFrameSettings Frame(int style, int width, int height = 75, TColor colour = kBlack) {
  TFrameSettings f;
  f.style = TFrameStyle(style);
  f.width = width;
  f.height = height;
  f.colour = colour;
  return f;
}

// The frame written out pixel by pixel from its rules, style 1 to 4; strength
// is the style-4 percentage.
void ReferenceFrame(const TDib& d, int style, int e, TColor colour, int strength) {
  const int w = DibWidth(d), h = DibHeight(d);
  // A band width below 1 or a one-row picture leaves every pixel as it is.
  if (e < 1 || h < 2) return;
  // half is the reference line for dx and dy below; on 450 x 200 it is min(450, 199) / 2 = 99.
  const int mx = w - 1, my = h - 1, half = std::min(w, h - 1) / 2;
  const TRgb rgb = SplitColor(colour);
  // Channels are in pixel byte order, blue first, so c[k] pairs with px[k].
  const int c[3] = {rgb.blue, rgb.green, rgb.red};
  enum { L, R, T, B };
  // Left and top bands are light. Style 1 shades the chosen colour: for 255 and e = 20, light runs
  // from 128 at the edge to 255 at position 20, and dark runs from 0 to 128. The other styles use
  // pure white or black.
  auto colourOf = [&](int band, int pos, int k) {
    const bool light = band == L || band == T;
    if (style != 1) return light ? 255 : 0;
    return light ? c[k] - ((e - pos) * c[k]) / (2 * e) : c[k] - ((2 * e - pos) * c[k]) / (2 * e);
  };
  // Returns the share of the old pixel kept, clamped to 0..100 later. For styles 1 and 2 it rises
  // from 0 at the edge to 100 at position e, style 3 falls from 100 to 0, and style 4 keeps
  // strength everywhere.
  auto percentOf = [&](int pos) {
    if (style == 3) return (e - pos) * 100 / e;
    if (style == 4) return strength;
    return pos * 100 / e;
  };
  for (int y = 0; y <= my; ++y)
    for (int x = 0; x <= mx; ++x) {
      // Each band is e + 1 pixels deep, positions 0 to e inclusive, and pos is the distance from
      // that band's edge. Opposite bands overlap once the picture is 2e + 1 pixels or fewer
      // across.
      const bool in[4] = {x <= e, mx - x <= e, y <= e, my - y <= e};
      const int pos[4] = {x, mx - x, y, my - y};
      if (!in[L] && !in[R] && !in[T] && !in[B]) continue;
      // Folding mirrors each coordinate onto its nearer edge, so all four corners are treated
      // alike; at (4, 194) on 450 x 200, fx = 4 and fy = 5 give dx = 95 and dy = 94.
      const int fx = x <= mx / 2 ? x : mx - x, fy = y <= my / 2 ? y : my - y;
      const int dx = std::abs(fx - half), dy = std::abs(fy - half);
      int cc[3], p = -1;
      // Style 1 mitre, for pixels inside both bands it mixes.
      if (style == 1 && dy == dx && ((x > half && y < half) || (y > half && x < half))) {
        // Only the bottom-left and top-right corners qualify, where a light band meets a dark one.
        // At (5, 194), dx = dy = 94, so it takes the mean of the left and bottom colours and the
        // kept share of left position 5.
        int a = -1, b = -1;
        if (in[L] && in[B]) a = L, b = B;
        if (!in[L] && in[R] && in[T]) a = R, b = T;
        if (a >= 0) {
          for (int k = 0; k < 3; ++k) cc[k] = (colourOf(a, pos[a], k) + colourOf(b, pos[b], k)) / 2;
          p = percentOf(pos[a]);
        }
      }
      if (p < 0) {
        const int vertical[4] = {T, B, L, R}, sideways[4] = {L, R, T, B};
        // When dy > dx, top and bottom are tried first, otherwise left and right. So (4, 194),
        // with dy 94 below dx 95, takes left at position 4, while (5, 195) takes bottom.
        const int* order = dy > dx ? vertical : sideways;
        // The check above guarantees that one of the four bands matches, so the starting L is
        // always overwritten.
        int band = 0;
        for (int i = 0; i < 4; ++i)
          if (in[order[i]]) {
            band = order[i];
            break;
          }
        for (int k = 0; k < 3; ++k) cc[k] = colourOf(band, pos[band], k);
        p = percentOf(pos[band]);
      }
      const int g = std::clamp(p, 0, 100);
      uint8_t* px = PixelAt(d, x, y);
      // g percent of the old pixel is kept: with g = 50, colour 192 over black gives 96.
      for (int k = 0; k < 3; ++k) px[k] = uint8_t(((100 - g) * cc[k] + g * px[k]) / 100);
    }
}

// Passes the band width in pixels straight to the Buttonize variants, bypassing RenderBorder and
// FrameBandWidth. Any style outside 1 to 3 goes to Buttonize3 with strength.
void Draw(const TDib& d, int style, int e, TColor colour, int strength) {
  switch (style) {
    case 1:
      Buttonize(d, e, colour);
      break;
    case 2:
      Buttonize1(d, e);
      break;
    case 3:
      Buttonize2(d, e);
      break;
    default:
      Buttonize3(d, e, strength);
      break;
  }
}

bool PixelIs(const uint8_t* p, int b, int g, int r) { return p[0] == b && p[1] == g && p[2] == r; }

}  // namespace

// The band width is width percent of half the shorter side, with the percentage clamped to 0..100.
// 3000 x 1333 at 20 gives 20 % of 666 = 133, 250 acts as 100, -5 as 0, and a one-row picture gets
// 0.
TEST(FrameBandWidth, PercentOfHalfTheShorterSide) {
  struct Case {
    int w, h, width, e;
  };
  for (const Case& c : {Case{450, 200, 20, 20}, Case{450, 200, 100, 100}, Case{450, 200, 0, 0},
                        Case{3000, 1333, 20, 133}, Case{451, 201, 15, 15}, Case{200, 450, 20, 20},
                        Case{400, 1, 100, 0}, Case{450, 200, 250, 100}, Case{450, 200, -5, 0}})
    EXPECT_EQ(FrameBandWidth(c.w, c.h, c.width), c.e) << c.w << "x" << c.h << " at " << c.width;
}

TEST(Frame, EveryStyleMatchesThePixelRules) {
  struct Size {
    int w, h;
  };
  const TColor colours[] = {MakeColor(200, 100, 50), kWhite};
  // Covers wide, tall, square, odd, two-row and one-column pictures, with e of 100 or 300
  // exceeding several of them so that overlapping bands and ties are exercised. The seed depends
  // on size and e, and the colour alternates with e + style.
  for (const Size& s : {Size{300, 110}, Size{110, 300}, Size{31, 17}, Size{17, 31}, Size{40, 40},
                        Size{41, 40}, Size{40, 41}, Size{5, 2}, Size{2, 2}, Size{1, 10}})
    for (int e : {1, 3, 20, 100, 300})
      for (int style = 1; style <= 4; ++style) {
        TDibOwner d = RandomDib24(s.w, s.h, unsigned(s.w * 7 + e));
        TDibOwner expected(MakeDIBCopy(*d));
        const TColor colour = colours[(e + style) % 2];
        // Strength 40 matters only to style 4, where it is the share of each old pixel kept.
        Draw(*d, style, e, colour, 40);
        ReferenceFrame(*expected, style, e, colour, 40);
        ASSERT_TRUE(SamePixels(*d, *expected)) << s.w << "x" << s.h << " e " << e << " style " << style;
      }
}

TEST(Frame, Width20On450x200IsSolidAtTheEdgeAndOpenAt20) {
  for (int style : {1, 2}) {
    TDibOwner d = SolidDib24(450, 200, 90, 90, 90);
    RenderBorder(*d, Frame(style, 20, 75, kWhite));
    // Style 1 in white: light bands start at 255 - 255 div 2 = 128, dark at 0.
    const int light = style == 1 ? 128 : 255;
    EXPECT_TRUE(PixelIs(PixelAt(*d, 0, 100), light, light, light)) << style;
    EXPECT_TRUE(PixelIs(PixelAt(*d, 225, 0), light, light, light)) << style;
    // Right and bottom bands are dark: style 1 gives 255 - (40 * 255) / 40 = 0 at the edge.
    EXPECT_TRUE(PixelIs(PixelAt(*d, 449, 100), 0, 0, 0)) << style;
    EXPECT_TRUE(PixelIs(PixelAt(*d, 225, 199), 0, 0, 0)) << style;
    // Position 20 from any edge is still inside its band, but it keeps 100 % of the old pixel in
    // styles 1 and 2, so it stays grey like the pixels beyond.
    const int open[][2] = {{20, 100}, {429, 100}, {225, 20}, {225, 179}, {21, 100}, {225, 100}};
    for (const auto& p : open)
      EXPECT_TRUE(PixelIs(PixelAt(*d, p[0], p[1]), 90, 90, 90)) << style << " " << p[0] << "," << p[1];
  }
}

TEST(Frame, StyleOneInWhiteRunsFromGreyToWhiteAndBlackToGrey) {
  TDibOwner d = SolidDib24(450, 200, 0, 0, 0);
  RenderBorder(*d, Frame(1, 20, 75, kWhite));
  // Position 10 of 20: light C' = 255 - (10 * 255) div 40 = 192, dark 255 - (30 * 255) div 40 = 64,
  // both kept 50 % over black.
  EXPECT_EQ(PixelAt(*d, 10, 100)[0], 96);
  EXPECT_EQ(PixelAt(*d, 439, 100)[0], 32);
  // White makes all three channels equal, so these checks read different bytes to cover blue,
  // green and red.
  EXPECT_EQ(PixelAt(*d, 225, 10)[1], 96);
  EXPECT_EQ(PixelAt(*d, 225, 189)[2], 32);
  // Position 19: light 255 - 255 div 40 = 249 with 95 % kept.
  EXPECT_EQ(PixelAt(*d, 19, 100)[0], (5 * 249) / 100);
}

TEST(Frame, StyleOneMitresTheLightAndDarkCorners) {
  // A coloured frame over black, e = 20, h = 99: the bottom-left diagonal pixel
  // (5, 194) mixes left (light) and bottom (dark) colours at position 5.
  const TColor colour = MakeColor(200, 100, 40);
  TDibOwner d = SolidDib24(450, 200, 0, 0, 0);
  RenderBorder(*d, Frame(1, 20, 75, colour));
  // The channels are listed in pixel byte order, the reverse of the MakeColor arguments, matching
  // c in ReferenceFrame.
  const int c[3] = {40, 100, 200};
  for (int k = 0; k < 3; ++k) {
    const int light = c[k] - (15 * c[k]) / 40, dark = c[k] - (35 * c[k]) / 40;
    // Position 5 of 20 keeps 25 % of the black beneath, leaving 75 % of the mixed colour.
    EXPECT_EQ(PixelAt(*d, 5, 194)[k], ((light + dark) / 2 * 75) / 100) << k;
    // Beside the diagonal the pixel takes one band only.
    EXPECT_EQ(PixelAt(*d, 4, 194)[k], (c[k] - (16 * c[k]) / 40) * 80 / 100)
        << k;  // nearer the side: left, position 4
    EXPECT_EQ(PixelAt(*d, 5, 195)[k], (c[k] - (36 * c[k]) / 40) * 80 / 100) << k;  // bottom, position 4
  }
}

TEST(Frame, FullWidthOverlapGoesToTheTopBandAwayFromTheSides) {
  TDibOwner d = SolidDib24(450, 200, 100, 100, 100);
  // Style 2 at width 100 gives e = 100 on this 450 x 200 picture.
  RenderBorder(*d, Frame(2, 100));
  // Rows 99 and 100 lie in both the top (0..100) and the bottom (99..199) band.
  EXPECT_EQ(PixelAt(*d, 225, 99)[0], (255 + 99 * 100) / 100);  // top, position 99
  EXPECT_EQ(PixelAt(*d, 225, 100)[0], 100);                    // top, position 100: unchanged
  EXPECT_EQ(PixelAt(*d, 225, 101)[0], (98 * 100) / 100);       // bottom, position 98
  // In the corner regions the sides win near the side edge.
  EXPECT_EQ(PixelAt(*d, 50, 99)[0], (50 * 255 + 50 * 100) / 100);  // left, position 50
}

TEST(Frame, StyleFourMixesTheHeightIntoEveryBandPixel) {
  TDibOwner d = RandomDib24(450, 200, 9);
  TDibOwner before(MakeDIBCopy(*d));
  // Height 75 makes each band pixel take 75 % of white or black and keep 25 % of its old value.
  RenderBorder(*d, Frame(4, 20, 75));
  struct Probe {
    int x, y;
    bool light;
  };
  for (const Probe& p :
       {Probe{0, 100, true}, Probe{20, 100, true}, Probe{225, 0, true}, Probe{225, 20, true},
        Probe{3, 2, true}, Probe{449, 100, false}, Probe{429, 100, false}, Probe{225, 199, false},
        Probe{446, 197, false}, Probe{0, 199, true}}) {  // on the corner's diagonal the side wins
    const int x = p.x, y = p.y;
    const bool light = p.light;
    for (int k = 0; k < 3; ++k) {
      const int old = PixelAt(*before, x, y)[k];
      EXPECT_EQ(PixelAt(*d, x, y)[k], light ? (75 * 255 + 25 * old) / 100 : (25 * old) / 100)
          << x << "," << y;
    }
  }
  // (21, 21) lies just beyond both the left and the top band and is untouched.
  EXPECT_TRUE(PixelIs(PixelAt(*d, 21, 21), PixelAt(*before, 21, 21)[0], PixelAt(*before, 21, 21)[1],
                      PixelAt(*before, 21, 21)[2]));

  TDibOwner zero = RandomDib24(450, 200, 9);
  // Height 0 leaves the whole picture as it was. Height 100 below paints band pixels fully, while
  // row 178, 21 from the bottom, stays.
  RenderBorder(*zero, Frame(4, 20, 0));
  EXPECT_TRUE(SamePixels(*zero, *before));

  TDibOwner full = RandomDib24(450, 200, 9);
  RenderBorder(*full, Frame(4, 20, 100));
  EXPECT_TRUE(PixelIs(PixelAt(*full, 20, 100), 255, 255, 255));
  EXPECT_TRUE(PixelIs(PixelAt(*full, 225, 199), 0, 0, 0));
  EXPECT_TRUE(PixelIs(PixelAt(*full, 225, 178), PixelAt(*before, 225, 178)[0], PixelAt(*before, 225, 178)[1],
                      PixelAt(*before, 225, 178)[2]));
}

// With width 100 on 200 x 450, e = 100, so the left band (columns 0 to 100) and the right band (99
// to 199) cover every column and meet in the middle.
TEST(Frame, TallPictureKeepsUnbrokenSideBands) {
  const int w = 200, h = 450;
  for (int style = 1; style <= 4; ++style) {
    TDibOwner d = SolidDib24(w, h, 120, 120, 120);
    RenderBorder(*d, Frame(style, 100, 50, MakeColor(200, 100, 40)));
    const int e = 100;
    for (int x = 0; x < w; ++x) {
      // Between the top and bottom bands each column is one colour.
      for (int y = e + 2; y < h - 1 - e; ++y)
        ASSERT_TRUE(PixelIs(PixelAt(*d, x, y), PixelAt(*d, x, e + 1)[0], PixelAt(*d, x, e + 1)[1],
                            PixelAt(*d, x, e + 1)[2]))
            << "style " << style << " at " << x << "," << y;
    }
    // Columns 50 and 149 sit at position 50 of a side band, which changes the grey in every style.
    EXPECT_FALSE(PixelIs(PixelAt(*d, 50, 225), 120, 120, 120)) << style;
    EXPECT_FALSE(PixelIs(PixelAt(*d, w - 51, 225), 120, 120, 120)) << style;
  }
}

TEST(Frame, NothingIsDrawnWithoutAFrame) {
  struct Case {
    int w, h, style, width;
  };
  for (const Case& c :
       {Case{450, 200, 0, 20}, Case{450, 200, 5, 20}, Case{450, 200, -1, 20}, Case{450, 200, 2, 0},
        Case{400, 1, 2, 100}, Case{1, 400, 1, 100}, Case{1, 1, 3, 100}}) {
    TDibOwner d = RandomDib24(c.w, c.h, 10);
    TDibOwner before(MakeDIBCopy(*d));
    // Height 100 and white would fully repaint band-edge pixels in style 1 or 4, so any drawing
    // would show.
    RenderBorder(*d, Frame(c.style, c.width, 100, kWhite));
    EXPECT_TRUE(SamePixels(*d, *before)) << c.w << "x" << c.h << " style " << c.style << " width " << c.width;
  }
  // Called directly, a band width on a one-row picture still draws nothing.
  TDibOwner line = RandomDib24(400, 1, 11);
  TDibOwner before(MakeDIBCopy(*line));
  Buttonize(*line, 5, kWhite);
  Buttonize1(*line, 5);
  // Buttonize2 gets band width 0, and Buttonize3 gets strength 0, which keeps none of the old
  // pixel wherever it draws.
  Buttonize2(*line, 0);
  Buttonize3(*line, 5, 0);
  EXPECT_TRUE(SamePixels(*line, *before));
}
