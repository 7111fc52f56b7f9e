// Polygon dicing: a polygon of any size, with holes, cut into pieces that a
// device can fill. The rectangle clipper, the ring clean-up and the
// trapezoid decomposition are the tools; the dicer collects a streamed
// polygon and hands its pieces to a panel sink.
//
// Polygons travel as multi-ring point lists: the first ring is closed by
// repeating its first point, every later ring is closed and then followed by
// a return to the list's first point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vp {

// The dicer's polygon record. Pieces made by the clipper carry only the
// count and the pairs (capacity 0, the other arrays empty).
struct DicePolygon {
  int count = 0;
  int capacity = 0;
  std::vector<float> pairs;       // x, y alternating; 2 * capacity (or 2 * count) entries
  std::vector<float> xy;          // x array, then y array, each of capacity entries
  std::vector<std::int32_t> ixy;  // integer x array, then integer y array
};

// (0, 0, -1, -1) is the unset box; xmax < xmin or ymax < ymin is empty.
struct ClipBox {
  double xmin = 0, ymin = 0, xmax = -1, ymax = -1;
  bool empty() const { return xmax < xmin || ymax < ymin; }
};

// The clipper's working form: closed rings of double points.
struct RingPolygon {
  std::vector<double> pts;  // x, y alternating
  std::vector<int> starts;  // start index of each ring, then the end
  ClipBox box;
  bool box_set = false;
  int points() const { return static_cast<int>(pts.size() / 2); }
  int rings() const { return starts.empty() ? 0 : static_cast<int>(starts.size()) - 1; }
};

// ---- rectangle clipper ----
// The part of P inside BOX. Gives &P when P lies wholly inside BOX, nullptr
// when clipping failed. With REUSE the result is written back into P and &P
// is returned; otherwise the new record is stored in OUT and &OUT returned.
DicePolygon* rectclip_polygon(DicePolygon& p, const ClipBox& box, bool reuse, DicePolygon& out);
// The clipping proper: gives &OUT, &R (R wholly inside) or nullptr.
const RingPolygon* rectclip_rings(RingPolygon& r, const ClipBox& box, RingPolygon& out);
// Even-odd test over all rings; a point on a ring counts as inside.
bool rectclip_point_inside(const RingPolygon& r, double x, double y);
// Copies P's pairs into COPY and stores in BOX P's bounding box enlarged on
// every side by 0.0012781 of its width and height.
void rectclip_copy_bounds(const DicePolygon& p, DicePolygon& copy, ClipBox& box);
// The multi-ring list in the clipper's ring form (repeats skipped, rings of
// three points or fewer dropped).
RingPolygon rectclip_ring_form(const DicePolygon& p);
// Orients the rings of P as the clipper expects them: a ring inside an even
// number of other rings clockwise, the others counter-clockwise. P is
// rewritten in the clipper's ring form.
void rectclip_orient(DicePolygon& p);

// ---- ring clean-up ----
// Consumes the N points of XY (interleaved). Writes R rings: their lengths
// to LENS, their points to XOUT and YOUT (room for N + N/3 + 1 points and
// N/3 + 1 rings is enough; a ring without room is left out).
void ringclean_real(int n, std::span<float> xy, int& r, std::span<int> lens, std::span<float> xout,
                    std::span<float> yout, int dedup, int keepclose, int outerfirst, int orient);
void ringclean_int(int n, std::span<std::int32_t> xy, int& r, std::span<int> lens, std::span<std::int32_t> xout,
                   std::span<std::int32_t> yout, int dedup, int keepclose, int outerfirst, int orient);

// ---- trapezoid decomposition ----
// Receives each trapezoid: 4 points, bottom-left, top-left, top-right,
// bottom-right (a rectangle: its corners counter-clockwise from bottom-left).
using TrapezoidSink = void (*)(int count, const std::int32_t* xs, const std::int32_t* ys, void* data);
// 0 done, 2 no memory for the tables, 3 the sweep ran out of room.
int trapezoids_from_deltas(int r, std::span<const int> counts, std::span<const std::int32_t> dx,
                           std::span<const std::int32_t> dy, TrapezoidSink sink, void* data);
// The same on absolute points; 1 when the rings hold more than 20,000 points.
int trapezoids_from_rings(int r, std::span<const int> counts, std::span<const std::int32_t> x,
                          std::span<const std::int32_t> y, TrapezoidSink sink, void* data);

// ---- the dicer ----
// Receives each piece: N world points as x and y arrays.
using PanelSink = void (*)(int n, std::span<const float> x, std::span<const float> y, void* data);
// The shade-symbol drawing the dicer's polygon is handed to.
using ShadeSink = void (*)(int n, std::span<float> x, std::span<float> y, void* arg, int& status, void* data);
struct PanelSinkSlot {
  PanelSink draw = nullptr;
  void* data = nullptr;
};
struct ShadeSinkSlot {
  ShadeSink draw = nullptr;
  void* data = nullptr;
};
// Installs a sink and gives the one it replaces.
PanelSinkSlot polydice_panel_sink(PanelSinkSlot sink);
ShadeSinkSlot polydice_shade_sink(ShadeSinkSlot sink);

void polydice_begin(int& status);
void polydice_addpt(float x, float y, int& status);
void polydice_close(int& status);
void polydice_output(int limit, int& status);
void polydice_end();
void polydice_shade(void* arg, int& status);
// The buffered polygon (count and pairs).
const DicePolygon& polydice_buffer();
// Trapezoid mode: read from VOKPOLYDICE at the first polydice_begin; a
// caller may set it for the run.
void polydice_set_trapezoid_mode(bool on);
bool polydice_trapezoid_mode();
// Most points the buffer may grow to (0: no bound beyond memory); growth past
// it fails as an allocation would.
void polydice_set_point_cap(std::size_t points);

}  // namespace vp
