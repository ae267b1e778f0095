/*
 * Generates the gallery textures as square tiles that repeat without seams. Each generator passes
 * a per-pixel function to Paint, which hands it u = x / n and v = y / n and rounds and clamps the
 * returned TRgb to 0..255. Noise is sampled with whole numbers of cells across the tile, and
 * stripes use integer multiples of u and v, so the right edge continues into the left. Lit
 * textures first fill a THeight with MakeHeight and shade it with Light, whose neighbour reads
 * wrap. Recipes lists every generator with its name, size and a further number.
 */
#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

#include <QColor>

#include "Noise.h"

namespace texgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TRgb {
  double r = 0, g = 0, b = 0;
};
TRgb operator*(TRgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
TRgb operator+(TRgb a, TRgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

double Clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
// Smoothstep between e0 and e1: Smooth(0, 0.4, 0.2) gives t = 0.5 and returns 0.5.
double Smooth(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// In [0, 1) for negative x too: Frac(-0.25) is 0.75.
double Frac(double x) { return x - std::floor(x); }
TRgb Mix(TRgb a, TRgb b, double t) { return a * (1 - t) + b * t; }

// Piecewise linear colour ramp over sorted stops.
TRgb Ramp(std::initializer_list<std::pair<double, TRgb>> stops, double t) {
  // Stops must be non-empty and ascending; t outside them takes the colour at that end. With stops
  // at 0, 0.5 and 1, t = 0.75 mixes the last two colours halfway.
  const auto* prev = stops.begin();
  if (t <= prev->first) return prev->second;
  for (const auto* s = stops.begin() + 1; s != stops.end(); ++s) {
    if (t <= s->first) return Mix(prev->second, s->second, (t - prev->first) / (s->first - prev->first));
    prev = s;
  }
  return prev->second;
}

// A tile filled pixel by pixel; f gets the tile coordinates u, v in [0, 1)
// and the pixel x, y.
QImage Paint(int n, const std::function<TRgb(double, double, int, int)>& f) {
  QImage img(n, n, QImage::Format_RGB32);
  for (int y = 0; y < n; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < n; ++x) {
      // u reaches (n - 1) / n but never 1; the periodic noise at 1 equals its value at 0, so a
      // further column would repeat the first.
      const TRgb c = f(double(x) / n, double(y) / n, x, y);
      line[x] =
          qRgb(int(std::lround(std::clamp(c.r, 0.0, 255.0))), int(std::lround(std::clamp(c.g, 0.0, 255.0))),
               int(std::lround(std::clamp(c.b, 0.0, 255.0))));
    }
  }
  return img;
}

// A height field over the tile.
struct THeight {
  int n = 0;
  std::vector<double> h;
  // Adding n before % makes x = -1 read column n - 1; offsets down to -n wrap.
  double At(int x, int y) const { return h[size_t((y + n) % n) * size_t(n) + size_t((x + n) % n)]; }
};

THeight MakeHeight(int n, const std::function<double(double, double, int, int)>& f) {
  THeight field{n, std::vector<double>(size_t(n) * size_t(n))};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      field.h[size_t(y) * size_t(n) + size_t(x)] = f(double(x) / n, double(y) / n, x, y);
  return field;
}

// Light from the upper left on a height field; the differences wrap around
// the tile edges, so the shading tiles as well. Returns diffuse light (about
// 0.2 to 1, 0.7 on flat ground) and a specular highlight.
std::pair<double, double> Light(const THeight& field, int x, int y, double strength, double shininess = 24) {
  // Central differences over two pixels, wrapped at the edges and scaled by strength.
  const double dx = (field.At(x + 1, y) - field.At(x - 1, y)) * strength;
  const double dy = (field.At(x, y + 1) - field.At(x, y - 1)) * strength;
  double nx = -dx, ny = -dy, nz = 1;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len, ny /= len, nz /= len;
  // A unit vector (0.25 + 0.25 + 0.5 = 1); flat ground with normal (0, 0, 1) gets diffuse 0.7071.
  const double lx = -0.5, ly = -0.5, lz = 0.7071;
  const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
  // Half vector between the light and a viewer straight above.
  double hx = lx, hy = ly, hz = lz + 1;
  const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl, hy /= hl, hz /= hl;
  // Blinn-Phong: on flat ground the normal and half vector give about 0.9239, and 0.9239^24 is
  // about 0.15.
  const double specular = std::pow(std::max(0.0, nx * hx + ny * hy + nz * hz), shininess);
  return {diffuse, specular};
}

QImage Marble(int n) {
  return Paint(n, [](double u, double v, int, int) {
    // Broad soft veins along the diagonal, crossed by a few thin dark ones.
    const double t = Fbm(u, v, 2, 2, 5, 11, 0.55);
    // 1 - |sin| peaks where the sine crosses zero, and power 7 narrows the peaks into veins. u + v
    // and 2u - v have integer coefficients, so the stripes wrap.
    const double broad = std::pow(1 - std::abs(std::sin(2 * kPi * (u + v) + 6.0 * t)), 7);
    const double t2 = Fbm(u, v, 3, 3, 5, 12, 0.6);
    const double thin = std::pow(1 - std::abs(std::sin(2 * kPi * (2 * u - v) + 7.0 * t2)), 24);
    const double cloud = 0.5 + 0.5 * Fbm(u, v, 2, 2, 5, 13);
    TRgb c = Mix(TRgb{245, 243, 239}, TRgb{216, 216, 222}, cloud);
    c = Mix(c, TRgb{150, 150, 162}, 0.55 * broad);
    return Mix(c, TRgb{104, 104, 116}, 0.5 * thin);
  });
}

QImage Wood(int n) {
  return Paint(n, [](double u, double v, int, int) {
    const int ringCount = 9;
    const double warp = Fbm(u, v, 1, 2, 4, 21, 0.45);
    // Rings run along v, 9 per tile, bent by low-frequency noise.
    const double position = v * ringCount + 1.2 * warp + 0.05 * Fbm(u, v, 2, 24, 2, 25);
    const double rings = Frac(position);
    // Each ring is a little darker or lighter than its neighbours.
    const int ring = ((int(std::floor(position)) % ringCount) + ringCount) % ringCount;
    const double strength = 0.6 + 0.5 * Hash01(ring, 0, 26);
    // Light early wood darkens into the late wood, which ends sharply.
    const double late = Smooth(0.55, 0.88, rings) * (1 - Smooth(0.92, 1.0, rings));
    const double grain = Fbm(u, v, 2, 64, 3, 22);
    const double pores = Smooth(0.25, 0.5, Fbm(u, v, 8, 128, 2, 24));
    const double tone = Fbm(u, v, 1, 3, 3, 23);
    const TRgb c = Mix(TRgb{222, 172, 112}, TRgb{134, 78, 38},
                       Clamp01(0.75 * strength * late + 0.12 * grain + 0.12 * tone + 0.12));
    return c * (1 - 0.12 * pores);
  });
}

// Interlocking crystal grains, each of one mineral.
QImage Granite(int n) {
  return Paint(n, [](double u, double v, int x, int y) {
    const TCells w = Worley(u, v, 22, 22, 31);
    // Two picks from one id: its last three decimal digits choose the mineral (45, 23, 20 and 12
    // percent of the range), and the next three choose the shade.
    const double pick = (w.id % 1000) / 1000.0, shade = (w.id / 1000 % 1000) / 1000.0;
    TRgb c;
    if (pick < 0.45) {
      c = TRgb{172, 167, 164} * (0.85 + 0.25 * shade);  // grey feldspar
    } else if (pick < 0.68) {
      c = Mix(TRgb{196, 138, 122}, TRgb{214, 168, 150}, shade);  // pink feldspar
    } else if (pick < 0.88) {
      c = Mix(TRgb{40, 38, 42}, TRgb{80, 78, 82}, shade);  // dark mica
    } else {
      c = Mix(TRgb{220, 218, 214}, TRgb{240, 238, 234}, shade);  // quartz
    }
    // f2 - f1 is small near cell borders, which darken by up to 15 percent.
    const double edge = 1 - Smooth(0.0, 0.12, w.f2 - w.f1);
    return c * (1 - 0.15 * edge + 0.08 * Fbm(u, v, 4, 4, 3, 32) + 0.1 * (Hash01(x, y, 35) - 0.5));
  });
}

QImage BrushedMetal(int n) {
  return Paint(n, [](double u, double v, int x, int y) {
    // With 1 cell across and 96 down, the streaks run across the tile.
    const double streaks = Fbm(u, v, 1, 96, 3, 41);
    const double fine = Fbm(u, v, 4, 256, 2, 42);
    const double value = 0.72 + 0.09 * streaks + 0.05 * fine + 0.03 * (Hash01(x, y, 43) - 0.5) +
                         0.06 * std::cos(2 * kPi * (v + 0.15));
    return TRgb{226, 230, 236} * value;
  });
}

QImage Paper(int n) {
  const THeight tooth = MakeHeight(n, [](double u, double v, int, int) { return Fbm(u, v, 24, 24, 2, 51); });
  return Paint(n, [tooth](double u, double v, int x, int y) {
    const double light = Light(tooth, x, y, 1.2).first;
    const double fibres = Fbm(u, v, 3, 48, 2, 52) + Fbm(u, v, 48, 3, 2, 53);
    // light - 0.7 leaves flat paper at its base colour, since Light returns about 0.7 there.
    const double shade = 1 + 0.025 * Fbm(u, v, 3, 3, 4, 54) + 0.05 * (light - 0.7) + 0.012 * fibres +
                         0.01 * (Hash01(x, y, 55) - 0.5);
    return TRgb{246, 241, 228} * shade;
  });
}

// Uneven thickness along one thread: noise along the thread, a different
// row of the lattice for each thread, wrapping after `threads` threads.
double Slub(double along, int thread, int threads, uint32_t seed) {
  // thread + 0.5 samples the middle of a lattice row, one row per thread, wrapping after threads
  // rows; the second term has twice the frequency and less weight.
  return Noise(along * 8, thread + 0.5, 8, threads, seed) * 0.7 +
         Noise(along * 16, thread + 0.5, 16, threads, seed + 1) * 0.3;
}

// Plain weave: warp and weft threads of `pitch` pixels pass over one another
// in a checker pattern.
QImage Canvas(int n) {
  const int pitch = 4;
  return Paint(n, [n, pitch](double u, double v, int x, int y) {
    const int ix = x / pitch, iy = y / pitch;
    // Position inside the thread cell, centred: 0.125 to 0.875 for pitch 4.
    const double fx = (x % pitch + 0.5) / pitch, fy = (y % pitch + 0.5) / pitch;
    const bool warpOnTop = ((ix + iy) & 1) == 0;
    const double across = warpOnTop ? fx : fy, along = warpOnTop ? fy : fx;
    const int thread = warpOnTop ? ix : iy;
    // sin(π · across) is brightest along the middle of the top thread and falls off toward its
    // sides.
    const double bump = 0.62 + 0.38 * std::sin(kPi * across) * (0.8 + 0.2 * std::sin(kPi * along));
    // There are n / pitch threads, 32 at size 128, so slubs wrap with the tile; seeds 61 and 62
    // keep warp and weft apart.
    const double slub = 0.07 * Slub(warpOnTop ? v : u, thread, n / pitch, warpOnTop ? 61 : 62);
    const double thickness = 0.08 * (Hash01(thread, warpOnTop ? 1 : 2, 63) - 0.5);
    const double shade =
        bump + slub + thickness + 0.04 * Fbm(u, v, 6, 6, 3, 64) + 0.05 * (Hash01(x, y, 65) - 0.5);
    return TRgb{218, 201, 164} * shade;
  });
}

QImage RainbowGradient(int n) {
  return Paint(n, [n](double, double, int x, int y) {
    // The hue repeats when x + y reaches n, giving diagonal bands that wrap both ways.
    const QColor c = QColor::fromHsvF(float((x + y) % n) / float(n), 0.75f, 1.0f);
    return TRgb{double(c.red()), double(c.green()), double(c.blue())};
  });
}

QImage BlueGradient(int n) {
  return Paint(n, [](double, double v, int, int) {
    // t is 0 at the top and bottom edges and 1 at v = 0.5, so the edges meet; v = 0.25 gives 0.5.
    const double t = 0.5 - 0.5 * std::cos(2 * kPi * v);
    return Mix(TRgb{12, 34, 112}, TRgb{160, 206, 250}, t);
  });
}

QImage SunsetGradient(int n) {
  return Paint(n, [](double, double v, int, int) {
    const double t = 0.5 - 0.5 * std::cos(2 * kPi * v);
    return Ramp({{0.0, TRgb{66, 30, 110}},
                 {0.35, TRgb{196, 58, 84}},
                 {0.7, TRgb{246, 140, 52}},
                 {1.0, TRgb{255, 226, 128}}},
                t);
  });
}

QImage Sky(int n) {
  return Paint(n, [](double u, double v, int, int) {
    const TRgb sky = Mix(TRgb{66, 128, 214}, TRgb{126, 176, 238}, 0.5 + 0.5 * Fbm(u, v, 2, 2, 3, 71));
    const double density = Fbm(u, v, 3, 3, 6, 72, 0.55);
    const double cover = Smooth(0.0, 0.4, density);
    // Thick cloud seen from below is grey where more cloud lies above it.
    const double above = Fbm(u, v - 0.03, 3, 3, 6, 72, 0.55);
    const double shadow = Clamp01((density - above) * 4 + 0.3 * Smooth(0.3, 0.7, density));
    const TRgb cloud = Mix(TRgb{255, 255, 255}, TRgb{176, 184, 202}, shadow);
    return Mix(sky, cloud, cover);
  });
}

QImage Bricks(int n) {
  // At size 256 the bricks are 64 × 32 with 4-pixel mortar: 4 per row and 8 rows, so the
  // half-brick shift of odd rows repeats evenly.
  const int brickW = n / 4, brickH = n / 8, mortar = std::max(3, n / 64);
  return Paint(n, [=](double u, double v, int x, int y) {
    // The pattern is shifted so the tile edge runs through bricks, not joints.
    const int yy = y + brickH / 3;
    const int row = yy / brickH, yIn = yy % brickH;
    const int xx = x + brickW / 4 + (row % 2) * (brickW / 2);
    const int col = xx / brickW, xIn = xx % brickW;
    // xx and yy run past the tile. At size 256, pixel x = 255 on row 0 has xx = 271, col 4 and xIn
    // 15, and % 4 turns col 4 into col 0, where pixel x = 0 has xIn 16, so the brick continues
    // across the edge.
    const int wrappedCol = col % 4, wrappedRow = row % 8;
    const double grain = 0.05 * (Hash01(x, y, 83) - 0.5);
    // The first mortar pixels at the left and top of each brick cell form the joints.
    if (xIn < mortar || yIn < mortar) {
      const double m = 0.92 + 0.1 * Fbm(u, v, 16, 16, 2, 84) + grain * 2;
      return TRgb{196, 190, 178} * m;
    }
    const double pick = Hash01(wrappedCol, wrappedRow, 81);
    TRgb c = Ramp({{0.0, TRgb{116, 44, 32}},
                   {0.5, TRgb{160, 64, 42}},
                   {0.85, TRgb{176, 86, 52}},
                   {1.0, TRgb{138, 80, 60}}},
                  pick);
    const double edge = std::min({xIn - mortar, brickW - 1 - xIn, yIn - mortar, brickH - 1 - yIn});
    // Within 2 pixels of a brick edge, the top and left sides are lighter and the bottom and right
    // sides darker.
    const double bevel = edge < 2 ? (xIn - mortar < 2 || yIn - mortar < 2 ? 1.1 : 0.8) : 1.0;
    const double surface = 1 + 0.12 * Fbm(u, v, 16, 16, 3, 82) + grain;
    c = c * (bevel * surface);
    const double spot = Fbm(u, v, 32, 32, 2, 85);
    return Mix(c, TRgb{90, 40, 30}, Smooth(0.35, 0.55, spot) * 0.6);
  });
}

QImage Leather(int n) {
  const THeight height = MakeHeight(n, [](double u, double v, int, int) {
    const TCells w = Worley(u, v, 16, 16, 91);
    // Near cell borders the crease pulls the height towards 0; inside a cell the height rises
    // toward the feature point.
    const double crease = 1 - Smooth(0.0, 0.3, w.f2 - w.f1);
    return (1 - crease) * (0.55 + 0.45 * (1 - w.f1)) + 0.12 * Fbm(u, v, 32, 32, 2, 92);
  });
  return Paint(n, [height](double u, double v, int x, int y) {
    const auto [diffuse, specular] = Light(height, x, y, 1.8, 16);
    const TRgb base = Mix(TRgb{132, 76, 40}, TRgb{96, 52, 26}, 0.5 + 0.5 * Fbm(u, v, 3, 3, 3, 93));
    const double crease = 1 - height.At(x, y);
    // Extra darkening only where the height is below 0.6.
    return base * (0.6 + 0.55 * diffuse - 0.2 * Clamp01(crease - 0.4)) + TRgb{50, 36, 24} * specular;
  });
}

QImage Water(int n) {
  return Paint(n, [](double u, double v, int, int) {
    const double du = 0.06 * Fbm(u, v, 3, 3, 3, 101), dv = 0.06 * Fbm(u, v, 3, 3, 3, 102);
    // 1 - |noise| peaks in thin ridges where the noise crosses zero, and powers 10 and 12 sharpen
    // them. The multipliers 6 and 12 match the periods, so both layers wrap.
    const double r1 = 1 - std::abs(Noise((u + du) * 6, (v + dv) * 6, 6, 6, 103));
    const double r2 = 1 - std::abs(Noise((u - dv) * 12, (v + du) * 12, 12, 12, 104));
    const double caustic = 0.7 * std::pow(Clamp01(r1), 10) + 0.45 * std::pow(Clamp01(r2), 12);
    const TRgb deep = Mix(TRgb{16, 72, 128}, TRgb{24, 118, 158}, 0.5 + 0.5 * Fbm(u, v, 2, 2, 3, 105));
    return Mix(deep, TRgb{196, 242, 250}, Clamp01(caustic));
  });
}

QImage Gold(int n) {
  const THeight dents = MakeHeight(n, [](double u, double v, int, int) {
    const TCells w = Worley(u, v, 6, 6, 111);
    // f1² forms a shallow bowl around each of the 6 × 6 feature points; strength 9 in Light makes
    // the dents show.
    return w.f1 * w.f1 + 0.02 * Fbm(u, v, 16, 16, 2, 112);
  });
  return Paint(n, [dents](double u, double v, int x, int y) {
    const auto [diffuse, specular] = Light(dents, x, y, 9, 30);
    const double t = Clamp01(0.1 + 0.75 * diffuse + 0.5 * specular + 0.04 * Fbm(u, v, 4, 4, 2, 113));
    return Ramp({{0.0, TRgb{96, 60, 8}},
                 {0.45, TRgb{190, 134, 32}},
                 {0.75, TRgb{236, 194, 74}},
                 {1.0, TRgb{255, 246, 196}}},
                t);
  });
}

QImage Malachite(int n) {
  return Paint(n, [](double u, double v, int, int) {
    const double t = Fbm(u, v, 2, 2, 4, 121, 0.45);
    // Frac turns the noise into repeating bands, 6 per unit of noise value, like contour lines.
    const double band = Frac(t * 6 + 0.03 * Fbm(u, v, 16, 16, 2, 122));
    const double light = Smooth(0.0, 0.55, band) * (1 - Smooth(0.75, 1.0, band));
    const TRgb c = Mix(TRgb{8, 72, 48}, TRgb{62, 172, 112}, light);
    // Peaks where band is 0.5, drawing a dark line through each band.
    const double line = std::pow(1 - std::abs(2 * band - 1), 12);
    return Mix(c, TRgb{4, 40, 28}, 0.5 * line);
  });
}

QImage Cork(int n) {
  return Paint(n, [](double u, double v, int x, int y) {
    const TCells w = Worley(u, v, 22, 22, 131);
    const double granule = (w.id % 1000) / 1000.0;
    TRgb c =
        Ramp({{0.0, TRgb{150, 100, 56}}, {0.6, TRgb{186, 138, 86}}, {1.0, TRgb{210, 168, 112}}}, granule);
    // Darkens granule borders by up to 30 percent.
    c = c * (1 - 0.3 * (1 - Smooth(0.0, 0.15, w.f2 - w.f1)));
    const double pore = Fbm(u, v, 10, 10, 3, 132);
    c = Mix(c, TRgb{86, 52, 26}, Smooth(0.3, 0.45, pore) * 0.85);
    return c * (0.94 + 0.12 * Hash01(x, y, 133));
  });
}

// Two-over-one twill: indigo warp threads float over two weft threads and
// each row starts one thread later, which draws the diagonal.
QImage Denim(int n) {
  const int pitch = 4;
  return Paint(n, [n, pitch](double u, double v, int x, int y) {
    const int ix = x / pitch, iy = y / pitch;
    const double fx = (x % pitch + 0.5) / pitch, fy = (y % pitch + 0.5) / pitch;
    // Two of every three cells along a diagonal show warp. At size 96 there are 24 threads, a
    // multiple of 3, so the twill continues across the edge.
    const bool warpOnTop = ((ix + iy) % 3) != 2;
    const int thread = warpOnTop ? ix : iy;
    const double across = warpOnTop ? fx : fy;
    const double bump = 0.7 + 0.3 * std::sin(kPi * across);
    const double fade = Fbm(u, v, 4, 4, 3, 141);
    const double slub = Slub(warpOnTop ? v : u, thread, n / pitch, warpOnTop ? 142 : 144);
    TRgb c = warpOnTop ? Mix(TRgb{34, 52, 104}, TRgb{78, 100, 150}, Clamp01(0.35 + 0.5 * fade + 0.4 * slub))
                       : TRgb{206, 208, 214} * (0.9 + 0.1 * slub);
    return c * (bump + 0.06 * (Hash01(x, y, 143) - 0.5));
  });
}

}  // namespace

const std::vector<TRecipe>& Recipes() {
  // Built once on the first call and returned by reference after that.
  static const std::vector<TRecipe> recipes = {
      {"tex01_marble", 256, 0, Marble},
      {"tex02_wood", 256, 0, Wood},
      {"tex03_granite", 128, 0, Granite},
      {"tex04_brushed_metal", 256, 3, BrushedMetal},
      {"tex05_paper", 128, 2, Paper},
      {"tex06_canvas", 128, 0, Canvas},
      {"tex07_rainbow", 256, 0, RainbowGradient},
      {"tex08_blue_gradient", 128, 0, BlueGradient},
      {"tex09_sunset_gradient", 128, 0, SunsetGradient},
      {"tex10_sky", 256, 4, Sky},
      {"tex11_bricks", 256, 0, Bricks},
      {"tex12_leather", 256, 0, Leather},
      {"tex13_water", 256, 3, Water},
      {"tex14_gold", 128, 0, Gold},
      {"tex15_malachite", 256, 0, Malachite},
      {"tex16_cork", 128, 0, Cork},
      {"tex17_denim", 96, 0, Denim},
  };
  return recipes;
}

}  // namespace texgen
