/*
 * Tests the design-file layer. ParseDesign reads JSON bytes and a base folder into a TDesign, and
 * DesignToJson writes one back. LoadDesignFile and SaveDesignFile add file access around them, and
 * LoadDesignTextures fetches the pictures a design shows. The tests pin the defaults and round
 * trips through the per-key table from DesignFields. They also pin the exact error text, which
 * names the key, the range and the value. Further checks cover presets giving way to explicit
 * keys, envelopes derived from the picture size, and a failed parse leaving its target untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "designfile/DesignFile.h"

namespace {

// Fixes the base folder at "/base" so that relative texture paths resolve against it, as checked
// in ReadsNamesAndResolvesRelativeTexturePaths.
bool Parse(const char* json, TDesign& d, QString* error = nullptr) {
  return ParseDesign(QByteArray(json), QStringLiteral("/base"), d, error);
}

// EXPECT_FALSE rather than ASSERT_FALSE, because gtest's ASSERT macros only work in functions
// returning void. A wrongly accepted input is still recorded as a failure while the helper
// returns.
QString ParseError(const char* json) {
  TDesign d;
  QString error;
  EXPECT_FALSE(Parse(json, d, &error)) << json;
  return error;
}

}  // namespace

// An empty object must yield exactly DefaultDesign(), and its envelope is the start envelope of
// the default 450 by 200 picture.
TEST(DesignFile, EmptyObjectIsTheDefaultDesign) {
  TDesign d;
  ASSERT_TRUE(Parse("{}", d));
  EXPECT_EQ(d.settings.width, 450);
  EXPECT_EQ(d.settings.height, 200);
  EXPECT_EQ(d.settings.text.lines, QStringList({"Quobrell", "ZaZ"}));
  EXPECT_EQ(d.settings.text.fontName, QStringLiteral("Arial Black"));
  EXPECT_EQ(d.settings.text.fontHeight, -16);
  EXPECT_EQ(d.settings.letters.colour, MakeColor(0, 0, 255));
  EXPECT_EQ(d.settings.background.colour, MakeColor(255, 255, 255));
  EXPECT_EQ(d.settings.bevel.profile1, TProfile::Convex);
  EXPECT_TRUE(d.settings.bevel.threeRays);
  EXPECT_EQ(d.settings.shadow.density, 15);
  EXPECT_EQ(d.settings.frame.height, 75);
  EXPECT_EQ(d.envelope, StartEnvelope(450, 200));
  EXPECT_EQ(d, DefaultDesign());
  // Set to true first so that the check proves ParseDesign writes false when no "envelope" section
  // is present, rather than leaving the flag alone.
  bool hasEnvelope = true;
  ASSERT_TRUE(ParseDesign("{}", QString(), d, nullptr, &hasEnvelope));
  EXPECT_FALSE(hasEnvelope);
}

// Every section gets values away from its defaults, including an empty middle text line, a gallery
// texture on the letters and an own-texture path on the background.
TEST(DesignFile, RoundTripsEverySetting) {
  TDesign d = DefaultDesign();
  TSettings& s = d.settings;
  s.width = 640, s.height = 480;
  s.text = {{"A", "", "C"}, "DejaVu Sans", -20, true, true, TAlign::Right};
  s.letters = {TSurfaceKind::Texture, MakeColor(1, 2, 3), 4, {}};
  s.background = {TSurfaceKind::OwnTexture, MakeColor(250, 128, 0), -1, "/pics/wall.png"};
  s.spiral = 2.7;
  s.contour = {TContourMode::Random, 33, 44};
  s.bevel = {true, 170, 12, 499, TProfile::Flat, TProfile::Concave, true, false, true, true, false};
  s.shadow = {true, MakeColor(9, 8, 7), 100, 30, TShadowDirection::Right, -100, 55};
  s.frame = {TFrameStyle::Flat, true, 0, 100, MakeColor(255, 0, 255)};
  // A hand-made top line means the written file carries an envelope, so hasEnvelope must come back
  // true.
  d.envelope.top = {{-5, 7}, {100, 8}, {600, -9}};

  TDesign back;
  QString error;
  bool hasEnvelope = false;
  ASSERT_TRUE(ParseDesign(DesignToJson(d), QStringLiteral("/"), back, &error, &hasEnvelope))
      << error.toStdString();
  EXPECT_TRUE(hasEnvelope);
  EXPECT_EQ(back, d);
  // Comparing the JSON text too shows that writing is stable: a read-back design writes the same
  // bytes.
  EXPECT_EQ(DesignToJson(back), DesignToJson(d));
}

// Every key of the table is written, read back, and noticed by the design's
// equality: a key added to the table but forgotten in operator== (or the
// other way round) shows here.
TEST(DesignFile, EveryFieldRoundTripsAndCountsForEquality) {
  // Each TDesignField pairs a read and a write function for one section.key. The loop sets each
  // key to a different value and checks that the design, and what is written for it, change with
  // it.
  const TDesign base = DefaultDesign();
  const QJsonObject written = QJsonDocument::fromJson(DesignToJson(base)).object();
  int changed = 0;
  for (const TDesignField& f : DesignFields()) {
    SCOPED_TRACE((f.section + QLatin1Char('.') + f.key).toStdString());
    if (!f.write) continue;  // presets are read only
    const QJsonValue v = f.write(base);
    // An undefined value means the key is not written for this design, so its presence is checked
    // only otherwise.
    if (!v.isUndefined()) {
      EXPECT_TRUE(written.value(f.section).toObject().contains(f.key));
    }
    // A value different from the start value, of the key's own kind.
    QJsonValue other;
    // Picks a value of the key's own JSON kind that is still accepted. Zero becomes 1, 100 becomes
    // 99, negatives step up and other numbers step down. For example, a font height of -16 becomes
    // -15 and a density of 15 becomes 14. The direction takes 45 from the allowed 0, -45 and 45.
    if (f.key == QLatin1String("texture"))
      other = 3;
    else if (f.key == QLatin1String("direction"))
      other = 45;
    else if (v.isBool())
      other = !v.toBool();
    else if (v.isDouble())
      other = v.toDouble() == 0 ? 1
                                : (f.key == QLatin1String("spiralWindings") ? 2.5
                                   : v.toDouble() == 100                    ? 99
                                   : v.toDouble() < 0                       ? v.toDouble() + 1
                                                                            : v.toDouble() - 1);
    else if (v.isArray() && f.section == QLatin1String("envelope"))
      other = QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}};
    else if (v.isArray())
      other = QJsonArray{QStringLiteral("x")};
    else if (f.key.contains(QLatin1String("olour")))
      other = QStringLiteral("#123456");
    else if (f.key == QLatin1String("font"))
      other = QStringLiteral("Other");
    else if (f.key == QLatin1String("kind"))
      other = QStringLiteral("texture");
    else if (f.key == QLatin1String("mode"))
      other = QStringLiteral("sine");
    else if (f.key == QLatin1String("align"))
      other = QStringLiteral("right");
    else if (f.key.startsWith(QLatin1String("profile")))
      other = QStringLiteral("flat");
    // A new key whose kind matches no branch stops the test here until a value is chosen for it.
    ASSERT_FALSE(other.isUndefined()) << "no other value for this key";
    TDesign d = base;
    QString error;
    // EXPECT_NE shows operator== notices the field, and comparing the written value shows reader
    // and writer agree on it.
    ASSERT_TRUE(f.read(other, f.key, QStringLiteral("/"), d, &error)) << error.toStdString();
    EXPECT_NE(d, base);
    EXPECT_EQ(f.write(d), other);
    ++changed;
  }
  // A floor on the count catches a table that was emptied or cut short.
  EXPECT_GE(changed, 40);
}

// Names map to enums, with direction -45 read as Left. A string texture is joined to the base
// folder, while a number is taken as a gallery index.
TEST(DesignFile, ReadsNamesAndResolvesRelativeTexturePaths) {
  TDesign d;
  ASSERT_TRUE(Parse(R"({"text": {"align": "centred"}, "contour": {"mode": "sine"},
                        "border3d": {"profile1": "concave"}, "shadow": {"direction": -45},
                        "letters": {"kind": "ownTexture", "texture": "tex/a.gif"},
                        "background": {"kind": "texture", "texture": 3}})",
                    d));
  EXPECT_EQ(d.settings.text.align, TAlign::Centred);
  EXPECT_EQ(d.settings.contour.mode, TContourMode::Sine);
  EXPECT_EQ(d.settings.bevel.profile1, TProfile::Concave);
  EXPECT_EQ(d.settings.shadow.direction, TShadowDirection::Left);
  EXPECT_EQ(d.settings.letters.file,
            QDir(QStringLiteral("/base")).absoluteFilePath(QStringLiteral("tex/a.gif")));
  EXPECT_EQ(d.settings.background.galleryIndex, 3);
}

// Both expected points lie one twentieth of the size in from the corners: 900 / 20 = 45, 400 / 20
// = 20, 900 - 45 = 855 and 400 - 20 = 380.
TEST(DesignFile, PictureSizeWithoutEnvelopeGetsTheStartEnvelopeOfThatSize) {
  TDesign d;
  ASSERT_TRUE(Parse(R"({"picture": {"width": 900, "height": 400}})", d));
  EXPECT_EQ(d.envelope.top[0], (TPoint{45, 20}));
  EXPECT_EQ(d.envelope.bottom[1], (TPoint{855, 380}));
}

// Each message gives the dotted key path, the accepted range and the value as written. Strings are
// quoted and a list is called "a list". The three colour cases are seven characters starting with
// '#' but are not six hex digits. The long envelope has six segments of 200000 pixels each,
// 1200000 in all, over the 1000000 limit.
TEST(DesignFile, BadInputNamesTheKeyAndTheRange) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"colour": 1})", R"(unknown key "colour")"},
      {R"({"shadow": {"densty": 5}})", R"(unknown key "shadow.densty")"},
      {R"({"shadow": {"density": 150}})", "shadow.density must be a whole number from 1 to 100 (got 150)"},
      {R"({"shadow": {"density": 1.5}})", "shadow.density must be a whole number from 1 to 100 (got 1.5)"},
      {R"({"shadow": {"density": "10"}})",
       R"(shadow.density must be a whole number from 1 to 100 (got "10"))"},
      {R"({"border3d": {"angle": -181}})",
       "border3d.angle must be a whole number from -180 to 180 (got -181)"},
      {R"({"picture": {"width": 9}})", "picture.width must be a whole number from 10 to 9999 (got 9)"},
      {R"({"envelope": {"spiralWindings": 0.5}})",
       "envelope.spiralWindings must be a number from 0.6 to 10 (got 0.5)"},
      {R"({"text": {"bold": "yes"}})", R"(text.bold must be true or false (got "yes"))"},
      {R"({"text": {"align": "middle"}})",
       R"(text.align must be one of "left", "centred", "right" (got "middle"))"},
      {R"({"text": {"lines": ["a", 3]}})", "text.lines must be a list of texts"},
      {R"({"letters": {"colour": "blue"}})",
       R"(letters.colour must be a colour written "#rrggbb" (got "blue"))"},
      {R"({"letters": {"colour": "#+12345"}})",
       R"(letters.colour must be a colour written "#rrggbb" (got "#+12345"))"},
      {R"({"frame": {"colour": "#0x1234"}})",
       R"(frame.colour must be a colour written "#rrggbb" (got "#0x1234"))"},
      {R"({"shadow": {"colour": "# 12345"}})",
       R"(shadow.colour must be a colour written "#rrggbb" (got "# 12345"))"},
      {R"({"letters": {"kind": "ownTexture"}})",
       R"(letters.texture needs a picture file's path for the kind "ownTexture")"},
      {R"({"letters": {"texture": -1}})",
       "letters.texture must be a gallery index from 0 or a picture file's path (got -1)"},
      {R"({"shadow": {"direction": 90}})", "shadow.direction must be 0, -45 or 45 (got 90)"},
      {R"({"frame": {"style": 5}})", "frame.style must be a whole number from 0 to 4 (got 5)"},
      {R"({"frame": []})", "frame must be an object (got a list)"},
      {R"({"envelope": {"top": [[0, 0], [5, 5]]}})", R"(envelope needs both "top" and "bottom")"},
      {R"({"envelope": {"top": [[0, 0], [5]], "bottom": []}})",
       "envelope.top[1] must be a point [x, y] of whole numbers from -100000 to 100000"},
      {R"({"envelope": {"top": [[0, 0], [5, 5]], "bottom": []}})",
       "envelope.bottom needs at least 2 points (got 0)"},
      {R"({"envelope": {"top": [[0, 0]], "bottom": [[0, 9], [5, 5]]}})",
       "envelope.top needs at least 2 points (got 1)"},
      {R"({"envelope": {"top": [[0, 0], [100000, 0], [-100000, 0], [100000, 0], [-100000, 0], [100000, 0], [-100000, 0]], "bottom": []}})",
       "envelope.top is too long: at most 1000000 pixels along the line"},
      {R"({"version": 2})", "version 2 is newer than this program reads (1)"},
      {R"({"version": "1"})", R"(version must be a whole number from 1 to 1000000 (got "1"))"},
      {R"({"format": "other"})", R"(format must be "zintara-design")"},
      {"[1, 2]", "not a valid design file: the top level must be an object"},
  };
  // Going through ParseError, a case that parses by mistake fails twice: once in the helper and
  // once on the message.
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.json).toStdString(), c.message);
  // Cut-off JSON gets the parser's own wording behind a fixed prefix, so only the prefix is
  // compared.
  EXPECT_TRUE(ParseError("{\"text\": ").startsWith(QStringLiteral("not a valid design file:")));
}

// Density 50 is valid but softness 31 is refused. Density stays 77, so nothing read before the
// failing key reaches the target.
TEST(DesignFile, FailedParseLeavesTheTargetAlone) {
  TDesign d = DefaultDesign();
  d.settings.shadow.density = 77;
  EXPECT_FALSE(Parse(R"({"shadow": {"density": 50, "softness": 31}})", d));
  EXPECT_EQ(d.settings.shadow.density, 77);
}

// Three failures are checked: a missing file, a folder given as the file, and a file whose content
// is out of range. The last error ends with the parse message, so loading puts its context in
// front.
TEST(DesignFile, UnreadableFilesAreReported) {
  QTemporaryDir dir;
  TDesign d;
  QString error;
  EXPECT_FALSE(LoadDesignFile(dir.filePath(QStringLiteral("missing.json")), d, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("cannot read the design file"))) << error.toStdString();
  EXPECT_FALSE(LoadDesignFile(dir.path(), d, &error));
  QFile f(dir.filePath(QStringLiteral("bad.json")));
  f.open(QIODevice::WriteOnly);
  f.write(R"({"frame": {"width": 101}})");
  f.close();
  EXPECT_FALSE(LoadDesignFile(f.fileName(), d, &error));
  // The width limit of 100 shows here as 101 refused.
  EXPECT_TRUE(error.endsWith(QStringLiteral("frame.width must be a whole number from 0 to 100 (got 101)")));
}

// A preset fills in its section first, and explicit keys then override single fields. Preset 2
// gives candlepower 300 with threeRays off while angle stays the explicit 30. Preset 3 gives
// bottom -10 and softness 2 while density stays 40. Frame style 4 reads as Flat.
TEST(DesignFile, PresetsComeFirstAndExplicitKeysOverrideThem) {
  TDesign d;
  ASSERT_TRUE(Parse(R"({"border3d": {"preset": 2, "angle": 30}, "shadow": {"preset": 3, "density": 40},
                        "frame": {"style": 4}})",
                    d));
  EXPECT_TRUE(d.settings.bevel.on);
  EXPECT_EQ(d.settings.bevel.candlepower, 300);  // from preset 2
  EXPECT_FALSE(d.settings.bevel.threeRays);
  EXPECT_EQ(d.settings.bevel.angle, 30);  // explicit
  EXPECT_TRUE(d.settings.shadow.on);
  EXPECT_EQ(d.settings.shadow.bottom, -10);  // from preset 3
  EXPECT_EQ(d.settings.shadow.softness, 2);
  EXPECT_EQ(d.settings.shadow.density, 40);  // explicit
  EXPECT_EQ(d.settings.frame.style, TFrameStyle::Flat);
}

// An envelope preset counts as an envelope for hasEnvelope. Preset 0 follows the picture's 640 by
// 480 size.
TEST(DesignFile, EnvelopePresetFollowsThePictureSizeUnlessLinesAreGiven) {
  TDesign d;
  bool hasEnvelope = false;
  ASSERT_TRUE(ParseDesign(R"({"picture": {"width": 640, "height": 480}, "envelope": {"preset": 0}})",
                          QString(), d, nullptr, &hasEnvelope));
  EXPECT_TRUE(hasEnvelope);
  EXPECT_EQ(d.envelope, StartEnvelope(640, 480));
  // The spiral's windings are read before the preset, wherever they stand.
  ASSERT_TRUE(Parse(R"({"envelope": {"preset": 19, "spiralWindings": 0.6}})", d));
  // With windings of 0.6 the spiral preset has 15 points on its top line.
  EXPECT_EQ(d.envelope.top.size(), 15u);
  // Explicit top and bottom lines win over the preset, keeping their two points each.
  ASSERT_TRUE(
      Parse(R"({"envelope": {"preset": 19, "top": [[1, 2], [3, 4]], "bottom": [[5, 6], [7, 8]]}})", d));
  EXPECT_EQ(d.envelope.top.size(), 2u);
  EXPECT_EQ(d.envelope.bottom[1], (TPoint{7, 8}));
  // Each preset kind has its own upper bound in the message: 26, 10 and 7.
  EXPECT_EQ(ParseError(R"({"envelope": {"preset": 27}})").toStdString(),
            "envelope.preset must be a whole number from 0 to 26 (got 27)");
  EXPECT_EQ(ParseError(R"({"border3d": {"preset": 11}})").toStdString(),
            "border3d.preset must be a whole number from 0 to 10 (got 11)");
  EXPECT_EQ(ParseError(R"({"shadow": {"preset": -1}})").toStdString(),
            "shadow.preset must be a whole number from 0 to 7 (got -1)");
}

// Requiring all-effects.json keeps a moved or empty examples folder from passing with no files
// checked.
TEST(DesignFile, ShippedExamplesLoad) {
  const QDir examples(QStringLiteral(ZINTARA_TEST_DATA "/../../examples"));
  const QStringList files = examples.entryList({QStringLiteral("*.json")}, QDir::Files);
  EXPECT_TRUE(files.contains(QStringLiteral("all-effects.json")));
  for (const QString& f : files) {
    TDesign d;
    QString error;
    EXPECT_TRUE(LoadDesignFile(examples.filePath(f), d, &error)) << error.toStdString();
  }
}

// The limit counts all lines plus one break between them. 50000 + 1 + 49999 = 100000 is accepted,
// and 50000 + 1 + 50000 = 100001 is refused with the count.
TEST(DesignFile, TextIsLimitedInAll) {
  const QString line(50000, QLatin1Char('a'));
  const QByteArray ok =
      "{\"text\": {\"lines\": [\"" + line.toLatin1() + "\", \"" + line.left(49999).toLatin1() + "\"]}}";
  TDesign d;
  EXPECT_TRUE(Parse(ok.constData(), d));  // 100000 characters with the line break
  const QByteArray tooLong =
      "{\"text\": {\"lines\": [\"" + line.toLatin1() + "\", \"" + line.toLatin1() + "\"]}}";
  EXPECT_EQ(ParseError(tooLong.constData()).toStdString(),
            "text.lines is too long: at most 100000 characters in all (got 100001)");
}

// Saving then loading through a real file must give an equal design. A path under folders that do
// not exist must fail with the "cannot write" prefix.
TEST(DesignFile, SavedDesignReadsBackTheSame) {
  QTemporaryDir dir;
  TDesign d = DefaultDesign();
  d.settings.shadow.on = true;
  d.envelope.top = {{1, 1}, {50, 3}, {400, 9}};
  const QString path = dir.filePath(QStringLiteral("d.json"));
  QString error;
  ASSERT_TRUE(SaveDesignFile(d, path, &error)) << error.toStdString();
  TDesign back;
  ASSERT_TRUE(LoadDesignFile(path, back, &error)) << error.toStdString();
  EXPECT_EQ(back, d);
  // An unwritable place is reported.
  EXPECT_FALSE(SaveDesignFile(d, dir.filePath(QStringLiteral("no/such/folder/d.json")), &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write the design file"))) << error.toStdString();
}

// A texture is loaded only for a surface whose kind shows it. The same unreadable path is an error
// on an own-texture background but is passed over once the background is a plain colour.
TEST(DesignFile, TexturesAreLoadedOnlyWhereTheyAreShown) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("own.gif"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZINTARA_TEST_DATA "/tiny.gif"), picture));
  TDesign d = DefaultDesign();
  d.settings.letters = {TSurfaceKind::OwnTexture, kBlue, -1, picture};
  TTextureSet textures;
  QString error;
  // The readable picture copied next to the test is loaded for the own-texture letters.
  ASSERT_TRUE(LoadDesignTextures(d, textures, &error)) << error.toStdString();
  EXPECT_TRUE(textures.HasPicture(picture));

  // A shown picture that cannot be read fails and adds nothing ...
  d.settings.background = {TSurfaceKind::OwnTexture, kWhite, -1, dir.filePath(QStringLiteral("gone.png"))};
  TTextureSet none;
  EXPECT_FALSE(LoadDesignTextures(d, none, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open picture."))) << error.toStdString();
  // After the failure the fresh set holds not even the letters' readable picture.
  EXPECT_FALSE(none.HasPicture(picture));
  // ... but a colour surface may name one.
  d.settings.background.kind = TSurfaceKind::Colour;
  EXPECT_TRUE(LoadDesignTextures(d, none, &error)) << error.toStdString();
  // A gallery index must lie in the gallery when it is shown.
  d.settings.background = {TSurfaceKind::Texture, kWhite, 5, {}};
  EXPECT_FALSE(LoadDesignTextures(d, none, &error));
  // Gallery index 5 on a shown texture surface is refused. The message names the key and the
  // range.
  EXPECT_EQ(error, QStringLiteral("background.texture: gallery index 5 is out of range 0 to -1"));
}
