#include "render/RenderDesign.h"

#include <algorithm>
#include <cstdlib>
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
  return line.Rasterize();
}

}  // namespace

int64_t WarpWork(const TLine& top, const TLine& bottom, int width, int height) {
  const int64_t nT = top.SampleCount(), nB = bottom.SampleCount(), n = std::max(nT, nB);
  const int64_t span = int64_t(width) + height;  // a walk clipped to the picture is no longer
  int64_t work = 0;
  for (int64_t i = 0; i < n; ++i) {
    const TPoint t = top.GetSample(int(nT * i / n)), b = bottom.GetSample(int(nB * i / n));
    const int64_t length = std::max(std::llabs(int64_t(t.X) - b.X), std::llabs(int64_t(t.Y) - b.Y)) + 1;
    work += std::min(length, span);
  }
  return work;
}

TDibOwner RenderDesign(const TDesign& design, const TTextureSet& textures, TMessage* message,
                       const TRenderOptions& options) {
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
  const int64_t work = WarpWork(top, bottom, settings.width, settings.height);
  if (work > kMaxWarpWork)
    return Fail(message,
                QStringLiteral("The envelope is too large for this picture: bending the text into it would "
                               "take %1 million steps, and at most %2 million are allowed. Make the "
                               "envelope shorter or the picture smaller.")
                    .arg(work / 1000000)
                    .arg(kMaxWarpWork / 1000000)),
           TDibOwner{};

  TDib result;
  newdib(result, settings.width, settings.height, 24, nullptr, 0, TDibFill::None);  // filled white next
  if (!result.Bits) return NoMemory(message), TDibOwner{};
  std::memset(result.Bits, 255, result.Info->biSizeImage);  // a white sheet, padding included
  pictures.ResultDib.reset(result);

  RenderText(settings, pictures);
  // Without a layer there is nothing to bend; say so rather than show a stale picture.
  if (!pictures.TextDib || !pictures.MaskDib) return NoMemory(message), TDibOwner{};
  if (options.fill) {
    // Only the fill changes: the text layer above was made with the real background.
    TSettings filled = settings;
    filled.background = TSurfaceSettings{TSurfaceKind::Colour, *options.fill, -1, {}};
    RenderDib(filled, pictures, top, bottom);
  } else {
    RenderDib(settings, pictures, top, bottom);
  }
  if (!DibFilter(*pictures.ResultDib, SoftenFilter, message)) return {};
  return std::move(pictures.ResultDib);
}

QImage RenderTransparent(const TDesign& design, const TTextureSet& textures, TMessage* message) {
  TDesign lettering = design;
  lettering.settings.frame.style = TFrameStyle::None;
  // Over black a pixel is a x F, over white a x F + (1 - a) x 255: the two
  // passes give the coverage a and the colour F of every pixel, since the
  // blending and the softening are linear in the background.
  const TDibOwner black = RenderDesign(lettering, textures, message, TRenderOptions{kBlack});
  if (!black) return {};
  const TDibOwner white = RenderDesign(lettering, textures, message, TRenderOptions{kWhite});
  if (!white) return {};
  const int w = DibWidth(*black), h = DibHeight(*black);
  QImage out(w, h, QImage::Format_ARGB32);
  if (out.isNull()) {
    if (message)
      *message = TMessage{QString::fromLatin1(msg::kErrorTitle), QString::fromLatin1(msg::kNoMemoryFunction)};
    return {};
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* b = DibLine(*black, y);
    const uint8_t* wt = DibLine(*white, y);
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x, b += 3, wt += 3) {
      const int gap = (wt[0] - b[0]) + (wt[1] - b[1]) + (wt[2] - b[2]);  // 3 x (1 - a) x 255
      const int alpha = std::clamp(255 - (gap + 1) / 3, 0, 255);
      auto colour = [alpha](int premultiplied) {
        return alpha == 0 ? 0 : std::min(255, (premultiplied * 255 + alpha / 2) / alpha);
      };
      line[x] = qRgba(colour(b[2]), colour(b[1]), colour(b[0]), alpha);
    }
  }
  return out;
}
