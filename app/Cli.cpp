#include "app/Cli.h"

#include <cstdio>
#include <cstring>

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "designfile/DesignFile.h"
#include "image/DibImage.h"
#include "render/RenderDesign.h"
#include "surface/Gallery.h"

namespace {

const char* const kUsage =
    "Usage:\n"
    "  zintara                          start the window\n"
    "  zintara render [DESIGN.json] -o OUT.png [--text TEXT] [--size WxH]\n"
    "                                   render a design (the default design without a file)\n"
    "                                   to a .png, .bmp or .jpg picture\n"
    "  zintara design --defaults        print the default design file\n"
    "\n"
    "--text replaces the design's text; \\n (or a real line break) starts a new line.\n"
    "--size changes the picture size (10 to 9999 each); the envelope is scaled along.\n";

int Fail(const QString& message, int code = 1) {
  QTextStream(stderr) << "zintara: " << message << Qt::endl;
  return code;
}

int Usage(const QString& message) {
  QTextStream(stderr) << "zintara: " << message << "\n\n" << kUsage;
  return 2;
}

int RunDesign(const QStringList& args) {
  if (args.size() != 2 || args[1] != QLatin1String("--defaults"))
    return Usage(QStringLiteral("design takes --defaults"));
  QTextStream(stdout) << DesignToJson(DefaultDesign());
  return 0;
}

int RunRender(const QStringList& args) {
  QString designPath, output, text;
  bool hasText = false;
  int width = 0, height = 0;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&](QString& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
      if (!next(output)) return Usage(QStringLiteral("%1 needs a file name").arg(a));
    } else if (a == QLatin1String("--text")) {
      if (!next(text)) return Usage(QStringLiteral("--text needs a text"));
      hasText = true;
    } else if (a == QLatin1String("--size")) {
      QString size;
      if (!next(size)) return Usage(QStringLiteral("--size needs WxH"));
      const auto m = QRegularExpression(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$")).match(size);
      width = m.hasMatch() ? m.captured(1).toInt() : 0;
      height = m.hasMatch() ? m.captured(2).toInt() : 0;
      if (!ranges::PictureSide.contains(width) || !ranges::PictureSide.contains(height))
        return Usage(QStringLiteral("--size must be WxH with each side from %1 to %2 (got \"%3\")")
                         .arg(ranges::PictureSide.min)
                         .arg(ranges::PictureSide.max)
                         .arg(size));
    } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      return Usage(QStringLiteral("unknown option %1").arg(a));
    } else if (designPath.isEmpty()) {
      designPath = a;
    } else {
      return Usage(QStringLiteral("only one design file, please (got %1 and %2)").arg(designPath, a));
    }
  }
  if (output.isEmpty()) return Usage(QStringLiteral("render needs -o OUT.png"));
  if (DibSaveFormat(output).isEmpty())
    return Fail(QStringLiteral("cannot write %1: unknown picture format \"%2\" (use .png, .bmp or .jpg)")
                    .arg(output, QFileInfo(output).suffix()));

  TDesign design = DefaultDesign();
  QString error;
  bool hasEnvelope = false;
  if (!designPath.isEmpty() && !LoadDesignFile(designPath, design, &error, &hasEnvelope)) return Fail(error);
  if (width > 0) {
    // An envelope of the file is scaled along; otherwise the new size gets its own start envelope.
    ResizeDesign(design, width, height, hasEnvelope);
    if (!hasEnvelope) design.envelope = StartEnvelope(width, height);
  }
  if (hasText) {
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    design.settings.text.lines = text.split(QLatin1Char('\n'));
  }

  const QString textureDir = TextureDir();
  if (textureDir.isEmpty())
    QTextStream(stderr)
        << "zintara: no gallery textures (tex*.gif) were found beside the program or in its data "
           "folder; textured surfaces show blank pictures"
        << Qt::endl;
  // Without any, the gallery still has its two blank entries.
  TTextureSet textures(LoadTextureGallery(textureDir.isEmpty() ? ProgramDir() : textureDir));
  if (!LoadDesignTextures(design, textures, &error)) return Fail(error);

  TMessage message;
  const TDibOwner picture = RenderDesign(design, textures, &message);
  if (!picture) return Fail(message.text);
  if (!SaveDibFile(*picture, output, &error)) return Fail(error);
  return 0;
}

}  // namespace

bool IsHeadlessCommand(int argc, char** argv) {
  if (argc < 2) return false;
  for (const char* c : {"render", "design", "--help", "-h", "help"})
    if (std::strcmp(argv[1], c) == 0) return true;
  return false;
}

int RunHeadless(const QStringList& args) {
  if (args.isEmpty()) return Usage(QStringLiteral("no command"));
  const QString& command = args[0];
  if (command == QLatin1String("render")) return RunRender(args);
  if (command == QLatin1String("design")) return RunDesign(args);
  QTextStream(stdout) << kUsage;
  return 0;
}
