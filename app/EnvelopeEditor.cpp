/*
 * Edits the envelope, the top and bottom lines in lines_, with mouse and keyboard while the deform
 * page is active. MouseMove uses the mode to decide what a press will grab. StartDrag copies both
 * lines into the Drawn lines as the state at button-down, and DragTo rebuilds the lines from that
 * copy on every move, so errors do not build up over a drag. EndDrag clears the copies, calls
 * Rasterize on the lines and asks hooks_ for a render. In Draw mode the Drawn lines hold strokes
 * instead: the first finished stroke becomes the top line, the second the bottom line. Keyboard
 * nudges reuse the same three drag steps.
 */
#include "app/EnvelopeEditor.h"

#include <cmath>

#include "app/ArtResources.h"
#include "app/WorkArea.h"
#include "deform/Editing.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TPoint ToPoint(QPoint p) { return {p.x(), p.y()}; }
QPoint ToQPoint(TPoint p) { return QPoint(p.X, p.Y); }

void CopyVertices(const TLine& from, TLine& to) { to.SetPoints(from.Points()); }

}  // namespace

TEnvelopeEditor::TEnvelopeEditor(TLines& lines, TWorkArea* area, THooks hooks, QObject* parent)
    : QObject(parent), lines_(lines), area_(area), hooks_(std::move(hooks)) {}

void TEnvelopeEditor::SetHandles(QPoint centre, QPoint turn) {
  centerHandle_ = centre;
  turnHandle_ = turn;
}

// Corner handles are read from the end vertices of the top and bottom lines; centre and turn are
// stored points, and any other number gives the centre.
TPoint TEnvelopeEditor::Handle(int handle) const {
  const TLine& top = lines_[TopLine];
  const TLine& bottom = lines_[BottomLine];
  switch (handle) {
    case kTopLeft:
      return top.GetPoint(0);
    case kTopRight:
      return top.GetPoint(top.Count() - 1);
    case kBottomLeft:
      return bottom.GetPoint(0);
    case kBottomRight:
      return bottom.GetPoint(bottom.Count() - 1);
    case kCentre:
      return ToPoint(centerHandle_);
    case kTurn:
      return ToPoint(turnHandle_);
    default:
      return ToPoint(centerHandle_);
  }
}

// ---- the mouse --------------------------------------------------------------------

void TEnvelopeEditor::MouseMove(int x, int y) {
  // During a drag only DragTo runs and the hover tests below are skipped, so the grabbed handle
  // cannot change mid-drag.
  if (dragging_) {
    if (hooks_.deformPageActive()) DragTo(x, y);
    return;
  }
  if (!hooks_.deformPageActive()) {
    area_->setCursor(Qt::ArrowCursor);
    return;
  }
  switch (hooks_.mode()) {
    case TMode::Move: {
      // kWhole is the fallback: a press away from every handle moves the whole envelope.
      dragHandle_ = kWhole;
      Qt::CursorShape cursor = Qt::SizeAllCursor;
      const struct {
        int handle;
        Qt::CursorShape cursor;
      } order[] = {{kTopLeft, Qt::SizeFDiagCursor},    {kTopRight, Qt::SizeBDiagCursor},
                   {kBottomLeft, Qt::SizeBDiagCursor}, {kBottomRight, Qt::SizeFDiagCursor},
                   {kCentre, Qt::PointingHandCursor},  {kTurn, Qt::PointingHandCursor}};
      // The first near handle in this order wins, so a corner beats a centre or turn handle lying
      // on it.
      for (const auto& h : order)
        if (NearPoint(Handle(h.handle), x, y)) {
          dragHandle_ = h.handle;
          cursor = h.cursor;
          break;
        }
      area_->setCursor(cursor);
      break;
    }
    case TMode::Draw:
      dragHandle_ = kFreehand;
      area_->setCursor(::BrushCursor());
      break;
    case TMode::EditPoints: {
      // Every vertex is tested and the last one under the cursor wins; away
      // from all of them the last hovered vertex stays grabbed.
      Qt::CursorShape cursor = Qt::ArrowCursor;
      for (int line = 0; line < 2; ++line)
        for (int i = 0; i < lines_[line].Count(); ++i)
          if (NearPoint(lines_[line].GetPoint(i), x, y)) {
            grabLine_ = line;
            grabPoint_ = i;
            cursor = Qt::PointingHandCursor;
          }
      area_->setCursor(cursor);
      break;
    }
  }
}

void TEnvelopeEditor::MouseDown(int x, int y) {
  // A second press during a drag is ignored.
  if (!hooks_.deformPageActive() || dragging_) return;
  // What lies under the pointer is tested again at the press itself: a pen
  // or a touch screen may press where no hover went before.
  MouseMove(x, y);
  StartDrag(x, y);
}

void TEnvelopeEditor::MouseUp(int, int) {
  if (!hooks_.deformPageActive() || !dragging_) return;
  EndDrag(true);
}

void TEnvelopeEditor::StartDrag(int x, int y) {
  dragging_ = true;
  downX_ = x;
  downY_ = y;
  dragMode_ = hooks_.mode();
  if (dragMode_ == TMode::Draw) {
    // In Draw mode the press only starts a stroke: the top stroke while none is finished,
    // otherwise the bottom one.
    lines_[drawnLines_ == 0 ? DrawnTopLine : DrawnBottomLine].AddPoint(x, y);
    return;
  }
  downCenter_ = centerHandle_;
  downTurn_ = turnHandle_;
  // The button-down lines are kept in the Drawn lines; DragTo and RestoreDownState work from this
  // copy.
  CopyVertices(lines_[TopLine], lines_[DrawnTopLine]);
  CopyVertices(lines_[BottomLine], lines_[DrawnBottomLine]);
  ShowOutline();
}

void TEnvelopeEditor::DragTo(int x, int y) {
  if (dragMode_ == TMode::Draw) {
    // Every event adds a vertex; the strokes are drawn as they grow.
    lines_[drawnLines_ == 0 ? DrawnTopLine : DrawnBottomLine].AddPoint(x, y);
    area_->Invalidate();
    area_->update();
    return;
  }
  // Offsets are measured from the press point, not the last event, and applied to the button-down
  // copy, so each move replaces the previous result.
  const int dx = x - downX_, dy = y - downY_;
  const std::vector<TPoint>& top0 = lines_[DrawnTopLine].Points();
  const std::vector<TPoint>& bottom0 = lines_[DrawnBottomLine].Points();
  auto each = [&](auto change) {
    std::vector<TPoint> top = top0, bottom = bottom0;
    for (TPoint& p : top) p = change(p);
    for (TPoint& p : bottom) p = change(p);
    lines_[TopLine].SetPoints(std::move(top));
    lines_[BottomLine].SetPoints(std::move(bottom));
  };
  if (dragMode_ == TMode::EditPoints) {
    // The vertex's button-down position is read from the copies. A vertex at (40,20) with the
    // pointer moved by (5,-3) goes to (45,17).
    const TPoint p = lines_[DrawnTopLine + grabLine_].GetPoint(grabPoint_);
    lines_[grabLine_].SetPoint(grabPoint_, p.X + dx, p.Y + dy);
  } else if (dragHandle_ == kWhole) {
    each([&](TPoint p) { return TPoint{p.X + dx, p.Y + dy}; });
    centerHandle_ = downCenter_ + QPoint(dx, dy);
    turnHandle_ = downTurn_ + QPoint(dx, dy);
  } else if (dragHandle_ >= kTopLeft && dragHandle_ <= kBottomRight) {
    // Every vertex and both handles are scaled around the anchor by the factor CornerScale finds
    // for the pointer position.
    const TCornerAnchor ca = CornerAndAnchor(top0, bottom0, dragHandle_);
    const double s = CornerScale(ca, x, y);
    // Corner and anchor in one place: no scale exists, the envelope stays.
    if (s == 0 && PointDistance(ca.corner, ca.anchor) == 0) return ShowOutline();
    each([&](TPoint p) { return ScaleAroundPoint(p, ca.anchor, s); });
    centerHandle_ = ToQPoint(ScaleAroundPoint(ToPoint(downCenter_), ca.anchor, s));
    turnHandle_ = ToQPoint(ScaleAroundPoint(ToPoint(downTurn_), ca.anchor, s));
  } else if (dragHandle_ == kCentre) {
    // Moving the centre changes no vertex; it only sets the pivot for later turning.
    centerHandle_ = QPoint(x, y);
  } else if (dragHandle_ == kTurn) {
    turnHandle_ = QPoint(x, y);
    // The angle is the change in Direction, around the current centre, from the turn handle at
    // press to the handle now. Degrees become radians, so a change of 90 turns every vertex by a
    // quarter turn; cos and sin are worked out once for all points.
    const QPoint now = turnHandle_ - centerHandle_, before = downTurn_ - centerHandle_;
    const double angle = (Direction(now.x(), now.y()) - Direction(before.x(), before.y())) * kPi / 180;
    const double c = std::cos(angle), s = std::sin(angle);
    const TPoint centre = ToPoint(centerHandle_);
    each([&](TPoint p) { return TurnAroundPoint(p, centre, c, s); });
  }
  ShowOutline();
}

void TEnvelopeEditor::ShowOutline() {
  TWorkArea::TOutline outline;
  outline.lines = lines_;
  outline.centerHandle = centerHandle_;
  outline.turnHandle = turnHandle_;
  // centreOnly marks an outline in which only the centre handle moves.
  outline.centreOnly = dragMode_ == TMode::Move && dragHandle_ == kCentre;
  area_->SetOutline(std::move(outline));
}

void TEnvelopeEditor::EndDrag(bool render) {
  dragging_ = false;
  if (dragMode_ == TMode::Draw) {
    // After the first stroke nothing more happens until the bottom stroke ends.
    if (++drawnLines_ == 1) return;  // the bottom line comes next
    drawnLines_ = 0;
    CopyVertices(lines_[DrawnTopLine], lines_[TopLine]);
    CopyVertices(lines_[DrawnBottomLine], lines_[BottomLine]);
    lines_[DrawnTopLine].Clear();
    lines_[DrawnBottomLine].Clear();
    // Rasterize runs on every line, including the now empty Drawn ones. Then the mode switches to
    // Move and a render follows at once.
    for (TLine& line : lines_) line.Rasterize();
    hooks_.selectMove();
    hooks_.render();
    return;
  }
  lines_[DrawnTopLine].Clear();
  lines_[DrawnBottomLine].Clear();
  area_->SetOutline(std::nullopt);
  area_->Invalidate();
  // Moving the centre leaves the picture unchanged, so only a repaint is needed, with no Rasterize
  // and no render.
  if (dragMode_ == TMode::Move && dragHandle_ == kCentre) {
    area_->repaint();  // the centre handle does not change the picture
    return;
  }
  for (TLine& line : lines_) line.Rasterize();
  // A mouse release renders at once; keyboard nudges pass false and ask for renderLater instead.
  if (render)
    hooks_.render();
  else
    hooks_.renderLater();
}

// Restores the envelope and both handles as StartDrag saved them; the Drawn lines must still hold
// the copy, so callers clear them afterwards.
void TEnvelopeEditor::RestoreDownState() {
  CopyVertices(lines_[DrawnTopLine], lines_[TopLine]);
  CopyVertices(lines_[DrawnBottomLine], lines_[BottomLine]);
  centerHandle_ = downCenter_;
  turnHandle_ = downTurn_;
}

// ---- the keyboard -------------------------------------------------------------------

int TEnvelopeEditor::KeyTargetCount() const {
  // In EditPoints every vertex of both lines is a target, top line first; in Move the six handles
  // are targets; in Draw there are none.
  if (hooks_.mode() == TMode::EditPoints) return lines_[TopLine].Count() + lines_[BottomLine].Count();
  return hooks_.mode() == TMode::Move ? kTurn : 0;  // handles 1 .. 6
}

QPoint TEnvelopeEditor::KeyTargetPoint() const {
  // -1 means there is no key target, and gives a null point.
  if (keyTarget_ < 0) return QPoint();
  if (hooks_.mode() == TMode::EditPoints) {
    const int topCount = lines_[TopLine].Count();
    return ToQPoint(keyTarget_ < topCount ? lines_[TopLine].GetPoint(keyTarget_)
                                          : lines_[BottomLine].GetPoint(keyTarget_ - topCount));
  }
  // Target indexes start at 0 while handle numbers start at 1.
  return ToQPoint(Handle(keyTarget_ + 1));
}

bool TEnvelopeEditor::Key(int key, Qt::KeyboardModifiers modifiers) {
  if (!hooks_.deformPageActive()) return false;
  if (key == Qt::Key_Escape && dragging_) {
    // Back to how it was at button-down, with no pass.
    dragging_ = false;
    if (dragMode_ == TMode::Draw) {
      // Escape in Draw mode drops only the stroke in progress; a finished top stroke stays.
      lines_[drawnLines_ == 0 ? DrawnTopLine : DrawnBottomLine].Clear();
    } else {
      RestoreDownState();
      lines_[DrawnTopLine].Clear();
      lines_[DrawnBottomLine].Clear();
      area_->SetOutline(std::nullopt);
    }
    area_->Invalidate();
    area_->repaint();
    return true;
  }
  // While dragging, or in Draw mode, other keys return false to the caller.
  if (dragging_ || hooks_.mode() == TMode::Draw) return false;
  const int count = KeyTargetCount();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    const bool back = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
    // Backtab or Shift moves backwards, and from no target it goes to the last one. With count 6
    // and target -1, Tab gives 0 and Backtab gives 5; Tab at 5 gives 6, which is out of range, so
    // the target becomes -1.
    const int next = back ? (keyTarget_ < 0 ? count - 1 : keyTarget_ - 1) : keyTarget_ + 1;
    // Past the last target the keyboard leaves the work area.
    if (next < 0 || next >= count) {
      keyTarget_ = -1;
      area_->update();
      return false;
    }
    keyTarget_ = next;
    area_->update();
    return true;
  }
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    default:
      return false;
  }
  // Shift makes the step ten pixels: Shift+Left moves by (-10,0).
  if (modifiers & Qt::ShiftModifier) dx *= 10, dy *= 10;
  // A nudge is a whole drag by the step: from the target (or, with none,
  // the whole envelope from the centre handle) to the same point moved.
  QPoint from = centerHandle_;
  int handle = kWhole;
  if (keyTarget_ >= 0 && keyTarget_ < count) {
    from = KeyTargetPoint();
    if (hooks_.mode() == TMode::EditPoints) {
      const int topCount = lines_[TopLine].Count();
      grabLine_ = keyTarget_ < topCount ? 0 : 1;
      grabPoint_ = keyTarget_ < topCount ? keyTarget_ : keyTarget_ - topCount;
    } else {
      handle = keyTarget_ + 1;
    }
  }
  // MouseMove is bypassed here, so dragHandle_ is set before StartDrag; in Move mode target 0
  // becomes handle 1.
  dragHandle_ = handle;
  StartDrag(from.x(), from.y());
  DragTo(from.x() + dx, from.y() + dy);
  EndDrag(false);
  return true;
}

void TEnvelopeEditor::MoveCheckClick(bool modeSwitching) {
  // Any unfinished strokes are dropped, so the next stroke starts as the top line again.
  if (hooks_.mode() == TMode::Draw) {
    lines_[DrawnTopLine].Clear();
    lines_[DrawnBottomLine].Clear();
    drawnLines_ = 0;
  }
  keyTarget_ = -1;
  // During a mode switch no repaint happens here.
  if (!modeSwitching) {
    area_->Invalidate();
    area_->repaint();
  }
}

void TEnvelopeEditor::Reset() {
  // A drag outside Draw mode is undone first, because the Drawn copies that RestoreDownState reads
  // are cleared below.
  if (dragging_ && dragMode_ != TMode::Draw) RestoreDownState();
  dragging_ = false;
  drawnLines_ = 0;
  lines_[DrawnTopLine].Clear();
  lines_[DrawnBottomLine].Clear();
  area_->SetOutline(std::nullopt);
  keyTarget_ = -1;
}
