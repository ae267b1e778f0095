// Periodic noise for textures that tile without seams: every lattice wraps
// around an integer number of cells across the tile, so the value at u = 1
// equals the value at u = 0.
#pragma once

#include <cstdint>

namespace texgen {

// Integer hash of a lattice point; the same point always gives the same value.
uint32_t Hash(int x, int y, uint32_t seed);
// The same hash as a number in [0, 1).
double Hash01(int x, int y, uint32_t seed);

// Gradient noise in about [-1, 1] at lattice coordinates (x, y); the lattice
// repeats every periodX cells across and periodY cells down.
double Noise(double x, double y, int periodX, int periodY, uint32_t seed);

// Fractal sum of octaves over the unit tile (u, v in [0, 1)): the first octave
// has cellsX x cellsY cells, each further one twice as many. About [-1, 1].
double Fbm(double u, double v, int cellsX, int cellsY, int octaves, uint32_t seed, double gain = 0.5);

// Cellular noise over the unit tile with one feature point per cell.
struct TCells {
  double f1 = 0;    // distance to the nearest feature point, in cell widths
  double f2 = 0;    // distance to the second nearest
  uint32_t id = 0;  // hash of the nearest point's (wrapped) cell
};
TCells Worley(double u, double v, int cellsX, int cellsY, uint32_t seed);

// Ordered-dither threshold of an 8 x 8 Bayer matrix, in (-0.5, 0.5).
double Bayer8(int x, int y);

}  // namespace texgen
