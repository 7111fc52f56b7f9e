// The CGM metafile driver: device primitives in 1/400 inch become metafile
// elements through our element writer. Direct mode draws the running
// program's page into the named file; filter mode (no name) converts the
// graphic file of the INPUT option and writes "stdout".
#include "vplib/hardcopy/cgm_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mapcomp/device_colours.hpp"
#include "polydice/polydice.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "voklib/page_state.hpp"
#include "vplib/hardcopy/cgm_kit.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/picsys.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"

namespace vp {

namespace {

// Turns page, pen, fill, text and image calls into CGM elements, with one set of settings and one
// element writer shared by all the functions. cgm_open resets the settings and reads the options;
// cgm_begin follows and reports the page size and device values. The metafile header is written
// once, by the first call that needs it and from the settings as they then stand, so the options
// must be in place before any drawing. Fill style and text attributes are cached so that repeated
// values are not written again. cgm_end closes the metafile and releases the pattern bitmaps.
struct CgmState {
  std::string output;
  bool filter = false;
  int encoding = CgmKit::kBinary;
  // Filter mode keeps this extent when GRAEXT reports a nonzero status; direct mode replaces it
  // with the page before the header goes out.
  std::array<int, 4> vdc{0, 0, 32767, 32767};
  double scale = 1.0;
  double divisor = 1.0;
  bool indexed = false;
  bool sixteen = false;
  bool opaque = false;
  bool opened = false;
  std::vector<std::array<int, 3>> pending;  // indexed colour table before the begin
  int style = -1;                           // interior style: -1 unknown, 0 solid, 1 pattern
  int edge = 0;
  // Text attribute caches.
  double size = -1, height = -1, rotation = -1, slant = -1, ratio = -1;
  std::array<int, 3> text_colour{-1, -1, -1};
};

CgmState g;
// Built at the first call and destroyed at program exit, where its destructor closes a metafile
// that is still open.
CgmKit& kit() {
  static CgmKit k;
  return k;
}

bool clear_text() { return g.encoding == CgmKit::kClearText; }

// -1 marks a value not yet written, so the first text after a reset sends its attributes again.
void reset_text_caches() {
  g.size = g.height = g.rotation = g.slant = g.ratio = -1;
  g.text_colour = {-1, -1, -1};
}

}  // namespace

void cgm_prologue() {
  CgmKit& k = kit();
  if (k.CGMBeginMetafile(g.output, g.encoding, 0, "", 40000, stderr) != 0) {
    // No metafile can be written: the run ends here with exit code 1.
    vm::nonftlC("Unable to open CGM metafile");
    vm::EXIT(1);
  }
  // Clear text states integer, index and VDC precisions as a range of values, the other encodings
  // as a single size; hence the branches below.
  const bool ct = clear_text(), binary = g.encoding == CgmKit::kBinary;
  k.CGMMetafileVersion(1);
  k.CGMMetafileElementList();
  k.CGMVdcType(0);
  if (ct) k.CGMIntPrecision(g.sixteen ? -32767 : -2147483647, g.sixteen ? 32767 : 2147483647);
  else k.CGMIntPrecision(g.sixteen ? 16 : 32);
  if (binary) k.CGMRealPrecision(1, 16, 16);
  else if (ct) k.CGMRealPrecision(-32768.0, 32767.0, 2);
  else k.CGMRealPrecision(10, -10, -10, 0);
  if (ct) k.CGMIndexPrecision(0, 255);
  else k.CGMIndexPrecision(binary ? 16 : 10);
  k.CGMColourPrecision(binary ? 16 : ct ? 255 : 10);
  if (ct) k.CGMColourIndexPrecision(0, 255);
  else k.CGMColourIndexPrecision(binary ? 16 : 10);
  k.CGMMaxColourIndex(256);
  k.CGMColorValueExtent(0, 0, 0, 255, 255, 255);
  // Issued twice: as a metafile default, so that it already holds for the VDC extent, and again in
  // the picture body.
  auto vdc_precision = [&] {
    if (ct) k.CGMVDCIntPrecision(g.sixteen ? -32767 : -2147483647, g.sixteen ? 32767 : 2147483647);
    else k.CGMVDCIntPrecision(g.sixteen ? 16 : 32);
  };
  // The writer starts at 16-bit VDC. Without this block a 32-bit run would encode the extent below
  // in 16 bits and cut off large coordinates.
  if (!g.sixteen) {
    k.CGMBeginMetafileDef();
    vdc_precision();
    k.CGMEndMetafileDef();
  }
  k.CGMBeginPicture("");
  // Metric scaling: one VDC unit is 1/400 inch, and 25.4 mm / 400 = 0.0635 mm.
  k.CGMScalingMode(1, 0.0635);
  k.CGMVDCExtent(g.vdc[0], g.vdc[1], g.vdc[2], g.vdc[3]);
  // Absolute mode makes line widths VDC units, which is how CGMLineWidth encodes them.
  k.CGMLineWidthSpecMode(0);
  // This also tells the writer whether later colours are RGB triples or indexes, so it must come
  // before any line, fill, text or marker colour.
  k.CGMColourSelectionMode(g.indexed ? 0 : 1);
  k.CGMBeginPictureBody();
  k.CGMTransparency(g.opaque ? 0 : 1);
  vdc_precision();
  k.CGMTextPrecision(2);
  k.CGMLineWidth(1);
}

void cgm_ensure_open() {
  if (g.opened) return;
  if (!g.filter) {
    // Scale before truncating: 8.5 by 11 inches is 3400 by 4400.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    UPDPAG(x1, y1, x2, y2);
    g.vdc = {static_cast<int>(x1 * 400.0f), static_cast<int>(y1 * 400.0f), static_cast<int>(x2 * 400.0f),
             static_cast<int>(y2 * 400.0f)};
  }
  // Must precede the colour table: the writer drops elements until the metafile has been begun.
  cgm_prologue();
  if (g.indexed) {
    // Entry 0 is skipped because cgm_colour_table refuses it; a negative red marks an entry that
    // was never set.
    for (std::size_t i = 1; i < g.pending.size(); ++i) {
      const auto& c = g.pending[i];
      if (c[0] < 0) continue;
      const int rgb[3] = {c[0], c[1], c[2]};
      kit().CGMColourTable(static_cast<int>(i), 1, rgb);
    }
  }
  g.opened = true;
}

namespace {

std::array<int, 3> rgb_of(const Colour& word) {
  std::array<int, 3> c{};
  cgm_rgb_of_colour(word, c[0], c[1], c[2]);
  return c;
}

Colour pen_mapped(const Colour& word) {
  Colour out{};
  pen_map_colour(1, word, out);
  return out;
}

// The colour as the element takes it: RGB, or the device colour module's
// index (nothing when it is negative).
bool colour_value(const Colour& word, std::vector<int>& value) {
  if (!g.indexed) {
    const auto c = rgb_of(word);
    value.assign(c.begin(), c.end());
    return true;
  }
  int index = 0;
  mc::COLOR1041FIND(word, index);
  if (index < 0) return false;
  value = {index};
  return true;
}

// Separates x,y pairs into two arrays. A negative n gives empty arrays, and an n larger than the
// data is cut to the pairs present.
void split(int n, Vertices xy, std::vector<int>& xs, std::vector<int>& ys) {
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), xy.size() / 2);
  xs.resize(count);
  ys.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    xs[k] = xy[2 * k];
    ys[k] = xy[2 * k + 1];
  }
}

}  // namespace

void cgm_open(int type, vm::CFStr name) {
  // Nothing survives from an earlier metafile: caches, pending colours and the opened flag all
  // start afresh.
  g = CgmState{};
  g.encoding = type == 4 ? CgmKit::kCharacter : type == 5 ? CgmKit::kClearText : CgmKit::kBinary;
  std::fill(updcmn.input, updcmn.input + 128, ' ');
  updcmn.scale = 1.0f;
  std::string calibration;
  int value = 0;
  if (!name.trimmed().empty()) {
    g.output = std::string(name.trimmed()).substr(0, 127);
    g.divisor = vok::VALPGE(4);
    if (opt_get_int("16BIT", value) == 0 && value > 0) g.sixteen = true;
    if (opt_get_int("OPAQUE", value) == 0 && value > 0) g.opaque = true;
  } else {
    g.filter = true;
    std::string input;
    // Without INPUT the output name stays empty and the remaining options are not read.
    if (opt_get_text("INPUT", input) != 0) return;
    // A name without a slash is resolved with -35 first and, if that gives no file, again with 0.
    // A name with a slash is resolved once, with 0.
    std::string full = vm::base::aname(input, input.find('/') == std::string::npos ? -35 : 0);
    if (input.find('/') == std::string::npos && !vm::base::is_file(full)) full = vm::base::aname(input, 0);
    vm::FStr(updcmn.input, 128).assign(full);
    float s = 1;
    if (opt_get_real("SCALE", s) == 0) g.scale = s;
    if (g.scale == 0) g.scale = 1;
    updcmn.scale = static_cast<float>(g.scale);
    // ENCODING overrides the encoding chosen from the device type and has its own numbering: 1
    // binary, 2 clear text, any other value character.
    if (opt_get_int("ENCODING", value) == 0)
      g.encoding = value == 1 ? CgmKit::kBinary : value == 2 ? CgmKit::kClearText : CgmKit::kCharacter;
    opt_get_text("CALIBR", calibration);
    // A switch: any value but 0, or the keyword alone.
    auto on = [](const char* key) {
      std::string t;
      if (opt_get_text(key, t) != 0) return false;
      return !(t == "0" || t == "0.0");
    };
    // INDEXED is read in filter mode alone, so direct mode always writes RGB colours.
    g.indexed = on("INDEXED");
    g.sixteen = on("16BIT");
    g.opaque = on("OPAQUE");
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::array<float, 2> rec{1, 1};
    int status = 0;
    GRAEXT(full, x1, y1, x2, y2, rec, status);
    const double u = rec[1] != 0 ? rec[1] : 1;
    // Input units to VDC: with u = 1 and scale 1, 8.5 becomes 3400; with scale 0.5 it becomes
    // 1700.
    auto at = [&](float v) { return static_cast<int>(v / u * g.scale * 400.0); };
    if (status == 0) g.vdc = {at(x1), at(y1), at(x2), at(y2)};
    g.output = "stdout";
    g.divisor = u;
  }
  // Indexes 1 to 4095 can be held before the header; -1 in the red place means unset.
  if (g.indexed) g.pending.assign(4096, {-1, 0, 0});
  if (!calibration.empty()) cal_read_file(calibration.c_str());
}

void cgm_begin(DeviceValues& v) {
  reset_text_caches();
  // Direct mode writes the header at once. Filter mode waits for the first call that needs it, so
  // colour table entries sent before then collect in g.pending.
  if (!g.filter) cgm_ensure_open();
  float width = 0, height = 0;
  GRAPLM(static_cast<float>(g.scale), width, height, static_cast<float>(g.divisor != 0 ? g.divisor : 1));
  // Inches to device units, cut to whole units and capped at 400000, which is 1000 inches.
  const float w = std::min(400000.0f, std::trunc(width * 400.0f));
  const float h = std::min(400000.0f, std::trunc(height * 400.0f));
  if (g.indexed) v = {w, h, 400.0f, 0, 1, 0, 1, 1, 0, 0, 0, 256, 216, 40, 0, 4000, 1};
  else v = {w, h, 400.0f, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 4000, 1};
  pen_read_table("CGM.CLR");
  int imgres = 0;
  // The integer quotient is the reduction factor: IMGRES 100 gives 4, while 300 gives 1 and leaves
  // the setting alone.
  if (opt_get_int("IMGRES", imgres) == 0 && imgres > 0 && 400 / imgres > 1) imgres_value(400 / imgres);
  patbm_alloc(100);
}

void cgm_end() {
  // A run that drew nothing still gets a complete header before the end element.
  cgm_ensure_open();
  kit().CGMEndMetafile();
  patbm_free();
}

void cgm_colour_table(int index, const Colour& colour) {
  if (index <= 0) return;
  const auto c = rgb_of(colour);
  // Once the header is out the entry is written directly. Before that it is kept for
  // cgm_ensure_open in indexed mode and dropped in RGB mode.
  if (g.opened) {
    kit().CGMColourTable(index, 1, c);
  } else if (g.indexed && index < static_cast<int>(g.pending.size())) {
    g.pending[static_cast<std::size_t>(index)] = c;
  }
}

void cgm_polyline(int n, Vertices xy) {
  cgm_ensure_open();
  std::vector<int> xs, ys;
  // Points beyond the first 10000 are not drawn.
  split(std::min(n, 10000), xy, xs, ys);
  kit().CGMPolyline(static_cast<int>(xs.size()), xs, ys);
}

void cgm_line_colour(const Colour& colour) {
  cgm_ensure_open();
  std::vector<int> c;
  if (colour_value(pen_mapped(colour), c)) kit().CGMLineColour(c);
}

void cgm_line_width(int width) {
  cgm_ensure_open();
  // Zero and negative widths become the thinnest line, one unit.
  kit().CGMLineWidth(width <= 0 ? 1 : width);
}

void cgm_polygon(int n, Vertices xy) {
  cgm_ensure_open();
  std::vector<int> xs, ys;
  split(n, xy, xs, ys);
  if (xs.size() <= 6) {
    // Removes up to two closing points that repeat the first, since a polygon element closes
    // itself. A closed square of five points leaves four; the second pass then finds different
    // ends and stops.
    for (int pass = 0; pass < 2 && xs.size() > 1; ++pass) {
      if (xs.back() != xs.front() || ys.back() != ys.front()) break;
      xs.pop_back();
      ys.pop_back();
    }
    kit().CGMPolygon(static_cast<int>(xs.size()), xs, ys);
    return;
  }
  // Longer outlines are cut to 5000 points and split into clean rings by ringclean_int, then
  // written as one polygon set.
  const std::size_t count = std::min<std::size_t>(xs.size(), 5000);
  std::vector<std::int32_t> in(2 * count);
  for (std::size_t k = 0; k < count; ++k) {
    in[2 * k] = xs[k];
    in[2 * k + 1] = ys[k];
  }
  int rings = 0;
  // At least 258 entries, so reading the lengths of up to 256 rings below stays in range.
  std::vector<int> lens(count / 3 + 2 + 256);
  // Rings in a row that share their closing point each add that point
  // again: count + count/3 + 1 points hold every ring.
  const std::size_t room = count + count / 3 + 1;
  std::vector<std::int32_t> rx(room), ry(room);
  ringclean_int(static_cast<int>(count), in, rings, lens, rx, ry, 1, 1, 1, 1);
  rings = std::min(rings, 256);
  std::vector<int> ox, oy, flags;
  std::size_t at = 0;
  for (int r = 0; r < rings; ++r) {
    const int len = lens[static_cast<std::size_t>(r)];
    // Ring points lie one after another in rx and ry, so the position runs on across rings; the
    // second test stops it at the end of the arrays.
    for (int k = 0; k < len && at < rx.size(); ++k, ++at) {
      ox.push_back(rx[at]);
      oy.push_back(ry[at]);
      const bool last = k == len - 1;
      // The last point of a ring carries the closing flag: 2 without edges, 3 with them. The
      // points before it carry 0 or 1.
      flags.push_back(g.edge != 0 ? (last ? 3 : 1) : (last ? 2 : 0));
    }
  }
  // Cleaning may leave no ring at all, and then no element is written.
  if (ox.empty()) return;
  kit().CGMPolygonSet(static_cast<int>(ox.size()), ox, oy, flags);
}

// Kept until the next call; it decides whether polygon set edges are flagged visible.
void cgm_panel_begin(int value) { g.edge = value; }

void cgm_fill_colour(const Colour& colour) {
  cgm_ensure_open();
  const Colour mapped = pen_mapped(colour);
  // Style 1 of the element is solid, while the cache has its own code, 0. The style is written
  // before the colour, even if the colour is then left out.
  if (g.style != 0) {
    kit().CGMFillIntStyle(1);
    g.style = 0;
  }
  std::vector<int> c;
  if (colour_value(mapped, c)) kit().CGMFillColour(c);
}

void cgm_fill_pattern(int pattern) {
  cgm_ensure_open();
  if (!g.indexed) {
    // RGB mode has no table to refer to, so the pattern number is looked up as a colour word,
    // ignoring its sign.
    Colour word{};
    int st = 0;
    HDWCLR(std::abs(pattern), word, st);
    cgm_fill_colour(word);
  } else if (pattern >= 0) {
    // In indexed mode the number itself is the colour index, without pen mapping; negative numbers
    // write nothing.
    const int index[1] = {pattern};
    kit().CGMFillColour(index);
  }
}

void cgm_load_tile(int tile, int width, int height, std::span<const std::uint8_t> bits) {
  patbm_set(tile, width, height, bits);
}

void cgm_select_tile(int tile, int width, int height, const Colour& line, const Colour& fill) {
  cgm_ensure_open();
  const int n = std::abs(tile);
  int w = 0, h = 0;
  // Room for the largest tile accepted, 256 rows of 256 bits, or 32 bytes each.
  std::vector<unsigned char> bits(256 * 32);
  if (patbm_get(n, 1, w, h, bits) != 0 || w <= 0 || h <= 0 || w > 256 || h > 256) return;
  std::vector<int> on, off;
  if (!g.indexed) {
    const auto a = rgb_of(line), b = rgb_of(fill);
    on.assign(a.begin(), a.end());
    off.assign(b.begin(), b.end());
  } else {
    int a = 0, b = 0;
    mc::COLOR1041FIND(line, a);
    mc::COLOR1041FIND(fill, b);
    on = {a};
    off = {b};
  }
  if (g.style != 1) {
    // Element style 2 is a pattern fill, cached here as 1, so the next cgm_fill_colour switches
    // back to solid.
    kit().CGMFillIntStyle(2);
    g.style = 1;
  }
  const int row_bytes = (w + 7) / 8;
  std::vector<int> cells;
  cells.reserve(static_cast<std::size_t>(w * h) * on.size());
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // Rows are padded to whole bytes with the leftmost pixel in the high bit: for w = 10, column
      // 9 is in the second byte, shifted right by 6.
      const bool set = (bits[static_cast<std::size_t>(r * row_bytes + c / 8)] >> (7 - c % 8)) & 1;
      const std::vector<int>& v = set ? on : off;
      cells.insert(cells.end(), v.begin(), v.end());
    }
  kit().CGMPatternTable(n, w, h, clear_text() ? 255 : 8, cells);
  kit().CGMPatternIndex(n);
  // Height vector (0, height) and width vector (width, 0) in VDC; a zero size falls back to one
  // unit per tile pixel.
  kit().CGMPatternSize(0, height != 0 ? height : h, width != 0 ? width : w, 0);
}

void cgm_text(std::string_view text, int count, int, float size, float height, float rotation, float slant, float ratio,
              const Colour& colour, int x, int y) {
  cgm_ensure_open();
  CgmKit& k = kit();
  const Colour mapped = pen_mapped(colour);
  const double s = size, a = rotation;
  if (a != g.rotation || slant != g.slant) {
    // Up vector, then base vector. They are scaled by the size because unit vectors would lose
    // their direction when cut to integers: size 100 at angle 0 gives (0, 100) and (100, 0).
    k.CGMCharOrientation(static_cast<int>(s * std::cos(a + 1.5707963)), static_cast<int>(s * std::sin(a + 1.5707963)),
                         static_cast<int>(s * std::cos(a)), static_cast<int>(s * std::sin(a)));
    g.rotation = a;
    g.slant = slant;
  }
  if (s != g.size || height != g.height) {
    k.CGMCharHeight(static_cast<int>(s));
    // Equals 1.5 * height / size: size 60 with height 40 gives 1.0, with height 20 it gives 0.5. A
    // zero in either keeps 1.0.
    k.CGMCharExpansionFactor(height != 0 && s != 0 ? 1.0 / ((s / height) / 1.5) : 1.0);
    g.size = s;
    g.height = height;
  }
  if (ratio != g.ratio) {
    k.CGMCharSpacing(ratio);
    g.ratio = ratio;
  }
  std::vector<int> c;
  if (colour_value(mapped, c)) {
    // An indexed colour has one component; the -1 fillers let it share the three-part cache key
    // with RGB.
    std::array<int, 3> key{c[0], c.size() > 1 ? c[1] : -1, c.size() > 2 ? c[2] : -1};
    if (key != g.text_colour) {
      k.CGMTextColour(c);
      g.text_colour = key;
    }
  }
  std::string t(text.substr(0, std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), text.size())));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.size() > 255) t.resize(255);
  k.CGMText(x, y, 1, t);
}

// Gives -1 for whatever font is asked for and writes no element.
int cgm_font(int) { return -1; }

void cgm_marker(int x, int y, int marker) {
  cgm_ensure_open();
  kit().CGMMarkerType(marker);
  const int xs[1] = {x}, ys[1] = {y};
  kit().CGMPolymarker(1, xs, ys);
}

void cgm_marker_colour(const Colour& colour) {
  cgm_ensure_open();
  std::vector<int> c;
  if (colour_value(pen_mapped(colour), c)) kit().CGMMarkerColour(c);
}

void cgm_clip_rect(int x1, int y1, int x2, int y2) {
  // An empty or inverted rectangle is ignored, leaving the previous clip in force.
  if (!(x1 < x2 && y1 < y2)) return;
  cgm_ensure_open();
  kit().CGMClipRectangle(x1, y1, x2, y2);
}

void cgm_clip_indicator(int value) {
  cgm_ensure_open();
  kit().CGMClipIndicator(value);
}

void cgm_image(int x0, int y0, int width, int height, int nx, int ny, std::span<const std::uint32_t> pixels) {
  cgm_ensure_open();
  if (nx <= 0 || ny <= 0) return;
  // Limits one cell array to 16000 cells: a 640 by 480 image goes out as 19 pieces of 25 rows and
  // one of 5. Rows wider than 16000 pixels are not drawn.
  const int per_piece = 16000 / nx;
  if (per_piece < 1) return;
  const double row_height = static_cast<double>(height) / ny;
  const int precision = clear_text() ? 255 : 8;
  std::vector<int> cells;
  const std::size_t comps = g.indexed ? 1 : 3;
  for (int done = 0; done < ny; done += per_piece) {
    const int k = std::min(per_piece, ny - done);
    cells.assign(static_cast<std::size_t>(k) * static_cast<std::size_t>(nx) * comps, 0);
    int* out = cells.data();
    for (int r = done; r < done + k; ++r)
      for (int c = 0; c < nx; ++c) {
        const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(c);
        // Pixels missing from a short buffer read as 0, which the inversion below turns into white
        // in RGB mode.
        const std::uint32_t v = at < pixels.size() ? pixels[at] : 0;
        if (g.indexed) {
          *out++ = static_cast<int>(v);
        } else {
          *out++ = 255 - static_cast<int>(v >> 24);
          *out++ = 255 - static_cast<int>((v >> 16) & 255);
          *out++ = 255 - static_cast<int>((v >> 8) & 255);
        }
      }
    // Rows run from the top down. With y0 = 0, height 960 and 480 rows, the first 25 rows span 960
    // to 910 and the next piece starts at 910; the shared formula leaves no gap between pieces.
    const int py = y0 + static_cast<int>((ny - done) * row_height);
    const int qy = y0 + static_cast<int>((ny - done - k) * row_height);
    kit().CGMCellArray(x0, py, x0 + width, qy, x0 + width, py, nx, k, precision, cells);
  }
}

void cgm_escape(int id, std::string_view text) {
  cgm_ensure_open();
  CgmKit& k = kit();
  std::string t(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  const char* start = t.c_str();
  char* end = nullptr;
  // A leading number is enough: "3 abc" counts as 3.
  const long v = std::strtol(start, &end, 10);
  const bool number = end != start;
  if (number) {
    // The ids are 1, then two digits each for the element's class and number: 10502 is class 5,
    // element 2, the line type. These become real elements instead of escapes.
    switch (id) {
      case 10304: k.CGMTransparency(v != 0 ? 1 : 0); return;
      case 10502: k.CGMLineType(static_cast<int>(v)); return;
      case 10522: k.CGMFillIntStyle(static_cast<int>(v)); return;
      case 10524: k.CGMHatchIndex(static_cast<int>(v)); return;
      case 10525: k.CGMPatternIndex(static_cast<int>(v)); return;
      case 10527: k.CGMEdgeType(static_cast<int>(v)); return;
      case 10530: k.CGMEdgeVisbility(v != 0 ? 1 : 0); return;
      default: break;
    }
  }
  // Unlisted ids and text that does not start with a number are passed on as an escape.
  k.CGMEscape(id, t);
}

}  // namespace vp
