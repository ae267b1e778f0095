// The printed page: the picture drawn where the print dialog puts it, on a
// printer or into a PDF file, and the command-line options that choose the
// page and the placement of a PDF page.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QString>

#include "app/PrintLayout.h"
#include "model/Dib.h"

// Draws the whole picture on a page of page.width() x page.height() device
// pixels whose top-left corner is the painter's origin (a printer's or a PDF
// writer's printable area), placed by PlacePrintPicture. Returns false with
// *message set when the device refuses the picture.
bool DrawPrintPage(QPainter& painter, QSize page, const TDib& picture, const TPrintSettings& settings,
                   TMessage* message = nullptr);

// Device pixels per inch of the PDF pages written here, as a print job of
// Qt's PDF printer at high resolution has them.
inline constexpr int kPdfResolution = 1200;
// Margin on every side of a PDF page laid out by PdfPageLayout, in millimetres.
inline constexpr double kPdfMarginMm = 10.0;

// Writes one PDF page with the picture laid out as the print dialog does, on
// a page of pw x ph device pixels (the layout's printable area at the given
// resolution). The file is replaced whole or not at all; on failure *error
// says why and an existing file is left untouched. Needs a QGuiApplication,
// not a widget one.
bool WritePdfPage(const TDib& picture, const QString& path, const QPageLayout& page,
                  const TPrintSettings& settings, QString* error, int resolution = kPdfResolution);

// --page: A3, A4, A5, Letter, Legal (any case) or WxHmm, e.g. 100x150mm or
// 99.5x210mm, each side 25 ... 5000 mm.
bool ParsePageOption(const QString& text, QPageSize* page, QString* error);

// --fit: "page" (use the page fully, stretched), "aspect" (use the page fully,
// keeping the picture's aspect) or "P%xQ%" (user-defined percentages of the
// page's width and height, each 1 ... 100). Changes only the size fields of
// *settings, so --no-centre may come before or after it.
bool ParseFitOption(const QString& text, TPrintSettings* settings, QString* error);

// Everything the PDF options choose, with their defaults: A4 portrait, the
// page used fully keeping the aspect, centred.
struct TPdfOptions {
  QPageSize page{QPageSize::A4};
  bool landscape = false;
  TPrintSettings settings;
};

// The page layout of the options: their paper and orientation, kPdfMarginMm
// on every side.
QPageLayout PdfPageLayout(const TPdfOptions& options);

// True for an output path the command line writes as a PDF page (.pdf, any case).
bool IsPdfPath(const QString& path);

// The PDF options of `zintara render ... -o OUT.pdf` for a QCommandLineParser.
struct TPdfCommandLine {
  QCommandLineOption page{QStringLiteral("page"), QStringLiteral("Paper of the PDF page."),
                          QStringLiteral("PAPER")};
  QCommandLineOption landscape{QStringLiteral("landscape"), QStringLiteral("Paper turned to landscape.")};
  QCommandLineOption fit{QStringLiteral("fit"), QStringLiteral("Size of the picture on the page."),
                         QStringLiteral("HOW")};
  QCommandLineOption noCentre{QStringLiteral("no-centre"), QStringLiteral("Picture at the top-left corner.")};

  void AddTo(QCommandLineParser& parser) const;
  // Whether any of them was given: they mean nothing for a picture file.
  bool AnySet(const QCommandLineParser& parser) const;
  // Reads them after parsing into *options (defaults where not given).
  // False with *error for a bad value or an option given more than once.
  bool Read(const QCommandLineParser& parser, TPdfOptions* options, QString* error) const;
};

// The options' lines for the render command's help, in its columns.
extern const char* const kPdfOptionsHelp;
