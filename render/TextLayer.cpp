#include "render/TextLayer.h"

void RenderText(const TSettings&, TPictures&) {}
