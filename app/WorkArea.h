// The work area (PaintBox1): the result picture at 1:1, and on the Deform
// page the envelope with its handles over it; in the freehand mode a white
// sheet with the instruction and the strokes drawn so far.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "deform/Lines.h"
#include "model/Dib.h"

// Everything the work area shows; the window fills it in.
struct TWorkAreaState {
  TDib result;  // ResultDib
  const TLines* lines = nullptr;
  QPoint centerHandle, turnHandle;
  bool deformPageActive = false;
  bool drawMode = false;    // "Draw contour line"
  bool editPoints = false;  // "Edit points"
};

// Draws the work area into canvas (its size is the work area's): the
// picture stretched to fill it, then the overlay. The handles invert what
// lies under them, so canvas must be a raster image.
void PaintWorkArea(QImage& canvas, const TWorkAreaState& state);
// The two handle shapes, for the overlay and for tests.
void PaintSquareHandle(QPainter& p, QPoint at);
void PaintRoundHandle(QPainter& p, QPoint at);
// The drag outline: both lines and their connectors (unless only the centre
// handle moves), then the line from the centre to the turn handle, in red
// dots that invert the red of what lies under them.
void PaintTempLines(QPainter& p, const TLines& lines, QPoint centerHandle, QPoint turnHandle,
                    bool centreOnly);

class TWorkArea : public QWidget {
  Q_OBJECT
 public:
  explicit TWorkArea(QWidget* parent = nullptr);

  // What to show; called whenever it is painted.
  std::function<TWorkAreaState()> state;
  // Runs after every paint: the window starts its first pass there.
  std::function<void()> painted;
  // The mouse (any button) and the keyboard, in work-area coordinates; key
  // returns true when it used the key (Tab included).
  std::function<void(int x, int y)> mouseDown, mouseMove, mouseUp;
  std::function<bool(int key, Qt::KeyboardModifiers modifiers)> key;
  // Where the keyboard is, marked while the work area has the focus.
  std::function<std::optional<QPoint>()> focusMark;

  // Throws the drawn picture away, so the next paint draws it anew.
  void Invalidate() { cacheValid_ = false; }
  // The outline of a drag in progress, drawn over the picture; nullopt: none.
  struct TOutline {
    TLines lines;
    QPoint centerHandle, turnHandle;
    bool centreOnly = false;
  };
  void SetOutline(std::optional<TOutline> outline);
  // The picture and overlay as last painted (for tests and screenshots).
  const QImage& Canvas() const { return cache_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QImage cache_;
  bool cacheValid_ = false;
  std::optional<TOutline> outline_;
};
