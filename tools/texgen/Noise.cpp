/*
 * Builds reproducible, tiling noise from an integer hash of lattice points. Noise takes each
 * corner's gradient direction from the hash of the wrapped corner, so coordinates a whole period
 * apart give the same value. Fbm layers such noise at doubling cell counts over the unit tile, and
 * Worley finds the nearest feature points among wrapped neighbour cells. Bayer8 gives the dither
 * thresholds that Quantize uses.
 */
#include "Noise.h"

#include <cmath>

namespace texgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// C++ % keeps the sign of i, so -1 % 5 is -1; adding period gives 4.
int Wrap(int i, int period) {
  const int r = i % period;
  return r < 0 ? r + period : r;
}

// 6t⁵ - 15t⁴ + 10t³: 0 at 0 and 1 at 1, with flat first and second derivatives there, so
// neighbouring cells join smoothly.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Corner(int ix, int iy, int px, int py, uint32_t seed, double dx, double dy) {
  const double angle = Hash01(Wrap(ix, px), Wrap(iy, py), seed) * 2 * kPi;
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

}  // namespace

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9e3779b1u;
  h ^= uint32_t(x) * 0x85ebca77u;
  h = (h << 13) | (h >> 19);
  h ^= uint32_t(y) * 0xc2b2ae3du;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

double Hash01(int x, int y, uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

double Noise(double x, double y, int periodX, int periodY, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double dx = x - fx, dy = y - fy;
  const double n00 = Corner(ix, iy, periodX, periodY, seed, dx, dy);
  const double n10 = Corner(ix + 1, iy, periodX, periodY, seed, dx - 1, dy);
  const double n01 = Corner(ix, iy + 1, periodX, periodY, seed, dx, dy - 1);
  const double n11 = Corner(ix + 1, iy + 1, periodX, periodY, seed, dx - 1, dy - 1);
  const double sx = Fade(dx), sy = Fade(dy);
  const double top = n00 + (n10 - n00) * sx;
  const double bottom = n01 + (n11 - n01) * sx;
  return 1.41421356 * (top + (bottom - top) * sy);
}

double Fbm(double u, double v, int cellsX, int cellsY, int octaves, uint32_t seed, double gain) {
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    // Octave o has cellsX · 2^o cells and the same period, so each octave wraps over the unit
    // tile; 7919 · o gives it its own seed. With gain 0.5 and 3 octaves, total is 1.75.
    const int cx = cellsX << o, cy = cellsY << o;
    sum += amplitude * Noise(u * cx, v * cy, cx, cy, seed + uint32_t(o) * 7919u);
    total += amplitude;
    amplitude *= gain;
  }
  return sum / total;
}

TCells Worley(double u, double v, int cellsX, int cellsY, uint32_t seed) {
  const double x = u * cellsX, y = v * cellsY;
  const int cx = int(std::floor(x)), cy = int(std::floor(y));
  TCells result;
  result.f1 = result.f2 = 1e9;
  // Searches 5 × 5 neighbour cells. A feature point sits at the unwrapped cell corner plus a
  // hashed offset, so distances across the tile edge come out right while the hash comes from the
  // wrapped cell.
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      const int gx = cx + i, gy = cy + j;
      const int wx = Wrap(gx, cellsX), wy = Wrap(gy, cellsY);
      const double px = gx + Hash01(wx, wy, seed), py = gy + Hash01(wx, wy, seed + 1);
      const double d = std::hypot(px - x, py - y);
      if (d < result.f1) {
        result.f2 = result.f1;
        result.f1 = d;
        // Because id comes from the wrapped cell, the same feature seen across the tile edge keeps
        // its id.
        result.id = Hash(wx, wy, seed + 2);
      } else if (d < result.f2) {
        result.f2 = d;
      }
    }
  }
  return result;
}

double Bayer8(int x, int y) {
  static const int kMatrix[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // x & 7 and y & 7 repeat the matrix every 8 pixels; entry m maps to (m + 0.5) / 64 - 0.5, so 32
  // gives 0.0078125.
  return (kMatrix[y & 7][x & 7] + 0.5) / 64.0 - 0.5;
}

}  // namespace texgen
