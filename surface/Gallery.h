// The texture gallery: every "tex*.gif" beside the program.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "image/Rastiq.h"

// Folder of the program file, ending in a separator.
QString ProgramDir();

// Where the gallery is read from: the program's folder when it holds any
// "tex*.gif" (a build tree, or a copied program), else the installed data
// folder (share/zintara/textures beside the program's bin folder, then the
// one the program was built for). Ends in a separator; empty when no folder
// holds a texture.
QString TextureDir();

// Loads every readable "tex*.gif" of dir in name order, ignoring case, so a
// gallery index means the same texture everywhere (unreadable files and folders are skipped), then pads to at
// least two entries with blank (black) 256 x 256 24-bit pictures. betweenFiles
// runs before each matching name, so a window can process its events
// meanwhile.
//
// Names match without regard to case, so "TEX01.GIF" counts as well: gallery
// files are often copied from systems whose file names ignore case, and a
// texture that silently went missing for its spelling would look like a fault.
std::vector<TDibOwner> LoadTextureGallery(const QString& dir, const std::function<void()>& betweenFiles = {});

// The gallery's files in the order LoadTextureGallery reads them, found
// without decoding any pixels: a regular "tex*.gif" counts when a picture
// reader accepts its header. A render then decodes only what it shows.
QStringList TextureGalleryFiles(const QString& dir);
// The number of entries a gallery has at least (blank ones pad it).
inline constexpr std::size_t kMinimumGalleryEntries = 2;
// A blank (black) 256 x 256 24-bit picture, the padding of a short gallery.
TDib BlankGalleryEntry();

// A copy of a gallery entry, or a 10 x 10 24-bit picture when the copy fails
// (Bits stays nullptr only if even that cannot be made).
TDib TextureCopy(const TDib& entry);
