// A whole render of a fuzzed design at a small size.
//
// This is the one target that knows how a design is rendered: RenderOnce
// below is the only place to change when the render entry changes.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "designfile/DesignFile.h"
#include "fuzz/FuzzSupport.h"
#include "render/RenderDesign.h"

namespace {

// Keeps one input quick: a picture of at most 120 x 60 and a short text.
void MakeSmall(TDesign& design) {
  TSettings& s = design.settings;
  if (s.width > 120 || s.height > 60) ResizeDesign(design, std::min(s.width, 120), std::min(s.height, 60));
  QString all = s.text.lines.join(QLatin1Char('\n'));
  if (all.size() > 64) s.text.lines = all.left(64).split(QLatin1Char('\n'));
  // Picture files are not read: the fuzzer must not wander the disk.
  for (TSurfaceSettings* surface : {&s.letters, &s.background}) surface->file.clear();
}

void RenderOnce(const TDesign& design) {
  // A small gallery of two depths, so textured surfaces and the 3D border's
  // background texture are exercised without reading any file.
  static const TTextureSet textures = [] {
    std::vector<TDibOwner> gallery;
    TDib texture;
    newdib(texture, 7, 5, 24, nullptr, 0);
    gallery.emplace_back(texture);
    newdib(texture, 5, 3, 8, nullptr, 0);
    gallery.emplace_back(texture);
    return TTextureSet(std::move(gallery));
  }();
  TMessage message;
  RenderDesign(design, textures, &message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  InitFuzzing(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDesign design;
  QString error;
  if (!ParseDesign(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                   QStringLiteral("/nonexistent"), design, &error))
    return 0;
  MakeSmall(design);
  RenderOnce(design);
  return 0;
}
