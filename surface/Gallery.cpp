#include "surface/Gallery.h"

QString ProgramDir() { return {}; }
std::vector<TDibOwner> LoadTextureGallery(const QString&, const std::function<void()>&) { return {}; }
TDib TextureCopy(const TDib&) { return {}; }
void SetStartTextures(const std::vector<TDibOwner>&, TPictures&) {}
