/*
 * Computes the top and bottom vertex lists of the 27 preset envelopes from a work-area size.
 * TMeasures derives every margin and fraction once. PresetVertices checks its input and switches
 * on the preset index: it either lists the vertices directly or calls Wave, Ellipse, Spiral or
 * Staircase, which append to the output lists. ApplyEnvelopePreset loads the result into TopLine
 * and BottomLine and rasterises both. TruncReal keeps the truncation of computed coordinates
 * stable against double round-off.
 */
#include "deform/Presets.h"

#include <algorithm>
#include <cmath>

#include "model/Settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const char* const kNames[kEnvelopePresetCount] = {
    "plain rectangle (the start envelope)",
    "band rising to the right",
    "band rising and narrowing to the right",
    "band falling to the right",
    "narrowing to the right",
    "widening to the right",
    "zigzag band",
    "wave",
    "roof (peak up)",
    "pinched in the middle",
    "swollen in the middle",
    "valley (peak down)",
    "flat-topped roof",
    "barrel",
    "flat-bottomed valley",
    "half-circle arch",
    "roof top over a flat bottom",
    "flat top over a sagging bottom",
    "ring (ellipse)",
    "spiral",
    "notched top and bottom",
    "twisted (lines crossed)",
    "funnel (narrow bottom)",
    "pyramid (narrow top)",
    "upright, reading upwards",
    "upright, reading downwards",
    "staircase",
};

// Truncation toward zero of a value that is meant in real arithmetic. Many of
// these values are whole numbers that double arithmetic misses by an ulp
// (sin 30 deg, 288 x 2/3, 19 x 0.6 stepped up to 1.0), and a plain trunc would
// then land one below; such values are taken at their whole number first.
int TruncReal(double x) {
  // For example, sin 30 deg x 200 comes out as 99.99999999999999: nearbyint gives 100, the
  // difference is below 1e-9, and the result is 100 rather than the 99 a plain trunc would give.
  const double whole = std::nearbyint(x);
  if (std::fabs(x - whole) < 1e-9) return int(whole);
  return int(std::trunc(x));
}

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Every measure of the presets, all from the work-area size.
struct TMeasures {
  // Worked for w = 400, h = 300: F 20, R 380, G 200, K 40, J 80, Q 100, X1 140, X2 260, T 15, B
  // 285, C 150, a 135, b 165, v 60, D 120, E 180.
  int W, H, F, R, G, K, J, Q, X1, X2, T, B, C, a, b, v, D, E;
  TMeasures(int w, int h)
      : W(w),
        H(h),
        F(w / 20),
        R(w - F),
        G(w / 2),
        K(w / 10),
        J(w / 5),
        Q(w / 4),
        X1(F + (w - K) / 3),
        X2(F + ((w - K) * 2) / 3),
        T(h / 20),
        B(h - T),
        C(h / 2),
        a(C - T),
        b(C + T),
        v(h / 5),
        D(C - h / 10),
        E(C + h / 10) {}
};

void Wave(const TMeasures& m, TPresetVertices& out) {
  for (int i = 0; i <= 19; ++i) {
    // Integer degrees. For i = 1 the angle is 18 (360 / 19 truncated), and for i = 19 it is 360,
    // so the wave ends at sine 0 just as it starts. There are 20 vertices in all.
    const int angle = (360 * i) / 19;
    const int d = TruncReal(std::sin(Radians(angle)) * m.v);
    // x runs from F to F + W - K. That equals R only when K is exactly 2F (w = 400: 380). For w =
    // 410, K is 41 and F is 20, so the last x is 389 while R is 390.
    const int x = m.F + ((m.W - m.K) * i) / 19;
    // Both lines are shifted by the same d, so the band keeps a constant height while it waves by
    // v.
    out.top.push_back({x, m.T + m.v + d});
    out.bottom.push_back({x, m.B - m.v + d});
  }
}

// The arch (180 degrees, resting on the bottom margin) and the ring (350
// degrees round the centre) share one walk; the inner line has half the radii.
void Ellipse(const TMeasures& m, int sweep, int radiusY, int centreY, TPresetVertices& out) {
  for (int i = 0; i <= 19; ++i) {
    // At phi 0, dx is G - F and x is F. At 180, cos is -1 and x is 2G - F. dy is subtracted, so
    // positive sines go up. The inner line halves dx and dy with integer division, which truncates
    // toward zero.
    const int phi = (sweep * i) / 19;
    const int dx = TruncReal(std::cos(Radians(phi)) * (m.G - m.F));
    const int dy = TruncReal(std::sin(Radians(phi)) * radiusY);
    out.top.push_back({m.G - dx, centreY - dy});
    out.bottom.push_back({m.G - dx / 2, centreY - dy / 2});
  }
}

void Spiral(const TMeasures& m, double s, TPresetVertices& out) {
  // With s = 1.5: n = trunc(28.5) + 3 = 31, which gives 32 vertices over 540 degrees.
  const int n = TruncReal(19 * s) + 3;
  // The clamp keeps s at 0.6 or more, so q is at least 1 - 0.5 / 0.6, about 0.167, and stays
  // positive. For s = 1.5, q = 2/3 and p = (2/3)^1.5, about 0.544.
  const double q = 1 - 0.5 / s;
  const double p = std::pow(q, s);
  const double w = m.W, h = m.H;
  for (int i = 0; i <= n; ++i) {
    const double k = 1 - (double(i) / n) * p;  // the radius falls from 1 to 1 - p
    const double theta = s * 360 * i / n;
    // w / (2 / k) is w * k / 2, half the width scaled by k, less a w / 20 margin. With k = 1 and w
    // = 400 it is 200 - 20 = 180, which is G - F.
    const int dx = TruncReal(std::cos(Radians(theta)) * (w / (2 / k) - w / 20));
    const int dy = TruncReal(std::sin(Radians(theta)) * (h / (2 / k) - h / 20));
    out.top.push_back({m.G - dx, m.C - dy});
    // The same spiral shrunk by q toward the real (untruncated) centre.
    out.bottom.push_back({TruncReal(w / 2 - dx * q), TruncReal(h / 2 - dy * q)});
  }
}

void Staircase(const TMeasures& m, TPresetVertices& out) {
  // For w = 400, h = 300: g2 100, g4 50, s2 50, y2 = 165 - 75 = 90. The top line is (20,165)
  // (70,90) (120,90) (170,15) (220,15): two steps up over the left half.
  const int g2 = m.G / 2, g4 = g2 / 2, s2 = (m.G - g2) / 2, y2 = m.b - m.C / 2;
  out.top = {{m.F, m.b}, {m.F + g4, y2}, {m.F + g2, y2}, {m.F + g2 + s2, m.T}, {m.F + m.G, m.T}};
  // Same example: u 100, g2b 280, yb 210. The bottom line is (180,285) (230,210) (280,210)
  // (330,135) (380,135), climbing from B to a over the right part.
  const int u = (m.R - (m.G - m.F)) / 2, g2b = m.G + u - m.F, yb = m.B - (m.B - m.a) / 2;
  out.bottom = {
      {m.G - m.F, m.B}, {m.G - m.F + u / 2, yb}, {g2b, yb}, {g2b + (m.R - g2b) / 2, m.a}, {m.R, m.a}};
}

}  // namespace

const char* EnvelopePresetName(int preset) {
  return (preset >= 0 && preset < kEnvelopePresetCount) ? kNames[preset] : "";
}

TPresetVertices PresetVertices(int preset, int w, int h, double spiral) {
  TPresetVertices out;
  // Both lists stay empty on invalid input; ApplyEnvelopePreset reads an empty top list as
  // failure.
  if (preset < 0 || preset >= kEnvelopePresetCount || !ranges::PictureSide.contains(w) ||
      !ranges::PictureSide.contains(h))
    return out;
  // Below 0.5 windings the shrink factor q turns negative and its real power
  // is undefined; far above 10 the vertex count runs away.
  if (std::isnan(spiral)) spiral = ranges::Spiral.start;
  spiral = std::clamp(spiral, ranges::Spiral.min, ranges::Spiral.max);

  const TMeasures m(w, h);
  // Local copies keep the case table short. The range check above guarantees that one of the cases
  // 0 to 26 runs.
  const int F = m.F, R = m.R, G = m.G, K = m.K, J = m.J, Q = m.Q, X1 = m.X1, X2 = m.X2;
  const int T = m.T, B = m.B, C = m.C, a = m.a, b = m.b, v = m.v, D = m.D, E = m.E;
  std::vector<TPoint>& top = out.top;
  std::vector<TPoint>& bottom = out.bottom;
  switch (preset) {
    case 0:
      top = {{F, T}, {R, T}}, bottom = {{F, B}, {R, B}};
      break;
    case 1:
      top = {{F, a}, {R, T}}, bottom = {{F, B}, {R, b}};
      break;
    case 2:
      top = {{F, C - v}, {R, T}}, bottom = {{F, B}, {R, C - h / 4}};
      break;
    case 3:
      top = {{F, T}, {R, a}}, bottom = {{F, b}, {R, B}};
      break;
    case 4:
      top = {{F, T}, {R, D}}, bottom = {{F, B}, {R, E}};
      break;
    case 5:
      top = {{F, D}, {R, T}}, bottom = {{F, E}, {R, B}};
      break;
    case 6:
      top = {{F, a}, {X1, T}, {X2, a}, {R, T}}, bottom = {{F, B}, {X1, b}, {X2, B}, {R, b}};
      break;
    case 7:
      Wave(m, out);
      break;
    case 8:
      top = {{F, a}, {G, T}, {R, a}}, bottom = {{F, B}, {G, b}, {R, B}};
      break;
    case 9:
      top = {{F, T}, {G, D}, {R, T}}, bottom = {{F, B}, {G, E}, {R, B}};
      break;
    case 10:
      top = {{F, D}, {G, T}, {R, D}}, bottom = {{F, E}, {G, B}, {R, E}};
      break;
    case 11:
      top = {{F, T}, {G, a}, {R, T}}, bottom = {{F, b}, {G, B}, {R, b}};
      break;
    case 12:
      top = {{F, a}, {X1, T}, {X2, T}, {R, a}}, bottom = {{F, B}, {X1, b}, {X2, b}, {R, B}};
      break;
    case 13:
      top = {{F, C - v}, {X1, T}, {X2, T}, {R, C - v}};
      bottom = {{F, C + v}, {X1, B}, {X2, B}, {R, C + v}};
      break;
    case 14:
      top = {{F, T}, {X1, a}, {X2, a}, {R, T}}, bottom = {{F, b}, {X1, B}, {X2, B}, {R, b}};
      break;
    case 15:
      // The arch stands on B with a vertical radius of h - h/10. For h = 300 that is 285 - 270 =
      // 15, so the peak reaches T.
      Ellipse(m, 180, h - h / 10, B, out);
      break;
    case 16:
      top = {{F, a}, {X1, T}, {X2, T}, {R, a}}, bottom = {{F, B}, {X1, B}, {X2, B}, {R, B}};
      break;
    case 17:
      top = {{F, T}, {X1, T}, {X2, T}, {R, T}}, bottom = {{F, b}, {X1, B}, {X2, B}, {R, b}};
      break;
    case 18:
      // The ring sweeps only 350 degrees, so its first and last vertices stay apart; the vertical
      // radius a spans from the centre to near the top margin.
      Ellipse(m, 350, a, C, out);
      break;
    case 19:
      Spiral(m, spiral, out);
      break;
    case 20:
      top = {{F, T}, {G - K, C}, {G + K, C}, {R, T}};
      // For w = 400, h = 300 the bottom line runs from x 80 to 320 and its notch sits at y 300 -
      // 42 = 258.
      bottom = {{Q - F, B}, {G - K, h - h / 7}, {G + K, h - h / 7}, {F + w - Q, B}};
      break;
    case 21:
      // The top line ends at the bottom right and the bottom line at the top right, so the two
      // lines cross mid-way.
      top = {{F, T}, {R, B}}, bottom = {{F, B}, {R, T}};
      break;
    case 22:
      top = {{F, T}, {R, T}}, bottom = {{G - F, B}, {G + F, B}};
      break;
    case 23:
      top = {{G - F, T}, {G + F, T}}, bottom = {{F, B}, {R, B}};
      break;
    case 24:
      // Vertical lines at x = J and x = w - J. The top line runs from B up to T; preset 25
      // reverses both direction and side.
      top = {{J, B}, {J, T}}, bottom = {{w - J, B}, {w - J, T}};
      break;
    case 25:
      top = {{w - J, T}, {w - J, B}}, bottom = {{J, T}, {J, B}};
      break;
    case 26:
      Staircase(m, out);
      break;
  }
  return out;
}

bool ApplyEnvelopePreset(TLines& lines, int preset, int w, int h, double spiral) {
  const TPresetVertices shape = PresetVertices(preset, w, h, spiral);
  if (shape.top.empty()) return false;
  // Indexed by the enum values TopLine 0 and BottomLine 1, so the pairing depends on that order.
  const std::vector<TPoint>* vertices[2] = {&shape.top, &shape.bottom};
  for (int i : {TopLine, BottomLine}) {
    TLine& line = lines[size_t(i)];
    line.Clear();
    for (TPoint p : *vertices[i]) line.AddPoint(p.X, p.Y);
    // The line is rasterised only after all its vertices are added, because AddPoint leaves the
    // samples stale.
    line.Rasterize();
  }
  return true;
}
