// One surface chooser (the letters' or the background's): three radio
// buttons pick a colour, a gallery texture or an own picture, and one of three
// choosers below them is shown. The frame also keeps which texture its
// surface refers to; the window owns the pictures themselves.
#pragma once

#include <QWidget>

#include "model/Settings.h"

class QPushButton;
class QRadioButton;
class QScrollArea;
class TGalleryBox;
class TTextureSet;
struct TDialogs;

// The colour swatch: a plain box in the chosen colour.
class TColorShape : public QWidget {
  Q_OBJECT
 public:
  explicit TColorShape(QWidget* parent = nullptr);
  void SetColour(TColor colour);
  TColor Colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TColor colour_ = kBlack;
};

class TSurfaceFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TSurfaceFrame(QWidget* parent = nullptr);

  // The window's dialogs and gallery; both outlive the frame.
  void SetServices(const TDialogs* dialogs, const TTextureSet* textures);

  // The surface as the controls show it, with the texture it refers to.
  TSurfaceSettings Surface() const;
  // Writes kind, colour (swatch and dialog) and texture reference; the kind's
  // radio button runs its click handler when its state changes.
  void SetSurface(const TSurfaceSettings& surface);
  void SetTexture(int galleryIndex);
  void SetTextureFile(const QString& path);

  // 0 while the colour chooser is shown, 2 while a texture chooser is.
  int SurfaceKind() const { return surfaceKind_; }
  int SelectedTexture() const { return selectedTexture_; }
  // Shows the chooser for shown = 0 (colour), 1 (gallery), 2 (own picture).
  void SetMeRight(int shown);
  // The own picture's preview: sized to the picture and drawn at its size.
  void SetPreviewPicture(const struct TDib& picture);
  void RepaintGallery();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The surface changed so that the picture must be rendered again.
  void renderRequested();
  // A gallery entry was clicked: the window makes it this surface's texture.
  void galleryTextureClicked(int index);
  // A picture file was chosen in the open dialog.
  void textureFileChosen(const QString& path);

 private:
  void ColorCheckClick();
  void ColorBtnClick();
  void TexBnClick();

  const TDialogs* dialogs_ = nullptr;
  const TTextureSet* textures_ = nullptr;
  QRadioButton* colorCheck_;
  QRadioButton* texture0Check_;
  QRadioButton* textureCheck_;
  QWidget* colorFrame_;
  QWidget* texture0Frame_;
  QWidget* textureFrame_;
  TColorShape* colorShape_;
  QPushButton* colorBtn_;
  QScrollArea* galleryScroll_;
  TGalleryBox* tex0Paint_;
  QPushButton* texBn_;
  QScrollArea* previewScroll_;
  QWidget* dibPaintBox_;
  int surfaceKind_ = 0;
  int selectedTexture_ = 0;
  TColor dialogColour_ = kBlack;  // what the colour dialog opens with
  int galleryIndex_ = -1;         // the texture: a gallery entry (-1: the start one) ...
  QString file_;                  // ... or a picture file
};
