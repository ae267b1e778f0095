/*
 * Tests reading and writing design files as JSON. An empty object gives the default design, and
 * writing a design and reading it back gives the same JSON. Enum names become indices, and
 * relative texture paths are resolved against a base directory. Errors name the dotted key and the
 * allowed range, and a failed parse leaves the target as it was. Presets are applied before the
 * explicit keys next to them, and the example files load.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "render/DesignFile.h"

namespace {

// Relative texture paths in these tests resolve against "/base".
bool Parse(const char* json, TDesign& d, QString* error = nullptr) {
  return ParseDesign(QByteArray(json), QStringLiteral("/base"), d, error);
}

// Expects the parse to fail and returns its message for comparison.
QString ParseError(const char* json) {
  TDesign d;
  QString error;
  EXPECT_FALSE(Parse(json, d, &error)) << json;
  return error;
}

}  // namespace

// With no envelope given, the start envelope of 450 x 200 is used: top from (22, 10) to (428, 10),
// so 428 - 22 + 1 = 407 samples.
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
  EXPECT_EQ(d.settings.bevel.profile1, 2);
  EXPECT_TRUE(d.settings.bevel.threeRays);
  EXPECT_EQ(d.settings.shadow.density, 15);
  EXPECT_EQ(d.settings.frame.height, 75);
  EXPECT_FALSE(d.hasEnvelope);
  EXPECT_EQ(d.top.GetPoint(0), (TPoint{22, 10}));
  EXPECT_EQ(d.bottom.GetPoint(1), (TPoint{428, 190}));
  EXPECT_EQ(d.top.SampleCount(), 407);
}

// Every settings group and a three-vertex top line with negative and off-picture points go through
// DesignToJson and back.
TEST(DesignFile, RoundTripsEverySetting) {
  TDesign d = DefaultDesign();
  TSettings& s = d.settings;
  s.width = 640, s.height = 480;
  s.text = {{"A", "", "C"}, "DejaVu Sans", -20, true, true, 2};
  s.letters = {TSurfaceKind::Texture, MakeColor(1, 2, 3), 4, {}};
  // An own texture carries an absolute path and gallery index -1, so the base directory given
  // below must not change it.
  s.background = {TSurfaceKind::OwnTexture, MakeColor(250, 128, 0), -1, "/pics/wall.png"};
  s.spiral = 2.7;
  s.contour = {2, 33, 44};
  s.bevel = {true, 170, 12, 499, 0, 3, true, false, true, true, false};
  s.shadow = {true, MakeColor(9, 8, 7), 100, 30, 2, -100, 55};
  s.frame = {4, true, 0, 100, MakeColor(255, 0, 255)};
  d.top.Clear();
  d.top.AddPoint(-5, 7), d.top.AddPoint(100, 8), d.top.AddPoint(600, -9);
  d.top.Rasterize();
  d.hasEnvelope = true;

  TDesign back;
  QString error;
  ASSERT_TRUE(ParseDesign(DesignToJson(d), QStringLiteral("/"), back, &error)) << error.toStdString();
  // Comparing the two serialisations shows any field lost on the way.
  EXPECT_EQ(DesignToJson(back), DesignToJson(d));
  EXPECT_EQ(back.settings.background.file, QStringLiteral("/pics/wall.png"));
  EXPECT_EQ(back.settings.shadow.direction, 2);
  EXPECT_EQ(back.top.Count(), 3);
  EXPECT_EQ(back.top.SampleCount(), d.top.SampleCount());
}

// Names are read as indices in table order: "centred" is 1, "sine" is contour mode 1, "concave" is
// profile 3, and direction -45 is index 1 (0, -45, 45). A text texture is a file path, and a
// number is a gallery index.
TEST(DesignFile, ReadsNamesAndResolvesRelativeTexturePaths) {
  TDesign d;
  ASSERT_TRUE(Parse(R"({"text": {"align": "centred"}, "contour": {"mode": "sine"},
                        "border3d": {"profile1": "concave"}, "shadow": {"direction": -45},
                        "letters": {"kind": "ownTexture", "texture": "tex/a.gif"},
                        "background": {"kind": "texture", "texture": 3}})",
                    d));
  EXPECT_EQ(d.settings.text.align, 1);
  EXPECT_EQ(d.settings.contour.mode, 1);
  EXPECT_EQ(d.settings.bevel.profile1, 3);
  EXPECT_EQ(d.settings.shadow.direction, 1);
  EXPECT_EQ(d.settings.letters.file,
            QDir(QStringLiteral("/base")).absoluteFilePath(QStringLiteral("tex/a.gif")));
  EXPECT_EQ(d.settings.background.galleryIndex, 3);
}

// A fresh start envelope at 900 x 400 has margins 900/20 = 45 and 900 - 45 = 855, unlike the 44
// that resizing the default gives below.
TEST(DesignFile, PictureSizeWithoutEnvelopeGetsTheStartEnvelopeOfThatSize) {
  TDesign d;
  ASSERT_TRUE(Parse(R"({"picture": {"width": 900, "height": 400}})", d));
  EXPECT_EQ(d.top.GetPoint(0), (TPoint{45, 20}));
  EXPECT_EQ(d.bottom.GetPoint(1), (TPoint{855, 380}));
}

TEST(DesignFile, ResizeScalesTheEnvelopeTruncating) {
  TDesign d = DefaultDesign();
  ResizeDesign(d, 900, 400);
  EXPECT_EQ(d.top.GetPoint(0), (TPoint{44, 20}));
  EXPECT_EQ(d.top.GetPoint(1), (TPoint{856, 20}));
  EXPECT_EQ(d.bottom.GetPoint(0), (TPoint{44, 380}));
  d = DefaultDesign();
  ResizeDesign(d, 300, 200);
  EXPECT_EQ(d.top.GetPoint(0), (TPoint{14, 10}));
  EXPECT_EQ(d.top.GetPoint(1), (TPoint{285, 10}));
  EXPECT_EQ(d.top.SampleCount(), 285 - 14 + 1);
}

TEST(DesignFile, BadInputNamesTheKeyAndTheRange) {
  // Each bad input must give exactly this message. Wrong types, fractions and strings holding
  // numbers count as out of range and quote the value as written. The too-long top line runs
  // 100000 plus five jumps of 200000, about 1.1 million pixels, over the limit of 1000000.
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
      {R"({"envelope": {"top": [[0, 0], [100000, 0], [-100000, 0], [100000, 0], [-100000, 0], [100000, 0], [-100000, 0]], "bottom": []}})",
       "envelope.top is too long: at most 1000000 pixels along the line"},
      {R"({"version": 2})", "version 2 is newer than this program reads (1)"},
      {R"({"format": "other"})", R"(format must be "zintara-design")"},
      {"[1, 2]", "not a valid design file: the top level must be an object"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.json).toStdString(), c.message);
  // A JSON syntax error keeps only the fixed prefix; the rest of the message is not checked.
  EXPECT_TRUE(ParseError("{\"text\": ").startsWith(QStringLiteral("not a valid design file:")));
}

// Density 50 is valid but the softness makes the whole parse fail, and d keeps 77, so no value is
// written before the check.
TEST(DesignFile, FailedParseLeavesTheTargetAlone) {
  TDesign d = DefaultDesign();
  d.settings.shadow.density = 77;
  EXPECT_FALSE(Parse(R"({"shadow": {"density": 50, "softness": 31}})", d));
  EXPECT_EQ(d.settings.shadow.density, 77);
}

// A missing file and a directory both fail. A file with a bad value gives a message that ends with
// the key's range message.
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
  EXPECT_TRUE(error.endsWith(QStringLiteral("frame.width must be a whole number from 0 to 100 (got 101)")));
}

// Preset 2 sets the bevel on with candlepower 300 and one ray, and the explicit angle 30 then
// overrides it. Shadow preset 3 gives bottom -10 and softness 2, and density 40 is taken as
// written.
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
  EXPECT_EQ(d.settings.frame.style, 4);
}

// Envelope preset 0 at 640 x 480 follows the picture size, giving 640/20 = 32, 480/20 = 24 and the
// opposite corner (608, 456). Lines given next to a preset win over it. The preset ranges are 0 to
// 26, 0 to 10 and 0 to 7.
TEST(DesignFile, EnvelopePresetFollowsThePictureSizeUnlessLinesAreGiven) {
  TDesign d;
  ASSERT_TRUE(Parse(R"({"picture": {"width": 640, "height": 480}, "envelope": {"preset": 0}})", d));
  EXPECT_TRUE(d.hasEnvelope);
  EXPECT_EQ(d.top.GetPoint(0), (TPoint{32, 24}));
  EXPECT_EQ(d.bottom.GetPoint(1), (TPoint{608, 456}));
  ASSERT_TRUE(
      Parse(R"({"envelope": {"preset": 19, "top": [[1, 2], [3, 4]], "bottom": [[5, 6], [7, 8]]}})", d));
  EXPECT_EQ(d.top.Count(), 2);
  EXPECT_EQ(d.bottom.GetPoint(1), (TPoint{7, 8}));
  EXPECT_EQ(ParseError(R"({"envelope": {"preset": 27}})").toStdString(),
            "envelope.preset must be a whole number from 0 to 26 (got 27)");
  EXPECT_EQ(ParseError(R"({"border3d": {"preset": 11}})").toStdString(),
            "border3d.preset must be a whole number from 0 to 10 (got 11)");
  EXPECT_EQ(ParseError(R"({"shadow": {"preset": -1}})").toStdString(),
            "shadow.preset must be a whole number from 0 to 7 (got -1)");
}

// The examples directory is found from a path set at build time, and it must hold
// all-effects.json, so an empty or wrong directory cannot pass with no files checked.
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
