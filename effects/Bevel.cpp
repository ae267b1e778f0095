#include "effects/Bevel.h"

void BevelPass(const TDib&, const TDib&, const TDib&, const TBevelParams&) {
  // The lighting itself comes with the effects; the pass already calls it.
}
