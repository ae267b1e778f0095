// Small pieces every window part uses.
#pragma once

#include <QApplication>
#include <QColor>
#include <QScrollArea>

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

// A scroll box in the work-space colour around content that keeps its own
// size (a picture, a gallery), so the box scrolls when the content is larger.
inline QScrollArea* ScrollBox(QWidget* content, const QString& name, QWidget* parent = nullptr) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(name);
  area->setBackgroundRole(QPalette::Dark);
  area->setWidgetResizable(false);
  area->setWidget(content);
  return area;
}

inline QColor ToQColor(TColor c) {
  const TRgb rgb = SplitColor(c);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

inline TColor FromQColor(const QColor& c) { return MakeColor(c.red(), c.green(), c.blue()); }
