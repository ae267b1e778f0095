#include "image/DibFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/Parallel.h"
#include "image/Rastiq.h"

const TDibFilter SoftenFilter = {
    9, 0, {{{0, 0, 0, 0, 0}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}}}, "Soften"};

namespace {

inline uint8_t Finish(int32_t sum, const TDibFilter& f) {
  const int32_t v = sum / f.Divisor + f.Bias;  // C++ division truncates toward zero
  return uint8_t(std::clamp(v, 0, 255));
}

// Weight of the inner 3 x 3 box when the matrix is such a box in a zero ring,
// else 0.
int32_t BoxWeight(const TDibFilter& f) {
  const int32_t w = f.Matrix[1][1];
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 5; ++c) {
      const bool inner = k >= 1 && k <= 3 && c >= 1 && c <= 3;
      if (f.Matrix[k][c] != (inner ? w : 0)) return 0;
    }
  return w;
}

// The working copy: the picture two pixels in from every side, its edges
// repeated outwards.
// Rows y0 .. y1 - 1 of the picture go two rows up and two pixels in, with
// their edge pixels repeated outwards.
void FillPaddedRows(const TDib& pic, const TDib& work, int y0, int y1) {
  const int w = DibWidth(pic);
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = work.Bits + std::ptrdiff_t(y + 2) * work.RowBytes;
    std::memcpy(row + 6, pic.Bits + std::ptrdiff_t(y) * pic.RowBytes, size_t(3 * w));
    for (int b = 0; b < 3; ++b) {
      row[b] = row[3 + b] = row[6 + b];
      row[3 * (w + 2) + b] = row[3 * (w + 3) + b] = row[3 * (w + 1) + b];
    }
  }
}

// The two rows below and above the picture repeat its bottom and top lines.
void FillPaddedEdges(const TDib& pic, const TDib& work) {
  const int h = DibHeight(pic);
  for (int y = 0; y < 2; ++y) {
    std::memcpy(work.Bits + std::ptrdiff_t(y) * work.RowBytes, work.Bits + std::ptrdiff_t(2) * work.RowBytes,
                size_t(work.RowBytes));
    std::memcpy(work.Bits + std::ptrdiff_t(h + 2 + y) * work.RowBytes,
                work.Bits + std::ptrdiff_t(h + 1) * work.RowBytes, size_t(work.RowBytes));
  }
}

// Sums each byte's 3 x 3 neighbourhood from three column sums per row and
// hands the sum to finish, for rows y0 .. y1 - 1. Sum is the lane type: 16
// bits hold a plain box.
template <typename Sum, typename FinishFn>
void BoxPass(const TDib& pic, const TDib& work, FinishFn finish, int y0, int y1) {
  const int w = DibWidth(pic);
  const int n = 3 * (w + 4);
  std::vector<Sum> cols(size_t(n), 0);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* r0 = work.Bits + std::ptrdiff_t(y + 1) * work.RowBytes;
    const uint8_t* r1 = r0 + work.RowBytes;
    const uint8_t* r2 = r1 + work.RowBytes;
    Sum* cs = cols.data();
    for (int i = 3; i < n - 3; ++i) cs[i] = Sum(r0[i] + r1[i] + r2[i]);
    uint8_t* out = pic.Bits + std::ptrdiff_t(y) * pic.RowBytes;
    const Sum* c = cs + 6;
    for (int i = 0; i < 3 * w; ++i) out[i] = finish(Sum(c[i - 3] + c[i] + c[i + 3]));
  }
}

void GeneralPass(const TDib& pic, const TDib& work, const TDibFilter& f, int y0, int y1) {
  const int w = DibWidth(pic);
  for (int y = y0; y < y1; ++y) {
    uint8_t* out = pic.Bits + std::ptrdiff_t(y) * pic.RowBytes;
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < 3; ++b) {
        int32_t sum = 0;
        // Matrix row k lies k - 2 lines below the centre; memory rows run upwards.
        for (int k = 0; k < 5; ++k) {
          const uint8_t* row = work.Bits + std::ptrdiff_t(y + 4 - k) * work.RowBytes;
          for (int c = 0; c < 5; ++c) sum += f.Matrix[size_t(k)][size_t(c)] * row[3 * (x + c) + b];
        }
        out[3 * x + b] = Finish(sum, f);
      }
  }
}

}  // namespace

bool DibFilter(const TDib& picture, const TDibFilter& filter, TMessage* message) {
  if (!picture.Bits || DibColorCount(picture) <= 256 || DibBitCount(picture) != 24) return true;
  if (filter.Divisor == 0) return true;  // no meaningful result; leave the picture alone
  TDib work;
  // Not cleared: every pixel of it is written below before it is read.
  newdib(work, DibWidth(picture) + 4, DibHeight(picture) + 4, DibBitCount(picture), nullptr, 0,
         TDibFill::None);
  if (!work.Bits) {
    if (message)
      *message = TMessage{QString::fromLatin1(msg::kErrorTitle), QString::fromLatin1(msg::kNoMemoryFilter)};
    return false;
  }
  // Reads come from the working copy only, so bands of rows are filtered
  // side by side, each row written by one band.
  const int h = DibHeight(picture);
  constexpr int kMinRows = 32;
  ParallelRanges(h, kMinRows,
                 [&](int64_t y0, int64_t y1) { FillPaddedRows(picture, work, int(y0), int(y1)); });
  FillPaddedEdges(picture, work);
  const int32_t weight = BoxWeight(filter);
  ParallelRanges(h, kMinRows, [&](int64_t first, int64_t end) {
    const int y0 = int(first), y1 = int(end);
    if (weight == 1 && filter.Divisor == 9 && filter.Bias == 0) {
      // The soften filter itself: sums stay below 2296 and their ninth below
      // 256, so 16-bit lanes and no clamp.
      BoxPass<uint16_t>(
          picture, work, [](uint16_t sum) { return uint8_t(sum / 9u); }, y0, y1);
    } else if (weight != 0) {
      BoxPass<int32_t>(
          picture, work, [&](int32_t sum) { return Finish(sum * weight, filter); }, y0, y1);
    } else {
      GeneralPass(picture, work, filter, y0, y1);
    }
  });
  deldib(work);
  return true;
}
