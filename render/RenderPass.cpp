/*
 * Runs one render pass into a caller-held TPictures: it ensures a white result picture of the
 * settings' size, rebuilds the text layer and mask, composes them into ResultDib along the lines,
 * then softens it. ResultDib is kept across passes while its size matches.
 */
#include "render/RenderPass.h"

#include <cstring>

#include "image/DibFilter.h"
#include "render/Compositor.h"
#include "render/TextLayer.h"

bool EnsureResultDib(const TSettings& settings, TPictures& pictures) {
  if (pictures.ResultDib && DibWidth(*pictures.ResultDib) == settings.width &&
      DibHeight(*pictures.ResultDib) == settings.height)
    return true;
  TDib d;
  newdib(d, settings.width, settings.height, 24, nullptr, 0);
  if (!d.Bits) return false;
  // Writing 255 to every byte, row padding included, gives a white sheet.
  std::memset(d.Bits, 255, d.Info->biSizeImage);
  pictures.ResultDib.reset(d);
  return true;
}

bool RunRenderPass(const TSettings& settings, TPictures& pictures, const TLines& lines, TMessage* message) {
  if (!EnsureResultDib(settings, pictures)) {
    if (message)
      *message = TMessage{QString::fromLatin1(msg::kErrorTitle), QString::fromLatin1(msg::kNoMemoryFunction)};
    return false;
  }
  // Freed first, so a failed rebuild leaves them empty and the check below stops the pass instead
  // of using the old layer.
  pictures.TextDib.reset();
  pictures.MaskDib.reset();
  RenderText(settings, pictures);
  if (!pictures.TextDib || !pictures.MaskDib) {
    // Without a layer there is nothing to bend; say so rather than show a stale picture.
    if (message)
      *message = TMessage{QString::fromLatin1(msg::kErrorTitle), QString::fromLatin1(msg::kNoMemoryFunction)};
    return false;
  }
  RenderDib(settings, pictures, lines);
  return DibFilter(*pictures.ResultDib, SoftenFilter, message);
}
