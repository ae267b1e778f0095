#include <gtest/gtest.h>

#include "render/Textures.h"
#include "support/DibTestUtil.h"

namespace {

TTextureSet ThreeEntries() {
  std::vector<TDibOwner> gallery;
  for (int i = 0; i < 3; ++i) gallery.push_back(SolidDib24(4 + i, 4, uint8_t(i), 0, 0));
  return TTextureSet(std::move(gallery));
}

TSurfaceSettings Surface(int galleryIndex = -1, const QString& file = {}) {
  return TSurfaceSettings{TSurfaceKind::Texture, kWhite, galleryIndex, file};
}

}  // namespace

// Without a reference the letters start with the first entry and the
// background with the last; an index or a file names its own picture.
TEST(TextureSet, ResolvesEverySurfaceReference) {
  TTextureSet set = ThreeEntries();
  set.AddPicture(QStringLiteral("/p/own.png"), SolidDib24(9, 9, 7, 7, 7));
  const struct {
    TSurfaceSettings surface;
    TSurfaceRole role;
    int width;
  } cases[] = {
      {Surface(), TSurfaceRole::Letters, 4},
      {Surface(), TSurfaceRole::Background, 6},
      {Surface(1), TSurfaceRole::Background, 5},
      {Surface(-1, QStringLiteral("/p/own.png")), TSurfaceRole::Letters, 9},
  };
  for (const auto& c : cases) {
    TDib out;
    ASSERT_TRUE(set.SurfaceTexture(c.surface, c.role, out));
    EXPECT_EQ(DibWidth(out), c.width);
  }
  // Copies share the pictures: a pass on another thread reads the same memory.
  const TTextureSet copy = set;
  TDib a, b;
  set.SurfaceTexture(Surface(2), TSurfaceRole::Letters, a);
  copy.SurfaceTexture(Surface(2), TSurfaceRole::Letters, b);
  EXPECT_EQ(a.Bits, b.Bits);
}

TEST(TextureSet, MissingReferencesFailWithAMessage) {
  const TTextureSet set = ThreeEntries();
  TDib out;
  QString error;
  EXPECT_FALSE(set.SurfaceTexture(Surface(3), TSurfaceRole::Letters, out, &error));
  EXPECT_EQ(error, QStringLiteral("letters.texture: gallery index 3 is out of range 0 to 2"));
  EXPECT_FALSE(
      set.SurfaceTexture(Surface(-1, QStringLiteral("/p/x.gif")), TSurfaceRole::Background, out, &error));
  EXPECT_EQ(error, QStringLiteral("Could not open picture. (/p/x.gif: it was never loaded)"));
  // No gallery at all: the start texture is an empty record, for the pass's fallback.
  EXPECT_TRUE(TTextureSet().SurfaceTexture(Surface(), TSurfaceRole::Background, out));
  EXPECT_EQ(out.Bits, nullptr);
}
