/*
 * Lets the user choose a surface: a plain colour, a texture from a gallery, or an own texture
 * file. Three radio buttons pick the kind, and ColorCheckClick and SetMeRight show the matching
 * one of three frames; the colour and file buttons go through the TDialogs given to SetServices,
 * and the gallery draws the entries of its TTextureSet. The colour, gallery index and file live in
 * fields that Surface reads back and SetSurface, SetTexture and SetTextureFile write. Changes that
 * alter the picture emit renderRequested.
 */
#include "app/SurfaceFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "app/DibView.h"
#include "app/GalleryBox.h"
#include "app/UiHelpers.h"
#include "image/DrawDib.h"
#include "image/Rastiq.h"
#include "model/Names.h"
#include "render/Textures.h"

namespace {

constexpr int kTextureCell = 32;  // gallery cells, on a pitch of 33

}  // namespace

TColorShape::TColorShape(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ColorShape"));
  setFixedSize(40, 24);
}

void TColorShape::SetColour(TColor colour) {
  colour_ = colour;
  setAccessibleDescription(ToQColor(colour).name());
  update();
}

void TColorShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(ToQColor(colour_));
  // Shrunk by one pixel, so the pen's right and bottom edges land inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TSurfaceFrame::TSurfaceFrame(QWidget* parent) : QWidget(parent) {
  auto* panel1 = new QWidget(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  colorCheck_ = new QRadioButton(EnumCaption(TSurfaceKind::Colour), panel1);
  colorCheck_->setObjectName(QStringLiteral("ColorCheck"));
  texture0Check_ = new QRadioButton(EnumCaption(TSurfaceKind::Texture), panel1);
  texture0Check_->setObjectName(QStringLiteral("Texture0Check"));
  textureCheck_ = new QRadioButton(EnumCaption(TSurfaceKind::OwnTexture), panel1);
  textureCheck_->setObjectName(QStringLiteral("TextureCheck"));
  auto* kinds = new QButtonGroup(this);
  for (QRadioButton* b : {colorCheck_, texture0Check_, textureCheck_}) {
    kinds->addButton(b);
    // toggled fires for the button turned off as well as the one turned on; reacting only to on
    // gives one call per switch.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) ColorCheckClick();
    });
  }
  auto* panel1Layout = new QVBoxLayout(panel1);
  panel1Layout->setContentsMargins(4, 4, 4, 4);
  panel1Layout->addWidget(colorCheck_);
  panel1Layout->addWidget(texture0Check_);
  panel1Layout->addWidget(textureCheck_);
  panel1Layout->addStretch();

  auto* panel2 = new QWidget(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  auto* panel2Layout = new QHBoxLayout(panel2);
  panel2Layout->setContentsMargins(0, 0, 0, 0);

  // The colour chooser.
  colorFrame_ = new QWidget(panel2);
  colorFrame_->setObjectName(QStringLiteral("ColorFrame1"));
  colorShape_ = new TColorShape(colorFrame_);
  colorShape_->setAccessibleName(tr("Colour"));
  colorBtn_ = new QPushButton(QStringLiteral("Select &colour"), colorFrame_);
  colorBtn_->setObjectName(QStringLiteral("ColorBtn"));
  connect(colorBtn_, &QPushButton::clicked, this, &TSurfaceFrame::ColorBtnClick);
  auto* colorLayout = new QHBoxLayout(colorFrame_);
  colorLayout->addWidget(colorShape_);
  colorLayout->addWidget(colorBtn_);
  colorLayout->addStretch();

  // The gallery chooser.
  texture0Frame_ = new QWidget(panel2);
  texture0Frame_->setObjectName(QStringLiteral("Texture0Frame1"));
  tex0Paint_ = new TGalleryBox(kTextureCell, kTextureCell);
  tex0Paint_->setObjectName(QStringLiteral("Tex0Paint"));
  tex0Paint_->setAccessibleName(tr("Texture gallery"));
  tex0Paint_->SetPaintCell([this](QPainter& p, int i, const QRect& cell) {
    // Without a texture set the cells stay blank.
    if (!textures_) return;
    const TDib entry = textures_->GalleryEntry(i);
    // The whole texture squeezed into the cell, aspect not kept.
    DrawDib(p, cell.x(), cell.y(), cell.width(), cell.height(), entry, 0, 0, DibWidth(entry),
            DibHeight(entry), true);
  });
  connect(tex0Paint_, &TGalleryBox::cellClicked, this, [this](int i) {
    // Only the gallery's own selection is kept here; galleryIndex_ changes through SetTexture or
    // SetSurface.
    selectedTexture_ = i;
    tex0Paint_->SetSelection(i);
    emit galleryTextureClicked(i);
  });
  galleryScroll_ = ScrollBox(tex0Paint_, QStringLiteral("ScrollBox2"), texture0Frame_);
  galleryScroll_->setFocusProxy(tex0Paint_);
  // The viewport's resizes reach eventFilter, which sizes the gallery to it.
  galleryScroll_->viewport()->installEventFilter(this);
  auto* galleryLayout = new QVBoxLayout(texture0Frame_);
  galleryLayout->setContentsMargins(0, 0, 0, 0);
  galleryLayout->addWidget(galleryScroll_);

  // The own-picture chooser.
  textureFrame_ = new QWidget(panel2);
  textureFrame_->setObjectName(QStringLiteral("TextureFrame1"));
  texBn_ = new QPushButton(QStringLiteral("Select Texture ..."), textureFrame_);
  texBn_->setObjectName(QStringLiteral("TexBn"));
  connect(texBn_, &QPushButton::clicked, this, &TSurfaceFrame::TexBnClick);
  auto* preview = new TDibView;
  preview->setObjectName(QStringLiteral("DIBPaintBox"));
  preview->setAccessibleName(tr("Own texture"));
  dibPaintBox_ = preview;
  previewScroll_ = ScrollBox(preview, QStringLiteral("ScrollBox1"), textureFrame_);
  auto* textureLayout = new QHBoxLayout(textureFrame_);
  textureLayout->setContentsMargins(0, 0, 0, 0);
  textureLayout->addWidget(texBn_, 0, Qt::AlignTop);
  textureLayout->addWidget(previewScroll_, 1);

  // All three frames sit side by side in panel2; SetMeRight keeps just one visible.
  for (QWidget* w : {colorFrame_, texture0Frame_, textureFrame_}) panel2Layout->addWidget(w);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel1);
  layout->addWidget(panel2, 1);

  colorCheck_->setChecked(true);
  // Checking the button already runs ColorCheckClick through toggled; SetMeRight(0) then sets the
  // colour frame and surfaceKind_ directly either way.
  SetMeRight(0);
}

bool TSurfaceFrame::eventFilter(QObject* watched, QEvent* event) {
  // The gallery is as high as its scroll box, which decides its rows.
  if (watched == galleryScroll_->viewport() && event->type() == QEvent::Resize) RepaintGallery();
  return QWidget::eventFilter(watched, event);
}

void TSurfaceFrame::SetServices(const TDialogs* dialogs, const TTextureSet* textures) {
  dialogs_ = dialogs;
  textures_ = textures;
  // The gallery's count comes from textures_, so it is redrawn once they arrive.
  RepaintGallery();
}

void TSurfaceFrame::RepaintGallery() {
  tex0Paint_->SetCount(textures_ ? textures_->GalleryCount() : 0);
  // The gallery is as high as its scroll box shows.
  tex0Paint_->setFixedHeight(std::max(galleryScroll_->viewport()->height(), kTextureCell + 1));
  // Reapplied after the count changes, so the marked cell stays the chosen one.
  tex0Paint_->SetSelection(selectedTexture_);
}

TSurfaceSettings TSurfaceFrame::Surface() const {
  TSurfaceSettings s;
  s.kind = texture0Check_->isChecked()  ? TSurfaceKind::Texture
           : textureCheck_->isChecked() ? TSurfaceKind::OwnTexture
                                        : TSurfaceKind::Colour;
  s.colour = dialogColour_;
  // Index and file are returned as stored, whatever the kind.
  s.galleryIndex = galleryIndex_;
  s.file = file_;
  return s;
}

void TSurfaceFrame::SetSurface(const TSurfaceSettings& surface) {
  dialogColour_ = surface.colour;
  colorShape_->SetColour(surface.colour);
  galleryIndex_ = surface.galleryIndex;
  file_ = surface.file;
  QRadioButton* check = surface.kind == TSurfaceKind::Texture      ? texture0Check_
                        : surface.kind == TSurfaceKind::OwnTexture ? textureCheck_
                                                                   : colorCheck_;
  // Checking goes through toggled and ColorCheckClick, so the frame and, for a new kind, a render
  // request follow; a button already checked fires nothing.
  check->setChecked(true);
}

void TSurfaceFrame::SetTexture(int galleryIndex) {
  galleryIndex_ = galleryIndex;
  // A gallery texture and a file exclude each other: the file is cleared here, and SetTextureFile
  // sets the index to -1.
  file_.clear();
}

void TSurfaceFrame::SetTextureFile(const QString& path) {
  file_ = path;
  galleryIndex_ = -1;
}

void TSurfaceFrame::SetMeRight(int shown) {
  colorFrame_->setVisible(shown == 0);
  texture0Frame_->setVisible(shown == 1);
  textureFrame_->setVisible(shown == 2);
  // Colour counts as kind 0 and both texture kinds as 2, the value ColorCheckClick compares with.
  if (shown == 0) surfaceKind_ = 0;
  if (shown == 1 || shown == 2) surfaceKind_ = 2;
  if (shown == 1) RepaintGallery();
}

void TSurfaceFrame::SetPreviewPicture(const TDib& picture) {
  // The cast holds because the constructor stores a TDibView here.
  static_cast<TDibView*>(dibPaintBox_)->SetPicture(picture);
}

void TSurfaceFrame::ColorCheckClick() {
  int shown = 0, kind = 0;
  if (texture0Check_->isChecked()) shown = 1, kind = 2;
  if (textureCheck_->isChecked()) shown = 2, kind = 2;
  // Between the two texture kinds the picture stays the same: no pass.
  if (kind != surfaceKind_) emit renderRequested();
  SetMeRight(shown);
}

void TSurfaceFrame::ColorBtnClick() {
  if (!dialogs_) return;
  const auto chosen = dialogs_->chooseColour(this, ToQColor(dialogColour_));
  // A cancelled dialog gives no value and leaves colour and swatch as they were.
  if (!chosen) return;
  dialogColour_ = FromQColor(*chosen);
  colorShape_->SetColour(dialogColour_);
  emit renderRequested();
}

void TSurfaceFrame::TexBnClick() {
  if (!dialogs_) return;
  const QString path =
      dialogs_->chooseOpenFile(this, tr("Select Texture"), DibOpenFilterForQt(GetDIBOpenFilter()));
  // An empty path means the dialog was cancelled; the path is not stored here, file_ waits for
  // SetTextureFile.
  if (!path.isEmpty()) emit textureFileChosen(path);
}
