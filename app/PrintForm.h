// The print dialog "Print picture...": a preview of the page with the picture
// placed on it, the size and position choices, the page setup, and the print
// job itself (on the printer or into a PDF file).
#pragma once

#include <functional>

#include <QDialog>
#include <QPrinter>

#include "app/PrintLayout.h"
#include "image/Rastiq.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

// What the dialog asks of the system, replaceable so tests need neither a
// printer nor a person to answer a dialog. Every hook left empty takes the
// real thing.
struct TPrintFormHooks {
  // pw x ph: the page in device pixels. Default: the printer's printable page.
  std::function<QSize(const QPrinter&)> pageSize;
  // Paper, orientation and margins of the printer. Default: QPageSetupDialog.
  std::function<void(QPrinter&, QWidget* parent)> pageSetup;
  // The PDF file to print to; empty cancels. Default: a save dialog.
  std::function<QString(QWidget* parent, const QString& suggestion)> pdfFileName;
  // Tells the user why printing failed. Default: a message box.
  std::function<void(QWidget* parent, const TMessage& message)> showMessage;
  // Whether the system has a printer at all. Default: QPrinterInfo.
  std::function<bool()> printerAvailable;
  // Runs the dialog itself modally (the window's own seam for modal
  // dialogs fits here). Default: QDialog::exec.
  std::function<int(QDialog& dialog)> exec;
};

class TPrintForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 427;
  static constexpr int kClientHeight = 328;
  static constexpr int kPreviewSide = 190;

  explicit TPrintForm(QWidget* parent = nullptr, TPrintFormHooks hooks = {});
  ~TPrintForm() override;

  // The result page's print command: keeps a copy of the picture, shows the
  // dialog and prints on "&OK". The settings stay for the next time. Returns
  // true when the picture was printed; failures are reported to the user.
  bool PrintPicture(const TDib& picture);

  // PrintDib: an own copy of the picture handed in, so the dialog never
  // shares a picture with the window that renders. Returns false (PrintDib
  // then empty) when memory runs out for the copy.
  bool SetPrintDib(const TDib& picture, TMessage* message = nullptr);
  const TDib& PrintDib() const { return *printDib_; }

  // The choices as the controls hold them, and back (without coupling).
  TPrintSettings Settings() const;
  void SetSettings(const TPrintSettings& settings);

  QPrinter& Printer() { return printer_; }
  // pw x ph, the page the preview shows and the coupling works with.
  QSize PageSize() const;
  // Printing goes into a PDF file instead of to the printer.
  bool PrintsToPdf() const;

  // Prints PrintDib as the controls say: on the printer, or into the PDF file
  // chosen when "&OK" was pressed. Shows the wait cursor while it works and
  // reports a failure to the user. Returns true when printed.
  bool Print();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void PrintPaintBoxPaint(QPainter& painter);
  void RepaintPreview();
  void UserdefCheckClick(bool checked);
  void BreitEditChange();
  void HochEditChange();
  void Couple(TPercentEdited edited);
  void PrintSetupBtnClick();
  void OkBitBtn1Click();
  void Report(const TMessage& message);

  TPrintFormHooks hooks_;
  QPrinter printer_{QPrinter::HighResolution};
  TDibOwner printDib_;
  QString pdfPath_;  // chosen at "&OK"; also the next suggestion

  QWidget* printPaintBox_ = nullptr;
  QRadioButton* useFullCheck_ = nullptr;
  QRadioButton* userdefCheck_ = nullptr;
  QSpinBox* breitEdit_ = nullptr;
  QSpinBox* hochEdit_ = nullptr;
  QCheckBox* sverhCheck_ = nullptr;
  QCheckBox* zentrCheck_ = nullptr;
  QCheckBox* pdfCheck_ = nullptr;
  QPushButton* printSetupBtn_ = nullptr;
  QPushButton* okBitBtn1_ = nullptr;
  QPushButton* cancelBitBtn2_ = nullptr;
};
