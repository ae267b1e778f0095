// The modal dialogs and message boxes the window opens, behind one seam: the
// program uses Qt's dialogs, tests put their own answers in their place.
#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

struct TDialogs {
  // A colour, or nothing when the dialog was cancelled. Full open, any colour.
  std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> chooseColour;
  // A file to open or to save, or an empty text when cancelled. filter is in
  // Qt's form "Description (*.a *.b);;...".
  std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> chooseOpenFile;
  // selectedFilter, when given, receives the file type the user picked.
  std::function<QString(QWidget* parent, const QString& caption, const QString& filter,
                        QString* selectedFilter)>
      chooseSaveFile;
  // A question with OK and Cancel; true for OK.
  std::function<bool(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)>
      confirm;
  // Opens a web address in the desktop's browser.
  std::function<bool(const QUrl& url)> openUrl;
  // Runs a dialog of the program's own modally; its result code.
  std::function<int(QDialog& dialog)> exec;
  // A message with an OK button only.
  std::function<void(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)>
      tell;
};

// Qt's own dialogs.
TDialogs StandardDialogs();
