#include "render/Compositor.h"

uint32_t NewtonSqrt(uint32_t) { return 0; }
void RenderDib(const TSettings&, TPictures&, const TLines&) {}
