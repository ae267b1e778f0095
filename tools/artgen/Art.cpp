#include "Art.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include "app/ArtResources.h"
#include "deform/Presets.h"
#include "effects/Frame.h"
#include "effects/Presets.h"
#include "image/DibImage.h"
#include "image/Rastiq.h"
#include "render/RenderDesign.h"
#include "render/TextLayer.h"

namespace artgen {

namespace {

// The faces of all pictures, bold and bold italic: tools/install-deps.sh puts
// them on every build machine (fonts-dejavu-core and -extra), so the pictures
// do not depend on what else is installed.
const QString kFace = QStringLiteral("DejaVu Sans");
const QString kSerifFace = QStringLiteral("DejaVu Serif");

QString Alias(const char* resource) { return QString::fromLatin1(resource); }

TDesign Lettering(int w, int h, const QStringList& lines) {
  TDesign d = DefaultDesign();
  d.settings.width = w;
  d.settings.height = h;
  d.settings.text.lines = lines;
  d.settings.text.fontName = kFace;
  d.settings.text.bold = true;
  d.settings.text.align = TAlign::Centred;
  d.envelope = StartEnvelope(w, h);
  return d;
}

void Textured(TSurfaceSettings& surface, int galleryIndex) {
  surface.kind = TSurfaceKind::Texture;
  surface.galleryIndex = galleryIndex;
}

void Coloured(TSurfaceSettings& surface, TColor colour) {
  surface.kind = TSurfaceKind::Colour;
  surface.colour = colour;
}

// Mirrors the picture both ways in place: a frame drawn on the turned picture
// and turned back has its light and dark sides exchanged, which is how a
// pressed button looks.
void Turn180(const TDib& dib) {
  const int w = DibWidth(dib), h = DibHeight(dib);
  for (int y = 0; y < (h + 1) / 2; ++y) {
    uint8_t* a = DibLine(dib, y);
    uint8_t* b = DibLine(dib, h - 1 - y);
    const int count = (a == b) ? w / 2 : w;
    for (int x = 0; x < count; ++x) {
      uint8_t* p = a + 3 * x;
      uint8_t* q = b + 3 * (w - 1 - x);
      for (int k = 0; k < 3; ++k) std::swap(p[k], q[k]);
    }
  }
}

// The envelope outline as the work area shows it: both contour lines and the
// two connectors between their ends, scaled by factor.
void DrawEnvelopeOutline(QImage& image, const TPresetVertices& v, double factor) {
  auto at = [factor](TPoint p) { return QPointF(p.X * factor, p.Y * factor); };
  QPainterPath path;
  for (const std::vector<TPoint>* line : {&v.top, &v.bottom}) {
    path.moveTo(at(line->front()));
    for (const TPoint& p : *line) path.lineTo(at(p));
  }
  path.moveTo(at(v.top.front()));
  path.lineTo(at(v.bottom.front()));
  path.moveTo(at(v.top.back()));
  path.lineTo(at(v.bottom.back()));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(230, 0, 0), 1.0));
  painter.drawPath(path);
}

// A plain rectangle envelope, as large as fits into box, centred in it, with
// the proportions of the text layer: the lettering keeps its own shape.
TEnvelope ProportionalEnvelope(const TSettings& settings, QRect box) {
  const TTextLayerGeometry layer = TextLayerGeometry(settings);
  int w = box.width(), h = box.height();
  if (layer.width * h > layer.height * w)
    h = w * layer.height / layer.width;
  else
    w = h * layer.width / layer.height;
  const int x = box.x() + (box.width() - w) / 2, y = box.y() + (box.height() - h) / 2;
  return {{{x, y}, {x + w, y}}, {{x, y + h}, {x + w, y + h}}};
}

class TMaker {
 public:
  explicit TMaker(const TTextureSet& textures) : textures_(textures) {}

  bool Failed() const { return !error_.isEmpty(); }
  const QString& Error() const { return error_; }

  // The finished picture of a design; a null image once anything failed.
  TDibOwner RenderDib(const TDesign& design) {
    if (Failed()) return {};
    TMessage message;
    TDibOwner dib = RenderDesign(design, textures_, &message);
    if (!dib) error_ = message.text.isEmpty() ? QStringLiteral("a render pass failed") : message.text;
    return dib;
  }
  QImage Render(const TDesign& design) { return ToImage(RenderDib(design)); }

  QImage ToImage(const TDibOwner& dib) {
    if (Failed() || !dib) return {};
    QImage image = DibToQImage(*dib);
    if (image.isNull()) error_ = QStringLiteral("out of memory");
    return image;
  }

 private:
  const TTextureSet& textures_;
  QString error_;
};

// The textures the pictures use, by their place in the list LoadArtTextures
// reads.
enum TArtTexture { kGold, kSky, kWood, kPaper };

// Thumbnails are rendered four times larger and scaled down smoothly: the
// text fitting, the bevel and the softening all work better at that size.
constexpr int kThumbScale = 4;
const int kThumbW = kThumbSize.width() * kThumbScale;
const int kThumbH = kThumbSize.height() * kThumbScale;
const QStringList kSample{QStringLiteral("Abc")};

QImage Shrink(const QImage& big) {
  return big.scaled(kThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage EnvelopeThumbImage(TMaker& maker, int preset) {
  TDesign d = Lettering(kThumbW, kThumbH, kSample);
  const TPresetVertices v = PresetVertices(preset, kThumbW, kThumbH, ranges::Spiral.start);
  d.envelope.top = v.top;
  d.envelope.bottom = v.bottom;
  QImage image = Shrink(maker.Render(d));
  // The plain rectangle is the undeformed lettering; every bent one shows
  // the outline that bends it.
  if (preset != 0 && !image.isNull()) DrawEnvelopeOutline(image, v, 1.0 / kThumbScale);
  return image;
}

QImage BorderThumbImage(TMaker& maker, int preset) {
  TDesign d = Lettering(kThumbW, kThumbH, kSample);
  // On a middle tone the presets that emboss the background show their
  // light and dark edges as clearly as the lit letters do.
  Coloured(d.settings.letters, MakeColor(0xd0, 0x90, 0x30));
  Coloured(d.settings.background, MakeColor(0x8a, 0xa0, 0xc0));
  ApplyBevelPreset(d.settings.bevel, preset);
  return Shrink(maker.Render(d));
}

QImage ShadowThumbImage(TMaker& maker, int preset) {
  TDesign d = Lettering(kThumbW, kThumbH, kSample);
  // A middle tone, so the dark shadows and the white glow both show.
  Coloured(d.settings.background, MakeColor(0xa8, 0xb8, 0xd0));
  ApplyShadowPreset(d.settings.shadow, preset);
  return Shrink(maker.Render(d));
}

QImage FrameThumbImage(TMaker& maker, int style) {
  TDesign d = Lettering(kThumbW, kThumbH, kSample);
  Textured(d.settings.background, kPaper);
  ApplyFrameStyle(d.settings.frame, style);
  d.settings.frame.width = 40;                            // wide enough that the styles' bands tell apart
  d.settings.frame.colour = MakeColor(0x20, 0x60, 0xc0);  // style 1 shows its colour
  // The lettering inside the bands, so the frame shows whole.
  const int m = FrameBandWidth(kThumbW, kThumbH, d.settings.frame.width) + 6;
  d.envelope = ProportionalEnvelope(d.settings, QRect(m, m, kThumbW - 2 * m, kThumbH - 2 * m));
  return Shrink(maker.Render(d));
}

// The program's own look: gold lettering in a serif italic under a sky,
// lit, with a soft shadow and a raised frame.
void HouseStyle(TDesign& d) {
  d.settings.text.fontName = kSerifFace;
  d.settings.text.italic = true;
  Textured(d.settings.letters, kGold);
  Textured(d.settings.background, kSky);
  ApplyBevelPreset(d.settings.bevel, 3);
  ApplyShadowPreset(d.settings.shadow, 2);
  d.settings.shadow.density = 60;
  d.settings.shadow.softness = 8;
  ApplyFrameStyle(d.settings.frame, 2);
  d.settings.frame.width = 12;
}

QImage SplashImage(TMaker& maker) {
  TDesign d = Lettering(kSplashSize.width(), kSplashSize.height(), {QStringLiteral("Zintara")});
  HouseStyle(d);
  // A gentle arch over a gentle sag.
  d.envelope.top = {{22, 50}, {120, 20}, {225, 12}, {330, 20}, {428, 50}};
  d.envelope.bottom = {{22, 176}, {120, 186}, {225, 188}, {330, 186}, {428, 176}};
  return maker.Render(d);
}

QImage AboutImage(TMaker& maker) {
  TDesign d = Lettering(kAboutSize.width(), kAboutSize.height(), {QStringLiteral("Quobrell")});
  HouseStyle(d);
  // At this size a shadow only blurs the letters and takes room from them.
  ApplyShadowPreset(d.settings.shadow, 0);
  d.envelope.top = {{10, 40}, {100, 12}, {190, 40}};
  d.envelope.bottom = {{10, 100}, {100, 112}, {190, 100}};
  return maker.Render(d);
}

// A button face: the word inside the frame, raised, or sunk with the word
// one pixel down and to the right.
QImage ButtonImage(TMaker& maker, const QString& word, bool pressed) {
  const int w = kImageButtonSize.width(), h = kImageButtonSize.height();
  TDesign d = Lettering(w, h, {word});
  Coloured(d.settings.letters, MakeColor(0x10, 0x30, 0x90));
  Coloured(d.settings.background, MakeColor(0xd8, 0xdc, 0xe4));
  // Inside the frame's bands; the line's room below the baseline sits low,
  // so the capitals come out in the middle.
  const int shift = pressed ? 1 : 0;
  d.envelope = ProportionalEnvelope(d.settings, QRect(12 + shift, 5 + shift, w - 24, 22));
  TDibOwner dib = maker.RenderDib(d);
  if (!dib) return {};
  const int e = FrameBandWidth(w, h, 25);
  if (pressed) Turn180(*dib);
  Buttonize1(*dib, e);
  if (pressed) Turn180(*dib);
  return maker.ToImage(dib);
}

// Three short lines, stretched to the tall panel beside the finished picture.
QImage ResultImage(TMaker& maker) {
  const int w = kResultSize.width(), h = kResultSize.height();
  TDesign d = Lettering(w, h, {QStringLiteral("Save"), QStringLiteral("and"), QStringLiteral("print")});
  HouseStyle(d);
  // Upright letters: an italic's overhang would be cut at the right edge.
  d.settings.text.fontName = kFace;
  d.settings.text.italic = false;
  Textured(d.settings.letters, kWood);
  d.settings.shadow.right = 5;
  d.settings.shadow.bottom = 5;
  d.settings.frame.width = 10;
  // Clear of the frame and of the shadow on the right.
  d.envelope.top = {{18, 16}, {w - 20, 16}};
  d.envelope.bottom = {{18, h - 16}, {w - 20, h - 16}};
  return maker.Render(d);
}

// A plain heavy "Z" that stays readable at 48 pixels.
QImage IconImage(TMaker& maker) {
  TDesign d = Lettering(kIconSize.width(), kIconSize.height(), {QStringLiteral("Z")});
  HouseStyle(d);
  d.settings.text.fontName = kFace;
  d.settings.text.italic = false;
  d.settings.shadow.right = 12;
  d.settings.shadow.bottom = 12;
  d.settings.frame.width = 10;
  // The line's room above the capital and below the baseline runs off the
  // picture, so the letter itself fills it.
  const int side = kIconSize.width();
  d.envelope.top = {{24, -36}, {side - 24, -36}};
  d.envelope.bottom = {{24, side + 28}, {side - 24, side + 28}};
  return maker.Render(d);
}

}  // namespace

bool LoadArtTextures(const QString& dir, TTextureSet& textures, QString* error) {
  // In the order of TArtTexture.
  static const char* const kFiles[] = {"tex14_gold.gif", "tex10_sky.gif", "tex02_wood.gif",
                                       "tex05_paper.gif"};
  std::vector<TDibOwner> gallery;
  for (const char* name : kFiles) {
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    TDib dib;
    QString reason;
    OpenDib(dib, path, 0, nullptr, &reason);
    if (!dib.Bits) {
      if (error) *error = QStringLiteral("cannot read the texture %1: %2").arg(path, reason);
      return false;
    }
    gallery.emplace_back(dib);
  }
  textures = TTextureSet(std::move(gallery));
  return true;
}

std::vector<TArtPicture> MakeAllArt(const TTextureSet& textures, QString* error) {
  TMaker maker(textures);
  std::vector<TArtPicture> art;
  auto add = [&](QString resource, QImage image) { art.push_back({std::move(resource), std::move(image)}); };

  add(Alias(kSplashPicture), SplashImage(maker));
  add(Alias(kAboutPicture), AboutImage(maker));
  add(Alias(kAboutButtonPicture), ButtonImage(maker, QStringLiteral("Info"), false));
  add(Alias(kAboutButtonDownPicture), ButtonImage(maker, QStringLiteral("Info"), true));
  add(Alias(kExitButtonPicture), ButtonImage(maker, QStringLiteral("Exit"), false));
  add(Alias(kExitButtonDownPicture), ButtonImage(maker, QStringLiteral("Exit"), true));
  add(Alias(kResultPicture), ResultImage(maker));
  const QImage icon = IconImage(maker);
  add(Alias(kIconPicture), icon);
  add(Alias(kIconSmallPicture), icon.scaled(kIconSmallSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  add(Alias(kBrushCursorPicture), BrushCursorImage());
  for (int i = 0; i < kEnvelopePresetCount; ++i) add(EnvelopeThumb(i), EnvelopeThumbImage(maker, i));
  for (int i = 0; i < kBevelPresetCount; ++i) add(BorderThumb(i), BorderThumbImage(maker, i));
  for (int i = 0; i < kShadowPresetCount; ++i) add(ShadowThumb(i), ShadowThumbImage(maker, i));
  for (int i = 0; i < kFrameStyleCount; ++i) add(FrameThumb(i), FrameThumbImage(maker, i));

  if (maker.Failed()) {
    if (error) *error = maker.Error();
    return {};
  }
  return art;
}

QImage BrushCursorImage() {
  QImage image(kBrushCursorSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);

  // Everything is laid out along the brush's axis, from the bristle tip (the
  // hot spot) up and to the right at 45 degrees; u runs along the axis, v
  // across it, both in pixels.
  const QPointF tip(kBrushCursorHotX + 0.5, kBrushCursorHotY + 0.5);
  const QPointF along(0.7071, -0.7071), across(0.7071, 0.7071);
  auto at = [&](double u, double v) { return tip + along * u + across * v; };

  QPainterPath handle;
  handle.moveTo(at(15, -2.2));
  handle.lineTo(at(33, -1.6));
  handle.quadTo(at(35, 0), at(33, 1.6));
  handle.lineTo(at(15, 2.2));
  handle.closeSubpath();

  QPainterPath ferrule;
  ferrule.moveTo(at(10, -3));
  ferrule.lineTo(at(16, -2.6));
  ferrule.lineTo(at(16, 2.6));
  ferrule.lineTo(at(10, 3));
  ferrule.closeSubpath();

  QPainterPath bristles;
  bristles.moveTo(at(10, -3));
  bristles.cubicTo(at(6, -3.4), at(2, -1.5), at(0, 0));
  bristles.cubicTo(at(2, 1.5), at(6, 3.4), at(10, 3));
  bristles.closeSubpath();

  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A white rim under the black outline keeps the brush visible on dark
  // pictures as well as on light ones.
  const QPainterPath whole = handle.united(ferrule).united(bristles);
  p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(whole);
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(170, 90, 40));
  p.drawPath(handle);
  p.setBrush(QColor(200, 200, 210));
  p.drawPath(ferrule);
  p.setBrush(QColor(40, 40, 40));
  p.drawPath(bristles);
  p.end();
  return image;
}

}  // namespace artgen
