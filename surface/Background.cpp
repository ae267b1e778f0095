#include "surface/Background.h"

void FillDi0Bkgnd(const TDib&, const TSurfaceSettings&, const TDib&) {}
