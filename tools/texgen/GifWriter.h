// A compact GIF89a writer: median-cut colour reduction to one global colour
// table of at most 256 entries and LZW-compressed pixels. Qt reads GIF but
// does not write it.
#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace texgen {

struct TIndexedImage {
  int width = 0;
  int height = 0;
  std::vector<QRgb> palette;     // at most 256 colours
  std::vector<uint8_t> indices;  // width x height, rows top to bottom
};

// Reduces an image to at most maxColours colours. Pictures that already have
// few enough keep their colours exactly. ditherLevels > 0 adds an 8 x 8
// ordered dither of that many levels per channel before the nearest colour is
// chosen; it tiles seamlessly when the size is a multiple of 8.
TIndexedImage Quantize(const QImage& image, int maxColours = 256, double ditherLevels = 0);

// The whole GIF89a file: header, global colour table, one image, trailer.
QByteArray EncodeGif(const TIndexedImage& image);

// Writes EncodeGif's bytes; false with *error set when the file cannot be written.
bool WriteGif(const QString& path, const TIndexedImage& image, QString* error);

}  // namespace texgen
