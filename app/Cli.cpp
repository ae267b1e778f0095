/*
 * Parses the headless command line and runs its two commands. RunHeadless picks the command from
 * the first word and passes the words on, with that word replaced by a program name, to RunRender
 * or RunDesign; each builds its own TParser. RunRender checks every option and combination of
 * options before any file is read, then loads the design and textures, checks the output path,
 * renders, and writes either a picture or a PDF page. Every failure prints a message on stderr and
 * returns exit code 1 or 2. IsHeadlessCommand needs only the raw argc and argv.
 */
#include "app/Cli.h"

#include <cstdio>
#include <cstring>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTextStream>

#include "app/PrintPage.h"
#include "app/Version.h"
#include "designfile/DesignFile.h"
#include "image/DibImage.h"
#include "image/FileIo.h"
#include "render/RenderDesign.h"
#include "surface/Gallery.h"

namespace {

// Exit codes: done, failed, wrong usage.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// Lowercasing before removeDuplicates folds names that differ only in case, so each format appears
// once, in sorted order.
QString WrittenFormats() {
  QStringList formats;
  for (const QByteArray& f : QImageWriter::supportedImageFormats())
    formats << QString::fromLatin1(f).toLower();
  formats.removeDuplicates();
  formats.sort();
  return formats.join(QStringLiteral(", "));
}

QString Overview() {
  return QStringLiteral(
             "Usage:\n"
             "  zintara [DESIGN.json]            start the window (with that design)\n"
             "  zintara render [DESIGN.json] -o OUT [options]\n"
             "                                   render a design (the default design without a file)\n"
             "  zintara design --defaults        print the default design file\n"
             "  zintara --help | --version\n"
             "\n"
             "zintara render --help lists the options of rendering. Pictures are written as: %1.\n")
      .arg(WrittenFormats());
}

// The message goes to stderr with the program prefix. The default code is 1, and the returned
// value becomes the process exit code.
int Fail(const QString& message, int code = kFailed) {
  QTextStream(stderr) << "zintara: " << message << Qt::endl;
  return code;
}

// Prints the message, a blank line and the help text, and always gives exit code 2.
int Usage(const QString& message, const QString& help) {
  QTextStream(stderr) << "zintara: " << message << "\n\n" << help;
  return kUsage;
}

// A parser that knows only our own words: Qt's options (-platform, -reverse,
// ...) mean nothing here and must not be taken from the arguments.
struct TParser {
  QCommandLineParser parser;
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the version.")};

  explicit TParser(const QString& description) {
    parser.setApplicationDescription(description);
    // In this mode a single-dash word such as "-defaults" or "-help" counts as the long option,
    // not as a group of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(help);
    parser.addOption(version);
  }
  // false with a usage message when the words do not parse.
  bool Parse(const QStringList& args, QString* error) {
    // parse() reports errors instead of ending the process, as process() would, so the caller
    // chooses the exit code and the text.
    if (parser.parse(args)) return true;
    *error = parser.errorText();
    return false;
  }
};

int RunDesign(const QStringList& args) {
  TParser p(QStringLiteral("Prints a design file."));
  const QCommandLineOption defaults(QStringLiteral("defaults"), QStringLiteral("The start design."));
  p.parser.addOption(defaults);
  QString error;
  const QString help = QStringLiteral("Usage: zintara design --defaults\n");
  if (!p.Parse(args, &error)) return Usage(error, help);
  // Each comma expression writes to stdout first and then returns the exit code.
  if (p.parser.isSet(p.help)) return QTextStream(stdout) << help, kDone;
  if (p.parser.isSet(p.version)) return QTextStream(stdout) << ProgramTitle() << '\n', kDone;
  // A missing --defaults and any extra positional word are both wrong usage.
  if (!p.parser.isSet(defaults) || !p.parser.positionalArguments().isEmpty())
    return Usage(QStringLiteral("design takes --defaults"), help);
  QTextStream(stdout) << DesignToJson(DefaultDesign());
  return kDone;
}

QString RenderHelp() {
  return QStringLiteral(
             "Usage: zintara render [DESIGN.json] -o OUT [options]\n"
             "\n"
             "  -o, --output OUT     the picture to write; its extension names the format: %1, or pdf\n"
             "                       for a printable page laid out as the print dialog lays it out\n"
             "  --text TEXT          replaces the design's text; \\n (or a real line break) starts a new "
             "line\n"
             "  --size WxH           changes the picture size (10 to 9999 each); the envelope is scaled "
             "along\n"
             "  --transparent        the lettering alone over a transparent background (PNG, TIFF, WebP):\n"
             "                       the background and the edge frame are left out\n"
             "  --compression N      PNG compression, 0 (fastest, largest) to 9 (slowest, smallest)\n"
             "%2"
             "  -h, --help           this help\n"
             "  -v, --version        the program's version\n"
             "\n"
             "Exit codes: 0 done, 1 failed, 2 wrong usage. Nothing is written when anything fails.\n")
      .arg(WrittenFormats(), QString::fromUtf8(kPdfOptionsHelp));
}

int RunRender(const QStringList& args) {
  TParser p(QStringLiteral("Renders a design."));
  const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("picture"),
                                  QStringLiteral("OUT"));
  const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("text"), QStringLiteral("TEXT"));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("size"), QStringLiteral("WxH"));
  const QCommandLineOption transparent(QStringLiteral("transparent"), QStringLiteral("lettering alone"));
  const QCommandLineOption compression(QStringLiteral("compression"), QStringLiteral("PNG level"),
                                       QStringLiteral("N"));
  p.parser.addOptions({output, text, size, transparent, compression});
  const TPdfCommandLine pdf;
  pdf.AddTo(p.parser);
  QString error;
  if (!p.Parse(args, &error)) return Usage(error, RenderHelp());
  if (p.parser.isSet(p.help)) return QTextStream(stdout) << RenderHelp(), kDone;
  if (p.parser.isSet(p.version)) return QTextStream(stdout) << ProgramTitle() << '\n', kDone;

  // Every option once: a second value silently winning would be a surprise.
  for (const QCommandLineOption& o : {output, text, size, compression})
    if (p.parser.values(o).size() > 1)
      return Usage(QStringLiteral("--%1 is given more than once").arg(o.names().last()), RenderHelp());
  const QStringList positional = p.parser.positionalArguments();
  if (positional.size() > 1)
    return Usage(
        QStringLiteral("only one design file, please (got %1 and %2)").arg(positional[0], positional[1]),
        RenderHelp());
  // value(0) is empty when no design file is given, which means the default design below.
  const QString designPath = positional.value(0);
  const QString out = p.parser.value(output);
  if (out.isEmpty()) return Usage(QStringLiteral("render needs -o OUT"), RenderHelp());

  int width = 0, height = 0;
  if (p.parser.isSet(size)) {
    const QString s = p.parser.value(size);
    // The pattern needs one to five digits on each side of an x or X: "800x600" and "800X600"
    // match, "800 x 600" does not. A non-match leaves both sides 0, which fails the range test, so
    // one message covers both bad form and bad range. Five digits let 99999 reach the range test,
    // which then rejects it.
    const auto m = QRegularExpression(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$")).match(s);
    width = m.hasMatch() ? m.captured(1).toInt() : 0;
    height = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (!ranges::PictureSide.contains(width) || !ranges::PictureSide.contains(height))
      return Usage(QStringLiteral("--size must be WxH with each side from %1 to %2 (got \"%3\")")
                       .arg(ranges::PictureSide.min)
                       .arg(ranges::PictureSide.max)
                       .arg(s),
                   RenderHelp());
  }
  int level = kDefaultPngCompression;
  if (p.parser.isSet(compression)) {
    bool ok = false;
    // toInt with ok rejects "5x" and an empty value; "10" parses but fails the 0 to 9 test.
    level = p.parser.value(compression).toInt(&ok);
    if (!ok || level < 0 || level > 9)
      return Usage(QStringLiteral("--compression must be a whole number from 0 to 9 (got \"%1\")")
                       .arg(p.parser.value(compression)),
                   RenderHelp());
  }

  // A PDF page laid out as the print dialog lays it out, or a picture file.
  const bool toPdf = IsPdfPath(out);
  TPdfOptions pdfOptions;
  // PDF options are read only for a PDF output; the next test makes them wrong usage for any
  // picture output.
  if (toPdf && !pdf.Read(p.parser, &pdfOptions, &error)) return Usage(error, RenderHelp());
  if (!toPdf && pdf.AnySet(p.parser))
    return Usage(QStringLiteral("--page, --landscape, --fit and --no-centre are for a .pdf output"),
                 RenderHelp());
  if (toPdf && p.parser.isSet(transparent))
    return Usage(QStringLiteral("--transparent writes a picture file, not a PDF page"), RenderHelp());
  // DibSaveFormat takes the format from the extension and is empty when it is unknown; that is a
  // failure (1), not wrong usage (2).
  const QByteArray format = toPdf ? QByteArray("pdf") : DibSaveFormat(out);
  if (format.isEmpty())
    return Fail(QStringLiteral("cannot write %1: unknown picture format \"%2\" (these are written: %3)")
                    .arg(out, QFileInfo(out).suffix(), WrittenFormats()));
  const bool wantsAlpha = p.parser.isSet(transparent);
  // Only these formats are accepted with --transparent.
  if (wantsAlpha && format != "png" && format != "tif" && format != "tiff" && format != "webp")
    return Fail(
        QStringLiteral("cannot write %1 with --transparent: the format \"%2\" has no transparency (use .png)")
            .arg(out, QString::fromLatin1(format)));

  TDesign design = DefaultDesign();
  bool hasEnvelope = false;
  // LoadDesignFile also reports whether the file had its own envelope, which decides how a new
  // size is handled below.
  if (!designPath.isEmpty() && !LoadDesignFile(designPath, design, &error, &hasEnvelope)) return Fail(error);
  // width is nonzero only after a valid --size, which sets both sides together.
  if (width > 0) {
    // An envelope of the file is scaled along; otherwise the new size gets its own start envelope.
    ResizeDesign(design, width, height, hasEnvelope);
    if (!hasEnvelope) design.envelope = StartEnvelope(width, height);
  }
  if (p.parser.isSet(text)) {
    QString t = p.parser.value(text);
    // A typed backslash followed by n becomes a real line break before splitting, so "A\nB" gives
    // the lines "A" and "B"; text with no break is one line.
    t.replace(QLatin1String("\\n"), QLatin1String("\n"));
    design.settings.text.lines = t.split(QLatin1Char('\n'));
  }

  const QString textureDir = TextureDir();
  if (textureDir.isEmpty())
    QTextStream(stderr)
        << "zintara: no gallery textures (tex*.gif) were found beside the program or in its data "
           "folder; textured surfaces show blank pictures"
        << Qt::endl;
  // Without any, the gallery still has its two blank entries.
  // Only the entries the design shows are decoded.
  TTextureSet textures =
      TTextureSet::FromFiles(TextureGalleryFiles(textureDir.isEmpty() ? ProgramDir() : textureDir));
  if (!LoadDesignTextures(design, textures, &error)) return Fail(error);

  // Never over a device, a pipe, or one of the files this render reads.
  if (!CheckOutputPath(out, {designPath, design.settings.letters.file, design.settings.background.file},
                       &error))
    return Fail(error);

  TMessage message;
  // The transparent path renders a QImage and saves it with SaveImageFile; the other path renders
  // a DIB and writes it as a PDF page or a picture file.
  if (wantsAlpha) {
    const QImage lettering = RenderTransparent(design, textures, &message);
    if (lettering.isNull()) return Fail(message.text);
    if (!SaveImageFile(lettering, out, &error, level)) return Fail(error);
    return kDone;
  }
  const TDibOwner picture = RenderDesign(design, textures, &message);
  // A null picture means the render failed, and message then says why.
  if (!picture) return Fail(message.text);
  const bool written =
      toPdf ? WritePdfPage(*picture, out, PdfPageLayout(pdfOptions), pdfOptions.settings, &error)
            : SaveDibFile(*picture, out, &error, level);
  return written ? kDone : Fail(error);
}

}  // namespace

// argv[1] must equal one of these words exactly. A design path or anything else starts the window,
// and so does an empty argument list.
bool IsHeadlessCommand(int argc, char** argv) {
  if (argc < 2) return false;
  for (const char* c : {"render", "design", "help", "--help", "-h", "--version", "-v"})
    if (std::strcmp(argv[1], c) == 0) return true;
  return false;
}

int RunHeadless(const QStringList& args) {
  // No command at all is wrong usage, exit code 2.
  if (args.isEmpty()) return Usage(QStringLiteral("no command"), Overview());
  const QString& command = args[0];
  QStringList words = args;
  // The parser treats the first word as the program name, so the command word is replaced and only
  // the words after it are parsed.
  words[0] = QStringLiteral("zintara");  // the parser skips the program's name
  if (command == QLatin1String("render")) return RunRender(words);
  if (command == QLatin1String("design")) return RunDesign(words);
  if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
    QTextStream(stdout) << ProgramTitle() << '\n';
    return kDone;
  }
  // Any other word, including "help", "--help" and "-h", prints the overview and exits with 0.
  QTextStream(stdout) << Overview();
  return kDone;
}
