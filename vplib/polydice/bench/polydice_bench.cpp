// Clipping a polygon of 1,000,000 vertices by a box, beside the geometry
// engine's rectangle clip on the same polygon in the same run, and dicing
// it at a limit of 5,000 points by halving and by trapezoids.
//   polydice_bench [VERTICES]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "polydice/polydice.hpp"
#ifdef VOK_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

// The steady clock does not jump when the system time is set, so the difference is a true
// duration.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Count {
  long pieces = 0, points = 0;
};

// Called by the dicer for each finished piece; the data pointer is the Count registered with the
// sink. The coordinates are not looked at, which keeps the cost of counting small beside the
// dicing.
void count_piece(int n, std::span<const float>, std::span<const float>, void* data) {
  auto& c = *static_cast<Count*>(data);
  ++c.pieces;
  c.points += n;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // A wavy ring of 100 km radius, in metres; its vertices about 0.6 m apart
  // stay distinct in single precision.
  std::mt19937 rng(7);
  // The jitter is a share of the radius, at most 0.1 m either way. The fixed seed gives the same
  // ring on each run with the same library.
  std::uniform_real_distribution<double> jitter(-1e-6, 1e-6);
  vp::DicePolygon p;
  std::vector<double> ring;
  const double cx = 0, cy = 0;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;  // clockwise
    const double r = 100000 * (1 + 0.2 * std::sin(60 * a) + jitter(rng));
    ring.push_back(cx + r * std::cos(a));
    ring.push_back(cy + r * std::sin(a));
  }
  // The ring is closed by repeating its first vertex, so the default run has 1,000,001 points.
  ring.push_back(ring[0]);
  ring.push_back(ring[1]);
  for (double v : ring) p.pairs.push_back(static_cast<float>(v));
  p.count = static_cast<int>(p.pairs.size() / 2);
  // The ring's radius runs from about 80 to 120 km. The two lower corners lie some 67 and 76 km
  // from the centre, inside the polygon, so the cuts fall in the upper part of the box.
  const vp::ClipBox box{cx - 60000, cy - 30000, cx + 70000, cy + 90000};

  vp::DicePolygon ours;
  vp::ClipBox ignored;
  // The copy is made before the clock starts, so only the clipping is timed.
  vp::rectclip_copy_bounds(p, ours, ignored);
  auto t0 = std::chrono::steady_clock::now();
  vp::DicePolygon out;
  const vp::DicePolygon* got = vp::rectclip_polygon(ours, box, false, out);
  const double t_ours = seconds_since(t0);
  std::printf("rectclip: %d vertices, result %d points in %.3f s\n", p.count, got ? got->count : -1, t_ours);
#ifdef VOK_HAVE_GEOS
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(p.count), 2);
  for (int i = 0; i < p.count; ++i)
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.pairs[2 * static_cast<std::size_t>(i)],
                         p.pairs[2 * static_cast<std::size_t>(i) + 1]);
  // The ring takes over the sequence and the polygon takes over the ring, so destroying the
  // polygon frees all three.
  GEOSGeometry* g = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  t0 = std::chrono::steady_clock::now();
  GEOSGeometry* c = GEOSClipByRect_r(h, g, box.xmin, box.ymin, box.xmax, box.ymax);
  const double t_geos = seconds_since(t0);
  // A ratio above 1 means that this clipper was faster: 0.30 s against 0.15 s prints 2.00.
  std::printf("GEOSClipByRect_r: %.3f s; ours / theirs speed %.2f\n", t_geos, t_geos / t_ours);
  GEOSGeom_destroy_r(h, c);
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
#endif
  for (bool trapezoids : {false, true}) {
    int st = 0;
    vp::polydice_begin(st);
    // The polygon is entered again for each mode, outside the timed part.
    for (int i = 0; i < p.count; ++i)
      vp::polydice_addpt(p.pairs[2 * static_cast<std::size_t>(i)], p.pairs[2 * static_cast<std::size_t>(i) + 1], st);
    vp::polydice_close(st);
    Count cnt;
    const vp::PanelSinkSlot old = vp::polydice_panel_sink({count_piece, &cnt});
    vp::polydice_set_trapezoid_mode(trapezoids);
    t0 = std::chrono::steady_clock::now();
    vp::polydice_output(5000, st);
    const double t = seconds_since(t0);
    // The counter lives for one pass of the loop, so the former sink is put back before it goes
    // out of scope.
    vp::polydice_panel_sink(old);
    std::printf("dice (%s) at limit 5000: %ld pieces, %ld points, status %d, %.3f s\n",
                trapezoids ? "trapezoids" : "halving", cnt.pieces, cnt.points, st, t);
  }
  return 0;
}
