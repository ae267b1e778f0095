// The 5 x 5 convolution that softens every finished picture.
#pragma once

#include <array>
#include <cstdint>

#include "model/Dib.h"

struct TDibFilter {
  int32_t Divisor = 1;
  int32_t Bias = 0;
  std::array<std::array<int32_t, 5>, 5> Matrix{};  // [row k][column c], row 0 two lines above
  const char* Name = "";
};

// A 3 x 3 box average inside a zero ring.
extern const TDibFilter SoftenFilter;

// Filters a 24-bit picture in place with the picture's edge pixels repeated
// two pixels beyond it. Pictures of 256 colours or fewer, and 32-bit ones, are
// left alone. Returns false, with *message set, when the working copy cannot
// be allocated; the picture is then unchanged.
bool DibFilter(const TDib& picture, const TDibFilter& filter, TMessage* message = nullptr);
