// One render pass: text layer, envelope compositor, result filter.
#pragma once

#include "deform/Lines.h"
#include "image/Dib.h"
#include "render/Pictures.h"
#include "render/Settings.h"

// Makes ResultDib a white picture of the settings' size when it is missing or
// of another size. Returns false when it cannot be allocated.
bool EnsureResultDib(const TSettings& settings, TPictures& pictures);

// Frees the previous text layer and mask, rebuilds them, composes ResultDib
// and softens it. Returns false with *message set when a step could not run
// for lack of memory; ResultDib then holds what was composed so far.
bool RunRenderPass(const TSettings& settings, TPictures& pictures, const TLines& lines,
                   TMessage* message = nullptr);
