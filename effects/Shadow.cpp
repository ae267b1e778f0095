#include "effects/Shadow.h"

void SoftenShadow(const TDib&, const TShadowSettings&) {
  // Softening and slanting come with the effects; a hard shadow until then.
}
