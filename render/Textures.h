// The texture pictures designs refer to: the gallery by index and own
// pictures by path.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "image/Rastiq.h"
#include "model/Settings.h"

// Which surface a texture is for: the two start with different gallery entries.
enum class TSurfaceRole { Letters, Background };

// Copies share the pictures, which never change once added, so a copy can go
// to a pass on another thread while the window keeps its own.
class TTextureSet {
 public:
  TTextureSet() = default;
  // A gallery of pictures already decoded.
  explicit TTextureSet(std::vector<TDibOwner> gallery);
  // A gallery of files (TextureGalleryFiles), each decoded the first time it
  // is asked for, so a render reads only the entries its design shows. Padded
  // with blank entries to the gallery's least size.
  static TTextureSet FromFiles(const QStringList& files);

  int GalleryCount() const { return gallery_ ? int(gallery_->size()) : 0; }
  // Entry i, or an empty record outside the gallery (or for a file that did
  // not decode after all).
  TDib GalleryEntry(int i) const;

  // Keeps a picture loaded from path (an own texture); replaces one kept
  // under the same path.
  void AddPicture(const QString& path, TDibOwner picture);
  bool HasPicture(const QString& path) const { return pictures_.count(path) != 0; }

  // The texture a surface shows when it is textured: its picture file, its
  // gallery entry, or without either the start entry (the first for the
  // letters, the last for the background; an empty record when there is no
  // gallery). False with *error set when the file was never added or the
  // index is outside the gallery.
  bool SurfaceTexture(const TSurfaceSettings& surface, TSurfaceRole role, TDib& out,
                      QString* error = nullptr) const;

 private:
  struct TEntry {
    QString file;  // decoded on first use; empty for a picture given whole
    std::once_flag decoded;
    TDibOwner picture;
  };
  // Entries are decoded at most once, whichever thread asks first.
  std::shared_ptr<std::vector<TEntry>> gallery_;
  std::map<QString, std::shared_ptr<const TDibOwner>> pictures_;
};
