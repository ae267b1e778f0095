// Measures and draws multi-line text blocks, aliased, black on white.
//
// The block is laid out by our own rules so that measuring and drawing can
// never disagree: Qt shapes each line once (glyph choice, font fallback), and
// from then on every glyph advances by its design width scaled to the current
// pixel size. Measuring a new size only rescales the fonts already found,
// which is what makes a font-fitting loop of hundreds of sizes cheap.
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
  struct TRun {
    int font = 0;  // index into fonts_
    QList<quint32> glyphs;
    QList<QPointF> advances;  // at the current pixel size
    double width = 0;
  };
  struct TLineLayout {
    std::vector<TRun> runs;
    int width = 0;
  };
  int FontIndex(const QRawFont& font);
  void Relayout();

  QFont font_;
  std::vector<QRawFont> fonts_;  // first the font itself (it gives the line metrics), then fallbacks
  std::vector<TLineLayout> lines_;
  double cellPerPixel_ = 1;  // (ascent + descent) per pixel of character height
  int height_ = 0;
  int pixelSize_ = 0;
  int ascent_ = 0, descent_ = 0;
  QSize block_;
};
