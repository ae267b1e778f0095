// A button made of two pictures of the same size at the same place: the
// normal picture above the pressed one. Pressing shows the pressed picture;
// moving out while pressed shows the normal one again and moving back in the
// pressed one; releasing restores the normal picture, and a release of the
// left button over the button clicks it.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

class TImageButton : public QWidget {
  Q_OBJECT
 public:
  // Where the pressed picture waits before the first press: hidden, or
  // shown but covered by the normal one. Either looks the same.
  enum class TPressedAtRest { Hidden, Covered };

  // The two pictures become child labels with the given object names; the
  // button takes the normal picture's size. The caller sets the hint
  // (setToolTip) and the accessible name.
  TImageButton(const QPixmap& normal, const QString& normalName, const QPixmap& pressed,
               const QString& pressedName, TPressedAtRest atRest, QWidget* parent = nullptr);

  // A mouse button went down on the button and has not come up yet.
  bool IsDown() const { return down_; }
  QSize sizeHint() const override;

 public slots:
  // Restores the normal picture, then emits clicked(): what a click does.
  void Click();

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowPressed(bool pressed);
  void Release();  // back to rest: normal picture, nothing held

  QLabel* normal_;
  QLabel* pressed_;
  QWidget* focusFrame_;     // drawn over both pictures while the button has the focus
  bool down_ = false;       // a mouse button is held since a press on the button
  bool leftDown_ = false;   // ... and it was the left one, which may click
  bool spaceDown_ = false;  // Space is held: pressed look until it comes up
};

// The two image buttons of the main window's bottom bar, with their pictures,
// names ("ueberbtn"/"ueberBtn2" and "EndeBtn"/"EndeBtnDown"), hints and
// accessible names. The window connects clicked() to its actions.
TImageButton* CreateAboutButton(QWidget* parent);
TImageButton* CreateExitButton(QWidget* parent);
