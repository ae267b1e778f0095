// The recipes of the program's own pictures: splash, about box, image
// buttons, result page, icon, gallery thumbnails and the brush cursor. Each
// one is a design rendered by the program's own pass (plus the frame styles
// and the envelope outline on top), so the pictures show what the program
// makes. Pure functions of the textures: no clock, no random seed.
#pragma once

#include <vector>

#include <QImage>
#include <QString>

#include "render/Textures.h"

namespace artgen {

struct TArtPicture {
  QString resource;  // ":/art/splash.png"
  QImage image;
};

// Reads the gallery textures the pictures use from dir (the source's
// surface/textures), in the order the recipes refer to them. False with
// *error naming a file that cannot be read.
bool LoadArtTextures(const QString& dir, TTextureSet& textures, QString* error);

// Every picture in a fixed order, or an empty list with *error saying which
// one failed (a texture the gallery lacks, no memory).
std::vector<TArtPicture> MakeAllArt(const TTextureSet& textures, QString* error);

// The freehand-drawing cursor: a brush drawn with paths, tip at the hot spot
// of app/ArtResources.h, transparent around it.
QImage BrushCursorImage();

}  // namespace artgen
