// The about box: the maker's picture, a few words about the program and its
// maker, a button that opens the maker's web site, and OK.
#pragma once

#include <functional>

#include <QDialog>
#include <QUrl>

// The maker's web site, for the about box and the main window's web button.
inline constexpr char kMakerWebSite[] = "https://quobrell.example/zintara";

// Opens an address in the desktop's browser; false when that failed.
using TUrlOpener = std::function<bool(const QUrl&)>;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  // opener is how the link button opens the web site; without one it is the
  // desktop's browser (QDesktopServices::openUrl). Tests pass their own.
  explicit TAboutBox(QWidget* parent = nullptr, TUrlOpener opener = {});

  // text with its first "XXXX" replaced by the year in (at least) four digits.
  static QString WithYear(QString text, int year);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The link button "BitBtnXP1": opens the web site, or says why it could not.
  void OpenWebSite();

  TUrlOpener opener_;
};
