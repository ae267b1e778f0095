#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "render/Textures.h"
#include "support/DibTestUtil.h"
#include "surface/Gallery.h"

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

// A gallery of files decodes an entry only when asked, and gives the same
// pictures, in the same order, as the gallery read whole.
TEST(TextureSet, FileGalleryDecodesOnDemandTheSamePictures) {
  const QString dir = QStringLiteral(ZINTARA_TEST_DATA "/../../surface/textures");
  const QStringList files = TextureGalleryFiles(dir);
  std::vector<TDibOwner> whole = LoadTextureGallery(dir);
  ASSERT_EQ(size_t(files.size()), whole.size());
  const TTextureSet lazy = TTextureSet::FromFiles(files);
  ASSERT_EQ(lazy.GalleryCount(), int(whole.size()));
  for (int i = 0; i < lazy.GalleryCount(); ++i)
    EXPECT_TRUE(SamePixels(lazy.GalleryEntry(i), *whole[size_t(i)])) << i;
  // A copy shares the decoded pictures.
  const TTextureSet copy = lazy;
  EXPECT_EQ(copy.GalleryEntry(3).Bits, lazy.GalleryEntry(3).Bits);

  // Too few files: blank entries pad it; a file that cannot be read at all is
  // no entry; one that goes bad after it was listed is an empty record.
  QTemporaryDir tmp;
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(ZINTARA_TEST_DATA "/tiny.gif"), tmp.filePath(QStringLiteral("tex1.gif"))));
  QFile junk(tmp.filePath(QStringLiteral("tex2.gif")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  const QStringList few = TextureGalleryFiles(tmp.path());
  ASSERT_EQ(few.size(), 1);
  const TTextureSet padded = TTextureSet::FromFiles(few);
  ASSERT_EQ(padded.GalleryCount(), 2);
  EXPECT_EQ(DibWidth(padded.GalleryEntry(1)), 256);
  ASSERT_TRUE(QFile::remove(few[0]));
  EXPECT_EQ(padded.GalleryEntry(0).Bits, nullptr);
}
