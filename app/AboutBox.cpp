#include "app/AboutBox.h"

#include <QDate>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ArtResources.h"
#include "app/Version.h"
#include "app/WindowPlacement.h"
#include "model/Dib.h"

namespace {

// Each text label wraps and can be selected with the mouse but not edited, so its words can be
// copied out.
QLabel* TextLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// An empty opener, which is the default argument, is replaced by one that calls
// QDesktopServices::openUrl, so opener_ is never empty when OpenWebSite calls it.
TAboutBox::TAboutBox(QWidget* parent, TUrlOpener opener)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      opener_(opener ? std::move(opener)
                     : TUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("Info"));

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

  auto* picture = new QLabel(panel);
  picture->setObjectName(QStringLiteral("ProgramIcon"));
  picture->setPixmap(QPixmap(QString::fromLatin1(kAboutPicture)));
  // The label is fixed to kAboutSize rather than following the pixmap, so a picture that fails to
  // load still keeps its space in the layout.
  picture->setFixedSize(kAboutSize);
  picture->setAccessibleName(QStringLiteral("Quobrell"));

  auto* product = TextLabel(QStringLiteral("ProductName"), ProgramTitle(), panel);
  QFont heading = product->font();
  heading.setBold(true);
  // The product name is bold at 1.4 times the label's default size: a 9 point font becomes 12.6
  // points.
  heading.setPointSizeF(heading.pointSizeF() * 1.4);
  product->setFont(heading);
  auto* comments = TextLabel(QStringLiteral("Comments"),
                             QStringLiteral("Turns a few lines of typed text into a decorative lettering "
                                            "picture: textures, envelopes, contours, 3D borders, shadows "
                                            "and frames."),
                             panel);
  auto* maker = TextLabel(QStringLiteral("Maker"),
                          QStringLiteral("Made by Quobrell, makers of small programs for pictures and "
                                         "lettering."),
                          panel);
  auto* copyright = TextLabel(QStringLiteral("Copyright"),
                              QStringLiteral("Copyright \u00a9 XXXX Quobrell. All rights reserved."), panel);
  // The form carries a placeholder; the box shows the year it is opened in.
  copyright->setText(WithYear(copyright->text(), QDate::currentDate().year()));

  auto* texts = new QVBoxLayout;
  texts->addWidget(product);
  texts->addWidget(comments);
  texts->addWidget(maker);
  texts->addStretch(1);
  texts->addWidget(copyright);
  // The fixed width of 300 gives word wrap a width to break at; with the fixed-size layout
  // constraint, the dialog's width follows from it.
  for (QLabel* label : {product, comments, maker, copyright}) label->setFixedWidth(300);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->addWidget(picture, 0, Qt::AlignTop);
  panelLayout->addSpacing(8);
  panelLayout->addLayout(texts);

  auto* link = new QPushButton(QStringLiteral("&Visit quobrell.example/zintara"), this);
  link->setObjectName(QStringLiteral("BitBtnXP1"));
  link->setToolTip(QStringLiteral("Go to the Quobrell homepage: %1").arg(QLatin1String(kMakerWebSite)));
  // With autoDefault off, the link button does not become the default when it has focus, so Enter
  // still goes to OK.
  link->setAutoDefault(false);
  connect(link, &QPushButton::clicked, this, &TAboutBox::OpenWebSite);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(link);
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);
  // A fixed dialog border: the box has one size, its contents'.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Focus starts on OK, so Enter or Space closes the box at once.
  ok->setFocus();
}

// Only the first placeholder is replaced, and text without one comes back unchanged. A year of 987
// becomes "0987", while a five-digit year such as 12345 keeps all five digits.
QString TAboutBox::WithYear(QString text, int year) {
  const int at = text.indexOf(QLatin1String("XXXX"));
  if (at >= 0) text.replace(at, 4, QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
  return text;
}

// The base handler runs first, then the box is centred on every show rather than once, so it is
// placed by its size at that moment.
void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

void TAboutBox::OpenWebSite() {
  const QUrl url(QString::fromLatin1(kMakerWebSite));
  // A true result ends here; only a failed open shows the message.
  if (opener_(url)) return;
  // open(), not exec(): it blocks the box until it is closed but runs no
  // event loop of its own. The address in it can be copied.
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromLatin1(msg::kErrorTitle),
                              QStringLiteral("The web site %1 could not be opened: no web browser answered. "
                                             "Type the address into a browser to visit it.")
                                  .arg(url.toString()),
                              QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("OpenFailedMessage"));
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // open() returns at once and nothing else holds the box, so it deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}
