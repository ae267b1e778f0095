#include "effects/Presets.h"
