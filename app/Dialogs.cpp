/*
 * Fills each TDialogs slot with a lambda over Qt's own dialogs, so a test can replace any slot on
 * its own. Both message slots run their box modally with exec and return only when it closes.
 */
#include "app/Dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>

TDialogs StandardDialogs() {
  TDialogs d;
  d.chooseColour = [](QWidget* parent, const QColor& initial) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog::getColor returns an invalid colour on cancel, and this turns it into an empty
    // optional.
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  d.chooseOpenFile = [](QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
  };
  d.chooseSaveFile = [](QWidget* parent, const QString& caption, const QString& filter,
                        QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter, selectedFilter);
  };
  d.confirm = [](QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    // OK is the default button and Escape maps to Cancel, so only an explicit OK gives true.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  };
  d.exec = [](QDialog& dialog) { return dialog.exec(); };
  d.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  d.tell = [](QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  };
  return d;
}
