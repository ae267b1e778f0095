/*
 * Reads and writes design files as JSON, driven by one table of TDesignField entries that
 * MakeFields builds once. Each entry pairs a section and key with a read lambda, which validates a
 * JSON value and stores it into a TDesign, and a write lambda, which gives the value to save. The
 * field makers build these entries from a reference lambda, so reading and writing go through the
 * same member. ParseDesign, ParseObject and ReadSection walk the sections in table order, and
 * within a section read fields flagged first before the others, so a preset is applied before the
 * keys that override it. DesignToJson walks the same table to save, and LoadDesignTextures loads
 * the pictures a design names.
 */
#include "designfile/DesignFile.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include "deform/Presets.h"
#include "effects/Presets.h"
#include "image/FileIo.h"
#include "image/Rastiq.h"
#include "model/Names.h"
#include "render/RenderDesign.h"

namespace {

// Renders a value for error messages. Strings are quoted and numbers use up to 12 significant
// digits; lists and objects are only named, not printed.
QString Quoted(const QJsonValue& v) {
  if (v.isString()) return QLatin1Char('"') + v.toString() + QLatin1Char('"');
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 12);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.isArray()) return QStringLiteral("a list");
  if (v.isObject()) return QStringLiteral("an object");
  return QStringLiteral("null");
}

// error may be null. The function always returns false, so a caller can write return Fail(...).
bool Fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// out is set even on failure. A JSON 3.0 passes, 3.5 fails, and the string "3" fails because
// isDouble is false.
bool WholeNumber(const QJsonValue& v, double lo, double hi, double& out) {
  out = v.toDouble();
  return v.isDouble() && std::floor(out) == out && out >= lo && out <= hi;
}

// Each channel becomes two lowercase hex digits, zero-padded: red 10, green 0, blue 255 give
// "#0a00ff". The reader accepts either case.
QString ColourName(TColor c) {
  const TRgb rgb = SplitColor(c);
  return QStringLiteral("#%1%2%3")
      .arg(rgb.red, 2, 16, QLatin1Char('0'))
      .arg(rgb.green, 2, 16, QLatin1Char('0'))
      .arg(rgb.blue, 2, 16, QLatin1Char('0'));
}

// Field makers. ref is a generic lambda giving the member of a design, const
// or not, so one expression serves both reading and writing.
using TRead = decltype(TDesignField::read);
using TWrite = decltype(TDesignField::write);

// first defaults to false; only Preset and the spiral windings set it.
TDesignField Field(const char* section, const char* key, TRead read, TWrite write, bool first = false) {
  return TDesignField{QLatin1String(section), QLatin1String(key), first, std::move(read), std::move(write)};
}

template <typename Ref>
TDesignField Integer(const char* section, const char* key, TIntRange r, Ref ref) {
  return Field(
      section, key,
      [r, ref](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        double n = 0;
        // Both bounds and wholeness are checked before the int conversion, so the stored int lies
        // within r.
        if (!WholeNumber(v, r.min, r.max, n))
          return Fail(error, QStringLiteral("%1 must be a whole number from %2 to %3 (got %4)")
                                 .arg(path)
                                 .arg(r.min)
                                 .arg(r.max)
                                 .arg(Quoted(v)));
        ref(d) = int(n);
        return true;
      },
      [ref](const TDesign& d) { return QJsonValue(ref(d)); });
}

template <typename Ref>
TDesignField Real(const char* section, const char* key, TRealRange r, Ref ref) {
  return Field(
      section, key,
      [r, ref](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        // A non-number or a value outside r is rejected and the member keeps its earlier value.
        if (!v.isDouble() || !r.contains(v.toDouble()))
          return Fail(error, QStringLiteral("%1 must be a number from %2 to %3 (got %4)")
                                 .arg(path)
                                 .arg(r.min)
                                 .arg(r.max)
                                 .arg(Quoted(v)));
        ref(d) = v.toDouble();
        return true;
      },
      [ref](const TDesign& d) { return QJsonValue(ref(d)); });
}

template <typename Ref>
TDesignField Boolean(const char* section, const char* key, Ref ref) {
  return Field(
      section, key,
      [ref](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        if (!v.isBool())
          return Fail(error, QStringLiteral("%1 must be true or false (got %2)").arg(path, Quoted(v)));
        ref(d) = v.toBool();
        return true;
      },
      [ref](const TDesign& d) { return QJsonValue(ref(d)); });
}

template <typename Ref>
TDesignField Text(const char* section, const char* key, Ref ref) {
  return Field(
      section, key,
      [ref](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        if (!v.isString())
          return Fail(error, QStringLiteral("%1 must be a text (got %2)").arg(path, Quoted(v)));
        ref(d) = v.toString();
        return true;
      },
      [ref](const TDesign& d) { return QJsonValue(ref(d)); });
}

template <typename Ref>
TDesignField Colour(const char* section, const char* key, Ref ref) {
  return Field(
      section, key,
      [ref](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        // Static, so the pattern is compiled once and then shared by every Colour field.
        static const QRegularExpression kHex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        if (!v.isString() || !kHex.match(v.toString()).hasMatch())
          return Fail(
              error, QStringLiteral("%1 must be a colour written \"#rrggbb\" (got %2)").arg(path, Quoted(v)));
        // mid(1) drops the '#'. The six hex digits are then split by shifts: "#0A00FF" gives
        // 0x0A00FF, which is 10, 0 and 255.
        const uint rgb = v.toString().mid(1).toUInt(nullptr, 16);
        ref(d) = MakeColor(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff));
        return true;
      },
      [ref](const TDesign& d) { return QJsonValue(ColourName(ref(d))); });
}

// An enumerated setting by its key in the names table. Keys that are numbers
// are written as JSON numbers.
template <typename E, typename Ref>
TDesignField Choice(const char* section, const char* key, Ref ref) {
  return Field(
      section, key,
      [ref](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        // Whether the key table is numeric is judged by its first key alone. With numeric keys, a
        // JSON number is turned into its text and looked up; otherwise the value must be a string.
        const QStringList keys = EnumKeys<E>();
        bool numeric = false;
        keys.first().toInt(&numeric);
        const QString given = numeric && v.isDouble() ? QString::number(v.toDouble(), 'g', 12) : v.toString();
        // EnumFromKey writes into the member only when the key is found.
        if ((numeric ? v.isDouble() : v.isString()) && EnumFromKey(given, ref(d))) return true;
        if (!numeric)
          return Fail(error, QStringLiteral("%1 must be one of \"%2\" (got %3)")
                                 .arg(path, keys.join(QStringLiteral("\", \"")), Quoted(v)));
        // Numeric keys that count 0, 1, 2 … are reported as a range. Any other numeric set is
        // listed, e.g. keys 1, 2, 4 give "must be 1, 2 or 4".
        bool indices = true;
        for (int i = 0; i < keys.size(); ++i) indices = indices && keys[i] == QString::number(i);
        if (indices)
          return Fail(error, QStringLiteral("%1 must be a whole number from 0 to %2 (got %3)")
                                 .arg(path)
                                 .arg(keys.size() - 1)
                                 .arg(Quoted(v)));
        return Fail(error, QStringLiteral("%1 must be %2 or %3 (got %4)")
                               .arg(path, keys.mid(0, keys.size() - 1).join(QStringLiteral(", ")),
                                    keys.last(), Quoted(v)));
      },
      [ref](const TDesign& d) {
        const QString k = EnumKey(ref(d));
        bool numeric = false;
        const int n = k.toInt(&numeric);
        // A numeric key is written as a JSON number, so a saved file reads back through the
        // numeric branch above.
        return numeric ? QJsonValue(n) : QJsonValue(k);
      });
}

// A preset: a whole number that sets several keys at once, read before them.
TDesignField Preset(const char* section, int count, std::function<void(TDesign&, int)> apply) {
  // Presets have an empty writer, so DesignToJson never saves them: the keys they set are written
  // one by one instead.
  return Field(
      section, "preset",
      [count, apply](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        double n = 0;
        // count - 1 is the highest preset index; for the envelope that is 26.
        if (!WholeNumber(v, 0, count - 1, n))
          return Fail(error, QStringLiteral("%1 must be a whole number from 0 to %2 (got %3)")
                                 .arg(path)
                                 .arg(count - 1)
                                 .arg(Quoted(v)));
        apply(d, int(n));
        return true;
      },
      {}, true);
}

bool ReadLines(const QJsonValue& v, const QString& path, QStringList& out, QString* error) {
  QStringList lines;
  // ok stays false once any entry is not a string, but the loop still runs to the end; the check
  // comes after it.
  bool ok = v.isArray();
  qsizetype characters = 0;
  for (const QJsonValue& line : v.toArray()) {
    ok = ok && line.isString();
    lines << line.toString();
    // Each line counts its length plus one for a separator, and the final separator is taken off:
    // "ab", "c" give 3 + 2 - 1 = 4.
    characters += lines.last().size() + 1;
  }
  if (!ok) return Fail(error, QStringLiteral("%1 must be a list of texts").arg(path));
  if (characters - 1 > ranges::kMaxTextCharacters)
    return Fail(error, QStringLiteral("%1 is too long: at most %2 characters in all (got %3)")
                           .arg(path)
                           .arg(ranges::kMaxTextCharacters)
                           .arg(characters - 1));
  // out is replaced only after both checks pass.
  out = lines;
  return true;
}

bool ReadPoints(const QJsonValue& v, const QString& path, std::vector<TPoint>& out, QString* error) {
  if (!v.isArray()) return Fail(error, QStringLiteral("%1 must be a list of [x, y] points").arg(path));
  const QJsonArray points = v.toArray();
  // The vertex count is checked before any point is read.
  if (points.size() > kMaxEnvelopeVertices)
    return Fail(error, QStringLiteral("%1 has more than %2 points").arg(path).arg(kMaxEnvelopeVertices));
  std::vector<TPoint> result;
  for (qsizetype i = 0; i < points.size(); ++i) {
    // A non-array entry converts to an empty array; the isArray test below rejects it.
    const QJsonArray p = points[i].toArray();
    double x = 0, y = 0;
    if (!points[i].isArray() || p.size() != 2 || !WholeNumber(p[0], -kMaxCoordinate, kMaxCoordinate, x) ||
        !WholeNumber(p[1], -kMaxCoordinate, kMaxCoordinate, y))
      return Fail(error, QStringLiteral("%1[%2] must be a point [x, y] of whole numbers from %3 to %4")
                             .arg(path)
                             .arg(i)
                             .arg(-kMaxCoordinate)
                             .arg(kMaxCoordinate));
    // WholeNumber has bounded x and y within plus or minus kMaxCoordinate before the int32_t
    // conversion.
    result.push_back({int32_t(x), int32_t(y)});
  }
  // A single point has no samples, so the lettering would silently vanish.
  if (result.size() < 2)
    return Fail(error, QStringLiteral("%1 needs at least 2 points (got %2)").arg(path).arg(result.size()));
  // Checked against kMaxEnvelopeSamples, the same limit beyond which Rasterize builds no samples
  // and returns false.
  if (EnvelopeSampleCount(result) > kMaxEnvelopeSamples)
    return Fail(error, QStringLiteral("%1 is too long: at most %2 pixels along the line")
                           .arg(path)
                           .arg(kMaxEnvelopeSamples));
  out = std::move(result);
  return true;
}

QJsonArray PointsToJson(const std::vector<TPoint>& points) {
  QJsonArray a;
  // Each point becomes a two-element array, the form ReadPoints accepts.
  for (const TPoint& p : points) a.append(QJsonArray{p.X, p.Y});
  return a;
}

// The three keys of a surface; the letters and the background share them.
void AddSurface(std::vector<TDesignField>& f, const char* section, TSurfaceSettings TSettings::*surface) {
  // surface is a pointer to member, so the same three fields serve the letters and the background.
  f.push_back(Choice<TSurfaceKind>(
      section, "kind", [surface](auto& d) -> auto& { return (d.settings.*surface).kind; }));
  f.push_back(Colour(
      section, "colour", [surface](auto& d) -> auto& { return (d.settings.*surface).colour; }));
  f.push_back(Field(
      section, "texture",
      [surface](const QJsonValue& v, const QString& path, const QString& baseDir, TDesign& d,
                QString* error) {
        TSurfaceSettings& s = d.settings.*surface;
        double n = 0;
        // A whole number from 0 to 9999 picks a gallery texture and drops any file. A non-empty
        // string is a file path: a relative path is resolved against the design file's folder, and
        // galleryIndex becomes -1.
        if (WholeNumber(v, 0, 9999, n)) {
          s.galleryIndex = int(n);
          s.file.clear();
        } else if (v.isString() && !v.toString().isEmpty()) {
          s.file = QDir(baseDir).absoluteFilePath(v.toString());
          s.galleryIndex = -1;
        } else {
          return Fail(error,
                      QStringLiteral("%1 must be a gallery index from 0 or a picture file's path (got %2)")
                          .arg(path, Quoted(v)));
        }
        return true;
      },
      [surface](const TDesign& d) {
        const TSurfaceSettings& s = d.settings.*surface;
        // A file takes precedence over a gallery index. With neither set, Undefined is returned
        // and DesignToJson leaves the key out.
        if (!s.file.isEmpty()) return QJsonValue(s.file);
        return s.galleryIndex >= 0 ? QJsonValue(s.galleryIndex) : QJsonValue(QJsonValue::Undefined);
      }));
}

std::vector<TDesignField> MakeFields() {
  // The order of entries fixes the section order, both for reading and for writing. The picture
  // size comes first, so the envelope preset below sees the width and height already read.
  std::vector<TDesignField> f;
  f.push_back(Integer(
      "picture", "width", ranges::PictureSide, [](auto& d) -> auto& { return d.settings.width; }));
  f.push_back(Integer(
      "picture", "height", ranges::PictureSide, [](auto& d) -> auto& { return d.settings.height; }));

  f.push_back(Field(
      "text", "lines",
      [](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
        return ReadLines(v, path, d.settings.text.lines, error);
      },
      [](const TDesign& d) { return QJsonValue(QJsonArray::fromStringList(d.settings.text.lines)); }));
  f.push_back(Text(
      "text", "font", [](auto& d) -> auto& { return d.settings.text.fontName; }));
  f.push_back(Integer(
      "text", "fontHeight", ranges::FontHeight, [](auto& d) -> auto& { return d.settings.text.fontHeight; }));
  f.push_back(Boolean(
      "text", "bold", [](auto& d) -> auto& { return d.settings.text.bold; }));
  f.push_back(Boolean(
      "text", "italic", [](auto& d) -> auto& { return d.settings.text.italic; }));
  f.push_back(Choice<TAlign>(
      "text", "align", [](auto& d) -> auto& { return d.settings.text.align; }));

  AddSurface(f, "letters", &TSettings::letters);
  AddSurface(f, "background", &TSettings::background);

  // The spiral's windings come first: the preset reads them.
  TDesignField spiral = Real(
      "envelope", "spiralWindings", ranges::Spiral, [](auto& d) -> auto& { return d.settings.spiral; });
  // The preset is also first, but it is pushed after this entry, so within the first pass the
  // windings are read before the preset uses them.
  spiral.first = true;
  f.push_back(std::move(spiral));
  f.push_back(Preset("envelope", kEnvelopePresetCount, [](TDesign& d, int preset) {
    // Uses the width and height already read, or the DefaultDesign values when the file has no
    // picture section.
    TPresetVertices v = PresetVertices(preset, d.settings.width, d.settings.height, d.settings.spiral);
    d.envelope = TEnvelope{std::move(v.top), std::move(v.bottom)};
  }));
  // top and bottom are not first, so explicit points are read after the preset and replace its
  // vertices.
  for (const char* key : {"top", "bottom"}) {
    // The two keys differ in their first letter, which selects the list to fill.
    const bool top = key[0] == 't';
    f.push_back(Field(
        "envelope", key,
        [top](const QJsonValue& v, const QString& path, const QString&, TDesign& d, QString* error) {
          return ReadPoints(v, path, top ? d.envelope.top : d.envelope.bottom, error);
        },
        [top](const TDesign& d) {
          return QJsonValue(PointsToJson(top ? d.envelope.top : d.envelope.bottom));
        }));
  }

  f.push_back(Choice<TContourMode>(
      "contour", "mode", [](auto& d) -> auto& { return d.settings.contour.mode; }));
  f.push_back(Integer(
      "contour", "strength", ranges::Strength, [](auto& d) -> auto& { return d.settings.contour.strength; }));
  f.push_back(Integer(
      "contour", "count", ranges::Count, [](auto& d) -> auto& { return d.settings.contour.count; }));

  // The bevel preset fills every bevel setting first; the border3d keys below then override single
  // values.
  f.push_back(Preset("border3d", kBevelPresetCount,
                     [](TDesign& d, int i) { ApplyBevelPreset(d.settings.bevel, i); }));
  f.push_back(Boolean(
      "border3d", "enabled", [](auto& d) -> auto& { return d.settings.bevel.on; }));
  f.push_back(Integer(
      "border3d", "angle", ranges::BevelAngle, [](auto& d) -> auto& { return d.settings.bevel.angle; }));
  f.push_back(Integer(
      "border3d", "width", ranges::BevelWidth, [](auto& d) -> auto& { return d.settings.bevel.width; }));
  f.push_back(Integer(
      "border3d", "candlepower", ranges::Candlepower,
      [](auto& d) -> auto& { return d.settings.bevel.candlepower; }));
  f.push_back(Choice<TProfile>(
      "border3d", "profile1", [](auto& d) -> auto& { return d.settings.bevel.profile1; }));
  f.push_back(Choice<TProfile>(
      "border3d", "profile2", [](auto& d) -> auto& { return d.settings.bevel.profile2; }));
  f.push_back(Boolean(
      "border3d", "background1", [](auto& d) -> auto& { return d.settings.bevel.background1; }));
  f.push_back(Boolean(
      "border3d", "background2", [](auto& d) -> auto& { return d.settings.bevel.background2; }));
  f.push_back(Boolean(
      "border3d", "inverse", [](auto& d) -> auto& { return d.settings.bevel.inverse; }));
  f.push_back(Boolean(
      "border3d", "fixedWidth", [](auto& d) -> auto& { return d.settings.bevel.fixedWidth; }));
  f.push_back(Boolean(
      "border3d", "threeRays", [](auto& d) -> auto& { return d.settings.bevel.threeRays; }));

  f.push_back(Preset("shadow", kShadowPresetCount,
                     [](TDesign& d, int i) { ApplyShadowPreset(d.settings.shadow, i); }));
  f.push_back(Boolean(
      "shadow", "enabled", [](auto& d) -> auto& { return d.settings.shadow.on; }));
  f.push_back(Colour(
      "shadow", "colour", [](auto& d) -> auto& { return d.settings.shadow.colour; }));
  f.push_back(Integer(
      "shadow", "density", ranges::Density, [](auto& d) -> auto& { return d.settings.shadow.density; }));
  f.push_back(Integer(
      "shadow", "softness", ranges::Softness, [](auto& d) -> auto& { return d.settings.shadow.softness; }));
  f.push_back(Choice<TShadowDirection>(
      "shadow", "direction", [](auto& d) -> auto& { return d.settings.shadow.direction; }));
  f.push_back(Integer(
      "shadow", "right", ranges::ShadowOffset, [](auto& d) -> auto& { return d.settings.shadow.right; }));
  f.push_back(Integer(
      "shadow", "bottom", ranges::ShadowOffset, [](auto& d) -> auto& { return d.settings.shadow.bottom; }));

  f.push_back(Choice<TFrameStyle>(
      "frame", "style", [](auto& d) -> auto& { return d.settings.frame.style; }));
  f.push_back(Boolean(
      "frame", "overText", [](auto& d) -> auto& { return d.settings.frame.overText; }));
  f.push_back(Integer(
      "frame", "width", ranges::FrameWidth, [](auto& d) -> auto& { return d.settings.frame.width; }));
  f.push_back(Integer(
      "frame", "height", ranges::FrameHeight, [](auto& d) -> auto& { return d.settings.frame.height; }));
  f.push_back(Colour(
      "frame", "colour", [](auto& d) -> auto& { return d.settings.frame.colour; }));
  return f;
}

// The sections in the order they are read: the picture size before the
// envelope preset that is fitted to it.
QStringList Sections() {
  // Sections are listed in the order they first appear in the field table. The list is rebuilt on
  // each call.
  QStringList sections;
  for (const TDesignField& f : DesignFields())
    if (!sections.contains(f.section)) sections << f.section;
  return sections;
}

bool ReadSection(const QString& section, const QJsonObject& obj, const QString& baseDir, TDesign& d,
                 QString* error) {
  const std::vector<TDesignField>& fields = DesignFields();
  // Every key is checked before any value is read, so an unknown key fails the section without
  // partly applying it.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const bool known = std::any_of(fields.begin(), fields.end(), [&](const TDesignField& f) {
      return f.section == section && f.key == it.key();
    });
    if (!known) return Fail(error, QStringLiteral("unknown key \"%1.%2\"").arg(section, it.key()));
  }
  // Both envelope lines must be given together, or neither.
  if (section == QLatin1String("envelope") &&
      obj.contains(QLatin1String("top")) != obj.contains(QLatin1String("bottom")))
    return Fail(error, QStringLiteral("envelope needs both \"top\" and \"bottom\""));
  // Two passes: the fields flagged first, then the rest. Within each pass, the table order
  // decides.
  for (const bool first : {true, false})
    for (const TDesignField& f : fields)
      if (f.section == section && f.first == first && obj.contains(f.key) &&
          !f.read(obj.value(f.key), section + QLatin1Char('.') + f.key, baseDir, d, error))
        return false;
  // This runs on the state after the section is read, so a kind of OwnTexture with no texture path
  // is rejected even when the kind was the only key given.
  for (const auto& [name, surface] :
       {std::pair{"letters", &TSettings::letters}, std::pair{"background", &TSettings::background}})
    if (section == QLatin1String(name) && (d.settings.*surface).kind == TSurfaceKind::OwnTexture &&
        (d.settings.*surface).file.isEmpty())
      return Fail(
          error,
          QStringLiteral("%1.texture needs a picture file's path for the kind \"ownTexture\"").arg(section));
  return true;
}

bool ParseObject(const QJsonObject& root, const QString& baseDir, TDesign& d, QString* error,
                 bool& hasEnvelope) {
  // At the top level, only format, version and the section names are allowed.
  const QStringList sections = Sections();
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != QLatin1String("format") && it.key() != QLatin1String("version") &&
        !sections.contains(it.key()))
      return Fail(error, QStringLiteral("unknown key \"%1\"").arg(it.key()));
  // format is optional, but when present it must match; a non-string converts to an empty string
  // and fails.
  if (root.contains(QLatin1String("format")) &&
      root.value(QLatin1String("format")).toString() != QLatin1String("zintara-design"))
    return Fail(error, QStringLiteral("format must be \"zintara-design\""));
  if (root.contains(QLatin1String("version"))) {
    const QJsonValue v = root.value(QLatin1String("version"));
    double version = 0;
    // version is optional. It must be a whole number, and one newer than kDesignVersion is
    // refused.
    if (!WholeNumber(v, 1, 1000000, version))
      return Fail(error,
                  QStringLiteral("version must be a whole number from 1 to 1000000 (got %1)").arg(Quoted(v)));
    if (version > kDesignVersion)
      return Fail(error, QStringLiteral("version %1 is newer than this program reads (%2)")
                             .arg(version)
                             .arg(kDesignVersion));
  }
  // Sections are read in table order, not file order, so the picture size is always known before
  // the envelope.
  for (const QString& section : sections) {
    if (!root.contains(section)) continue;
    const QJsonValue v = root.value(section);
    if (!v.isObject())
      return Fail(error, QStringLiteral("%1 must be an object (got %2)").arg(section, Quoted(v)));
    if (!ReadSection(section, v.toObject(), baseDir, d, error)) return false;
  }
  const QJsonObject envelope = root.value(QLatin1String("envelope")).toObject();
  // ReadSection makes top require bottom, so checking for top is enough.
  hasEnvelope = envelope.contains(QLatin1String("preset")) || envelope.contains(QLatin1String("top"));
  // Without an envelope, the start envelope is fitted to the size that was read.
  if (!hasEnvelope) d.envelope = StartEnvelope(d.settings.width, d.settings.height);
  return true;
}

bool LoadSurfaceTexture(const TSurfaceSettings& s, TSurfaceRole role, TTextureSet& textures, QString* error) {
  // A file not yet in the set is opened. If it opens, it is added and the function returns at
  // once. If it fails, that is an error only when the surface is textured.
  if (!s.file.isEmpty() && !textures.HasPicture(s.file)) {
    TDib picture;
    QString why;
    OpenDib(picture, s.file, 0, nullptr, &why);
    if (picture.Bits) {
      textures.AddPicture(s.file, TDibOwner(picture));
    } else if (s.textured()) {
      return Fail(
          error,
          QStringLiteral("%1 (%2: %3)").arg(QString::fromLatin1(msg::kCouldNotOpenPicture), s.file, why));
    }
    return true;
  }
  TDib unused;
  // For a textured surface, asking SurfaceTexture to build the texture checks that it can be made;
  // the built picture is discarded.
  return !s.textured() || textures.SurfaceTexture(s, role, unused, error);
}

}  // namespace

const std::vector<TDesignField>& DesignFields() {
  // A function-local static: built on the first call and shared afterwards.
  static const std::vector<TDesignField> fields = MakeFields();
  return fields;
}

bool ParseDesign(const QByteArray& json, const QString& baseDir, TDesign& out, QString* error,
                 bool* hasEnvelope) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  // On a parse failure the document is null; offset is the byte position reported by the parser.
  if (doc.isNull())
    return Fail(error, QStringLiteral("not a valid design file: %1 at byte %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
  if (!doc.isObject())
    return Fail(error, QStringLiteral("not a valid design file: the top level must be an object"));
  // Parsing works on a copy of the default design, so out and *hasEnvelope change only when the
  // whole file is valid.
  TDesign d = DefaultDesign();
  bool envelope = false;
  if (!ParseObject(doc.object(), baseDir, d, error, envelope)) return false;
  out = std::move(d);
  if (hasEnvelope) *hasEnvelope = envelope;
  return true;
}

bool LoadDesignFile(const QString& path, TDesign& out, QString* error, bool* hasEnvelope) {
  // Only a regular file, read without blocking and never beyond the limit:
  // a pipe, a device or /dev/zero is refused with a reason.
  QByteArray json;
  QString why;
  if (!ReadRegularFile(path, kMaxDesignFileBytes, json, &why))
    return Fail(error, QStringLiteral("cannot read the design file %1: %2").arg(path, why));
  // The file's folder becomes baseDir, against which relative texture paths are resolved.
  if (!ParseDesign(json, QFileInfo(path).absolutePath(), out, &why, hasEnvelope))
    return Fail(error, QStringLiteral("%1: %2").arg(path, why));
  return true;
}

QByteArray DesignToJson(const TDesign& d) {
  // Every section is written, even when its object is empty. Presets are skipped because they have
  // no writer, so the envelope is saved as explicit top and bottom points.
  QJsonObject root{{QStringLiteral("format"), QStringLiteral("zintara-design")},
                   {QStringLiteral("version"), kDesignVersion}};
  for (const QString& section : Sections()) {
    QJsonObject obj;
    for (const TDesignField& f : DesignFields())
      if (f.section == section && f.write) {
        const QJsonValue v = f.write(d);
        if (!v.isUndefined()) obj.insert(f.key, v);
      }
    root.insert(section, obj);
  }
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool SaveDesignFile(const TDesign& design, const QString& path, QString* error) {
  // QSaveFile writes to a temporary file and replaces the target only on commit. On any failure,
  // cancelWriting leaves the existing file as it was.
  QSaveFile file(path);
  const QByteArray json = DesignToJson(design);
  if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.flush() ||
      !file.commit()) {
    // The error text is taken before cancelWriting.
    const QString why = file.errorString();
    file.cancelWriting();
    return Fail(error, QStringLiteral("cannot write the design file %1: %2").arg(path, why));
  }
  return true;
}

bool LoadDesignTextures(const TDesign& design, TTextureSet& textures, QString* error) {
  // Both surfaces load into a copy, so textures is replaced only when both succeed.
  TTextureSet loaded = textures;
  if (!LoadSurfaceTexture(design.settings.letters, TSurfaceRole::Letters, loaded, error) ||
      !LoadSurfaceTexture(design.settings.background, TSurfaceRole::Background, loaded, error))
    return false;
  textures = std::move(loaded);
  return true;
}
