// Design files: every setting of a design, its envelope and its picture size
// as versioned JSON, so designs can be kept, scripted and rendered headless.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "deform/Lines.h"
#include "image/Rastiq.h"
#include "render/Pictures.h"
#include "render/Settings.h"

inline constexpr int kDesignVersion = 1;
// An envelope line may not rasterise to more samples than this; it keeps a
// hostile file from making the renderer allocate without bound.
inline constexpr long long kMaxEnvelopeSamples = 1000000;
inline constexpr int kMaxEnvelopeVertices = 10000;
inline constexpr int kMaxCoordinate = 100000;

struct TDesign {
  TSettings settings;
  TLine top;  // vertices as in the file, rasterised
  TLine bottom;
  bool hasEnvelope = false;  // false: the start envelope of the picture size
};

// The start design: every start value, the start envelope for 450 x 200.
TDesign DefaultDesign();

// Parses a design. Omitted keys take their start values. Unknown keys, wrong
// types and out-of-range values fail with a message that names the key (and
// the range); out is only changed on success. Relative texture paths are
// resolved against baseDir.
bool ParseDesign(const QByteArray& json, const QString& baseDir, TDesign& out, QString* error);
bool LoadDesignFile(const QString& path, TDesign& out, QString* error);

QByteArray DesignToJson(const TDesign& design);

// Changes the picture size; the envelope is scaled along (truncating).
void ResizeDesign(TDesign& design, int width, int height);

// Names used in the file for the enumerated settings.
QString AlignName(int align);
QString SurfaceKindName(TSurfaceKind kind);
QString ContourModeName(int mode);
QString ProfileName(int profile);

// Puts the design's texture pictures into pictures: the start textures (entry
// 0 for the letters, the last entry for the background), then the gallery
// entry or picture file the design names. Fails, changing nothing, when an
// index is outside the gallery or a file cannot be opened.
bool LoadDesignTextures(const TDesign& design, const std::vector<TDibOwner>& gallery, TPictures& pictures,
                        QString* error);
