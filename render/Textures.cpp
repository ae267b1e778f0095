/*
 * Keeps the surface textures a render pass can use: a shared gallery whose entries are decoded
 * from file on first request, and pictures added under their paths. SurfaceTexture picks a picture
 * for the letters or the background by path or by gallery index, and writes any failure into
 * error.
 */
#include "render/Textures.h"

#include <algorithm>

#include "surface/Gallery.h"

TTextureSet::TTextureSet(std::vector<TDibOwner> gallery)
    : gallery_(std::make_shared<std::vector<TEntry>>(gallery.size())) {
  for (size_t i = 0; i < gallery.size(); ++i) (*gallery_)[i].picture = std::move(gallery[i]);
}

TTextureSet TTextureSet::FromFiles(const QStringList& files) {
  TTextureSet set;
  // There are always at least kMinimumGalleryEntries entries. Those past the file list get a blank
  // picture and no file, so decoding leaves them as they are.
  const size_t count = std::max<size_t>(size_t(files.size()), kMinimumGalleryEntries);
  set.gallery_ = std::make_shared<std::vector<TEntry>>(count);
  for (size_t i = 0; i < count; ++i) {
    if (i < size_t(files.size()))
      (*set.gallery_)[i].file = files[qsizetype(i)];
    else
      (*set.gallery_)[i].picture.reset(BlankGalleryEntry());
  }
  return set;
}

TDib TTextureSet::GalleryEntry(int i) const {
  if (i < 0 || i >= GalleryCount()) return TDib{};
  TEntry& e = (*gallery_)[size_t(i)];
  // call_once decodes each entry at most once, even when several threads ask at the same time.
  std::call_once(e.decoded, [&e] {
    if (e.file.isEmpty()) return;
    TDib picture;
    OpenDib(picture, e.file);
    e.picture.reset(picture);
  });
  return e.picture.get();
}

void TTextureSet::AddPicture(const QString& path, TDibOwner picture) {
  pictures_[path] = std::make_shared<const TDibOwner>(std::move(picture));
}

bool TTextureSet::SurfaceTexture(const TSurfaceSettings& surface, TSurfaceRole role, TDib& out,
                                 QString* error) const {
  if (!surface.file.isEmpty()) {
    const auto it = pictures_.find(surface.file);
    if (it == pictures_.end()) {
      if (error)
        *error = QStringLiteral("%1 (%2: it was never loaded)")
                     .arg(QString::fromLatin1(msg::kCouldNotOpenPicture), surface.file);
      return false;
    }
    out = it->second->get();
    return true;
  }
  const int count = GalleryCount();
  int index = surface.galleryIndex;
  if (index < 0) {
    // No gallery at all: the pass falls back as for an unreadable texture.
    out = GalleryEntry(role == TSurfaceRole::Letters ? 0 : count - 1);
    return true;
  }
  if (index >= count) {
    if (error)
      *error =
          QStringLiteral("%1.texture: gallery index %2 is out of range 0 to %3")
              .arg(role == TSurfaceRole::Letters ? QLatin1String("letters") : QLatin1String("background"))
              .arg(surface.galleryIndex)
              .arg(count - 1);
    return false;
  }
  out = GalleryEntry(index);
  return true;
}
