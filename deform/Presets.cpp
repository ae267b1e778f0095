#include "deform/Presets.h"
