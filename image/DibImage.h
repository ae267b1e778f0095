// Conversions between the picture record and QImage (top-down rows).
#pragma once

#include <QImage>

#include "image/PngWriter.h"
#include "model/Dib.h"

// A deep QImage of the picture: Format_RGB888 for 24 and 32 bits (alpha
// dropped), Format_Indexed8 with the colour table for 8 bits and fewer.
// A null image when the record is empty or memory runs out.
QImage DibToQImage(const TDib& dib);

// Writes the first count pixels of picture line yFromTop as blue, green, red,
// looking indexed pixels up in the colour table (an index beyond it is
// black). Depths other than 1, 4, 8, 24 and 32 give black.
void DibLineToBgr(const TDib& dib, int yFromTop, int count, uint8_t* out);

// A 24-bit copy of a picture of any readable depth; Bits is nullptr for an
// empty picture, another depth, or when memory runs out.
TDib DibTo24(const TDib& dib);

// A new 24-bit picture of the image's size; Bits is nullptr on failure.
TDib QImageToDib24(const QImage& image);

// Copies an image of the picture's size into an existing 24-bit picture.
// Returns false when the sizes differ.
bool CopyQImageIntoDib24(const QImage& image, const TDib& dib);

// Writes the picture to a file in the format its extension names (png, bmp,
// jpg/jpeg, or any other format Qt writes). The file is replaced whole or left
// untouched; *error says why when it fails, with the system's reason. A path
// that names a folder, a device, a pipe or a socket is refused (see
// CheckOutputPath). compression is the PNG level, 0 (stored) to 9 (tightest);
// other formats ignore it; JPEG is written at quality 90.
bool SaveDibFile(const TDib& dib, const QString& path, QString* error,
                 int compression = kDefaultPngCompression);
// The same for a picture with transparency (ARGB): the lettering alone.
bool SaveImageFile(const QImage& image, const QString& path, QString* error,
                   int compression = kDefaultPngCompression);
// The format SaveDibFile would use for path, or an empty one if none fits.
QByteArray DibSaveFormat(const QString& path);
