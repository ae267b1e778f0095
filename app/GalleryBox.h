// A gallery of equal pictures in a paint box: cells fill a column top to
// bottom, then the next column to the right, with a one-pixel gap; the box is
// as high as its scroll box gives it and makes itself as wide as its columns.
// The texture gallery and the four preset galleries all work this way.
#pragma once

#include <functional>

#include <QWidget>

class TGalleryBox : public QWidget {
  Q_OBJECT
 public:
  using TPaintCell = std::function<void(QPainter& painter, int index, const QRect& cell)>;

  TGalleryBox(int cellWidth, int cellHeight, QWidget* parent = nullptr);

  void SetCount(int count);
  int Count() const { return count_; }
  void SetPaintCell(TPaintCell paint) { paint_ = std::move(paint); }

  // The picture marked with the focus rectangle; only a click moves it.
  int Selection() const { return selection_; }
  void SetSelection(int index);

  // Rows of cells: the height div (cell height + 1), at least one.
  int Rows() const;
  // Cell i's rectangle, both right and bottom edges included in hit tests: (x, y)
  // to (x + cell width, y + cell height).
  QRect CellRect(int index) const;
  // The cell whose rectangle holds the point, edges included, or -1.
  int CellAt(const QPoint& p) const;
  // Sets the width to (columns) x (cell width + 1), as painting and hit
  // testing do before they start.
  void Relayout();

 signals:
  // Any mouse button on a cell, or Space / Enter on the keyboard's cell.
  void cellClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void MoveKeyCell(int index);

  int cellWidth_, cellHeight_;
  int count_ = 0;
  int selection_ = 0;
  int keyCell_ = 0;  // where the keyboard is, shown while the box has the focus
  TPaintCell paint_;
};
