// A deform source that reaches up into the render pass: the layer check refuses it.
#include "deform/Lines.h"
#include "render/Pictures.h"
