/*
 * Builds the page that shows the finished picture: a bold heading, a left panel with a decorative
 * picture and caption, and on the right a row of save and copy buttons above a scroll box holding
 * a TDibView. AddButton lets other code put more buttons into that row. The page filters the
 * view's mouse events so that a press and drag scroll the box, keeping the drag state in its own
 * fields between events.
 */
#include "app/ResultPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ArtResources.h"
#include "app/DibView.h"
#include "app/UiHelpers.h"

TResultPage::TResultPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet15"));
  auto* heading = new QLabel(QStringLiteral("Ready! - View, save or print picture"), this);
  heading->setObjectName(QStringLiteral("RxLabel10"));
  // The same bold font serves the caption further down.
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* panel16 = new QWidget(this);
  panel16->setObjectName(QStringLiteral("Panel16"));
  auto* headLayout = new QHBoxLayout(panel16);
  headLayout->setContentsMargins(4, 4, 4, 4);
  headLayout->addWidget(heading);

  // Left: room for the decorative picture and the page's caption.
  auto* panel41 = new QWidget(this);
  panel41->setObjectName(QStringLiteral("Panel41"));
  // 209 pixels wide, but it gives way first when the window is narrow.
  panel41->setMaximumWidth(209);
  panel41->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* caption = new QLabel(QStringLiteral("Save and print..."), panel41);
  caption->setObjectName(QStringLiteral("RxLabel27"));
  caption->setFont(bold);
  auto* picture = new QLabel(panel41);
  picture->setObjectName(QStringLiteral("Image6"));
  picture->setPixmap(QPixmap(QString::fromLatin1(kResultPicture)));
  picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Lets the label shrink below its pixmap, so panel41 can give way on narrow windows.
  picture->setMinimumSize(1, 1);
  auto* leftLayout = new QVBoxLayout(panel41);
  leftLayout->setContentsMargins(4, 4, 4, 4);
  leftLayout->addWidget(picture);
  leftLayout->addStretch();
  leftLayout->addWidget(caption);

  buttonRow_ = new QWidget(this);
  buttonRow_->setObjectName(QStringLiteral("Panel17"));
  // Fixed at 73 pixels; the scroll box below takes the remaining height through its stretch of 1.
  buttonRow_->setFixedHeight(73);
  saveAsButton_ = new QPushButton(QStringLiteral("Save picture as..."), buttonRow_);
  saveAsButton_->setObjectName(QStringLiteral("SaveAsButton"));
  saveAsButton_->setToolTip(QStringLiteral("Save the picture to a file (Ctrl+Shift+S)"));
  copyButton_ = new QPushButton(QStringLiteral("Copy (clipboard)"), buttonRow_);
  copyButton_->setObjectName(QStringLiteral("CopyButton"));
  copyButton_->setToolTip(QStringLiteral("Copy the picture to the clipboard (Ctrl+C)"));
  auto* buttons = new QHBoxLayout(buttonRow_);
  buttons->addWidget(saveAsButton_);
  buttons->addWidget(copyButton_);
  buttons->addStretch();

  ergPaintBox_ = new TDibView;
  ergPaintBox_->setObjectName(QStringLiteral("ErgPaintBox"));
  ergPaintBox_->setAccessibleName(QStringLiteral("Finished picture"));
  ergPaintBox_->setCursor(Qt::PointingHandCursor);
  // Qualified because the member ScrollBox() would otherwise hide the free function.
  ergScrollBox_ = ::ScrollBox(ergPaintBox_, QStringLiteral("ErgScrollBox"), this);
  ergPaintBox_->installEventFilter(this);  // the drag reads the scroll box, so only now

  auto* panel5 = new QWidget(this);
  panel5->setObjectName(QStringLiteral("Panel5"));
  auto* rightLayout = new QVBoxLayout(panel5);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(buttonRow_);
  rightLayout->addWidget(ergScrollBox_, 1);

  auto* body = new QHBoxLayout;
  body->addWidget(panel41);
  body->addWidget(panel5, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel16);
  layout->addLayout(body, 1);
}

void TResultPage::SetPicture(const TDib& picture) { ergPaintBox_->SetPicture(picture); }

void TResultPage::AddButton(QPushButton* button) {
  // The layout set on buttonRow_ in the constructor is a QHBoxLayout, which makes the cast hold.
  auto* row = static_cast<QHBoxLayout*>(buttonRow_->layout());
  button->setParent(buttonRow_);
  // The row starts as Save, Copy, stretch, so the first added button goes to index 1 and a second
  // to index 2, after the first and still before Copy.
  row->insertWidget(row->count() - 2, button);  // between "Save" and "Copy", as the page orders them
}

bool TResultPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ergPaintBox_) return QWidget::eventFilter(watched, event);
  QScrollBar* h = ergScrollBox_->horizontalScrollBar();
  QScrollBar* v = ergScrollBox_->verticalScrollBar();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // Any mouse button starts a drag; the press is consumed, so the view itself never sees it.
      resultDragging_ = true;
      resultDown_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      resultScrollX_ = h->value();
      resultScrollY_ = v->value();
      return true;
    }
    case QEvent::MouseMove:
      if (resultDragging_) {
        // Positions in the paint box's own coordinates; the scroll bars clamp.
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Pressed at x 100 with the bar at 200, then moved to x 70: 200 + 100 - 70 = 230, so
        // dragging left scrolls right and the picture follows the mouse.
        h->setValue(resultScrollX_ + resultDown_.x() - p.x());
        v->setValue(resultScrollY_ + resultDown_.y() - p.y());
      }
      // Moves are consumed whether or not a drag is running.
      return true;
    case QEvent::MouseButtonRelease:
      resultDragging_ = false;
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}
