// The program's own pictures: where each one sits among the compiled-in
// resources. tools/artgen renders them at build time through the same pass
// the window uses and writes its resource list from these names, so a path
// is spelled here and nowhere else.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include "deform/Presets.h"
#include "effects/Presets.h"

// The splash window's picture, shown while the texture gallery loads.
inline constexpr char kSplashPicture[] = ":/art/splash.png";
inline constexpr QSize kSplashSize{450, 200};

// The maker's picture in the about box.
inline constexpr char kAboutPicture[] = ":/art/about.png";
inline constexpr QSize kAboutSize{200, 120};

// The two image buttons of the bottom bar, each a normal and a pressed picture.
inline constexpr char kAboutButtonPicture[] = ":/art/about_button.png";
inline constexpr char kAboutButtonDownPicture[] = ":/art/about_button_down.png";
inline constexpr char kExitButtonPicture[] = ":/art/exit_button.png";
inline constexpr char kExitButtonDownPicture[] = ":/art/exit_button_down.png";
inline constexpr QSize kImageButtonSize{101, 30};

// The decorative picture on the left of the result page (a 209 pixel panel).
inline constexpr char kResultPicture[] = ":/art/result.png";
inline constexpr QSize kResultSize{200, 360};

// The program icon, large and small.
inline constexpr char kIconPicture[] = ":/art/icon.png";
inline constexpr QSize kIconSize{256, 256};
inline constexpr char kIconSmallPicture[] = ":/art/icon48.png";
inline constexpr QSize kIconSmallSize{48, 48};

// The cursor of freehand drawing: a brush whose bristle tip is the hot spot.
inline constexpr char kBrushCursorPicture[] = ":/art/brush_cursor.png";
inline constexpr QSize kBrushCursorSize{32, 32};
inline constexpr int kBrushCursorHotX = 3;
inline constexpr int kBrushCursorHotY = 28;

// Every gallery thumbnail has this size.
inline constexpr QSize kThumbSize{64, 32};

namespace art_detail {
inline QString Numbered(const char* kind, int i) {
  return QStringLiteral(":/thumbs/%1_%2.png").arg(QLatin1String(kind)).arg(i, 2, 10, QLatin1Char('0'));
}
}  // namespace art_detail

// Thumbnail i of a gallery, in preset order; an empty string outside the
// gallery, which QPixmap loads as a null picture.
inline QString EnvelopeThumb(int i) {
  return i >= 0 && i < kEnvelopePresetCount ? art_detail::Numbered("envelope", i) : QString();
}
inline QString BorderThumb(int i) {
  return i >= 0 && i < kBevelPresetCount ? art_detail::Numbered("border", i) : QString();
}
inline QString ShadowThumb(int i) {
  return i >= 0 && i < kShadowPresetCount ? art_detail::Numbered("shadow", i) : QString();
}
inline QString FrameThumb(int i) {
  return i >= 0 && i < kFrameStyleCount ? art_detail::Numbered("frame", i) : QString();
}

// The window icon, with both sizes so the desktop picks the sharper one.
inline QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QString::fromLatin1(kIconPicture), kIconSize);
  icon.addFile(QString::fromLatin1(kIconSmallPicture), kIconSmallSize);
  return icon;
}

// The brush cursor with its hot spot; needs a running QGuiApplication.
inline QCursor BrushCursor() {
  return QCursor(QPixmap(QString::fromLatin1(kBrushCursorPicture)), kBrushCursorHotX, kBrushCursorHotY);
}
