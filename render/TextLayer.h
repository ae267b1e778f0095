// Builds the coloured text layer (TextDib) and its coverage (MaskDib) from the
// text, surface, 3D border, contour and shadow settings.
#pragma once

#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

#include "effects/Bevel.h"
#include "model/Settings.h"
#include "render/Pictures.h"
#include "render/TextEngine.h"

// Where the layer's pieces go, worked out before anything is drawn.
struct TTextLayerGeometry {
  QString text;  // the lines joined by '\r', a space if empty
  TAlign align = TAlign::Left;
  int textWidth = 0, textHeight = 0;  // the block at the memo's font height
  int width = 0, height = 0;          // the layer
  bool sizeRaised = false;            // a side came out 0 and was raised to 1
  int ox = 0, oy = 0;                 // where the letters are drawn
  int mx = 0, my = 0;                 // room kept free for the shadow
  int fittedHeight = 0;               // font height after fitting (negative)
  int sx = 0, sy = 0;                 // where the shadow text is drawn
};

QString LayerText(const QStringList& lines);

// The layer's size for a text block of tw x th: its longer side is the work
// area's width, its aspect that of the block. A side that would be 0 (a very
// long line, or a block of empty lines) becomes 1, and *raised says so.
QSize LayerSize(int workWidth, int tw, int th, bool* raised = nullptr);

// Grows the font one pixel at a time while the block still fits into
// availWidth x availHeight, then takes the last step back. Starts from the
// engine's height, leaves the engine at the result and returns it.
int FitFontHeight(TTextEngine& engine, int availWidth, int availHeight);

// Text, alignment, size, shadow room and fitted font; leaves the engine (made
// from the settings' text) at the fitted height.
TTextLayerGeometry TextLayerGeometry(const TSettings& settings, TTextEngine& engine);
TTextLayerGeometry TextLayerGeometry(const TSettings& settings);

// Blue level of a shadow of the given density in percent: 255 is no shadow.
int ShadowShade(int density);

// The grid in which one surface tile is laid over a layer of width x height:
// columns x rows tiles, one row and one column more than needed to cover it,
// tile (i, j) with its top-left corner at (i * tileWidth, j * tileHeight).
// Empty for a tile without pixels. Positions are worked out when needed, so
// a tiny tile over a large layer costs no memory.
struct TTileGrid {
  int columns = 0, rows = 0;
  int tileWidth = 0, tileHeight = 0;
  QPoint At(int column, int row) const { return QPoint(column * tileWidth, row * tileHeight); }
};
TTileGrid SurfaceTileGrid(int width, int height, int tileWidth, int tileHeight);
// ANDs a 24-bit tile into a 24-bit picture at every position of that grid.
void AndSurfaceTiles(const TDib& target, const TDib& tile);

// A 24-bit copy of a texture of any depth (colours through its table). An
// empty texture gives the 10 x 10 black picture the surface chooser falls
// back to. Bits is nullptr only when memory runs out.
TDibOwner SurfaceTexture24(const TDib& texture);

// The 3D border passes in the order they run: three rays or one.
std::vector<TBevelParams> BevelPassParams(const TSettings& settings);

void RenderText(const TSettings& settings, TPictures& pictures);
