/*
 * RenderDesign turns a whole design, its settings and its envelope, into one picture. On failure
 * it returns an empty owner and writes the reason into an optional TMessage. Every test goes
 * through the local Render helper, which supplies no textures. The tests cover the default layout
 * and colours, picture size, identical bytes across threads and thread counts, and the exact
 * wording of each refused design. They also cover the black fallback for an empty gallery, and the
 * transparent render that, laid over the background colour, gives the normal picture back.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "render/RenderDesign.h"
#include "support/DibTestUtil.h"
#include "support/ScopedThreads.h"

namespace {

// The empty TTextureSet means every texture or gallery lookup finds nothing, which several tests
// below rely on. The message is written only when the caller passes one.
TDibOwner Render(const TDesign& design, TMessage* message = nullptr) {
  return RenderDesign(design, TTextureSet{}, message);
}

}  // namespace

TEST(RenderDesign, DefaultDesignDrawsBlueLetteringInsideTheEnvelopeOnWhite) {
  const TDibOwner picture = Render(DefaultDesign());
  ASSERT_TRUE(picture);
  const TDib& r = *picture;
  ASSERT_EQ(DibWidth(r), 450);
  ASSERT_EQ(DibHeight(r), 200);
  // Pixels are stored blue, green, red, so bytes 255, 0, 0 are pure blue. Anti-aliased letter
  // edges fail this exact match and are not counted.
  int blue = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 450; ++x) {
      const uint8_t* p = PixelAt(r, x, y);
      // The filter softens one pixel beyond the envelope (x 21..429, y 9..191).
      if (x < 21 || x > 429 || y < 9 || y > 191) {
        // Any non-white byte outside the softened envelope box means the lettering or its filter
        // leaked past the envelope.
        EXPECT_TRUE(IsWhite(p)) << x << "," << y;
      } else if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
        ++blue;
      }
    }
  EXPECT_GT(blue, 2000) << "solid letter interiors keep the letters' colour";
}

TEST(RenderDesign, SameDesignGivesTheSameBytesOnAnyThread) {
  TDesign design = DefaultDesign();
  // A random contour, a soft shadow, the bevel and a coloured frame together exercise the stages
  // most likely to differ between threads. The random wobble must not depend on which thread
  // draws.
  design.settings.contour.mode = TContourMode::Random;
  design.settings.shadow.on = true;
  design.settings.shadow.softness = 4;
  design.settings.bevel.on = true;
  design.settings.frame.style = TFrameStyle::Coloured;
  const TDibOwner here = Render(design);
  TDibOwner there;
  // The lambda captures by reference, so `there` may be read only after wait() returns, and the
  // thread object is deleted only after that.
  QThread* worker = QThread::create([&] { there = Render(design); });
  worker->start();
  worker->wait();
  delete worker;
  ASSERT_TRUE(here && there);
  EXPECT_TRUE(SamePixels(*here, *there));
}

TEST(RenderDesign, PictureHasTheDesignsSize) {
  TDesign design = DefaultDesign();
  ResizeDesign(design, 300, 120);
  const TDibOwner picture = Render(design);
  ASSERT_TRUE(picture);
  EXPECT_EQ(DibWidth(*picture), 300);
  EXPECT_EQ(DibHeight(*picture), 120);
}

TEST(RenderDesign, FailuresAreReportedNotCrashed) {
  struct Case {
    const char* what;
    std::function<void(TDesign&)> change;
    const char* message;
  };
  // Each case starts from a fresh default design and changes one thing, so the message must come
  // from that change alone. The text case is one character over the 100000 limit, and the envelope
  // case is twice the 1000000 pixel limit.
  const Case cases[] = {
      {"a texture file never loaded",
       [](TDesign& d) {
         d.settings.letters.kind = TSurfaceKind::OwnTexture;
         d.settings.letters.file = QStringLiteral("/nowhere/x.png");
       },
       "Could not open picture. (/nowhere/x.png: it was never loaded)"},
      {"a gallery index beyond the gallery",
       [](TDesign& d) {
         d.settings.background.kind = TSurfaceKind::Texture;
         // With the empty texture set the gallery has no entries, which is why the reported range
         // runs from 0 to -1.
         d.settings.background.galleryIndex = 3;
       },
       "background.texture: gallery index 3 is out of range 0 to -1"},
      {"an envelope too long to rasterise",
       [](TDesign& d) {
         d.envelope.top = {{0, 0}, {2000000, 0}};
       },
       "The envelope is too long to draw: a contour line may run at most 1000000 pixels. Make the envelope "
       "smaller."},
      {"too much text", [](TDesign& d) { d.settings.text.lines = {QString(100001, QLatin1Char('a'))}; },
       "The text is too long: at most 100000 characters."},
  };
  for (const Case& c : cases) {
    TDesign design = DefaultDesign();
    c.change(design);
    TMessage message;
    EXPECT_FALSE(Render(design, &message)) << c.what;
    EXPECT_EQ(message.text.toStdString(), c.message) << c.what;
  }
  // A colour surface may name a picture that is not loaded: it is not shown.
  TDesign design = DefaultDesign();
  // The letters stay a colour surface, so the unloaded file is never opened and the render
  // succeeds.
  design.settings.letters.file = QStringLiteral("/nowhere/x.png");
  EXPECT_TRUE(Render(design));
}

// A textured background with no gallery still renders. The checks read the blue byte at the
// top-left corner and the red byte at the bottom-right, both 0.
TEST(RenderDesign, TexturedSurfaceWithoutGalleryUsesTheBlackFallback) {
  TDesign design = DefaultDesign();
  design.settings.background.kind = TSurfaceKind::Texture;
  const TDibOwner picture = Render(design);
  ASSERT_TRUE(picture);
  EXPECT_EQ(PixelAt(*picture, 0, 0)[0], 0);
  EXPECT_EQ(PixelAt(*picture, 449, 199)[2], 0);
}

TEST(RenderDesign, LackOfMemoryIsReportedNotCrashed) {
  TMessage message;
  TDibOwner picture;
  {
    // The braces bound the limit object to this one render, so the design is built before it and
    // the checks run after it.
    const TAllocationLimit limit(1000);
    picture = Render(DefaultDesign(), &message);
  }
  EXPECT_FALSE(picture);
  EXPECT_EQ(message.text, QStringLiteral("Error: Not enough memory for this function!!!"));
}

// The lettering without its background: laid over the background colour
// again it gives the normal picture back, to within rounding.
TEST(RenderDesign, TransparentLetteringOverTheBackgroundIsTheNormalPicture) {
  TDesign design = DefaultDesign();
  TSettings& s = design.settings;
  s.background.colour = MakeColor(200, 180, 40);
  s.shadow.on = true;
  s.shadow.softness = 6;
  s.shadow.density = 60;
  s.bevel.on = true;
  s.contour.mode = TContourMode::Sine;
  const TDibOwner normal = Render(design);
  const QImage lettering = RenderTransparent(design, TTextureSet{});
  ASSERT_TRUE(normal);
  ASSERT_EQ(lettering.size(), QSize(450, 200));
  const TRgb k = SplitColor(s.background.colour);
  int worst = 0, clear = 0, solid = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 450; ++x) {
      const QRgb p = lettering.pixel(x, y);
      const int a = qAlpha(p);
      clear += a == 0;
      solid += a == 255;
      // Straight alpha blending with rounding. For f = 255, a = 128 and bg = 40: (32640 + 5080 +
      // 127) / 255 = 148.
      auto over = [a](int f, int bg) { return (f * a + bg * (255 - a) + 127) / 255; };
      const uint8_t* n = PixelAt(*normal, x, y);
      // The lettering is a QRgb, while the normal picture is in blue, green, red order, so blue is
      // compared with n[0] and red with n[2].
      worst = std::max({worst, std::abs(over(qBlue(p), k.blue) - n[0]),
                        std::abs(over(qGreen(p), k.green) - n[1]), std::abs(over(qRed(p), k.red) - n[2])});
    }
  // A tolerance of 2 allows for rounding on both sides of the comparison.
  EXPECT_LE(worst, 2);
  EXPECT_GT(clear, 20000);  // the background is gone
  EXPECT_GT(solid, 2000);   // the letters' insides are opaque
}

// The compositor's work is bounded up front: an envelope that would take
// minutes is refused with a message, an ordinary one is far from the bound.
TEST(RenderDesign, EnvelopeWorkIsBounded) {
  TLine top, bottom;
  top.SetPoints({{22, 10}, {428, 10}});
  bottom.SetPoints({{22, 190}, {428, 190}});
  top.Rasterize();
  bottom.Rasterize();
  // Flat lines from x 22 to 428 and y 10 to 190 give 407 columns by 181 rows, so the work is their
  // product, 73667.
  EXPECT_EQ(WarpWork(top, bottom, 450, 200), 407 * 181);

  TDesign zigzag = DefaultDesign();
  zigzag.settings.width = zigzag.settings.height = 9999;
  for (int i = 0; i < 100; ++i) {
    // One hundred points, 101 pixels apart, alternate between 0 and 9999, so the top and bottom
    // lines cross at every step and the warp work explodes.
    zigzag.envelope.top.push_back({i * 101, i % 2 ? 9999 : 0});
    zigzag.envelope.bottom.push_back({i * 101, i % 2 ? 0 : 9999});
  }
  // The first two points of each line are dropped; the remaining 98 keep the crossing pattern.
  zigzag.envelope.top.erase(zigzag.envelope.top.begin(), zigzag.envelope.top.begin() + 2);
  zigzag.envelope.bottom.erase(zigzag.envelope.bottom.begin(), zigzag.envelope.bottom.begin() + 2);
  TMessage message;
  EXPECT_FALSE(Render(zigzag, &message));
  EXPECT_TRUE(message.text.startsWith(QStringLiteral("The envelope is too large for this picture")))
      << message.text.toStdString();
}

// Every stage that splits its pictures over threads at once: the pass with
// every effect on, in an arched envelope, gives the same picture on one
// thread as on several.
TEST(RenderDesign, EveryEffectGivesTheSameBytesOnAnyNumberOfThreads) {
  TDesign design = DefaultDesign();
  TSettings& s = design.settings;
  s.bevel.on = true;
  s.bevel.threeRays = true;
  s.shadow.on = true;
  s.shadow.softness = 15;
  s.contour.mode = TContourMode::Sine;
  s.frame.style = TFrameStyle::Raised;
  ResizeDesign(design, 700, 300);
  design.envelope.top = {{30, 60}, {350, 10}, {670, 60}};
  TDibOwner one;
  // TScopedThreads sets the split count for its scope. The single-thread picture is kept as the
  // reference for 2 and 5 threads.
  for (int threads : {1, 2, 5}) {
    TScopedThreads split(threads);
    TDibOwner picture = Render(design);
    ASSERT_TRUE(picture);
    if (threads == 1) {
      one = std::move(picture);
      continue;
    }
    EXPECT_TRUE(SamePixels(*picture, *one)) << threads << " threads";
  }
}
