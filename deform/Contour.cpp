#include "deform/Contour.h"

void Disorb(const TDib&, const TContourSettings&) {
  // "No deformation" leaves the picture alone; the wobble comes with the effects.
}
