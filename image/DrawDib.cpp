#include "image/DrawDib.h"
