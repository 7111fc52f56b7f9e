// Panels and their fill attributes: a ring in world coordinates journalled,
// transformed, clipped and handed to the device as panel vertices, or
// hatched by the kernel where the device cannot fill.
#include <algorithm>
#include <array>
#include <vector>

#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr int kMaxPanel = 5000;
constexpr int kCrossings = 50;

// The panel vertex record: fields the sub-code does not use keep what they
// last held.
std::array<double, 12> g_vertex{};

void put_colour(std::size_t at, const Colour& c) {
  for (std::size_t i = 0; i < 3; ++i) g_vertex[at + i] = c[i];
}

void move_absolute(float x, float y) {
  const int rel = iglsta.relative_mode;
  iglsta.relative_mode = 0;
  MOVE(x, y);
  iglsta.relative_mode = rel;
}

}  // namespace

void PANEL(int n, std::span<const float> x, std::span<const float> y) {
  IglSta& s = iglsta;
  const int least = s.relative_mode != 0 ? 2 : 3;
  if (n < least || n > kMaxPanel || static_cast<std::size_t>(n) > std::min(x.size(), y.size())) {
    kernel_error(7, 1);
    return;
  }
  const std::size_t count = static_cast<std::size_t>(n);
  if (s.capture_on != 0) {
    std::vector<float> r(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count));
    r.insert(r.end(), y.begin(), y.begin() + static_cast<std::ptrdiff_t>(count));
    journal(7, {}, r);
  }
  JournalScope scope(7);
  const int rel = s.relative_mode;
  float wx = 0, wy = 0;
  s.relative_mode = 0;
  WHERE(wx, wy);
  s.relative_mode = rel;
  move_absolute(wx, wy);

  // Room for the ring, the start point in relative mode, the closing point,
  // and what the clipping adds.
  std::vector<float> dx(2 * kMaxPanel + 8), dy(2 * kMaxPanel + 8);
  int m = 0;
  if (rel != 0) {
    float ox = 0, oy = 0;
    for (std::size_t i = 0; i < count; ++i) {
      TRAN2(ox, oy, dx[static_cast<std::size_t>(m)], dy[static_cast<std::size_t>(m)]);
      ++m;
      ox += x[i];
      oy += y[i];
    }
    TRAN2(ox, oy, dx[static_cast<std::size_t>(m)], dy[static_cast<std::size_t>(m)]);
    ++m;
    s.relative_mode = 0;
  } else {
    for (std::size_t i = 0; i < count; ++i, ++m)
      TRAN2(x[i], y[i], dx[static_cast<std::size_t>(m)], dy[static_cast<std::size_t>(m)]);
  }
  dx[static_cast<std::size_t>(m)] = dx[0];
  dy[static_cast<std::size_t>(m)] = dy[0];
  ++m;

  if (s.clip_on != 0 && s.device_clips == 0) {
    CLIPAN(m, dx, dy, s.clip_ymin(), 0);
    if (m > 0) CLIPAN(m, dy, dx, s.clip_xmin(), 0);
    if (m > 0) CLIPAN(m, dx, dy, s.clip_ymax(), 1);
    if (m > 0) CLIPAN(m, dy, dx, s.clip_xmax(), 1);
  }

  if ((s.device_fills != 0 || s.device_tiles != 0) && s.device_panels == 1) {
    int code = 0;
    if (s.fill_pattern != 0) {
      code = 1;
      g_vertex[2] = s.fill_pattern;
      g_vertex[3] = s.fill_outline != 0 ? 1.0 : 0.0;
    } else if (s.fill_tile == 0) {
      g_vertex[3] = s.fill_outline != 0 ? 1.0 : 0.0;
      put_colour(4, s.shade_colour);
    } else if (s.device_tiles == 1) {
      code = -1;
      g_vertex[2] = s.fill_tile;
      g_vertex[3] = s.tile_outline != 0 ? 1.0 : 0.0;
      put_colour(4, s.shade_colour);
      put_colour(7, s.tile_background);
      g_vertex[10] = s.tile_size[0];
      g_vertex[11] = s.tile_size[1];
    } else {
      g_vertex[3] = s.tile_outline != 0 ? 1.0 : 0.0;
      put_colour(4, s.shade_colour);
    }
    for (int i = 0; i < m; ++i) {
      g_vertex[0] = dx[static_cast<std::size_t>(i)];
      g_vertex[1] = dy[static_cast<std::size_t>(i)];
      DDGRPH(10, i + 1 == m ? 3 : code, g_vertex);
      code = 2;
    }
  } else if (m > 0) {
    const int pattern = s.fill_pattern;
    if (s.device_fills == 0 && s.fill_pattern == 0) {
      const double w[3] = {static_cast<double>(s.shade_colour[0]), static_cast<double>(s.shade_colour[1]),
                           static_cast<double>(s.shade_colour[2])};
      DDGRPH(7, 3, w);
      s.fill_pattern = 24;
    }
    std::array<float, kCrossings> work{};
    EMPANL(m, dx, dy, kCrossings, work);
    s.fill_pattern = pattern;
  }
  s.relative_mode = 0;
  MOVE(wx, wy);
  s.relative_mode = rel;
}

void VM_PANEL(int n, std::span<const float> x, std::span<const float> y) { PANEL(n, x, y); }

void CSHDRW(int, std::span<float>, std::span<float>, void*, int&) {}

namespace {

void set_colour(int opcode, Colour& field, const Colour& colour) {
  if (iglsta.erase_mode != 0 || colour == field) return;
  journal(opcode, colour, {});
  JournalScope scope(opcode);
  field = colour;
}

}  // namespace

void SHDCLR(const Colour& colour) { set_colour(915, iglsta.shade_colour, colour); }
void TILBCL(const Colour& colour) { set_colour(916, iglsta.tile_background, colour); }

void FILPAN(int ipat, int iflag) {
  journal(173, std::array<std::int32_t, 1>{ipat}, std::array<float, 1>{iflag != 0 ? 1.0f : 0.0f});
  JournalScope scope(173);
  iglsta.fill_outline = iflag;
  iglsta.fill_pattern = ipat;
}

void TILPAN(int itile, int iflag) {
  journal(917, std::array<std::int32_t, 1>{itile}, std::array<float, 1>{iflag != 0 ? 1.0f : 0.0f});
  JournalScope scope(917);
  iglsta.tile_outline = iflag;
  iglsta.fill_tile = itile;
}

void TILSIZ(float w, float h) {
  journal(918, {}, std::array<float, 2>{w, h});
  JournalScope scope(918);
  float gw = 0, gh = 0;
  DS2GDU(w, gw);
  DS2GDU(h, gh);
  iglsta.tile_size = {gw, gh};
}

}  // namespace vp
