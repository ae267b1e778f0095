/*
 * Builds the splash window as a frameless splash-screen widget holding one label with the splash
 * picture. The window is sized to that picture, or to kSplashSize when the picture fails to load,
 * and is centred on its screen at construction and again when it is shown.
 */
#include "app/LogoForm.h"

#include <QLabel>
#include <QPixmap>

#include "app/ArtResources.h"
#include "app/Version.h"
#include "app/WindowPlacement.h"

TLogoForm::TLogoForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("LogoForm"));
  setWindowTitle(ProgramTitle());
  const QPixmap picture(QString::fromLatin1(kSplashPicture));
  const QSize size = picture.isNull() ? kSplashSize : picture.size();
  image_ = new QLabel(this);
  image_->setObjectName(QStringLiteral("Image1"));
  image_->setPixmap(picture);
  image_->setAccessibleName(ProgramTitle());
  image_->setGeometry(QRect(QPoint(0, 0), size));
  setFixedSize(size);
  CentreOnScreen(*this);
}

void TLogoForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The screen is known for certain only now.
  CentreOnScreen(*this);
}
