/*
 * Checks FillDi0Bkgnd against a plain fill: a black 24-bit QImage painted with the colour or tiled
 * with DrawDib, then copied into the result. Cases cover textures of many sizes and bit depths,
 * the tile grid's origin and wrap, the byte order of a colour, textures without pixels, and
 * results that are not 24-bit. Each test forces 24 bits per screen pixel in SetUp and clears the
 * override in TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <QImage>
#include <QPainter>

#include "image/DibImage.h"
#include "image/DrawDib.h"
#include "image/Rastiq.h"
#include "support/DibTestUtil.h"
#include "surface/Background.h"

namespace {

// The plain way: a 24-bit bitmap that starts black, filled with the colour or
// tiled with DrawDib (halftoning not allowed), then read back into the result.
void LiteralFillDi0Bkgnd(const TDib& result, const TSurfaceSettings& background, const TDib& texture) {
  const int w = DibWidth(result), h = DibHeight(result);
  QImage bitmap(w, h, QImage::Format_RGB888);
  bitmap.fill(Qt::black);
  QPainter dc(&bitmap);
  const int tw = DibWidth(texture), th = DibHeight(texture);
  if (background.kind == TSurfaceKind::Colour) {
    const TRgb c = SplitColor(background.colour);
    dc.fillRect(QRect(0, 0, w, h), QColor(c.red, c.green, c.blue));
  } else if (texture.Bits && tw > 0 && th > 0) {
    // One tile beyond w / tw in each direction; QPainter clips what falls outside. For w = 450 and
    // tw = 256, i runs 0..2, so tiles start at x = 0, 256 and 512.
    for (int i = 0; i <= w / tw + 1; ++i)
      for (int j = 0; j <= h / th + 1; ++j) DrawDib(dc, i * tw, j * th, tw, th, texture, 0, 0, tw, th, false);
  }
  dc.end();
  CopyQImageIntoDib24(bitmap, result);
}

// Both results start from the same random bytes, padding included, so
// untouched bytes must stay equal too.
void ExpectSameAsLiteral(int w, int h, const TSurfaceSettings& s, const TDib& texture, const char* what) {
  // Same seed 99 gives both bitmaps identical starting bytes.
  TDibOwner fast = RandomDib24(w, h, 99), literal = RandomDib24(w, h, 99);
  FillDi0Bkgnd(*fast, s, texture);
  LiteralFillDi0Bkgnd(*literal, s, texture);
  // biSizeImage spans every row's padding, so a fill that writes past a row's pixels also fails
  // here.
  EXPECT_EQ(std::memcmp(fast->Bits, literal->Bits, fast->Info->biSizeImage), 0)
      << what << " on " << w << "x" << h;
}

class BackgroundTest : public ::testing::Test {
 protected:
  // The tiles are drawn on a memory bitmap, which never dithers; keep the
  // literal path on the exact row drawing whatever the test screen is.
  void SetUp() override { OverrideScreenBitsPerPixel(24); }
  // Zero clears the override so later tests see the real screen depth.
  void TearDown() override { OverrideScreenBitsPerPixel(0); }
};

}  // namespace

TEST_F(BackgroundTest, TextureFillEqualsTilingWithDrawDib) {
  const struct {
    const char* what;
    int w, h, bits;
  } textures[] = {
      {"1x1", 1, 1, 24},
      {"10x10 fallback size", 10, 10, 24},
      {"256x256 gallery size", 256, 256, 24},
      {"larger than the picture", 600, 300, 24},
      {"as wide as the picture", 450, 7, 24},
      {"8-bit palette", 37, 19, 8},
      {"4-bit", 13, 7, 4},
      {"1-bit", 9, 5, 1},
      {"32-bit", 5, 3, 32},
  };
  // Gallery index -1 and an empty name: only the texture argument decides what is drawn.
  const TSurfaceSettings s{TSurfaceKind::Texture, kWhite, -1, {}};
  for (const auto& t : textures) {
    TDibOwner texture = RandomDib(t.w, t.h, t.bits, 5);
    ExpectSameAsLiteral(450, 200, s, *texture, t.what);
    ExpectSameAsLiteral(151, 67, s, *texture, t.what);  // padded rows, uneven tile counts
  }
}

TEST_F(BackgroundTest, BothTextureKindsDrawTheSameTexture) {
  TDibOwner texture = RandomDib(37, 19, 8, 4);
  TDibOwner gallery = RandomDib24(450, 200, 1), own = RandomDib24(450, 200, 2);
  // Gallery index 3 and a file name differ between the two calls, yet the same texture is passed,
  // so the pixels must match.
  FillDi0Bkgnd(*gallery, TSurfaceSettings{TSurfaceKind::Texture, kWhite, 3, {}}, *texture);
  FillDi0Bkgnd(*own, TSurfaceSettings{TSurfaceKind::OwnTexture, kWhite, -1, QStringLiteral("x.gif")},
               *texture);
  EXPECT_TRUE(SamePixels(*gallery, *own));
}

TEST_F(BackgroundTest, TilesStartAtTheTopLeftCornerAtTheTexturesOwnSize) {
  const struct {
    int w, h, tw, th;
  } cases[] = {{450, 200, 256, 256}, {450, 200, 10, 10}, {450, 200, 600, 300}, {3, 2, 1, 1}};
  for (const auto& c : cases) {
    TDibOwner texture = RandomDib24(c.tw, c.th, 6);
    TDibOwner result = RandomDib24(c.w, c.h, 7);
    FillDi0Bkgnd(*result, TSurfaceSettings{TSurfaceKind::Texture, kWhite, -1, {}}, *texture);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ(std::memcmp(PixelAt(*result, x, y), PixelAt(*texture, x % c.tw, y % c.th), 3), 0)
            << c.tw << "x" << c.th << " at " << x << "," << y;
  }
  // 450 x 200 with 256 x 256: a new tile column at x = 256, no new row.
  TDibOwner texture = RandomDib24(256, 256, 8);
  TDibOwner result = RandomDib24(450, 200, 9);
  FillDi0Bkgnd(*result, TSurfaceSettings{TSurfaceKind::Texture, kWhite, -1, {}}, *texture);
  EXPECT_EQ(std::memcmp(PixelAt(*result, 256, 0), PixelAt(*texture, 0, 0), 3), 0);
  // 449 mod 256 = 193 and 199 mod 256 = 199, so the last pixel comes from the second tile column,
  // first tile row.
  EXPECT_EQ(std::memcmp(PixelAt(*result, 449, 199), PixelAt(*texture, 193, 199), 3), 0);
}

TEST_F(BackgroundTest, ColourFillsEveryPixelWithRedInTheLowestByte) {
  const TSurfaceSettings s{TSurfaceKind::Colour, MakeColor(10, 20, 30), -1, {}};
  // A colour fill must not read the texture, yet a valid one is passed to show it is ignored.
  TDibOwner texture = RandomDib24(4, 4, 1);  // ignored for a colour
  ExpectSameAsLiteral(450, 200, s, *texture, "colour");
  ExpectSameAsLiteral(7, 3, s, *texture, "colour");
  TDibOwner result = RandomDib24(7, 3, 2);
  FillDi0Bkgnd(*result, s, *texture);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint8_t* p = PixelAt(*result, x, y);
      // MakeColor(10, 20, 30) lands in memory as 30, 20, 10, in reverse of its argument order.
      ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{30, 20, 10}));
    }
}

TEST_F(BackgroundTest, TextureWithoutPixelsLeavesTheBitmapsBlack) {
  // TSurfaceKind(7) is an unnamed kind and must take the same path as the texture kinds.
  for (TSurfaceKind kind : {TSurfaceKind::Texture, TSurfaceKind::OwnTexture, TSurfaceKind(7)}) {
    TDibOwner result = RandomDib24(33, 5, 3);
    // A default TDib has no pixels, so every kind must fall back to the black the literal path
    // starts from.
    FillDi0Bkgnd(*result, TSurfaceSettings{kind, kWhite, -1, {}}, TDib{});
    TDibOwner black = SolidDib24(33, 5, 0, 0, 0);
    EXPECT_TRUE(SamePixels(*result, *black)) << int(kind);
    ExpectSameAsLiteral(33, 5, TSurfaceSettings{kind, kWhite, -1, {}}, TDib{}, "empty texture");
  }
}

TEST_F(BackgroundTest, ResultsThatAreNotTwentyFourBitAreLeftAlone) {
  TDibOwner texture = RandomDib24(4, 4, 1);
  // A result without bits must be skipped rather than written to.
  FillDi0Bkgnd(TDib{}, TSurfaceSettings{}, *texture);  // no picture: no crash
  TDib eight;
  newdib(eight, 5, 5, 8, nullptr, 0);
  // The owner frees the 8-bit bitmap when the test ends.
  TDibOwner owner(eight);
  FillDi0Bkgnd(eight, TSurfaceSettings{}, *texture);
  // newdib with no source leaves the bytes zero, so any nonzero byte means the fill touched an
  // 8-bit result.
  for (uint32_t i = 0; i < eight.Info->biSizeImage; ++i) ASSERT_EQ(eight.Bits[i], 0);
}
