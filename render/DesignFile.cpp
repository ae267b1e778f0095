/*
 * Reads and writes design files as JSON. ParseDesign starts from DefaultDesign, and ParseObject
 * lays each section found in the root object over it; every key and value passes through Reader,
 * so the first bad one stops the parse with a message that names its dotted path. DesignToJson
 * writes every section back under the same names. LoadDesignFile adds the file reading and a size
 * limit, and passes the file's folder so texture paths can be resolved against it.
 * LoadDesignTextures then turns each surface's texture choice into a picture, and ResizeDesign
 * scales the envelope lines to a new picture size.
 */
#include "render/DesignFile.h"

#include "deform/Presets.h"
#include "effects/Presets.h"
#include "render/Pictures.h"
#include "surface/Gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A value's position in these lists is the integer stored in the settings. Reader::choice and the
// name functions below both rely on that position, so reordering a list changes how existing files
// read.
const QStringList kAlignNames{QStringLiteral("left"), QStringLiteral("centred"), QStringLiteral("right")};
const QStringList kKindNames{QStringLiteral("colour"), QStringLiteral("texture"),
                             QStringLiteral("ownTexture")};
const QStringList kContourNames{QStringLiteral("none"), QStringLiteral("sine"), QStringLiteral("random")};
const QStringList kProfileNames{QStringLiteral("flat"), QStringLiteral("linear"), QStringLiteral("convex"),
                                QStringLiteral("concave")};
// Maps the stored direction index 0 .. 2 to the degrees written in the file. Reading searches this
// table for the number, and writing indexes it with a clamped index.
const int kShadowDirections[] = {0, -45, 45};  // as the direction box lists them

// Renders an offending value for an error message. Strings keep their quotes, numbers get 12
// significant digits, and lists and objects are only named, so a large value never floods the
// message.
QString Quoted(const QJsonValue& v) {
  if (v.isString()) return QLatin1Char('"') + v.toString() + QLatin1Char('"');
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 12);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.isArray()) return QStringLiteral("a list");
  if (v.isObject()) return QStringLiteral("an object");
  return QStringLiteral("null");
}

// The inverse of Reader::colour: lower-case hex with two digits per channel. For example, red 255,
// green 8 and blue 0 give "#ff0800".
QString ColourName(TColor c) {
  const TRgb rgb = SplitColor(c);
  return QStringLiteral("#%1%2%3")
      .arg(rgb.red, 2, 16, QLatin1Char('0'))
      .arg(rgb.green, 2, 16, QLatin1Char('0'))
      .arg(rgb.blue, 2, 16, QLatin1Char('0'));
}

// Reads one JSON object; every message names the key by its full path.
class Reader {
 public:
  // path_ is empty for the root object, and error_ may be null, in which case failures only return
  // false.
  Reader(const QJsonObject& obj, const QString& path, QString* error)
      : obj_(obj), path_(path), error_(error) {}

  // Fails on the first key that is not listed. A misspelt key is reported rather than silently
  // ignored.
  bool onlyKeys(const QStringList& keys) const {
    for (auto it = obj_.begin(); it != obj_.end(); ++it)
      if (!keys.contains(it.key())) return fail(QStringLiteral("unknown key \"%1\"").arg(name(it.key())));
    return true;
  }

  bool has(const QString& key) const { return obj_.contains(key); }
  QJsonValue value(const QString& key) const { return obj_.value(key); }
  // For example, path "shadow" and key "colour" give "shadow.colour". Root keys stay bare.
  QString name(const QString& key) const { return path_.isEmpty() ? key : path_ + QLatin1Char('.') + key; }

  // An absent key succeeds and leaves out as it was, so the defaults and any preset values
  // survive. A present key must be a JSON number with no fraction, inside min .. max inclusive.
  // For example, 3.5 fails the floor test and a string fails isDouble.
  bool integer(const QString& key, const TIntRange& r, int& out) const {
    if (!has(key)) return true;
    const QJsonValue v = obj_.value(key);
    const double d = v.toDouble();
    if (!v.isDouble() || std::floor(d) != d || d < r.min || d > r.max)
      return fail(QStringLiteral("%1 must be a whole number from %2 to %3 (got %4)")
                      .arg(name(key))
                      .arg(r.min)
                      .arg(r.max)
                      .arg(Quoted(v)));
    out = int(d);
    return true;
  }

  // Same pattern for fractional values, with TRealRange::contains deciding the range.
  bool real(const QString& key, const TRealRange& r, double& out) const {
    if (!has(key)) return true;
    const QJsonValue v = obj_.value(key);
    if (!v.isDouble() || !r.contains(v.toDouble()))
      return fail(QStringLiteral("%1 must be a number from %2 to %3 (got %4)")
                      .arg(name(key))
                      .arg(r.min)
                      .arg(r.max)
                      .arg(Quoted(v)));
    out = v.toDouble();
    return true;
  }

  bool boolean(const QString& key, bool& out) const {
    if (!has(key)) return true;
    const QJsonValue v = obj_.value(key);
    if (!v.isBool())
      return fail(QStringLiteral("%1 must be true or false (got %2)").arg(name(key), Quoted(v)));
    out = v.toBool();
    return true;
  }

  bool text(const QString& key, QString& out) const {
    if (!has(key)) return true;
    const QJsonValue v = obj_.value(key);
    if (!v.isString()) return fail(QStringLiteral("%1 must be a text (got %2)").arg(name(key), Quoted(v)));
    out = v.toString();
    return true;
  }

  // The match is exact and case-sensitive. A non-string value gets index -1, so it fails like an
  // unknown name, and the message lists every accepted name.
  bool choice(const QString& key, const QStringList& names, int& out) const {
    if (!has(key)) return true;
    const QJsonValue v = obj_.value(key);
    const int i = v.isString() ? int(names.indexOf(v.toString())) : -1;
    if (i < 0)
      return fail(QStringLiteral("%1 must be one of \"%2\" (got %3)")
                      .arg(name(key), names.join(QStringLiteral("\", \"")), Quoted(v)));
    out = i;
    return true;
  }

  // Needs exactly seven characters starting with '#'. ok is then overwritten by the hex conversion
  // of the remaining six, so any non-hex digit fails as well. For example, "#102030" gives red 16,
  // green 32 and blue 48.
  bool colour(const QString& key, TColor& out) const {
    if (!has(key)) return true;
    const QJsonValue v = obj_.value(key);
    const QString s = v.toString();
    bool ok = v.isString() && s.size() == 7 && s.startsWith(QLatin1Char('#'));
    const uint rgb = ok ? s.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
      return fail(
          QStringLiteral("%1 must be a colour written \"#rrggbb\" (got %2)").arg(name(key), Quoted(v)));
    out = MakeColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
    return true;
  }

  // A nested object; absent is fine (present stays false).
  bool object(const QString& key, QJsonObject& out, bool& present) const {
    present = has(key);
    if (!present) return true;
    const QJsonValue v = obj_.value(key);
    if (!v.isObject()) return fail(QStringLiteral("%1 must be an object (got %2)").arg(name(key), Quoted(v)));
    out = v.toObject();
    return true;
  }

  // Always returns false, so callers can write return fail(...). Each call replaces any earlier
  // message.
  bool fail(const QString& message) const {
    if (error_) *error_ = message;
    return false;
  }

 private:
  QJsonObject obj_;
  QString path_;
  QString* error_;
};

// Reads an optional surface object over s. Absent keys keep the current values, and the kind
// starts from s.kind for the same reason.
bool ReadSurface(const Reader& parent, const QString& key, const QString& baseDir, TSurfaceSettings& s,
                 QString* error) {
  QJsonObject obj;
  bool present = false;
  if (!parent.object(key, obj, present)) return false;
  if (!present) return true;
  const Reader r(obj, parent.name(key), error);
  if (!r.onlyKeys({QStringLiteral("kind"), QStringLiteral("colour"), QStringLiteral("texture")}))
    return false;
  int kind = int(s.kind);
  if (!r.choice(QStringLiteral("kind"), kKindNames, kind) || !r.colour(QStringLiteral("colour"), s.colour))
    return false;
  s.kind = TSurfaceKind(kind);
  // A whole number from 0 to 9999 picks a gallery entry, and a non-empty string names a picture
  // file. Each choice clears the other, so at most one source remains. A relative path is resolved
  // against baseDir, the design file's folder.
  if (r.has(QStringLiteral("texture"))) {
    const QJsonValue v = r.value(QStringLiteral("texture"));
    const double d = v.toDouble();
    if (v.isDouble() && std::floor(d) == d && d >= 0 && d <= 9999) {
      s.galleryIndex = int(d);
      s.file.clear();
    } else if (v.isString() && !v.toString().isEmpty()) {
      s.file = QDir(baseDir).absoluteFilePath(v.toString());
      s.galleryIndex = -1;
    } else {
      return r.fail(QStringLiteral("%1 must be a gallery index from 0 or a picture file's path (got %2)")
                        .arg(r.name(QStringLiteral("texture")), Quoted(v)));
    }
  }
  // This test runs after the texture has been read, so it sees a file given here or one already in
  // s. The kind "ownTexture" without any file is rejected.
  if (s.kind == TSurfaceKind::OwnTexture && s.file.isEmpty())
    return r.fail(QStringLiteral("%1 needs a picture file's path for the kind \"ownTexture\"")
                      .arg(r.name(QStringLiteral("texture"))));
  return true;
}

// Called only when the key is present. line changes only after every check has passed, so a
// failure leaves the previous envelope line in place.
bool ReadLine(const Reader& parent, const QString& key, TLine& line, QString* error) {
  const QJsonValue v = parent.value(key);
  const QString name = parent.name(key);
  if (!v.isArray()) return parent.fail(QStringLiteral("%1 must be a list of [x, y] points").arg(name));
  const QJsonArray points = v.toArray();
  // The vertex count is checked before any point is read.
  if (points.size() > kMaxEnvelopeVertices)
    return parent.fail(QStringLiteral("%1 has more than %2 points").arg(name).arg(kMaxEnvelopeVertices));
  TLine result;
  long long samples = 0;
  // Each point must be an array of exactly two whole numbers within ±kMaxCoordinate. A missing or
  // non-number coordinate becomes 1e300, which the range test rejects.
  for (qsizetype i = 0; i < points.size(); ++i) {
    const QJsonArray p = points[i].toArray();
    auto coordinate = [&](int k, int32_t& out) {
      const double d = p.size() == 2 ? p[k].toDouble(1e300) : 1e300;
      if (std::floor(d) != d || std::abs(d) > kMaxCoordinate) return false;
      out = int32_t(d);
      return true;
    };
    int32_t x = 0, y = 0;
    if (!points[i].isArray() || !coordinate(0, x) || !coordinate(1, y))
      return parent.fail(QStringLiteral("%1[%2] must be a point [x, y] of whole numbers from %3 to %4")
                             .arg(name)
                             .arg(i)
                             .arg(-kMaxCoordinate)
                             .arg(kMaxCoordinate));
    // Adds the pixel length of each segment as the larger of |dx| and |dy|, plus one. For example,
    // (0,0) to (10,3) adds 11. The total is limited after the loop.
    if (result.Count() > 0) {
      const TPoint q = result.GetPoint(result.Count() - 1);
      samples +=
          std::max(std::llabs(static_cast<long long>(x) - q.X), std::llabs(static_cast<long long>(y) - q.Y)) +
          1;
    }
    result.AddPoint(x, y);
  }
  if (samples > kMaxEnvelopeSamples)
    return parent.fail(QStringLiteral("%1 is too long: at most %2 pixels along the line")
                           .arg(name)
                           .arg(kMaxEnvelopeSamples));
  (void)error;
  // The line is rasterized here, once all of its vertices have been accepted.
  result.Rasterize();
  line = std::move(result);
  return true;
}

// Sections are read in a fixed order. The picture size must come before the envelope, because the
// preset and default lines are shaped for s.width and s.height. Any failure returns at once, and d
// may then be partly changed; ParseDesign discards it in that case.
bool ParseObject(const QJsonObject& root, const QString& baseDir, TDesign& d, QString* error) {
  const Reader top(root, QString(), error);
  if (!top.onlyKeys({QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("picture"),
                     QStringLiteral("text"), QStringLiteral("letters"), QStringLiteral("background"),
                     QStringLiteral("envelope"), QStringLiteral("contour"), QStringLiteral("border3d"),
                     QStringLiteral("shadow"), QStringLiteral("frame")}))
    return false;
  // format is optional, but when present it must be exactly this string. A value that is not a
  // string fails too.
  if (top.has(QStringLiteral("format")) &&
      top.value(QStringLiteral("format")).toString() != QLatin1String("zintara-design"))
    return top.fail(QStringLiteral("format must be \"zintara-design\""));
  int version = kDesignVersion;
  // A missing version counts as the current one. Files from a newer version are refused rather
  // than read partly.
  if (!top.integer(QStringLiteral("version"), TIntRange{1, 1000000, 1}, version)) return false;
  if (version > kDesignVersion)
    return top.fail(
        QStringLiteral("version %1 is newer than this program reads (%2)").arg(version).arg(kDesignVersion));

  TSettings& s = d.settings;
  QJsonObject obj;
  bool present = false;

  if (!top.object(QStringLiteral("picture"), obj, present)) return false;
  if (present) {
    const Reader r(obj, QStringLiteral("picture"), error);
    if (!r.onlyKeys({QStringLiteral("width"), QStringLiteral("height")}) ||
        !r.integer(QStringLiteral("width"), ranges::PictureSide, s.width) ||
        !r.integer(QStringLiteral("height"), ranges::PictureSide, s.height))
      return false;
  }

  if (!top.object(QStringLiteral("text"), obj, present)) return false;
  if (present) {
    const Reader r(obj, QStringLiteral("text"), error);
    if (!r.onlyKeys({QStringLiteral("lines"), QStringLiteral("font"), QStringLiteral("fontHeight"),
                     QStringLiteral("bold"), QStringLiteral("italic"), QStringLiteral("align")}) ||
        !r.text(QStringLiteral("font"), s.text.fontName) ||
        !r.integer(QStringLiteral("fontHeight"), ranges::FontHeight, s.text.fontHeight) ||
        !r.boolean(QStringLiteral("bold"), s.text.bold) ||
        !r.boolean(QStringLiteral("italic"), s.text.italic) ||
        !r.choice(QStringLiteral("align"), kAlignNames, s.text.align))
      return false;
    // Every element must be a string. The old lines are replaced only when the whole list passes,
    // and an empty list clears them.
    if (r.has(QStringLiteral("lines"))) {
      const QJsonValue v = r.value(QStringLiteral("lines"));
      QStringList lines;
      bool ok = v.isArray();
      for (const QJsonValue& line : v.toArray()) {
        ok = ok && line.isString();
        lines << line.toString();
      }
      if (!ok) return r.fail(QStringLiteral("text.lines must be a list of texts"));
      s.text.lines = lines;
    }
  }

  if (!ReadSurface(top, QStringLiteral("letters"), baseDir, s.letters, error) ||
      !ReadSurface(top, QStringLiteral("background"), baseDir, s.background, error))
    return false;

  // spiralWindings is read before the preset is applied, because ApplyEnvelopePreset uses
  // s.spiral.
  if (!top.object(QStringLiteral("envelope"), obj, present)) return false;
  bool hasTop = false, hasBottom = false;
  if (present) {
    const Reader r(obj, QStringLiteral("envelope"), error);
    int preset = -1;
    if (!r.onlyKeys({QStringLiteral("preset"), QStringLiteral("top"), QStringLiteral("bottom"),
                     QStringLiteral("spiralWindings")}) ||
        !r.real(QStringLiteral("spiralWindings"), ranges::Spiral, s.spiral) ||
        !r.integer(QStringLiteral("preset"), TIntRange{0, kEnvelopePresetCount - 1, 0}, preset))
      return false;
    // The preset marks the design as having an envelope, and explicit top and bottom lines read
    // afterwards replace its lines.
    if (preset >= 0) {
      // A preset shapes the envelope for this picture size; explicit lines win.
      TLines lines;
      ApplyEnvelopePreset(lines, preset, s.width, s.height, s.spiral);
      d.top = lines[TopLine];
      d.bottom = lines[BottomLine];
      d.hasEnvelope = true;
    }
    hasTop = r.has(QStringLiteral("top"));
    hasBottom = r.has(QStringLiteral("bottom"));
    // One contour line alone is refused, so the top and bottom lines always come from the same
    // source.
    if (hasTop != hasBottom) return r.fail(QStringLiteral("envelope needs both \"top\" and \"bottom\""));
    if (hasTop && (!ReadLine(r, QStringLiteral("top"), d.top, error) ||
                   !ReadLine(r, QStringLiteral("bottom"), d.bottom, error)))
      return false;
  }
  // When neither a preset nor explicit lines were given, the default lines are rebuilt for the
  // size just read. The defaults set by DefaultDesign were shaped for the default size.
  d.hasEnvelope = d.hasEnvelope || hasTop;
  if (!d.hasEnvelope) {
    TLines lines;
    SetDefaultLines(lines, s.width, s.height);
    d.top = lines[TopLine];
    d.bottom = lines[BottomLine];
  }

  if (!top.object(QStringLiteral("contour"), obj, present)) return false;
  if (present) {
    const Reader r(obj, QStringLiteral("contour"), error);
    if (!r.onlyKeys({QStringLiteral("mode"), QStringLiteral("strength"), QStringLiteral("count")}) ||
        !r.choice(QStringLiteral("mode"), kContourNames, s.contour.mode) ||
        !r.integer(QStringLiteral("strength"), ranges::Strength, s.contour.strength) ||
        !r.integer(QStringLiteral("count"), ranges::Count, s.contour.count))
      return false;
  }

  if (!top.object(QStringLiteral("border3d"), obj, present)) return false;
  if (present) {
    const Reader r(obj, QStringLiteral("border3d"), error);
    TBevelSettings& b = s.bevel;
    int preset = -1;
    // The preset is read and applied before any other key, so explicit keys given alongside it
    // override its values.
    if (!r.integer(QStringLiteral("preset"), TIntRange{0, kBevelPresetCount - 1, 0}, preset)) return false;
    if (preset >= 0) ApplyBevelPreset(b, preset);  // first, so explicit keys override it
    if (!r.onlyKeys({QStringLiteral("preset"), QStringLiteral("enabled"), QStringLiteral("angle"),
                     QStringLiteral("width"), QStringLiteral("candlepower"), QStringLiteral("profile1"),
                     QStringLiteral("profile2"), QStringLiteral("background1"), QStringLiteral("background2"),
                     QStringLiteral("inverse"), QStringLiteral("fixedWidth"), QStringLiteral("threeRays")}) ||
        !r.boolean(QStringLiteral("enabled"), b.on) ||
        !r.integer(QStringLiteral("angle"), ranges::BevelAngle, b.angle) ||
        !r.integer(QStringLiteral("width"), ranges::BevelWidth, b.width) ||
        !r.integer(QStringLiteral("candlepower"), ranges::Candlepower, b.candlepower) ||
        !r.choice(QStringLiteral("profile1"), kProfileNames, b.profile1) ||
        !r.choice(QStringLiteral("profile2"), kProfileNames, b.profile2) ||
        !r.boolean(QStringLiteral("background1"), b.background1) ||
        !r.boolean(QStringLiteral("background2"), b.background2) ||
        !r.boolean(QStringLiteral("inverse"), b.inverse) ||
        !r.boolean(QStringLiteral("fixedWidth"), b.fixedWidth) ||
        !r.boolean(QStringLiteral("threeRays"), b.threeRays))
      return false;
  }

  if (!top.object(QStringLiteral("shadow"), obj, present)) return false;
  if (present) {
    const Reader r(obj, QStringLiteral("shadow"), error);
    TShadowSettings& sh = s.shadow;
    int preset = -1;
    // Same order as for border3d: the preset first, then the explicit keys over it.
    if (!r.integer(QStringLiteral("preset"), TIntRange{0, kShadowPresetCount - 1, 0}, preset)) return false;
    if (preset >= 0) ApplyShadowPreset(sh, preset);  // first, so explicit keys override it
    if (!r.onlyKeys({QStringLiteral("preset"), QStringLiteral("enabled"), QStringLiteral("colour"),
                     QStringLiteral("density"), QStringLiteral("softness"), QStringLiteral("direction"),
                     QStringLiteral("right"), QStringLiteral("bottom")}) ||
        !r.boolean(QStringLiteral("enabled"), sh.on) || !r.colour(QStringLiteral("colour"), sh.colour) ||
        !r.integer(QStringLiteral("density"), ranges::Density, sh.density) ||
        !r.integer(QStringLiteral("softness"), ranges::Softness, sh.softness) ||
        !r.integer(QStringLiteral("right"), ranges::ShadowOffset, sh.right) ||
        !r.integer(QStringLiteral("bottom"), ranges::ShadowOffset, sh.bottom))
      return false;
    // The value must be a number equal to 0, -45 or 45. Its position in kShadowDirections becomes
    // the stored index.
    if (r.has(QStringLiteral("direction"))) {
      const QJsonValue v = r.value(QStringLiteral("direction"));
      int index = -1;
      for (int i = 0; i < 3; ++i)
        if (v.isDouble() && v.toDouble() == kShadowDirections[i]) index = i;
      if (index < 0)
        return r.fail(QStringLiteral("shadow.direction must be 0, -45 or 45 (got %1)").arg(Quoted(v)));
      sh.direction = index;
    }
  }

  if (!top.object(QStringLiteral("frame"), obj, present)) return false;
  if (present) {
    const Reader r(obj, QStringLiteral("frame"), error);
    TFrameSettings& f = s.frame;
    if (!r.onlyKeys({QStringLiteral("style"), QStringLiteral("overText"), QStringLiteral("width"),
                     QStringLiteral("height"), QStringLiteral("colour")}) ||
        !r.integer(QStringLiteral("style"), ranges::FrameStyle, f.style) ||
        !r.boolean(QStringLiteral("overText"), f.overText) ||
        !r.integer(QStringLiteral("width"), ranges::FrameWidth, f.width) ||
        !r.integer(QStringLiteral("height"), ranges::FrameHeight, f.height) ||
        !r.colour(QStringLiteral("colour"), f.colour))
      return false;
  }
  return true;
}

// Writes the vertices held by the line as [x, y] pairs, the form ReadLine accepts.
QJsonArray LineToJson(const TLine& line) {
  QJsonArray a;
  for (const TPoint& p : line.Points()) a.append(QJsonArray{p.X, p.Y});
  return a;
}

// A file path wins over a gallery index, and with neither the texture key is left out. The path is
// written as stored, which is absolute after reading.
QJsonObject SurfaceToJson(const TSurfaceSettings& s) {
  QJsonObject o{{QStringLiteral("kind"), SurfaceKindName(s.kind)},
                {QStringLiteral("colour"), ColourName(s.colour)}};
  if (!s.file.isEmpty())
    o.insert(QStringLiteral("texture"), s.file);
  else if (s.galleryIndex >= 0)
    o.insert(QStringLiteral("texture"), s.galleryIndex);
  return o;
}

}  // namespace

// An index outside its list falls back to the first name. ProfileName instead falls back to index
// 2, "convex".
QString AlignName(int align) { return kAlignNames.value(align, kAlignNames[0]); }
QString SurfaceKindName(TSurfaceKind kind) { return kKindNames.value(int(kind), kKindNames[0]); }
QString ContourModeName(int mode) { return kContourNames.value(mode, kContourNames[0]); }
QString ProfileName(int profile) { return kProfileNames.value(profile, kProfileNames[2]); }

// The default settings, plus default envelope lines shaped for the default picture size.
TDesign DefaultDesign() {
  TDesign d;
  TLines lines;
  SetDefaultLines(lines, d.settings.width, d.settings.height);
  d.top = lines[TopLine];
  d.bottom = lines[BottomLine];
  return d;
}

// The parse works on a copy of the defaults and moves it into out only on success, so out stays
// untouched when any error occurs.
bool ParseDesign(const QByteArray& json, const QString& baseDir, TDesign& out, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (doc.isNull()) {
    if (error)
      *error = QStringLiteral("not a valid design file: %1 at byte %2")
                   .arg(parseError.errorString())
                   .arg(parseError.offset);
    return false;
  }
  if (!doc.isObject()) {
    if (error) *error = QStringLiteral("not a valid design file: the top level must be an object");
    return false;
  }
  TDesign d = DefaultDesign();
  if (!ParseObject(doc.object(), baseDir, d, error)) return false;
  out = std::move(d);
  return true;
}

// A folder is refused before it is read. The 16 MiB limit is checked once the file is open, and
// the message is prefixed with the path.
bool LoadDesignFile(const QString& path, TDesign& out, QString* error) {
  QFile f(path);
  if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read the design file %1: %2").arg(path, f.errorString());
    return false;
  }
  // Designs are small; anything huge is not one of ours.
  if (f.size() > 16 * 1024 * 1024) {
    if (error) *error = QStringLiteral("%1 is too large for a design file").arg(path);
    return false;
  }
  QString why;
  // Relative texture paths in the design are resolved against the folder that holds the design
  // file.
  if (!ParseDesign(f.readAll(), QFileInfo(path).absolutePath(), out, &why)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
  }
  return true;
}

// Always writes format, version and every section, including the envelope lines themselves. Preset
// keys are never written, so reading the result back gives the same settings without reapplying
// any preset.
QByteArray DesignToJson(const TDesign& d) {
  const TSettings& s = d.settings;
  QJsonArray lines;
  for (const QString& l : s.text.lines) lines.append(l);
  QJsonObject root{
      {QStringLiteral("format"), QStringLiteral("zintara-design")},
      {QStringLiteral("version"), kDesignVersion},
      {QStringLiteral("picture"),
       QJsonObject{{QStringLiteral("width"), s.width}, {QStringLiteral("height"), s.height}}},
      {QStringLiteral("text"), QJsonObject{{QStringLiteral("lines"), lines},
                                           {QStringLiteral("font"), s.text.fontName},
                                           {QStringLiteral("fontHeight"), s.text.fontHeight},
                                           {QStringLiteral("bold"), s.text.bold},
                                           {QStringLiteral("italic"), s.text.italic},
                                           {QStringLiteral("align"), AlignName(s.text.align)}}},
      {QStringLiteral("letters"), SurfaceToJson(s.letters)},
      {QStringLiteral("background"), SurfaceToJson(s.background)},
      {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("top"), LineToJson(d.top)},
                                               {QStringLiteral("bottom"), LineToJson(d.bottom)},
                                               {QStringLiteral("spiralWindings"), s.spiral}}},
      {QStringLiteral("contour"), QJsonObject{{QStringLiteral("mode"), ContourModeName(s.contour.mode)},
                                              {QStringLiteral("strength"), s.contour.strength},
                                              {QStringLiteral("count"), s.contour.count}}},
      {QStringLiteral("border3d"), QJsonObject{{QStringLiteral("enabled"), s.bevel.on},
                                               {QStringLiteral("angle"), s.bevel.angle},
                                               {QStringLiteral("width"), s.bevel.width},
                                               {QStringLiteral("candlepower"), s.bevel.candlepower},
                                               {QStringLiteral("profile1"), ProfileName(s.bevel.profile1)},
                                               {QStringLiteral("profile2"), ProfileName(s.bevel.profile2)},
                                               {QStringLiteral("background1"), s.bevel.background1},
                                               {QStringLiteral("background2"), s.bevel.background2},
                                               {QStringLiteral("inverse"), s.bevel.inverse},
                                               {QStringLiteral("fixedWidth"), s.bevel.fixedWidth},
                                               {QStringLiteral("threeRays"), s.bevel.threeRays}}},
      {QStringLiteral("shadow"),
       QJsonObject{{QStringLiteral("enabled"), s.shadow.on},
                   {QStringLiteral("colour"), ColourName(s.shadow.colour)},
                   {QStringLiteral("density"), s.shadow.density},
                   {QStringLiteral("softness"), s.shadow.softness},
                   {QStringLiteral("direction"), kShadowDirections[std::clamp(s.shadow.direction, 0, 2)]},
                   {QStringLiteral("right"), s.shadow.right},
                   {QStringLiteral("bottom"), s.shadow.bottom}}},
      {QStringLiteral("frame"), QJsonObject{{QStringLiteral("style"), s.frame.style},
                                            {QStringLiteral("overText"), s.frame.overText},
                                            {QStringLiteral("width"), s.frame.width},
                                            {QStringLiteral("height"), s.frame.height},
                                            {QStringLiteral("colour"), ColourName(s.frame.colour)}}},
  };
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Scales both lines by the ratio of the new size to the old one. For example, a width going from
// 400 to 800 gives sx = 2.
void ResizeDesign(TDesign& d, int width, int height) {
  const double sx = double(width) / d.settings.width;
  const double sy = double(height) / d.settings.height;
  d.settings.width = width;
  d.settings.height = height;
  ScaleLine(d.top, sx, sy);
  ScaleLine(d.bottom, sx, sy);
}

namespace {
// A file is preferred over a gallery index. The open counts as successful only when Bits is set.
// With neither source, target keeps the texture it already had.
bool LoadSurfaceTexture(const TSurfaceSettings& s, const char* key, const std::vector<TDibOwner>& gallery,
                        TDibOwner& target, QString* error) {
  if (!s.file.isEmpty()) {
    TDib d;
    QString why;
    OpenDib(d, s.file, 0, nullptr, &why);
    if (!d.Bits) {
      if (error)
        *error =
            QStringLiteral("%1 (%2: %3)").arg(QString::fromLatin1(msg::kCouldNotOpenPicture), s.file, why);
      return false;
    }
    target.reset(d);
  } else if (s.galleryIndex >= 0) {
    if (s.galleryIndex >= int(gallery.size())) {
      if (error)
        *error = QStringLiteral("%1.texture: gallery index %2 is out of range 0 to %3")
                     .arg(QLatin1String(key))
                     .arg(s.galleryIndex)
                     .arg(int(gallery.size()) - 1);
      return false;
    }
    // The gallery entry itself is not used; TextureCopy makes the texture from it.
    target.reset(TextureCopy(*gallery[size_t(s.galleryIndex)]));
  }
  return true;
}
}  // namespace

// The textures are loaded into a scratch TPictures that starts from the gallery's start textures.
// pictures receives only the two texture fields, and only after both have loaded, so a failure
// leaves it unchanged.
bool LoadDesignTextures(const TDesign& design, const std::vector<TDibOwner>& gallery, TPictures& pictures,
                        QString* error) {
  TPictures loaded;
  SetStartTextures(gallery, loaded);
  if (!LoadSurfaceTexture(design.settings.letters, "letters", gallery, loaded.FontTextureDib, error) ||
      !LoadSurfaceTexture(design.settings.background, "background", gallery, loaded.BkTextureDib, error))
    return false;
  pictures.FontTextureDib = std::move(loaded.FontTextureDib);
  pictures.BkTextureDib = std::move(loaded.BkTextureDib);
  return true;
}
