// The marker primitive buffer and its replay, the recording switches and the
// dot routines.
#include "vplib/symbols/marker_buffer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/workstations.hpp"

namespace vp {

MarkerPrimitiveBuffer& mrkbuf() {
  static MarkerPrimitiveBuffer b;
  return b;
}

namespace {

void grow(MarkerPrimitiveBuffer& b, float x, float y) {
  if (x < b.box_x) {
    b.box_w += b.box_x - x;
    b.box_x = x;
  }
  if (b.box_x + b.box_w < x) b.box_w = x - b.box_x;
  if (y < b.box_y) {
    b.box_h += b.box_y - y;
    b.box_y = y;
  }
  if (b.box_y + b.box_h < y) b.box_h = y - b.box_y;
}

// The item slot to fill, or nullptr when the buffer is full.
MarkerItem* add(int kind) {
  MarkerPrimitiveBuffer& b = mrkbuf();
  if (static_cast<int>(b.items.size()) >= MarkerPrimitiveBuffer::kMaxItems) return nullptr;
  b.items.push_back(MarkerItem{});
  b.items.back().kind = kind;
  return &b.items.back();
}

int pairs(int n, std::span<const float> points) { return std::clamp(n, 0, static_cast<int>(points.size() / 2)); }

// Sine and cosine of every tenth degree, to four places.
constexpr std::array<float, 37> kSin{0.0f,     0.1736f,  0.342f,   0.5f,     0.6428f,  0.766f,   0.866f,   0.9397f,
                                     0.9848f,  1.0f,     0.9848f,  0.9397f,  0.866f,   0.766f,   0.6428f,  0.5f,
                                     0.342f,   0.1736f,  0.0f,     -0.1736f, -0.342f,  -0.5f,    -0.6428f, -0.766f,
                                     -0.866f,  -0.9397f, -0.9848f, -1.0f,    -0.9848f, -0.9397f, -0.866f,  -0.766f,
                                     -0.6428f, -0.5f,    -0.342f,  -0.1736f, 0.0f};

float cos10(int i) { return kSin[static_cast<std::size_t>((i + 9) % 36)]; }

}  // namespace

void mrkbuf_set_origin(double ox, double oy) {
  MarkerPrimitiveBuffer& b = mrkbuf();
  b.items.clear();
  b.origin_x = static_cast<float>(ox);
  b.origin_y = static_cast<float>(oy);
  b.box_x = b.box_y = b.box_w = b.box_h = 0.0f;
}

void mrkbuf_add_polyline(int n, std::span<const float> points) {
  MarkerItem* it = add(0);
  if (it == nullptr) return;
  MarkerPrimitiveBuffer& b = mrkbuf();
  n = pairs(n, points);
  for (int k = 0; k < n; ++k) {
    const float x = points[2 * k] - b.origin_x, y = points[2 * k + 1] - b.origin_y;
    if (!XY_Insert(it->points, x, y)) break;
    grow(b, x, y);
  }
}

void mrkbuf_add_polygon(int n, std::span<const float> points) {
  MarkerItem* it = add(4);
  if (it == nullptr) return;
  MarkerPrimitiveBuffer& b = mrkbuf();
  n = pairs(n, points);
  XYList& r = it->points;
  for (int k = 0; k < n; ++k) {
    const float x = points[2 * k] - b.origin_x, y = points[2 * k + 1] - b.origin_y;
    // A longer ring keeps its first 499 points so that it can still close.
    if (r.count() >= XYList::kMax - 1) break;
    XY_Insert(r, x, y);
    grow(b, x, y);
  }
  if (r.count() > 0 && (r.x.back() != r.x.front() || r.y.back() != r.y.front())) XY_Insert(r, r.x.front(), r.y.front());
  if (XY_Area(r) > 0) XY_Reverse(r);
}

void mrkbuf_add_circle(float size, const Colour& colour) {
  MarkerItem* it = add(5);
  if (it == nullptr) return;
  MarkerPrimitiveBuffer& b = mrkbuf();
  it->size = size;
  it->colour = colour;
  for (int i = 0; i <= 36; ++i) {
    const float x = size / 2 * kSin[static_cast<std::size_t>(i)], y = size / 2 * cos10(i);
    XY_Insert(it->points, x, y);
    grow(b, x, y);
  }
}

void mrkbuf_set_fillcolor(const Colour& colour) {
  if (MarkerItem* it = add(1)) it->colour = colour;
}
void mrkbuf_set_linecolor(const Colour& colour) {
  if (MarkerItem* it = add(2)) it->colour = colour;
}
void mrkbuf_set_fillpattern(int pattern) {
  if (MarkerItem* it = add(3)) it->value = pattern;
}
void mrkbuf_set_size(float value) {
  if (MarkerItem* it = add(6)) it->value = static_cast<int>(value);
}
void mrkbuf_set_pensize(float value) {
  if (MarkerItem* it = add(7)) it->value = static_cast<int>(value);
}
void mrkbuf_set_linejoin(int style) {
  if (MarkerItem* it = add(8)) it->value = style;
}
void mrkbuf_set_linecap(int style) {
  if (MarkerItem* it = add(9)) it->value = style;
}

void mrkbuf_free() { mrkbuf().items.clear(); }

void mrkbuf_overlaps(int n, std::span<const float> xs, std::span<const float> ys, float px, float py, int& result) {
  const MarkerPrimitiveBuffer& b = mrkbuf();
  n = std::min<int>(n, static_cast<int>(std::min(xs.size(), ys.size())));
  const float bx = b.box_x + px, by = b.box_y + py;
  for (int i = 0; i + 1 < n; ++i) {
    const float lx = std::min(xs[i], xs[i + 1]), ly = std::min(ys[i], ys[i + 1]);
    const float dx = std::fabs(xs[i + 1] - xs[i]), dy = std::fabs(ys[i + 1] - ys[i]);
    if (bx + b.box_w > lx && bx < lx + dx && by + b.box_h > ly && by < ly + dy) {
      result = 0;
      return;
    }
  }
  result = mrkclip_point_inside(n, xs, ys, px, py) != 0 ? 1 : -1;
}

void mrkbuf_draw(int n, std::span<const float> xs, std::span<const float> ys, float px, float py,
                 std::span<const RingRange> rings, int ringcount, int& status) {
  MarkerPrimitiveBuffer& b = mrkbuf();
  n = std::min<int>(n, static_cast<int>(std::min(xs.size(), ys.size())));
  FILPAN(0, 0);
  MOVE(px, py);
  CrossingList list;
  auto moved = [&](const XYList& from) {
    b.scratch = from;
    XY_Translate(b.scratch, px, py);
    SKIP();
  };
  auto first_inside = [&] {
    return b.scratch.count() > 0 && mrkclip_point_inside(n, xs, ys, b.scratch.x[0], b.scratch.y[0]) != 0;
  };
  for (const MarkerItem& it : b.items) {
    switch (it.kind) {
      case 0: {
        moved(it.points);
        const XYList whole = b.scratch;
        if (mrkclip_polyline(list, b.scratch, n, xs, ys) == 0 && whole.count() > 0 &&
            mrkclip_point_inside(n, xs, ys, whole.x[0], whole.y[0]) != 0)
          POLY(whole.count(), whole.x, whole.y);
        break;
      }
      case 1: SHDCLR(it.colour); break;
      case 2: LINCLR(it.colour); break;
      case 3: FILPAN(it.value, 0); break;
      case 4: {
        moved(it.points);
        const int r = mrkclip_polygon(b.scratch, n, xs, ys, rings, ringcount);
        if (r == -1) status = -1;
        else if (r == 0 && first_inside()) PANEL(b.scratch.count(), b.scratch.x, b.scratch.y);
        break;
      }
      case 5: {
        SHDCLR(it.colour);
        moved(it.points);
        const int r = mrkclip_polygon(b.scratch, n, xs, ys, rings, ringcount);
        if (r == -1) status = -1;
        else if (r == 0 && first_inside()) DRWDOT(px, py, it.size, it.colour);
        break;
      }
      case 6: PENSIZ(static_cast<float>(mrkclip_kernel_value(116)), static_cast<float>(it.value)); break;
      case 7: PENSIZ(static_cast<float>(it.value), static_cast<float>(mrkclip_kernel_value(117))); break;
      case 8: PENLJN(it.value); break;
      case 9: PENCAP(it.value); break;
      default: break;
    }
  }
}

void DGMARK(const MarkerPrimitive& p) {
  const int n = static_cast<int>(p.xy.size() / 2);
  const Colour c{p.ints[0], p.ints[1], p.ints[2]};
  switch (p.kind) {
    case MarkerPrimitive::kPolyline: mrkbuf_add_polyline(n, p.xy); break;
    case MarkerPrimitive::kPolygon: mrkbuf_add_polygon(n, p.xy); break;
    case MarkerPrimitive::kLineColour: mrkbuf_set_linecolor(c); break;
    case MarkerPrimitive::kFillColour: mrkbuf_set_fillcolor(c); break;
    case MarkerPrimitive::kFillPattern: mrkbuf_set_fillpattern(p.ints[0]); break;
    case MarkerPrimitive::kSize: mrkbuf_set_size(p.value); break;
    case MarkerPrimitive::kPenSize: mrkbuf_set_pensize(p.value); break;
    case MarkerPrimitive::kLineCap: mrkbuf_set_linecap(p.ints[0]); break;
    case MarkerPrimitive::kLineJoin: mrkbuf_set_linejoin(p.ints[0]); break;
  }
}

void MRKCPON(int& dev1, int& dev2) {
  JournalScope scope(903);
  // What the recording workstation receives from now on fills this buffer.
  static const MarkerRecordSink sink{DGMARK, mrkbuf_free};
  set_marker_record_sink(&sink);
  dev1 = iglsta.device_switch;
  dev2 = iglsta.device_number;
  iglsta.device_switch = kMarkerRecorder;
  iglsta.device_number = kMarkerRecorder;
  NOCLIP();
  iglsta.device_polylines = 1;
}

void MRKCPOF(int dev1, int dev2) {
  JournalScope scope(904);
  iglsta.device_switch = dev1;
  iglsta.device_number = dev2;
  CLIP();
}

void DRWDOT(float x, float y, float size, const Colour& colour) {
  JournalScope scope(914);
  const std::array<std::int32_t, 3> ints{colour[0], colour[1], colour[2]};
  const std::array<float, 3> reals{x, y, size};
  PSCAP(914, 3, ints, 3, reals);
  if (iglsta.device_dots != 0 && iglsta.device_fills != 0) {
    float dx = 0, dy = 0, ds = 0;
    TRAN2(x, y, dx, dy);
    DS2GDU(size, ds);
    const std::array<double, 6> words{
        dx, dy, ds, static_cast<double>(colour[0]), static_cast<double>(colour[1]), static_cast<double>(colour[2])};
    DDGRPH(45, 6, words);
    return;
  }
  int index = 0, status = 0;
  CLRHDW(colour, index, status);
  if (static_cast<std::int16_t>(static_cast<std::uint32_t>(colour[0]) >> 16) >= 0 && status == 0) {
    TILPAN(0, 0);
    Colour device{};
    int st = 0;
    HDWCLR(0, device, st);
    SHDCLR(device);
    FILPAN(index, 0);
    LINCLR(colour);
  } else {
    TILPAN(0, 0);
    SHDCLR(colour);
    FILPAN(0, 0);
  }
  float s = size;
  GENDOT(x, y, s);
}

namespace {

constexpr std::array<float, 29> kDotX{0.1f,   0.3f,   0.52f,  0.705f, 0.85f,   0.95f,  0.99f,  0.99f,   0.95f,  0.85f,
                                      0.705f, 0.52f,  0.3f,   0.1f,   -0.1f,   -0.3f,  -0.52f, -0.705f, -0.85f, -0.95f,
                                      -0.99f, -0.99f, -0.95f, -0.85f, -0.705f, -0.52f, -0.3f,  -0.1f,   0.1f};
constexpr std::array<float, 29> kDotY{0.99f,   0.95f,  0.85f,  0.705f, 0.52f,  0.3f,   0.1f,   -0.1f,   -0.3f,  -0.52f,
                                      -0.705f, -0.85f, -0.95f, -0.99f, -0.99f, -0.95f, -0.85f, -0.705f, -0.52f, -0.3f,
                                      -0.1f,   0.1f,   0.3f,   0.52f,  0.705f, 0.85f,  0.95f,  0.99f,   0.99f};
constexpr std::array<float, 5> kRowLimit{0.01f, 0.06f, 0.1f, 0.29f, 1.0e36f};
const std::array<std::vector<int>, 5> kRows{
    std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
    std::vector<int>{1, 3, 4, 6, 8, 10, 11, 13, 15, 17, 18, 20, 22, 24, 25, 27, 29},
    std::vector<int>{1, 4, 6, 8, 11, 13, 15, 18, 20, 22, 25, 27, 29}, std::vector<int>{1, 4, 8, 11, 15, 18, 22, 25, 29},
    std::vector<int>{1, 8, 15, 22, 29}};

// Advances the row (0-based) while the ratio exceeds its limit.
int advance(int row, float q) {
  while (row < 4 && q > kRowLimit[static_cast<std::size_t>(row)]) ++row;
  return row;
}

}  // namespace

void GENDOT(float x, float y, float& size, int /*unused*/) {
  float p = PENGET();
  if (!(p > 0.0f)) p = 0.005f;
  if (!(size > p)) size = 2.0f * p;
  const float r = size / 2.0f;
  if (VALOF(56) == 1.0f) {
    const std::vector<int>& row = kRows[static_cast<std::size_t>(advance(0, 0.2f * p / r))];
    std::vector<float> px, py;
    for (const int k : row) {
      px.push_back(x + r * kDotX[static_cast<std::size_t>(k - 1)]);
      py.push_back(y + r * kDotY[static_cast<std::size_t>(k - 1)]);
    }
    PANEL(static_cast<int>(px.size()), px, py);
    return;
  }
  const int rings = static_cast<int>(r / (0.8f * p));
  int row = 0;
  bool drawn = false;
  for (int j = 0; j < rings; ++j) {
    const float rho = r - static_cast<float>(j) * 0.8f * p;
    row = advance(row, 0.2f * p / rho);
    for (const int k : kRows[static_cast<std::size_t>(row)]) {
      const float qx = x + rho * kDotX[static_cast<std::size_t>(k - 1)];
      const float qy = y + rho * kDotY[static_cast<std::size_t>(k - 1)];
      if (!drawn) MOVE(qx, qy);
      else DRAW(qx, qy);
      drawn = true;
    }
  }
  if (!drawn) MOVE(x, y);
  DRAW(x, y);
}

int& picture_match_flag() {
  static int flag = 0;
  return flag;
}

void PICMCH() { picture_match_flag() = 1; }

void CLOCAP() {
  if (iglsta.capture_open != 0) {
    capture_close();
    return;
  }
  kernel_error(159, 21);
}

}  // namespace vp
