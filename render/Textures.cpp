#include "render/Textures.h"

TTextureSet::TTextureSet(std::vector<TDibOwner> gallery)
    : gallery_(std::make_shared<const std::vector<TDibOwner>>(std::move(gallery))) {}

TDib TTextureSet::GalleryEntry(int i) const {
  if (i < 0 || i >= GalleryCount()) return TDib{};
  return (*gallery_)[size_t(i)].get();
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
    out = count > 0 ? (*gallery_)[role == TSurfaceRole::Letters ? 0 : size_t(count - 1)].get() : TDib{};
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
  out = (*gallery_)[size_t(index)].get();
  return true;
}
