#include "surface/Gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

constexpr int kBlankSide = 256;
constexpr int kFallbackSide = 10;

}  // namespace

QString ProgramDir() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

QString TextureDir() {
  const QStringList candidates{ProgramDir(), ProgramDir() + QStringLiteral("../share/zintara/textures/"),
#ifdef ZINTARA_INSTALLED_TEXTURES
                               QStringLiteral(ZINTARA_INSTALLED_TEXTURES "/")
#endif
  };
  for (const QString& dir : candidates)
    if (!QDir(dir).entryList({QStringLiteral("tex*.gif")}, QDir::Files).isEmpty())
      return QDir::cleanPath(dir) + QLatin1Char('/');
  return QString();
}

namespace {

QStringList GalleryNames(const QDir& folder) {
  // All attributes: hidden and system files count too; folders are listed
  // and then skipped, so they still take their turn between files. Without
  // QDir::CaseSensitive the pattern ignores case. Sorted by name, ignoring
  // case: Linux lists a folder in no stable order, and a design names its
  // texture by gallery index, so the order must be the same on every machine.
  return folder.entryList({QStringLiteral("tex*.gif")},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
}

}  // namespace

TDib BlankGalleryEntry() {
  TDib blank;
  newdib(blank, kBlankSide, kBlankSide, 24, nullptr, 0);
  return blank;
}

QStringList TextureGalleryFiles(const QString& dir) {
  const QDir folder(dir);
  QStringList files;
  for (const QString& name : GalleryNames(folder)) {
    const QString path = folder.filePath(name);
    if (!QFileInfo(path).isFile()) continue;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead()) files << path;
  }
  return files;
}

std::vector<TDibOwner> LoadTextureGallery(const QString& dir, const std::function<void()>& betweenFiles) {
  std::vector<TDibOwner> textures;
  const QDir folder(dir);
  for (const QString& name : GalleryNames(folder)) {
    if (betweenFiles) betweenFiles();
    const QString path = folder.filePath(name);
    if (QFileInfo(path).isDir()) continue;
    TDib picture;
    OpenDib(picture, path);
    if (picture.Bits) textures.emplace_back(picture);
  }
  while (textures.size() < kMinimumGalleryEntries) textures.emplace_back(BlankGalleryEntry());
  return textures;
}

TDib TextureCopy(const TDib& entry) {
  TDib copy = MakeDIBCopy(entry);
  if (!copy.Bits) newdib(copy, kFallbackSide, kFallbackSide, 24, nullptr, 0);
  return copy;
}
