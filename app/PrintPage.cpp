/*
 * Draws the picture onto a printed or PDF page and parses the command-line options that choose a
 * PDF page. WritePdfPage checks its inputs, opens a QSaveFile, sets up a QPdfWriter and a painter,
 * draws through DrawPrintPage and commits the file only when every step succeeded. TPdfCommandLine
 * registers the four options, and Read parses them through ParsePageOption and ParseFitOption into
 * a TPdfOptions, which PdfPageLayout turns into the page layout.
 */
#include "app/PrintPage.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include "app/Version.h"
#include "image/DrawDib.h"

namespace {

QSize PictureSize(const TDib& picture) {
  // A picture without bits counts as empty; the layout then yields an empty size and nothing is
  // drawn.
  return picture.Bits ? QSize(DibWidth(picture), DibHeight(picture)) : QSize();
}

constexpr double kMinPageMm = 25, kMaxPageMm = 5000;

struct TNamedPage {
  const char* name;
  QPageSize::PageSizeId id;
};
constexpr TNamedPage kNamedPages[] = {{"A3", QPageSize::A3},
                                      {"A4", QPageSize::A4},
                                      {"A5", QPageSize::A5},
                                      {"Letter", QPageSize::Letter},
                                      {"Legal", QPageSize::Legal}};

// error may be null; returning false lets callers write return Fail(...).
bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool DrawPrintPage(QPainter& painter, QSize page, const TDib& picture, const TPrintSettings& settings,
                   TMessage* message) {
  const QSize size = PictureSize(picture);
  const QRect r = PlacePrintPicture(QRect(QPoint(0, 0), page), size, settings);
  // An empty placement, e.g. no picture, draws nothing and still counts as success.
  if (r.isEmpty()) return true;
  // PDF output (files, and print jobs that travel as PDF) would store the
  // picture as JPEG otherwise; the printed picture stays exact.
  painter.save();
  painter.setRenderHint(QPainter::LosslessImageRendering);
  // The whole source picture, from (0, 0) at its own size, is stretched into r; save and restore
  // keep the render hint off the caller's painter.
  const bool drawn = DrawDib(painter, r.x(), r.y(), r.width(), r.height(), picture, 0, 0, size.width(),
                             size.height(), true, TRasterOp::SrcCopy, false, nullptr, message);
  painter.restore();
  return drawn;
}

bool WritePdfPage(const TDib& picture, const QString& path, const QPageLayout& page,
                  const TPrintSettings& settings, QString* error, int resolution) {
  const auto fail = [&](const QString& why) {
    return Fail(error, QStringLiteral("cannot write %1: %2").arg(path, why));
  };
  // Both checks come before the file is opened, so a rejected call leaves any file untouched.
  if (PictureSize(picture).isEmpty()) return fail(QStringLiteral("there is no picture to print"));
  if (!page.isValid() || page.paintRectPixels(resolution).isEmpty())
    return fail(QStringLiteral("the page has no room inside its margins"));

  // QSaveFile writes to a temporary file; only commit replaces the target, and cancelWriting drops
  // it.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  QString why;
  {
    // The block ends the painter and the writer before the file is cancelled or committed, so
    // neither still refers to it then.
    QPdfWriter writer(&file);
    writer.setResolution(resolution);
    writer.setCreator(ProgramTitle());
    // "out.v2.pdf" gives the title "out.v2".
    writer.setTitle(QFileInfo(path).completeBaseName());
    if (!writer.setPageLayout(page)) {
      why = QStringLiteral("the page layout does not fit the paper");
    } else {
      QPainter painter;
      if (!painter.begin(&writer)) {
        why = QStringLiteral("the PDF writer did not start");
      } else {
        TMessage message;
        // The writer's width and height are the layout's printable area in device pixels at the
        // set resolution.
        if (!DrawPrintPage(painter, QSize(writer.width(), writer.height()), picture, settings, &message))
          why = message.text;
        // The first reason found is kept; a failing end reports only when nothing failed before
        // it.
        if (!painter.end() && why.isEmpty()) why = QStringLiteral("the PDF writer did not finish the page");
      }
    }
  }
  if (!why.isEmpty()) {
    file.cancelWriting();
    return fail(why);
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

bool ParsePageOption(const QString& text, QPageSize* page, QString* error) {
  // Names come first, compared without case: " letter " gives Letter.
  const QString t = text.trimmed();
  for (const TNamedPage& p : kNamedPages) {
    if (t.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
      *page = QPageSize(p.id);
      return true;
    }
  }
  // One to four digits per side with an optional fraction, separated by x or X, ending in mm in
  // any case: "99.5X210MM" is taken.
  static const QRegularExpression custom(
      QStringLiteral("^(\\d{1,4}(?:\\.\\d+)?)[xX](\\d{1,4}(?:\\.\\d+)?)mm$"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = custom.match(t);
  // No match gives 0 for both sides, which fails the range test below, so one message covers a bad
  // form and a bad size; "20x150mm" fails on its 20.
  const double w = m.hasMatch() ? m.captured(1).toDouble() : 0,
               h = m.hasMatch() ? m.captured(2).toDouble() : 0;
  if (w < kMinPageMm || w > kMaxPageMm || h < kMinPageMm || h > kMaxPageMm)
    return Fail(error,
                QStringLiteral("--page must be A3, A4, A5, Letter, Legal or WxHmm (e.g. 100x150mm) with "
                               "each side from %1 to %2 mm (got \"%3\")")
                    .arg(kMinPageMm)
                    .arg(kMaxPageMm)
                    .arg(text));
  *page = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  return true;
}

bool ParseFitOption(const QString& text, TPrintSettings* settings, QString* error) {
  // Lowered, so "Aspect" and "50%X30%" are read too.
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("page") || t == QLatin1String("aspect")) {
    settings->useFull = true;
    settings->keepAspect = t == QLatin1String("aspect");
    return true;
  }
  // Up to three digits each; "0%x50%" and "150%x50%" match but fail the range test.
  static const QRegularExpression percents(QStringLiteral("^(\\d{1,3})%[xX](\\d{1,3})%$"));
  const auto m = percents.match(t);
  const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
  if (w < kMinPrintPercent || w > kMaxPrintPercent || h < kMinPrintPercent || h > kMaxPrintPercent)
    return Fail(error, QStringLiteral("--fit must be page, aspect or P%xQ% (e.g. 50%x30%) with each "
                                      "percentage from %1 to %2 (got \"%3\")")
                           .arg(kMinPrintPercent)
                           .arg(kMaxPrintPercent)
                           .arg(text));
  // Explicit percentages are taken as they stand; the aspect coupling belongs to the dialog's fields.
  settings->useFull = false;
  settings->keepAspect = false;
  settings->widthPercent = w;
  settings->heightPercent = h;
  return true;
}

QPageLayout PdfPageLayout(const TPdfOptions& options) {
  return QPageLayout(options.page, options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                     QPageLayout::Millimeter);
}

bool IsPdfPath(const QString& path) {
  // Only the last suffix counts: "a.PDF" is true, "a.pdf.png" false.
  return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

void TPdfCommandLine::AddTo(QCommandLineParser& parser) const {
  parser.addOptions({page, landscape, fit, noCentre});
}

bool TPdfCommandLine::AnySet(const QCommandLineParser& parser) const {
  for (const QCommandLineOption* o : {&page, &landscape, &fit, &noCentre})
    if (parser.isSet(*o)) return true;
  return false;
}

bool TPdfCommandLine::Read(const QCommandLineParser& parser, TPdfOptions* options, QString* error) const {
  for (const QCommandLineOption* o : {&page, &fit})
    if (parser.values(*o).size() > 1)
      return Fail(error, QStringLiteral("--%1 is given more than once").arg(o->names().last()));
  // Parsed into a local copy of the defaults; *options changes only on success.
  TPdfOptions read;
  if (parser.isSet(page) && !ParsePageOption(parser.value(page), &read.page, error)) return false;
  if (parser.isSet(fit) && !ParseFitOption(parser.value(fit), &read.settings, error)) return false;
  read.landscape = parser.isSet(landscape);
  read.settings.centred = !parser.isSet(noCentre);
  *options = read;
  return true;
}

// The sizes, limits and defaults are written out in the text; they repeat kMinPageMm, kMaxPageMm,
// kPdfMarginMm, the percent limits and the defaults of TPdfOptions, so a change there needs one
// here too.
const char* const kPdfOptionsHelp =
    "  --page PAPER         paper of a PDF output: A4 (the default), A3, A5, Letter, Legal or\n"
    "                       WxHmm (e.g. 100x150mm, each side 25 to 5000 mm); 10 mm margins\n"
    "  --landscape          turns the paper to landscape\n"
    "  --fit HOW            page: the picture fills the page; aspect: it fills the page keeping\n"
    "                       its proportions (the default); P%xQ%: P % of the page's width and\n"
    "                       Q % of its height (1 to 100 each)\n"
    "  --no-centre          the picture at the page's top-left corner instead of its middle\n";
