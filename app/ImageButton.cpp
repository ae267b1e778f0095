/*
 * Builds a push button out of two stacked picture labels, a dotted focus overlay and a
 * screen-reader interface. A left mouse release, a Space release, Return or Enter, and the
 * accessible press action all go through Click(). Click() calls Release() to clear every held flag
 * and show the normal picture before it emits clicked(). Focus loss and hiding also call Release,
 * so the pressed picture does not outlast the press. The accessibility factory is installed once,
 * the first time any button is built.
 */
#include "app/ImageButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "app/ArtResources.h"

namespace {

// A dotted rectangle just inside the picture's bevel, over both pictures.
class TFocusFrame : public QWidget {
 public:
  explicit TFocusFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(4, 4, -5, -5));
  }
};

// Screen readers see a push button with a press action.
class TImageButtonAccessible : public QAccessibleWidget {
 public:
  explicit TImageButtonAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // The factory creates this interface only for objects whose class name is TImageButton, and
    // the cast relies on that.
    if (name == pressAction()) static_cast<TImageButton*>(widget())->Click();
  }
};

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
  // Returning null for every other class leaves those classes to Qt's other accessibility
  // factories.
  if (className == QLatin1String("TImageButton") && object && object->isWidgetType())
    return new TImageButtonAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

QLabel* Picture(const QPixmap& pixmap, const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(pixmap);
  // Both labels sit at the origin with their picture's size, so the two pictures cover each other
  // exactly.
  label->setGeometry(QRect(QPoint(0, 0), pixmap.size()));
  // The button takes every mouse event, whichever picture shows.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

bool Inside(const QWidget& w, QPointF p) {
  // The test is half-open: a point at x == width or y == height counts as outside.
  return p.x() >= 0 && p.x() < w.width() && p.y() >= 0 && p.y() < w.height();
}

}  // namespace

TImageButton::TImageButton(const QPixmap& normal, const QString& normalName, const QPixmap& pressed,
                           const QString& pressedName, TPressedAtRest atRest, QWidget* parent)
    : QWidget(parent) {
  // A function-local static is initialised only once, so the comma expression installs the factory
  // on the first construction and never again.
  static const bool registered = (QAccessible::installFactory(AccessibleFactory), true);
  Q_UNUSED(registered);
  // Created first, so it lies under the normal picture.
  pressed_ = Picture(pressed, pressedName, this);
  normal_ = Picture(normal, normalName, this);
  focusFrame_ = new TFocusFrame(this);
  focusFrame_->hide();
  // With Covered, the pressed label is visible at rest but hidden under the normal one;
  // ShowPressed later sets both labels' visibility either way.
  pressed_->setVisible(atRest == TPressedAtRest::Covered);
  // Reached with Tab; a mouse click leaves the focus where the user typed.
  setFocusPolicy(Qt::TabFocus);
  // A null normal picture falls back to kImageButtonSize.
  setFixedSize(normal.isNull() ? kImageButtonSize : normal.size());
  focusFrame_->setGeometry(rect());
}

QSize TImageButton::sizeHint() const { return minimumSize(); }  // its fixed size

void TImageButton::ShowPressed(bool pressed) {
  normal_->setVisible(!pressed);
  pressed_->setVisible(pressed);
}

void TImageButton::Release() {
  ShowPressed(false);
  down_ = leftDown_ = spaceDown_ = false;
}

void TImageButton::Click() {
  Release();
  // Last: the receiver may open a modal box or close the window.
  emit clicked();
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
  down_ = true;
  // The flag stays true once the left button went down during this hold, whichever button came
  // second.
  leftDown_ = leftDown_ || event->button() == Qt::LeftButton;
  ShowPressed(true);
  event->accept();
}

void TImageButton::mouseMoveEvent(QMouseEvent* event) {
  // The button keeps getting the moves while a mouse button is held.
  if (down_) ShowPressed(Inside(*this, event->position()));
  event->accept();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
  // Example: left down, right down, right up clicks nothing, and Release clears leftDown_, so the
  // later left release clicks nothing either.
  const bool click = leftDown_ && event->button() == Qt::LeftButton && Inside(*this, event->position());
  event->accept();
  if (click)
    Click();
  else
    Release();
}

void TImageButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
      // Auto-repeat is ignored, so holding Space presses the button once; the click waits for the
      // release.
      if (!event->isAutoRepeat()) {
        spaceDown_ = true;
        ShowPressed(true);
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return and Enter click on the press itself, unlike Space.
      if (!event->isAutoRepeat()) Click();
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TImageButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    // The Space release is used either way, but it clicks only when its press came while this
    // button had the focus.
    if (spaceDown_) Click();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TImageButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The frame is raised each time, so it stays above both picture labels.
  focusFrame_->raise();
  focusFrame_->show();
}

void TImageButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focusFrame_->hide();
  // Space held while the focus leaves must not leave the button sunk.
  if (spaceDown_) Release();
}

void TImageButton::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A button hidden while held must not come back pressed.
  if (down_ || spaceDown_) Release();
}

TImageButton* CreateAboutButton(QWidget* parent) {
  auto* button =
      new TImageButton(QPixmap(QString::fromLatin1(kAboutButtonPicture)), QStringLiteral("ueberbtn"),
                       QPixmap(QString::fromLatin1(kAboutButtonDownPicture)), QStringLiteral("ueberBtn2"),
                       TImageButton::TPressedAtRest::Covered, parent);
  button->setObjectName(QStringLiteral("ueberButton"));
  button->setToolTip(QStringLiteral("Information about the program"));
  button->setAccessibleName(QStringLiteral("Info"));
  // The description copies the hint, so the tooltip has to be set first.
  button->setAccessibleDescription(button->toolTip());
  return button;
}

TImageButton* CreateExitButton(QWidget* parent) {
  auto* button =
      new TImageButton(QPixmap(QString::fromLatin1(kExitButtonPicture)), QStringLiteral("EndeBtn"),
                       QPixmap(QString::fromLatin1(kExitButtonDownPicture)), QStringLiteral("EndeBtnDown"),
                       TImageButton::TPressedAtRest::Hidden, parent);
  button->setObjectName(QStringLiteral("EndeButton"));
  button->setToolTip(QStringLiteral("Hereby you leave the program"));
  button->setAccessibleName(QStringLiteral("Exit"));
  button->setAccessibleDescription(button->toolTip());
  return button;
}
