// Where the program's own small windows open.
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Centres a top-level window on the screen it is on (the primary screen
// before it has one), within the area not taken by panels and docks.
inline void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect r = window.frameGeometry();
  r.moveCenter(screen->availableGeometry().center());
  window.move(r.topLeft());
}
