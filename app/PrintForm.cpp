/*
 * A print dialog built in code: a preview box painted through a callback, radio buttons and
 * percent spin boxes for the print size, and check boxes for aspect, centring and PDF output.
 * Every call to the system goes through TPrintFormHooks, and WithDefaults gives each empty hook
 * the Qt behaviour. PrintPicture copies the picture with SetPrintDib, runs the dialog through the
 * exec hook and, once it is accepted, calls Print, which either writes a PDF page or paints on the
 * QPrinter with DrawPrintPage. The preview and the print both read the controls through Settings,
 * so the preview shows the placement the print will use. An edited percent goes through Couple,
 * which writes the corrected values back with signals blocked so the correction does not start the
 * coupling again.
 */
#include "app/PrintForm.h"

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/PrintPage.h"
#include "app/UiHelpers.h"
#include "app/WindowPlacement.h"
#include "image/DrawDib.h"

namespace {

// A plain surface whose painting the dialog does.
class TPaintBox : public QWidget {
 public:
  TPaintBox(std::function<void(QPainter&)> paint, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)) {}

 protected:
  // Each paint event gives the callback a new painter on this box, so the box holds no picture or
  // settings of its own.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_(painter);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

// A picture without bits gets an empty QSize; any other picture gets its DIB width and height in
// pixels.
QSize PictureSize(const TDib& dib) { return dib.Bits ? QSize(DibWidth(dib), DibHeight(dib)) : QSize(); }

// Taken by value, so the caller's struct is left as it was. Hooks the caller supplied are kept,
// and only empty ones get the real behaviour.
TPrintFormHooks WithDefaults(TPrintFormHooks h) {
  if (!h.pageSize)
    h.pageSize = [](const QPrinter& printer) {
      // The printable area, meaning the paper without its margins, in device pixels at the
      // printer's resolution.
      return printer.pageLayout().paintRectPixels(printer.resolution()).size();
    };
  if (!h.pageSetup)
    h.pageSetup = [](QPrinter& printer, QWidget* parent) {
      QPageSetupDialog dialog(&printer, parent);
      dialog.exec();
    };
  if (!h.pdfFileName)
    h.pdfFileName = [](QWidget* parent, const QString& suggestion) {
      QFileDialog dialog(parent, QStringLiteral("Print to PDF file"), suggestion,
                         QStringLiteral("PDF files (*.pdf)"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(QStringLiteral("pdf"));
      // Cancelling, or accepting with no file, gives an empty string, which OkBitBtn1Click reads
      // as "stay in the dialog".
      return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                 ? dialog.selectedFiles().first()
                 : QString();
    };
  if (!h.showMessage)
    h.showMessage = [](QWidget* parent, const TMessage& m) {
      // An error with no title of its own gets the shared error title. Other messages are shown
      // without an icon.
      if (m.isError) {
        QMessageBox::critical(parent, m.title.isEmpty() ? QString::fromUtf8(msg::kErrorTitle) : m.title,
                              m.text);
      } else {
        QMessageBox box(QMessageBox::NoIcon, m.title, m.text, QMessageBox::Ok, parent);
        box.exec();
      }
    };
  if (!h.printerAvailable)
    h.printerAvailable = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
  if (!h.exec) h.exec = [](QDialog& dialog) { return dialog.exec(); };
  return h;
}

}  // namespace

// hooks_ is filled in the initialiser list, so every hook can be called in the body, which calls
// printerAvailable below.
TPrintForm::TPrintForm(QWidget* parent, TPrintFormHooks hooks)
    : QDialog(parent), hooks_(WithDefaults(hooks)) {
  setWindowTitle(QStringLiteral("Print picture..."));
  setFixedSize(kClientWidth, kClientHeight);
  printer_.setDocName(QStringLiteral("Zintara picture"));

  // Left: the preview in a lowered panel.
  auto* previewLabel = new QLabel(QStringLiteral("Preview:"), this);
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  printPaintBox_ = new TPaintBox([this](QPainter& p) { PrintPaintBoxPaint(p); }, panel);
  printPaintBox_->setObjectName(QStringLiteral("PrintPaintBox"));
  printPaintBox_->setAccessibleName(QStringLiteral("Print preview"));
  printPaintBox_->setFixedSize(kPreviewSide, kPreviewSide);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(1, 1, 1, 1);
  panelLayout->addWidget(printPaintBox_);
  auto* left = new QVBoxLayout;
  left->addWidget(previewLabel);
  left->addWidget(panel);
  left->addStretch();

  // Right: size and options.
  auto* sizeGroup = new QGroupBox(QStringLiteral("Print size"), this);
  useFullCheck_ = new QRadioButton(QStringLiteral("Use page fully"), sizeGroup);
  useFullCheck_->setObjectName(QStringLiteral("UseFullCheck"));
  useFullCheck_->setChecked(true);
  userdefCheck_ = new QRadioButton(QStringLiteral("User-defined"), sizeGroup);
  userdefCheck_->setObjectName(QStringLiteral("UserdefCheck"));
  const auto percentEdit = [&](const char* name) {
    auto* edit = new QSpinBox(sizeGroup);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(kMinPrintPercent, kMaxPrintPercent);
    // Both edits start at the default width percent, the height edit included.
    edit->setValue(TPrintSettings{}.widthPercent);
    // A typed number counts once it is complete (Tab, Enter, leaving the
    // field); arrows and the wheel count at once. So a correction of the
    // coupling never rewrites a number while it is being typed.
    edit->setKeyboardTracking(false);
    return edit;
  };
  breitEdit_ = percentEdit("BreitEdit");
  hochEdit_ = percentEdit("HochEdit");
  auto* breitLabel = new QLabel(QStringLiteral("Width in %:"), sizeGroup);
  auto* hochLabel = new QLabel(QStringLiteral("Height in %:"), sizeGroup);
  breitLabel->setBuddy(breitEdit_);
  hochLabel->setBuddy(hochEdit_);
  auto* sizeLayout = new QGridLayout(sizeGroup);
  sizeLayout->addWidget(useFullCheck_, 0, 0, 1, 2);
  sizeLayout->addWidget(userdefCheck_, 1, 0, 1, 2);
  sizeLayout->addWidget(breitLabel, 2, 0);
  sizeLayout->addWidget(breitEdit_, 2, 1);
  sizeLayout->addWidget(hochLabel, 3, 0);
  sizeLayout->addWidget(hochEdit_, 3, 1);
  sizeLayout->setColumnStretch(0, 1);

  auto* optionsGroup = new QGroupBox(QStringLiteral("Print options"), this);
  sverhCheck_ = new QCheckBox(QStringLiteral("Maintain aspect ratio"), optionsGroup);
  sverhCheck_->setObjectName(QStringLiteral("SverhCheck"));
  sverhCheck_->setChecked(true);
  zentrCheck_ = new QCheckBox(QStringLiteral("Centered output"), optionsGroup);
  zentrCheck_->setObjectName(QStringLiteral("ZentrCheck"));
  zentrCheck_->setChecked(true);
  pdfCheck_ = new QCheckBox(QStringLiteral("Print to &PDF file"), optionsGroup);
  pdfCheck_->setObjectName(QStringLiteral("PdfCheck"));
  // Checked only here, so a printer added while this dialog exists does not re-enable the check
  // box.
  if (!hooks_.printerAvailable()) {
    // Without a printer a PDF file is the only way to print.
    pdfCheck_->setChecked(true);
    pdfCheck_->setEnabled(false);
    pdfCheck_->setToolTip(QStringLiteral("No printer is installed: the picture is printed to a PDF file."));
  }
  auto* optionsLayout = new QVBoxLayout(optionsGroup);
  optionsLayout->addWidget(sverhCheck_);
  optionsLayout->addWidget(zentrCheck_);
  optionsLayout->addWidget(pdfCheck_);

  auto* right = new QVBoxLayout;
  right->addWidget(sizeGroup);
  right->addWidget(optionsGroup);
  right->addStretch();

  printSetupBtn_ = new QPushButton(QStringLiteral("Setup printer..."), this);
  printSetupBtn_->setObjectName(QStringLiteral("PrintSetupBtn"));
  printSetupBtn_->setAutoDefault(false);
  okBitBtn1_ = new QPushButton(QStringLiteral("&OK"), this);
  okBitBtn1_->setObjectName(QStringLiteral("OkBitBtn1"));
  okBitBtn1_->setDefault(true);
  cancelBitBtn2_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelBitBtn2_->setObjectName(QStringLiteral("CancelBitBtn2"));
  cancelBitBtn2_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(printSetupBtn_);
  buttons->addStretch();
  buttons->addWidget(okBitBtn1_);
  buttons->addWidget(cancelBitBtn2_);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  auto* root = new QVBoxLayout(this);
  root->addLayout(columns, 1);
  root->addLayout(buttons);

  // Tab order follows the layout: left to right, top to bottom.
  QWidget* order[] = {useFullCheck_, userdefCheck_, breitEdit_,     hochEdit_,  sverhCheck_,
                      zentrCheck_,   pdfCheck_,     printSetupBtn_, okBitBtn1_, cancelBitBtn2_};
  // Chains neighbours pair by pair: ten widgets take nine setTabOrder calls, from useFullCheck_
  // through to cancelBitBtn2_.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(useFullCheck_, &QRadioButton::toggled, this, &TPrintForm::RepaintPreview);
  connect(userdefCheck_, &QRadioButton::toggled, this, &TPrintForm::UserdefCheckClick);
  connect(sverhCheck_, &QCheckBox::toggled, this, &TPrintForm::RepaintPreview);
  connect(zentrCheck_, &QCheckBox::toggled, this, &TPrintForm::RepaintPreview);
  // Because keyboard tracking is off, this fires only for a finished entry or an arrow or wheel
  // step, never for each typed digit.
  connect(breitEdit_, &QSpinBox::valueChanged, this, &TPrintForm::BreitEditChange);
  connect(hochEdit_, &QSpinBox::valueChanged, this, &TPrintForm::HochEditChange);
  connect(printSetupBtn_, &QPushButton::clicked, this, &TPrintForm::PrintSetupBtnClick);
  connect(okBitBtn1_, &QPushButton::clicked, this, &TPrintForm::OkBitBtn1Click);
  connect(cancelBitBtn2_, &QPushButton::clicked, this, &TPrintForm::reject);
}

TPrintForm::~TPrintForm() = default;

// Replaces any earlier copy and repaints even when the copy fails. It returns false only when the
// picture has bits and no copy came back; a picture without bits leaves the copy empty and still
// returns true.
bool TPrintForm::SetPrintDib(const TDib& picture, TMessage* message) {
  printDib_.reset(MakeDIBCopy(picture, message));
  RepaintPreview();
  return !picture.Bits || printDib_;
}

// The PDF choice is not part of the settings; PrintsToPdf reads it separately.
TPrintSettings TPrintForm::Settings() const {
  TPrintSettings s;
  s.useFull = useFullCheck_->isChecked();
  s.widthPercent = breitEdit_->value();
  s.heightPercent = hochEdit_->value();
  s.keepAspect = sverhCheck_->isChecked();
  s.centred = zentrCheck_->isChecked();
  return s;
}

// The size controls are blocked in an inner scope and the check boxes after it, so no handler sees
// a half-written state. The single RepaintPreview at the end stands in for the repaints the
// blocked signals would have asked for.
void TPrintForm::SetSettings(const TPrintSettings& s) {
  {
    // The values arrive together; the coupling must not see them one by one.
    const QSignalBlocker b1(breitEdit_), b2(hochEdit_), b3(useFullCheck_), b4(userdefCheck_);
    (s.useFull ? useFullCheck_ : userdefCheck_)->setChecked(true);
    breitEdit_->setValue(s.widthPercent);
    hochEdit_->setValue(s.heightPercent);
  }
  const QSignalBlocker b5(sverhCheck_), b6(zentrCheck_);
  sverhCheck_->setChecked(s.keepAspect);
  zentrCheck_->setChecked(s.centred);
  RepaintPreview();
}

// Comes from the hook, so a test can fix the page size without a printer.
QSize TPrintForm::PageSize() const { return hooks_.pageSize(printer_); }

bool TPrintForm::PrintsToPdf() const { return pdfCheck_->isChecked(); }

void TPrintForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen every time it opens, whatever its parent.
  CentreOnScreen(*this);
}

void TPrintForm::PrintPaintBoxPaint(QPainter& painter) {
  // The page is fitted into the preview box. An empty page rectangle, for example from a zero page
  // size, leaves the box unpainted.
  const QRect page = PreviewPageRect(printPaintBox_->size(), PageSize());
  if (page.isEmpty()) return;
  painter.fillRect(page, Qt::white);
  const TDib& dib = *printDib_;
  // The same placement function and Settings as the print use, so the preview follows every
  // control change.
  const QRect r = PlacePrintPicture(page, PictureSize(dib), Settings());
  if (r.isEmpty()) return;
  // Stretches the whole source DIB, from (0,0) to its full size, into the placed rectangle r.
  DrawDib(painter, r.x(), r.y(), r.width(), r.height(), dib, 0, 0, DibWidth(dib), DibHeight(dib), true);
}

void TPrintForm::RepaintPreview() { printPaintBox_->update(); }

void TPrintForm::UserdefCheckClick(bool checked) {
  // Switching to user-defined runs the coupling once as if the width had just been edited, so the
  // percentages are corrected before the user-defined size is shown.
  if (checked) BreitEditChange();
  RepaintPreview();
}

void TPrintForm::BreitEditChange() { Couple(TPercentEdited::Width); }

void TPrintForm::HochEditChange() { Couple(TPercentEdited::Height); }

void TPrintForm::Couple(TPercentEdited edited) {
  TPrintSettings s = Settings();
  // CouplePercents gets the current settings, picture size and page size. Only when it returns
  // true are the values written back, and SetSettings blocks the spin boxes' signals, so this does
  // not call itself again.
  if (CouplePercents(s, edited, PictureSize(*printDib_), PageSize())) SetSettings(s);
  RepaintPreview();
}

void TPrintForm::PrintSetupBtnClick() {
  // Page setup may change the paper, orientation or margins, and so PageSize, which is why the
  // preview is repainted afterwards.
  hooks_.pageSetup(printer_, this);
  RepaintPreview();
}

void TPrintForm::OkBitBtn1Click() {
  if (PrintsToPdf()) {
    // The first suggestion is picture.pdf in the documents folder; after that it is the last
    // chosen path.
    const QString suggestion = pdfPath_.isEmpty()
                                   ? QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                         .filePath("picture.pdf")
                                   : pdfPath_;
    const QString path = hooks_.pdfFileName(this, suggestion);
    // Returning without accept() keeps the modal dialog open, so cancelling the file choice does
    // not cancel printing.
    if (path.isEmpty()) return;  // back to the dialog
    pdfPath_ = path;
  }
  accept();
}

void TPrintForm::Report(const TMessage& message) { hooks_.showMessage(this, message); }

// Copy, run the dialog, print, in that order. A failed copy is reported before the dialog appears,
// and cancelling returns false with no message.
bool TPrintForm::PrintPicture(const TDib& picture) {
  TMessage message;
  if (!SetPrintDib(picture, &message)) {
    Report(message);
    return false;
  }
  if (hooks_.exec(*this) != QDialog::Accepted) return false;
  return Print();
}

bool TPrintForm::Print() {
  const QString errorTitle = QString::fromUtf8(msg::kErrorTitle);
  if (!printDib_) {
    Report({errorTitle, QStringLiteral("There is no picture to print."), true});
    return false;
  }
  // The wait cursor lasts until Print returns, whichever path it takes.
  const TWaitCursor wait;
  const TPrintSettings settings = Settings();
  if (PrintsToPdf()) {
    QString error;
    // The PDF uses the printer's page layout and resolution, so the page setup applies to PDF
    // output too.
    if (WritePdfPage(*printDib_, pdfPath_, printer_.pageLayout(), settings, &error, printer_.resolution()))
      return true;
    Report({errorTitle, QStringLiteral("The picture was not printed: %1").arg(error), true});
    return false;
  }

  // The name used in error messages: the output file when the printer itself is set to PDF format,
  // otherwise the printer's name.
  const QString device =
      printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName() : printer_.printerName();
  QPainter painter;
  if (!painter.begin(&printer_)) {
    Report({errorTitle,
            QStringLiteral("The picture was not printed: the printer \"%1\" did not start the print job.")
                .arg(device),
            true});
    return false;
  }
  TMessage message;
  const bool drawn =
      DrawPrintPage(painter, QSize(printer_.width(), printer_.height()), *printDib_, settings, &message);
  // The job is ended before the drawing result is checked, so a failed drawing still closes the
  // job before it is reported.
  const bool ended = painter.end();
  if (!drawn) {
    Report(message);
    return false;
  }
  // Either a failed end() or a printer left in the Error state counts as a failed print.
  if (!ended || printer_.printerState() == QPrinter::Error) {
    Report({errorTitle,
            QStringLiteral("The picture was not printed: the printer \"%1\" reported an error.").arg(device),
            true});
    return false;
  }
  return true;
}
