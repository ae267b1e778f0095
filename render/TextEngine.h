// Measures and draws multi-line text blocks, aliased, black on white.
//
// Qt lays every line out once, unhinted, at a reference size of one pixel per
// font unit (glyph choice, font fallback, mark placement). Every other size
// is that layout scaled: glyph positions by size / reference, line widths,
// ascent and descent scaled and rounded up to whole pixels. So measuring and
// drawing can never disagree, and measuring a size touches no font at all,
// which lets a fitting loop try hundreds of sizes in microseconds; only
// drawing loads the glyphs at the size drawn.
#pragma once

#include <tuple>
#include <vector>

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QSize>
#include <QString>
#include <QTextOption>

#include "model/Settings.h"

// FreeType takes sizes up to 16 bits, more than any picture side.
inline constexpr int kMaxTextPixelSize = 32767;

// The font of the text settings: family, bold, italic, never anti-aliased.
// The size is that of the settings' height (see TTextEngine::PixelSizeFor).
QFont MakeTextFont(const TTextSettings& settings);

class TTextEngine {
 public:
  // text: lines separated by a carriage return ('\r'); a line feed or a
  // "\r\n" pair breaks a line as well. The height starts at settings.fontHeight.
  TTextEngine(const QString& text, const TTextSettings& settings);

  // Font height as the window system counts it: negative = character height
  // in pixels, positive = cell height (ascent + descent) in pixels.
  void SetHeight(int height);
  int Height() const { return height_; }
  // Pixel size of the characters at the current height (at least 1).
  int PixelSize() const { return pixelSize_; }
  int PixelSizeFor(int height) const;

  int LineCount() const { return int(lines_.size()); }
  int LineHeight() const { return ascent_ + descent_; }
  int Ascent() const { return ascent_; }
  // Width of one line at the current height, in whole pixels.
  int LineWidth(int line) const { return lines_[size_t(line)].width; }
  // The block at the current height: the widest line by all lines.
  QSize Measure() const { return block_; }

  // Draws the block in black into the block that starts at (x, y): every
  // line starts at the top of its own row, and lines shorter than the widest
  // are placed inside the block by the alignment. Nothing else is touched.
  void Draw(QImage& image, int x, int y, TAlign align) const;
  // Left edge of a line relative to the block's left edge.
  int LineOffset(int line, TAlign align) const;

  // Every glyph as laid out at the reference size: its line, font, glyph
  // index and position in 1/64 pixel (x from the line's start, y from the
  // baseline), in no particular order. For checking the layout.
  struct TPlacedGlyph {
    int line = 0;
    QString font;  // family and style
    quint32 glyph = 0;
    qint64 x64 = 0, y64 = 0;
    bool operator<(const TPlacedGlyph& o) const {
      return std::tie(line, x64, y64, glyph, font) < std::tie(o.line, o.x64, o.y64, o.glyph, o.font);
    }
    bool operator==(const TPlacedGlyph& o) const {
      return std::tie(line, x64, y64, glyph, font) == std::tie(o.line, o.x64, o.y64, o.glyph, o.font);
    }
  };
  std::vector<TPlacedGlyph> PlacedGlyphs() const;
  // A line's width at the reference size, in 1/64 pixel.
  qint64 LineWidth64(int line) const { return lines_[size_t(line)].width64; }
  int ReferencePixelSize() const { return refSize_; }

 private:
  // One run of glyphs in one font, as Qt laid it out at the reference size:
  // positions relative to the line's origin on the baseline, in 1/64 pixel.
  struct TRun {
    int font = 0;  // index into fonts_
    QList<quint32> glyphs;
    std::vector<qint64> x64, y64;
  };
  struct TLineLayout {
    std::vector<TRun> runs;
    qint64 width64 = 0;  // at the reference size
    int width = 0;       // at the current size
  };
  int FontIndex(const QRawFont& font);
  void LayOutLine(const QString& lineText, const QFont& font, const QTextOption& option, TLineLayout& line);
  void Relayout();

  int refSize_ = 2048;           // pixel size of the reference layout
  std::vector<QRawFont> fonts_;  // the fonts the runs use, at the reference size
  std::vector<TLineLayout> lines_;
  qint64 ascent64_ = 0, descent64_ = 0;  // of the text's own font at the reference size
  double cellPerPixel_ = 1;              // (ascent + descent) per pixel of character height
  int height_ = 0;
  int pixelSize_ = 0;
  int ascent_ = 0, descent_ = 0;
  QSize block_;
};
