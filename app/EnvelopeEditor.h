// Editing the envelope on the work area with the mouse and the keyboard:
// moving, scaling and turning it by its handles, dragging single vertices,
// and drawing new contour lines freehand. Every drag is computed from the
// untouched copy taken at button-down, so rounding never accumulates; while
// it lasts only an outline moves, and the picture is rendered once at the end.
#pragma once

#include <functional>

#include <QCursor>
#include <QObject>
#include <QPoint>

#include "deform/Lines.h"

class TWorkArea;

class TEnvelopeEditor : public QObject {
  Q_OBJECT
 public:
  enum class TMode { Move, EditPoints, Draw };
  // What drags act on (DragHandle): the whole envelope, the four corners,
  // the centre and the turn handle, or a freehand stroke.
  enum THandle { kWhole = 0, kCentre = 5, kTurn = 6, kFreehand = 7 };

  // What the editor asks of the window.
  struct THooks {
    std::function<bool()> deformPageActive;
    std::function<TMode()> mode;
    std::function<void()> render;       // a pass now
    std::function<void()> renderLater;  // a pass through the debounce timer
    std::function<void()> selectMove;   // checks "Move" after a drawing
  };

  TEnvelopeEditor(TLines& lines, TWorkArea* area, THooks hooks, QObject* parent = nullptr);

  QPoint CenterHandle() const { return centerHandle_; }
  QPoint TurnHandle() const { return turnHandle_; }
  void SetHandles(QPoint centre, QPoint turn);
  bool Dragging() const { return dragging_; }
  int DragHandle() const { return dragHandle_; }
  int DrawnLines() const { return drawnLines_; }
  // The handle or vertex the keyboard has selected, as a point; none: -1.
  int KeyTarget() const { return keyTarget_; }
  QPoint KeyTargetPoint() const;

  // The mouse, in work-area (picture) coordinates; any button.
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  // The keyboard; true when the key was used.
  bool Key(int key, Qt::KeyboardModifiers modifiers);

  // The mode buttons' click: a drawing starts with the top line.
  void MoveCheckClick(bool modeSwitching);
  // Drops a drag or a half-drawn envelope (leaving the page).
  void Reset();

 private:
  TPoint Handle(int handle) const;
  void StartDrag(int x, int y);
  void DragTo(int x, int y);
  void ShowOutline();
  void EndDrag(bool render);
  void RestoreDownState();
  int KeyTargetCount() const;

  TLines& lines_;
  TWorkArea* area_;
  THooks hooks_;
  QPoint centerHandle_, turnHandle_;
  bool dragging_ = false;
  int dragHandle_ = kWhole;
  int grabLine_ = 0, grabPoint_ = 0;
  int drawnLines_ = 0;
  int downX_ = 0, downY_ = 0;
  QPoint downCenter_, downTurn_;
  TMode dragMode_ = TMode::Move;
  int keyTarget_ = -1;
};
