#include "render/TextEngine.h"
