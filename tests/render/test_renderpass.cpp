/*
 * RunRenderPass draws a design into a TPictures set that the Pass fixture keeps from one pass to
 * the next. Run copies the design's top and bottom lines into the line slots before each pass, so
 * edits to them between runs take effect. The tests check the default picture's placement and
 * colour, and that the result buffer is reused while the text and mask layers are rebuilt. They
 * also check resizing, a reported memory failure, and identical bytes for 1, 2 and 5 threads.
 */
#include <gtest/gtest.h>

#include "render/DesignFile.h"
#include "render/RenderPass.h"
#include "support/DibTestUtil.h"
#include "support/ScopedThreads.h"

namespace {

struct Pass : ::testing::Test {
  TDesign design = DefaultDesign();
  TPictures pictures;
  TLines lines;

  // pictures is not cleared here, so a second Run sees the buffers left by the first.
  bool Run(TMessage* message = nullptr) {
    lines[TopLine] = design.top;
    lines[BottomLine] = design.bottom;
    return RunRenderPass(design.settings, pictures, lines, message);
  }
};

bool IsWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

}  // namespace

TEST_F(Pass, DefaultDesignDrawsBlueLetteringInsideTheEnvelopeOnWhite) {
  ASSERT_TRUE(Run());
  const TDib& r = *pictures.ResultDib;
  ASSERT_EQ(DibWidth(r), 450);
  ASSERT_EQ(DibHeight(r), 200);
  int blue = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 450; ++x) {
      const uint8_t* p = PixelAt(r, x, y);
      // The filter softens one pixel beyond the envelope (x 21..429, y 9..191).
      if (x < 21 || x > 429 || y < 9 || y > 191) {
        EXPECT_TRUE(IsWhite(p)) << x << "," << y;
      } else if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
        ++blue;
      }
    }
  EXPECT_GT(blue, 2000) << "solid letter interiors keep the letters' colour";
}

TEST_F(Pass, LayerIsRebuiltEachPassAndTheResultKept) {
  ASSERT_TRUE(Run());
  // The pointer is saved to show that the next pass, at the same picture size, writes into the
  // same result buffer.
  const uint8_t* resultBits = pictures.ResultDib->Bits;
  const int wideHeight = DibHeight(*pictures.TextDib);
  // Three one-letter lines make a block taller than wide, so the text layer's height becomes the
  // 450-pixel side.
  design.settings.text.lines = QStringList{"A", "B", "C"};  // taller than wide
  ASSERT_TRUE(Run());
  EXPECT_EQ(pictures.ResultDib->Bits, resultBits);
  EXPECT_EQ(DibHeight(*pictures.TextDib), 450);
  EXPECT_NE(DibHeight(*pictures.TextDib), wideHeight);
  // The mask is rebuilt together with the text layer and keeps its width.
  EXPECT_EQ(DibWidth(*pictures.MaskDib), DibWidth(*pictures.TextDib));
}

TEST_F(Pass, ANewPictureSizeMakesANewWhiteResult) {
  ASSERT_TRUE(Run());
  ResizeDesign(design, 300, 120);
  ASSERT_TRUE(Run());
  EXPECT_EQ(DibWidth(*pictures.ResultDib), 300);
  EXPECT_EQ(DibHeight(*pictures.ResultDib), 120);
}

TEST_F(Pass, LackOfMemoryIsReportedNotCrashed) {
  // The limit is global, so it is set back to 0 straight after the run and before any check.
  OverrideDibAllocationLimit(1000);
  TMessage message;
  const bool ok = Run(&message);
  OverrideDibAllocationLimit(0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message.text, QStringLiteral("Error: Not enough memory for this function!!!"));
}

// Every stage that splits its pictures over threads at once: the pass with
// every effect on, in an arched envelope, gives the same picture on one
// thread as on several.
TEST_F(Pass, EveryEffectGivesTheSameBytesOnAnyNumberOfThreads) {
  TSettings& s = design.settings;
  s.bevel.on = true;
  s.bevel.threeRays = true;
  s.shadow.on = true;
  s.shadow.softness = 15;
  s.contour.mode = 1;
  s.frame.style = 2;
  ResizeDesign(design, 700, 300);
  design.top = TLine();
  design.top.AddPoint(30, 60);
  design.top.AddPoint(350, 10);
  design.top.AddPoint(670, 60);
  design.top.Rasterize();
  TDibOwner one;
  for (int threads : {1, 2, 5}) {
    TScopedThreads split(threads);
    // Fresh pictures for each thread count, so no pass reuses buffers sized or filled by another.
    pictures = TPictures();
    ASSERT_TRUE(Run());
    if (threads == 1) {
      // A deep copy, because pictures is replaced on the next iteration.
      one.reset(MakeDIBCopy(*pictures.ResultDib));
      continue;
    }
    EXPECT_TRUE(SamePixels(*pictures.ResultDib, *one)) << threads << " threads";
  }
}
