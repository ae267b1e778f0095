#include "render/RenderDesign.h"

#include <cstring>

#include "deform/Lines.h"
#include "image/DibFilter.h"
#include "render/Compositor.h"
#include "render/Pictures.h"
#include "render/TextLayer.h"

namespace {

constexpr int kFallbackSide = 10;

bool Fail(TMessage* message, const QString& text) {
  if (message) *message = TMessage{QString::fromLatin1(msg::kErrorTitle), text};
  return false;
}

bool NoMemory(TMessage* message) { return Fail(message, QString::fromLatin1(msg::kNoMemoryFunction)); }

// The surface's texture, or the 10 x 10 black picture the surface chooser
// falls back to when it has none.
bool Texture(const TSurfaceSettings& surface, TSurfaceRole role, const TTextureSet& textures, TDib& out,
             TDibOwner& fallback, TMessage* message) {
  QString error;
  if (!textures.SurfaceTexture(surface, role, out, &error)) return Fail(message, error);
  if (out.Bits) return true;
  TDib blank;
  newdib(blank, kFallbackSide, kFallbackSide, 24, nullptr, 0);
  fallback.reset(blank);
  out = blank;
  return out.Bits != nullptr || NoMemory(message);
}

bool EnvelopeLine(const std::vector<TPoint>& points, TLine& line, TMessage* message) {
  if (EnvelopeSampleCount(points) > kMaxEnvelopeSamples)
    return Fail(message, QStringLiteral("The envelope is too long to draw: a contour line may run at most "
                                        "%1 pixels. Make the envelope smaller.")
                             .arg(kMaxEnvelopeSamples));
  line.SetPoints(points);
  line.Rasterize();
  return true;
}

}  // namespace

TDibOwner RenderDesign(const TDesign& design, const TTextureSet& textures, TMessage* message) {
  const TSettings& settings = design.settings;
  TPictures pictures;
  // Only a surface that shows its texture needs it; a colour surface may
  // name a picture that is not loaded.
  TDibOwner letterFallback, backgroundFallback;
  if (settings.letters.textured() && !Texture(settings.letters, TSurfaceRole::Letters, textures,
                                              pictures.FontTextureDib, letterFallback, message))
    return {};
  const bool backgroundTexture = settings.background.textured();
  if (backgroundTexture && !Texture(settings.background, TSurfaceRole::Background, textures,
                                    pictures.BkTextureDib, backgroundFallback, message))
    return {};

  qsizetype characters = 0;
  for (const QString& line : settings.text.lines) characters += line.size() + 1;
  if (characters - 1 > ranges::kMaxTextCharacters)
    return Fail(message, QStringLiteral("The text is too long: at most %1 characters.")
                             .arg(ranges::kMaxTextCharacters)),
           TDibOwner{};

  TLine top, bottom;
  if (!EnvelopeLine(design.envelope.top, top, message) ||
      !EnvelopeLine(design.envelope.bottom, bottom, message))
    return {};

  TDib result;
  newdib(result, settings.width, settings.height, 24, nullptr, 0);
  if (!result.Bits) return NoMemory(message), TDibOwner{};
  std::memset(result.Bits, 255, result.Info->biSizeImage);  // a white sheet, padding included
  pictures.ResultDib.reset(result);

  RenderText(settings, pictures);
  // Without a layer there is nothing to bend; say so rather than show a stale picture.
  if (!pictures.TextDib || !pictures.MaskDib) return NoMemory(message), TDibOwner{};
  RenderDib(settings, pictures, top, bottom);
  if (!DibFilter(*pictures.ResultDib, SoftenFilter, message)) return {};
  return std::move(pictures.ResultDib);
}
