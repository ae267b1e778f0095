// A deform source that includes only its own and lower layers.
#include "deform/Lines.h"
#include "image/Rastiq.h"
#include "model/Design.h"
