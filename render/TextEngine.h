// Measures and draws multi-line text blocks, aliased, black on white.
//
// The block is laid out by our own rules so that measuring and drawing can
// never disagree: Qt shapes each line once (glyph choice, font fallback), the
// font's design metrics are read once, and from then on every size is plain
// arithmetic: each glyph advances by its design width scaled to the pixel
// size, and ascent and descent are the design values scaled and rounded up.
// Measuring a size touches no font at all, which is what lets a fitting loop
// try hundreds of sizes in microseconds; only drawing loads the glyphs.
#pragma once

#include <vector>

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QSize>
#include <QString>

#include "render/Settings.h"

enum class TTextAlign { Left = 0, Center = 1, Right = 2 };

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
  void Draw(QImage& image, int x, int y, TTextAlign align) const;
  // Left edge of a line relative to the block's left edge.
  int LineOffset(int line, TTextAlign align) const;

 private:
  // A font and the size at which its design metrics were read: its units per
  // em, so that the metrics are the font's own whole units.
  struct TFace {
    QRawFont font;
    int refSize = 0;
  };
  struct TRun {
    int face = 0;  // index into faces_
    QList<quint32> glyphs;
    std::vector<qint64> advances64;  // at the face's refSize, in 1/64 pixel
    qint64 width64 = 0;
  };
  struct TLineLayout {
    std::vector<TRun> runs;
    int width = 0;  // at the current size
  };
  int FaceIndex(const QRawFont& font);
  double Scale(const TFace& face) const { return pixelSize_ / (64.0 * face.refSize); }
  void Relayout();

  QFont font_;
  std::vector<TFace> faces_;  // first the font itself (it gives the line metrics), then fallbacks
  std::vector<TLineLayout> lines_;
  qint64 ascent64_ = 0, descent64_ = 0;  // of the first face at its refSize
  double cellPerPixel_ = 1;              // (ascent + descent) per pixel of character height
  int height_ = 0;
  int pixelSize_ = 0;
  int ascent_ = 0, descent_ = 0;
  QSize block_;
};
