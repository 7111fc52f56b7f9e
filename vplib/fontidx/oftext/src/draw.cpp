// The drawing entries of the outline text engine: strings and symbols
// through the graphics kernel (PANEL, LINE), character bitmaps on the
// display, and outlines and bitmaps for the hardcopy drivers, with the
// background behind the text.
#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/entry.hpp"
#include "engine_state.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/datenum.hpp"
#include "vplib/kernel.hpp"
#include "vplib/oftext/oftext.hpp"

namespace vp {

using namespace of_detail;

namespace {

// Set by OFSSTA, OFSDEV and OFSHOL and read by the drawing entries, so these settings must be in
// place before a string is drawn. Lengths such as halo are in inches, since they are multiplied by
// a resolution wherever they are used.
OfBackground background;
// Borrowed, not copied: the caller's structure has to live as long as it is installed. While it is
// null, the hardcopy entries still compute positions and status but output nothing.
const OfDriverHooks* hooks = nullptr;

// Bounds the count by the span, so a count of 8 over 5 values gives 5 and a negative count gives
// none. The cast keeps the bit pattern of each value.
std::vector<std::uint32_t> value_list(std::span<const std::int32_t> values, int count) {
  const auto n = static_cast<std::size_t>(std::clamp<long>(count, 0, static_cast<long>(values.size())));
  std::vector<std::uint32_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint32_t>(values[i]);
  return out;
}

// Fills the text state from a drawing entry's arguments.
void fill_state(double vsize, double hsize, double rotation, double slant, int kind, double expansion) {
  // Only these six fields are replaced; code-set mode, direction, point mode and gap stay as the
  // caller last set them.
  OutlineTextState& s = engine().state;
  s.vsize = static_cast<float>(vsize);
  s.hsize = static_cast<float>(hsize);
  s.rotation = static_cast<float>(rotation);
  s.slant = static_cast<float>(slant);
  // The entries count spacing from 1 and the state from 0: kind 1 becomes 0 (fixed), kind 2
  // becomes 1 (proportional).
  s.spacing = kind - 1;
  // The entries pass the expansion as an addition to the normal factor: 0 gives 1.0 and 0.25 gives
  // 1.25.
  s.expansion = static_cast<float>(expansion + 1.0);
}

// Truncation toward zero, then one lower when negative (a pixel index).
int pixel(double v) {
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined. Examples of the whole function: 3.7 gives 3, -0.5 gives -1, and -2.0 gives -3.
  int i = static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9));
  if (v < 0) --i;
  return i;
}

// Works in place. The display path needs it before the colour elements are split into 16-bit
// halves for rasdsp; the pattern-fill hooks get the colour unswapped.
void swap_colour(Colour& c) {
  const int n = 3;
  vm::SWPWRD(c.data(), n);
}

// A loop without points makes no kernel call at all.
void kernel_panel(const std::vector<float>& xs, const std::vector<float>& ys) {
  if (xs.empty()) return;
  PANEL(static_cast<int>(xs.size()), xs, ys);
}
void kernel_line(const std::vector<float>& xs, const std::vector<float>& ys) {
  if (xs.empty()) return;
  int n = static_cast<int>(xs.size());
  LINE(n, xs, ys);
}

// The fill colours of a string background, then the text colour again.
void background_panel(const std::vector<float>& xs, const std::vector<float>& ys) {
  // The text colour has to be set again at the end, because OFTEXT and OFTXRT fill their
  // characters right after this with whatever fill is current. If the kernel gives no usable index
  // for it, the colour is set directly through SHDCLR.
  int index = 0, status = 0;
  CLRHDW(background.background, index, status);
  FILPAN(0, 0);
  SHDCLR(background.background);
  kernel_panel(xs, ys);
  CLRHDW(background.text, index, status);
  if (status == 0 && index >= 0) {
    FILPAN(index, 0);
  } else {
    FILPAN(0, 0);
    SHDCLR(background.text);
  }
}

// Device units per kernel unit: a unit of 100 gives 1, a unit of 50 gives 0.5. Multiply to enter
// the engine, divide to go back to the kernel.
double unit_factor() { return background.unit / 100.0; }

}  // namespace

void of_set_driver_hooks(const OfDriverHooks* h) { hooks = h; }
const OfBackground& of_background() { return background; }

// The two unnamed arguments are accepted and ignored. The driver and hollow settings are not
// touched here, so they survive a new call.
void OFSSTA(const int& mode, const float& halo, const float&, const float&, const Colour& bg, const Colour& text,
            const float& unit, const float& canvas_height, const float& device) {
  background.mode = mode;
  background.halo = halo;
  background.background = bg;
  background.text = text;
  background.unit = unit;
  // Limited first, since a float beyond the range of int cannot be cast; 2.0e9 still fits in 32
  // bits.
  background.canvas_height = static_cast<int>(std::clamp(canvas_height, -2.0e9f, 2.0e9f));
  background.device = static_cast<int>(std::clamp(device, -2.0e9f, 2.0e9f));
}

// The driver number picks the pattern-fill hook for halo bitmaps in OFOUTL: 1 for ps_pattern_fill,
// 2 for wmf_pattern_fill.
void OFSDEV(const int& driver) { background.driver = driver; }
// With the flag set, OFTEXT leaves out the filled panels and draws the character loops as lines.
void OFSHOL(const int& flag) { background.hollow = flag != 0 ? 1 : 0; }

// Mode 1 paints a widened bitmap behind each character, mode 2 fills a stepped outline around the
// string, mode 3 a plain one; other modes draw nothing. The position is in inches and is turned
// into dots with the engine's resolutions.
void OFOUTL(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& rotation, const float& slant, const float& expansion, const float& x,
            const float& y) {
  Engine& e = engine();
  // A driver hands over the text's own sizes (in inches): the background
  // is then built for that text, not for whatever the last drawing entry
  // left in the text state. The engine's own entries fill the state first
  // and pass no sizes.
  if (size1 > 0 || size2 > 0) fill_state(size1 * e.yres, size2 * e.xres, rotation, slant, kind, expansion);
  const auto v = value_list(values, count);
  // The arrays below are sized by n, which can be less than the number of values, so the loops
  // must run to n and not to v.size().
  const int n = cut_count(static_cast<int>(v.size()));
  if (n <= 0) return;
  if (background.mode == 1) {
    std::vector<double> xs(static_cast<std::size_t>(n)), ys(xs);
    if (of_char_positions(n, v, 0, x * e.xres, y * e.yres, xs, ys) != 0) return;
    // The display wants the swapped colour and the hooks the original one. The shared setting is
    // swapped for the length of the loop, so every way out after this point has to pass the line
    // that puts it back.
    Colour kept = background.background;
    swap_colour(background.background);
    // At least one dot, so that a thin halo does not vanish: 0.01 inch at 96 dots per inch is
    // 0.96, which truncates to 0 and is raised to 1.
    const int halo = std::max(1, static_cast<int>(e.xres * background.halo));
    for (int i = 0; i < n; ++i) {
      const auto u = static_cast<std::size_t>(i);
      CharBitmap bm;
      const int st = of_char_bitmap(v[u], xs[u], ys[u], halo, bm);
      // A real failure ends the halo for the rest of the string, while a space (-1) is passed
      // over. It breaks instead of returning so that the colour is restored below.
      if (st > 0) break;
      if (st == 0 && bm.bitmap.data) {
        const int words = bm.bitmap.bytes_per_row / 2;
        const auto bytes = static_cast<std::size_t>(bm.bitmap.bytes_per_row) * bm.bitmap.height;
        auto* bits = reinterpret_cast<const std::uint16_t*>(bm.bitmap.data);
        if (background.device == 9999) {
          // The bytes are swapped in the bitmap itself for the display call and swapped back
          // straight after it. The bits pointer sees both changes, as it refers to the same
          // memory.
          of_swap_bitmap_bytes(bm.bitmap.data, bytes);
          std::int16_t colour[6];
          for (int k = 0; k < 3; ++k) {
            colour[2 * k] = static_cast<std::int16_t>(background.background[static_cast<std::size_t>(k)] & 0xFFFF);
            colour[2 * k + 1] = static_cast<std::int16_t>(background.background[static_cast<std::size_t>(k)] >> 16);
          }
          // The engine's y runs up and the display's rows run down: on a canvas 600 high, y 0
          // lands on row 599.
          wsys::rasdsp(bits, words, bm.bitmap.height, colour, pixel(bm.x), pixel(background.canvas_height - 1 - bm.y),
                       0);
          of_swap_bitmap_bytes(bm.bitmap.data, bytes);
        } else if (hooks && background.driver == 1 && hooks->ps_pattern_fill) {
          hooks->ps_pattern_fill(bits, words, bm.bitmap.height, kept, trunc32(bm.x), trunc32(bm.y));
        } else if (hooks && background.driver == 2 && hooks->wmf_pattern_fill) {
          hooks->wmf_pattern_fill(bits, words, bm.bitmap.height, kept, trunc32(bm.x), trunc32(bm.y));
        }
      }
      bitmap_free(bm.bitmap);
    }
    background.background = kept;
    return;
  }
  if (background.mode != 2 && background.mode != 3) return;
  double px[kOfMaxBoxPoints], py[kOfMaxBoxPoints];
  int np = 0;
  // The margin is the halo in vertical dots. The outline comes back in device units and is divided
  // by the unit factor below, because the kernel takes its own units.
  if (of_box_outline(n, v, 0, x * e.xres, y * e.yres, background.mode == 2, e.yres * background.halo, np, px, py) != 0)
    return;
  const double f = unit_factor();
  std::vector<float> xs(static_cast<std::size_t>(np)), ys(xs);
  for (int i = 0; i < np; ++i) {
    xs[static_cast<std::size_t>(i)] = static_cast<float>(px[i] / f);
    ys[static_cast<std::size_t>(i)] = static_cast<float>(py[i] / f);
  }
  background_panel(xs, ys);
}

// Sizes and position come in kernel units, and f turns them into device units. The background
// panel is scaled back by the unit OFSSTA stored, so it lines up with the text when both units are
// the same.
void OFTEXT(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& rotation, const float& slant, const float& expansion, const float& x,
            const float& y, const float& unit, int& status) {
  Engine& e = engine();
  const double f = unit / 100.0;
  fill_state(size1 * f, size2 * f, rotation, slant, kind, expansion);
  const auto v = value_list(values, count);
  const int n = cut_count(static_cast<int>(v.size()));
  // The background goes first, so that the characters are painted over it. Zero sizes make OFOUTL
  // keep the state filled just above, so the zero kind, rotation, slant and expansion are not
  // used. The position is divided by the resolution because OFOUTL multiplies by it again.
  if (background.mode != 0) {
    const float bx = static_cast<float>(x * f / e.xres), by = static_cast<float>(y * f / e.yres);
    const float z = 0;
    const int zi = 0;
    OFOUTL(values, n, zi, z, z, z, z, z, bx, by);
  }
  std::vector<double> xs(static_cast<std::size_t>(std::max(n, 0))), ys(xs);
  status = of_char_positions(n, v, 0, x * f, y * f, xs, ys);
  if (status != 0) return;
  const bool outlines = vm::ceucchk() > 0 || background.hollow;
  GlyphPolygon polys[kOfMaxLoops];
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    int np = 0;
    // Filled shapes are asked for with mode 0, and line drawing below asks again with mode 10 to
    // get each loop as its own polygon. The second request reuses polys, so the panels must be
    // drawn before it. A character without loops does not stop the string.
    status = of_char_loops(0, v[u], xs[u], ys[u], np, polys);
    if (status == 0 && !background.hollow) {
      for (int k = 0; k < np; ++k) {
        std::vector<float> px, py;
        for (int j = 0; j < polys[k].points; ++j) {
          px.push_back(static_cast<float>(polys[k].xy[2 * j] / f));
          py.push_back(static_cast<float>(polys[k].xy[2 * j + 1] / f));
        }
        kernel_panel(px, py);
      }
    }
    if (outlines) {
      status = of_char_loops(10, v[u], xs[u], ys[u], np, polys);
      if (status != 0) continue;
      for (int k = 0; k < np; ++k) {
        std::vector<float> px, py;
        for (int j = 0; j < polys[k].points; ++j) {
          px.push_back(static_cast<float>(polys[k].xy[2 * j] / f));
          py.push_back(static_cast<float>(polys[k].xy[2 * j + 1] / f));
        }
        kernel_line(px, py);
      }
    }
  }
}

void OFTXRT(const int& value, const float& size1, const float& size2, const float& angle, const float& x,
            const float& y, int& status) {
  Engine& e = engine();
  const double f = unit_factor();
  // Proportional spacing (kind 2) and no added expansion. In mode 1 the angle goes into the text
  // state, because the halo is a bitmap and has to be built already turned; in the other modes the
  // character is built upright and its points are turned by place.
  fill_state(size1 * f, size2 * f, background.mode == 1 ? angle : 0.0, 0, 2, 0);
  const auto v = static_cast<std::uint32_t>(value);
  GlyphPolygon polys[kOfMaxLoops];
  int np = 0;
  status = of_char_loops(0, v, 0, 0, np, polys);
  if (status != 0) return;
  // The extent starts inverted, so that the first point replaces all four limits. With no polygon
  // it is set to zero, which keeps the half sizes from becoming huge negative numbers.
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (int k = 0; k < np; ++k)
    for (int j = 0; j < polys[k].points; ++j) {
      x0 = std::min(x0, polys[k].xy[2 * j] / f);
      x1 = std::max(x1, polys[k].xy[2 * j] / f);
      y0 = std::min(y0, polys[k].xy[2 * j + 1] / f);
      y1 = std::max(y1, polys[k].xy[2 * j + 1] / f);
    }
  if (np == 0) x0 = y0 = x1 = y1 = 0;
  // Half sizes shift the symbol so that (x, y) falls at its middle: a shape from 0 to 10 has hw 5,
  // and at x 20 it covers 15 to 25.
  const double hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  const double c = std::cos(angle), s = std::sin(angle);
  const bool turn = angle != 0 && background.mode != 1;
  // Moves a point of the character to its final place in kernel units. The turn is
  // counter-clockwise about the symbol's middle: at a quarter turn, a point 3 to the right of it
  // ends 3 above (x, y). In mode 1 the outline is turned already, and turning it here would apply
  // the angle twice.
  auto place = [&](double X, double Y, float& ox, float& oy) {
    if (!turn) {
      ox = static_cast<float>(X + x - hw);
      oy = static_cast<float>(Y + y - hh);
    } else {
      const double dx = X - hw, dy = Y - hh;
      ox = static_cast<float>(x + dx * c - dy * s);
      oy = static_cast<float>(y + dx * s + dy * c);
    }
  };
  if (background.mode == 1) {
    const std::int32_t one[1] = {value};
    const float bx = static_cast<float>((x - hw) * f / e.xres);
    // The halo is placed one dot lower than the symbol; 1 / yres is one dot in inches.
    const float by = static_cast<float>((y - hh) * f / e.yres - 1.0 / e.yres);
    const float z = 0;
    const int zi = 0;
    OFOUTL(one, 1, zi, z, z, z, z, z, bx, by);
  } else if (background.mode == 2 || background.mode == 3) {
    double px[kOfMaxBoxPoints], py[kOfMaxBoxPoints];
    int nb = 0;
    if (of_box_outline(1, std::span<const std::uint32_t>(&v, 1), 0, 0, 0, background.mode == 2,
                       e.yres * background.halo, nb, px, py) == 0) {
      std::vector<float> xs(static_cast<std::size_t>(nb)), ys(xs);
      for (int i = 0; i < nb; ++i) {
        // The box about the symbol's centre, turned by the angle.
        const double dx = px[i] / f - hw, dy = py[i] / f - hh;
        xs[static_cast<std::size_t>(i)] = static_cast<float>(x + dx * c - dy * s);
        ys[static_cast<std::size_t>(i)] = static_cast<float>(y + dx * s + dy * c);
      }
      background_panel(xs, ys);
    }
  }
  // Asked for again because polys holds only pointers to coordinates, and the background calls
  // above have used the engine since the first request.
  status = of_char_loops(0, v, 0, 0, np, polys);
  if (status != 0) return;
  for (int k = 0; k < np; ++k) {
    std::vector<float> px(static_cast<std::size_t>(polys[k].points)), py(px);
    for (int j = 0; j < polys[k].points; ++j)
      place(polys[k].xy[2 * j] / f, polys[k].xy[2 * j + 1] / f, px[static_cast<std::size_t>(j)],
            py[static_cast<std::size_t>(j)]);
    kernel_panel(px, py);
  }
  if (vm::ceucchk() > 0) {
    if (of_char_loops(10, v, 0, 0, np, polys) != 0) return;
    for (int k = 0; k < np; ++k) {
      std::vector<float> px(static_cast<std::size_t>(polys[k].points)), py(px);
      for (int j = 0; j < polys[k].points; ++j)
        place(polys[k].xy[2 * j] / f, polys[k].xy[2 * j + 1] / f, px[static_cast<std::size_t>(j)],
              py[static_cast<std::size_t>(j)]);
      kernel_line(px, py);
    }
  }
}

// Sizes are in inches, x and y are display pixels with y running down. The colour is swapped in
// the caller's own variable.
void OFBMTX(std::span<const std::int32_t> values, const int& count, const int& kind, const float& size1,
            const float& size2, const float& rotation, const float& slant, const float& expansion, Colour& colour,
            const int& x, const int& y, int& status) {
  Engine& e = engine();
  swap_colour(colour);
  fill_state(size1 * e.yres, size2 * e.xres, rotation, slant, kind, expansion);
  const auto v = value_list(values, count);
  const int n = cut_count(static_cast<int>(v.size()));
  if (background.mode != 0) {
    const float bx = static_cast<float>(static_cast<double>(x) / e.xres);
    // Turns a display row into a height in inches, which OFOUTL turns back: with a canvas of 600,
    // row 100 becomes 499 dots up, and 600 - 1 - 499 is row 100 again.
    const float by = static_cast<float>((background.canvas_height - 1.0 - y) / e.yres);
    const float z = 0;
    const int zi = 0;
    OFOUTL(values, n, zi, z, z, z, z, z, bx, by);
  }
  std::vector<double> xs(static_cast<std::size_t>(std::max(n, 0))), ys(xs);
  // Laid out around the origin; the pixel position is added at the display call, where y is
  // subtracted: with y 100, a bitmap at 12 above the origin goes to row 88.
  status = of_char_positions(n, v, 0, 0, 0, xs, ys);
  if (status != 0) return;
  std::int16_t halves[6];
  for (int k = 0; k < 3; ++k) {
    // Low half first, then high half: 0x12345678 gives 0x5678 and 0x1234.
    halves[2 * k] = static_cast<std::int16_t>(colour[static_cast<std::size_t>(k)] & 0xFFFF);
    halves[2 * k + 1] = static_cast<std::int16_t>(colour[static_cast<std::size_t>(k)] >> 16);
  }
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    CharBitmap bm;
    if (of_char_bitmap(v[u], xs[u], ys[u], 0, bm) != 0 || !bm.bitmap.data) continue;
    // The display takes its own copy of the rows in its byte order.
    const auto bytes = static_cast<std::size_t>(bm.bitmap.bytes_per_row) * bm.bitmap.height;
    std::vector<unsigned char> rows(bm.bitmap.data, bm.bitmap.data + bytes);
    of_swap_bitmap_bytes(rows.data(), bytes);
    // rasdsp reports success as 1 and this entry as 0, hence the translation. Each drawn character
    // overwrites the status of the one before.
    status = wsys::rasdsp(reinterpret_cast<const std::uint16_t*>(rows.data()), bm.bitmap.bytes_per_row / 2,
                          bm.bitmap.height, halves, pixel(x + bm.x), pixel(y - bm.y), 0) == 1
                 ? 0
                 : 1;
    bitmap_free(bm.bitmap);
  }
}

// Sizes and position are already in device units, so no resolution or unit factor is applied, and
// no background is drawn here.
void OFWMTX(std::span<const std::int32_t> values, const int& count, const int& kind, const int& size1, const int& size2,
            const float& rotation, const float& slant, const float& expansion, const int& x, const int& y,
            int& status) {
  fill_state(size1, size2, rotation, slant, kind, expansion);
  const auto v = value_list(values, count);
  const int n = cut_count(static_cast<int>(v.size()));
  std::vector<double> xs(static_cast<std::size_t>(std::max(n, 0))), ys(xs);
  status = of_char_positions(n, v, 0, x, y, xs, ys);
  if (status != 0) return;
  GlyphPolygon polys[kOfMaxLoops];
  for (int i = 0; i < n; ++i) {
    int np = 0;
    status = of_char_loops(0, v[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(i)],
                           ys[static_cast<std::size_t>(i)], np, polys);
    if (status != 0) continue;
    for (int k = 0; k < np; ++k) {
      // Rounded to whole device units: truncation would move every point
      // toward zero, the whole text by half a unit down and left.
      std::vector<std::int32_t> xy(2 * static_cast<std::size_t>(polys[k].points));
      for (std::size_t j = 0; j < xy.size(); ++j) xy[j] = trunc32(std::lround(polys[k].xy[j]));
      if (hooks && hooks->polygon) hooks->polygon(polys[k].points, xy);
    }
  }
}

// Like OFWMTX, but mode 2 asks for the outline form that comes with segment codes, and these go to
// the hook beside the points. With what 0 the pieces go to the measuring hook, with 1 to the
// writing hook; other values output nothing.
void OFPSGL(std::span<const std::int32_t> values, const int& count, const int& kind, const int& size1, const int& size2,
            const float& rotation, const float& slant, const float& expansion, const int& x, const int& y,
            const int& what, int& status) {
  fill_state(size1, size2, rotation, slant, kind, expansion);
  const auto v = value_list(values, count);
  const int n = cut_count(static_cast<int>(v.size()));
  std::vector<double> xs(static_cast<std::size_t>(std::max(n, 0))), ys(xs);
  status = of_char_positions(n, v, 0, x, y, xs, ys);
  if (status != 0) return;
  GlyphPolygon polys[kOfMaxLoops];
  for (int i = 0; i < n; ++i) {
    int np = 0;
    status = of_char_loops(2, v[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(i)],
                           ys[static_cast<std::size_t>(i)], np, polys);
    if (status != 0) continue;
    for (int k = 0; k < np; ++k) {
      std::vector<std::int32_t> xy(2 * static_cast<std::size_t>(polys[k].points));
      for (std::size_t j = 0; j < xy.size(); ++j) xy[j] = trunc32(std::lround(polys[k].xy[j]));  // as above
      // A view of the engine's own codes, not a copy, unlike the rounded points.
      const std::span<const std::int16_t> codes(polys[k].code, static_cast<std::size_t>(polys[k].codes));
      if (!hooks) continue;
      if (what == 0 && hooks->glyph_box) hooks->glyph_box(polys[k].points, xy, polys[k].codes, codes);
      if (what == 1 && hooks->glyph) hooks->glyph(polys[k].points, xy, polys[k].codes, codes);
    }
  }
}

// The hook is chosen by the driver argument, not by the number set through OFSDEV, and gets the
// colour as passed in, without a swap.
void OFBMPS(std::span<const std::int32_t> values, const int& count, const int& kind, const int& size1, const int& size2,
            const float& rotation, const float& slant, const float& expansion, const Colour& colour, const int& x,
            const int& y, const int& driver, int& status) {
  fill_state(size1, size2, rotation, slant, kind, expansion);
  const auto v = value_list(values, count);
  const int n = cut_count(static_cast<int>(v.size()));
  std::vector<double> xs(static_cast<std::size_t>(std::max(n, 0))), ys(xs);
  status = of_char_positions(n, v, 0, x, y, xs, ys);
  if (status != 0) return;
  for (int i = 0; i < n; ++i) {
    CharBitmap bm;
    // Halo 0 gives the plain character. Spaces and characters that cannot be built are skipped,
    // and the status stays 0 from the positions.
    if (of_char_bitmap(v[static_cast<std::size_t>(i)], xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)],
                       0, bm) != 0 ||
        !bm.bitmap.data)
      continue;
    auto* bits = reinterpret_cast<const std::uint16_t*>(bm.bitmap.data);
    const int words = bm.bitmap.bytes_per_row / 2;
    if (hooks && driver == 1 && hooks->ps_pattern_fill)
      hooks->ps_pattern_fill(bits, words, bm.bitmap.height, colour, trunc32(bm.x), trunc32(bm.y));
    if (hooks && driver == 2 && hooks->wmf_pattern_fill)
      hooks->wmf_pattern_fill(bits, words, bm.bitmap.height, colour, trunc32(bm.x), trunc32(bm.y));
    // Freed as soon as the hook returns, so a hook has to copy any rows it wants to keep.
    bitmap_free(bm.bitmap);
  }
}

}  // namespace vp
