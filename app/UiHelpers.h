// Small pieces every window part uses.
#pragma once

#include <QApplication>
#include <QColor>

#include "model/Settings.h"

// The wait cursor for as long as the object lives, whatever path ends the
// work it covers.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

inline QColor ToQColor(TColor c) {
  const TRgb rgb = SplitColor(c);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

inline TColor FromQColor(const QColor& c) { return MakeColor(c.red(), c.green(), c.blue()); }
