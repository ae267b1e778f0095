// The edge frame drawn into the result picture.
#pragma once

#include "image/Dib.h"
#include "render/Settings.h"

void RenderBorder(const TDib& result, const TFrameSettings& frame);
