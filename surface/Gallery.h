// The texture gallery: every "tex*.gif" beside the program.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "image/Rastiq.h"
#include "render/Pictures.h"

// Folder of the program file, ending in a separator.
QString ProgramDir();

// Loads every readable "tex*.gif" of dir in directory order (unreadable files
// and folders are skipped), then pads to at least two entries with blank
// 256 x 256 pictures. betweenFiles runs before each file, so a window can
// process its events meanwhile.
std::vector<TDibOwner> LoadTextureGallery(const QString& dir, const std::function<void()>& betweenFiles = {});

// A copy of a gallery entry, or a 10 x 10 picture when the copy fails.
TDib TextureCopy(const TDib& entry);

// The start textures: the letters get entry 0, the background the last entry.
void SetStartTextures(const std::vector<TDibOwner>& textures, TPictures& pictures);
