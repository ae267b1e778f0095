#include "deform/Contour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/Parallel.h"
#include "image/Rows.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Any offset beyond every picture side blanks its row or column, so capping
// the amplitude here changes no pixel and keeps the integer maths in range.
constexpr double kMaxAmplitude = double(1 << 24);

// A run of neighbouring columns that move by the same amount.
struct TColumnRun {
  int first;  // byte offset of its first column within a row
  int bytes;
  int shift;
};

// Copies whole pixels between two different rows. With sine offsets most runs
// of equal offset are a few pixels long, so short copies avoid a library call.
inline void CopyPixels(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 16) {
    std::memcpy(dst, src, n);
  } else if (n >= 8) {  // two overlapping 8-byte moves
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

// Which of CopyPixels' ways copies n bytes.
inline int SizeClass(int n) { return n >= 16 ? 3 : n >= 8 ? 2 : n >= 4 ? 1 : 0; }

// Moves the runs down (every shift > 0, rows from the bottom up: step -1) or
// up (shifts < 0, rows from the top down: step +1), in place: a run reads
// rows the walk has not reached yet. Uncovered bytes become `fill`.
void ShiftRuns(const TDib& bitmap, std::vector<TColumnRun>& runs, int step, uint8_t fill) {
  if (runs.empty()) return;
  // Runs of a row may move in any order; runs of one copy size together
  // keep the copy's choice of size predictable.
  std::stable_sort(runs.begin(), runs.end(), [](const TColumnRun& a, const TColumnRun& b) {
    return SizeClass(a.bytes) < SizeClass(b.bytes);
  });
  const int h = DibHeight(bitmap);
  // Sources a few rows on are asked for early: each run reads another row.
  constexpr int kAhead = 8;
  const std::ptrdiff_t ahead = std::ptrdiff_t(kAhead) * bitmap.RowBytes * (step < 0 ? 1 : -1);
  for (int y = step < 0 ? h - 1 : 0; y >= 0 && y < h; y += step) {
    uint8_t* row = DibLine(bitmap, y);
    for (const TColumnRun& run : runs) {
      const int64_t source = int64_t(y) - run.shift;
      if (source < 0 || source >= h) {
        std::memset(row + run.first, fill, size_t(run.bytes));
        continue;
      }
      const uint8_t* from = DibLine(bitmap, int(source)) + run.first;
      const int64_t later = source + int64_t(step) * kAhead;
      if (later >= 0 && later < h) __builtin_prefetch(from + ahead);
      CopyPixels(row + run.first, from, size_t(run.bytes));
    }
  }
}

}  // namespace

int DisorbAmplitude(int width, int height, int strength) {
  const double a = (double(height) + double(width)) / 20.0 * double(strength) / 100.0;
  return int(std::trunc(std::clamp(a, 0.0, kMaxAmplitude)));
}

std::vector<int> DisorbOffsets(TContourMode mode, int length, int count, int amplitude,
                               TDisorbRandom& random) {
  std::vector<int> offsets;
  if (length < 1 || (mode != TContourMode::Sine && mode != TContourMode::Random)) return offsets;
  offsets.resize(size_t(length), 0);
  const int n = std::max(count, 1);
  const int a = std::max(amplitude, 0);

  if (mode == TContourMode::Sine) {
    if (length == 1) return offsets;
    for (int i = 0; i < length; ++i) {
      // Evaluated in exactly this order so every build gives the same offsets.
      const double phase = double(i) / double(length - 1) * 360.0 * double(n) * kPi / 180.0;
      offsets[size_t(i)] = int(std::trunc(std::sin(phase) * double(a)));
    }
    return offsets;
  }

  // Odd n keeps the steps symmetric around 0.
  const int odd = (n % 2 == 0) ? n + 1 : n;
  const int k = odd / 2;
  int walk = 0;
  for (int i = 0; i < length; ++i) {
    walk += int(random.Next(uint32_t(odd))) - k;
    walk = std::clamp(walk, -a, a);
    offsets[size_t(i)] = walk;
  }
  return offsets;
}

void DisorbShiftRows(const TDib& bitmap, const std::vector<int>& offsets, uint8_t fill) {
  if (!DibIs24Bit(bitmap)) return;
  const int w = DibWidth(bitmap);
  const int h = DibHeight(bitmap);
  if (offsets.size() < size_t(h)) return;
  // Every row moves within itself, so stretches of rows move side by side.
  ParallelRanges(h, 64, [&](int64_t first, int64_t end) {
    for (int y = int(first); y < int(end); ++y) ShiftRowFill(DibLine(bitmap, y), w, offsets[size_t(y)], fill);
  });
}

void DisorbShiftColumns(const TDib& bitmap, const std::vector<int>& offsets, uint8_t fill) {
  if (!DibIs24Bit(bitmap)) return;
  const int w = DibWidth(bitmap);
  if (offsets.size() < size_t(w)) return;

  // Columns are independent, so the shift can run in place without a copy of
  // the picture: columns moving down are filled from the bottom row upward
  // (their sources above are still unwritten), columns moving up from the top
  // row downward. Neighbouring columns with the same offset move as one block.
  // Stretches of columns move side by side, each a few columns at a time so
  // that the rows a stretch reads stay few; its own runs are cut at its
  // edges.
  constexpr int kTile = 128;
  ParallelRanges(w, 64, [&](int64_t first, int64_t last) {
    std::vector<TColumnRun> down, up;
    for (int x0 = int(first); x0 < int(last); x0 += kTile) {
      const int x1 = std::min(int(last), x0 + kTile);
      down.clear();
      up.clear();
      for (int x = x0; x < x1;) {
        const int f = offsets[size_t(x)];
        int end = x + 1;
        while (end < x1 && offsets[size_t(end)] == f) ++end;
        if (f != 0) (f > 0 ? down : up).push_back({3 * x, 3 * (end - x), f});
        x = end;
      }
      ShiftRuns(bitmap, down, -1, fill);
      ShiftRuns(bitmap, up, +1, fill);
    }
  });
}

TDisorbPlan DisorbPlan(int width, int height, const TContourSettings& contour) {
  TDisorbPlan plan;
  if (contour.mode != TContourMode::Sine && contour.mode != TContourMode::Random) return plan;
  if (width < 1 || height < 1) return plan;
  const int amplitude = DisorbAmplitude(width, height, contour.strength);
  // One generator for both passes: the column offsets continue its sequence.
  TDisorbRandom random;
  plan.rows = DisorbOffsets(contour.mode, height, contour.count, amplitude, random);
  plan.columns = DisorbOffsets(contour.mode, width, contour.count, amplitude, random);
  return plan;
}

void Disorb(const TDib& bitmap, const TDisorbPlan& plan, uint8_t fill) {
  if (plan.rows.empty() || !DibIs24Bit(bitmap)) return;
  if (plan.rows.size() != size_t(DibHeight(bitmap)) || plan.columns.size() != size_t(DibWidth(bitmap)))
    return;
  DisorbShiftRows(bitmap, plan.rows, fill);
  DisorbShiftColumns(bitmap, plan.columns, fill);
}

void Disorb(const TDib& bitmap, const TContourSettings& contour) {
  if (!DibIs24Bit(bitmap)) return;
  Disorb(bitmap, DisorbPlan(DibWidth(bitmap), DibHeight(bitmap), contour));
}
