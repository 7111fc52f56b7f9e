// The metafile driver: the driver entries turn the switch's operations and
// colour words into drawing calls; the writer (wmf_*) owns one metafile
// device context of our Windows layer and records pens, brushes and
// primitives into it. Type 7 draws into a scratch file that is copied after
// the placeable header at the close; type 8 writes its enhanced metafile
// and rewrites the header's frame at the close.
#include "vplib/hardcopy/wmf_driver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/colour.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "voklib/page_state.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/kernel.hpp"
#include "vplib/oftext/oftext.hpp"
#include "vplib/picsys.hpp"
#include "vplib/symbols/colour.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "xlib/memory.hpp"

namespace vp {

namespace {

namespace w = win32;

// State of the one open metafile. dc is null when nothing is open, and the entries that draw
// return early on that. first_pen and first_brush are the objects the device context started with:
// they are put back at the close and are not deleted here. pen, brush and pattern are owned and
// must be deleted once they are no longer selected.
struct Writer {
  w::HDC dc = nullptr;
  int type = 7;
  int W = 0, H = 0;
  int left = 0, top = 0;
  int resolution = 500;
  // A null first_pen also tells wmf_make_pen that no pen of its own has been selected yet.
  w::HPEN pen = nullptr, first_pen = nullptr;
  w::HBRUSH brush = nullptr, first_brush = nullptr, pattern = nullptr;
  std::uint32_t pen_colour = 0, brush_colour = 0, pattern_fill = 0, pattern_line = 0;
  int cap = w::PS_ENDCAP_SQUARE, join = w::PS_JOIN_MITER, width = 1;
};

// State of one run, replaced as a whole by WMFOPN. filter means that no output name was given, so
// the drawing goes to stdout by way of scratch.
struct Driver {
  int resolution = 500;
  double scale = 1.0;
  bool filter = false;
  std::string output, scratch;
  // 0 fills with the solid brush, 1 with the tile in two colours, 2 with the tile's set bits
  // alone, leaving the ground visible between them.
  int fill_mode = 0;
  // The tile request that the pattern brush was last made for. The -1 sizes make the first request
  // differ from it.
  int last_tile = 0, last_height = -1, last_width = -1;
  int device_width = 0, device_height = 0;
};

Writer g_w;
Driver g_d;

// The base library's revision text, after the program name in an enhanced
// metafile's description.
constexpr const char* kRevision = "1.0";
// The unit that the window system's trace names for this driver's entries.
constexpr const char* kUnit = "vplib/wmf/wmf_driver";

// A failed Windows call is reported and the run goes on.
void report(const char* unit, int line, const char* call) {
  // The four values are pushed in the order of %1% to %4% in the message, so the pushes must not
  // be reordered.
  vm::meschrC(unit);
  vm::mesintC(static_cast<int>(w::GetLastError()));
  vm::meschrC(call);
  vm::mesintC(line);
  vm::nonftlC("%1%: Error %2% from %3% on line %4%");
}
// Reports a failed call, with the line that made it. __builtin_LINE() as a
// default argument takes the caller's line under g++ and clang alike, which
// std::source_location does not with every pairing of clang and libstdc++.
void check(bool ok, const char* call, int line = __builtin_LINE()) {
  if (!ok) report("wmf", line, call);
}

// The switch counts y upwards from the bottom, the metafile downwards from the top. With H at
// 5500, y 3000 becomes 2500. Since H is read at each call, a changed extent moves what is drawn
// afterwards.
int flip(int y) { return g_w.H - y; }

}  // namespace

// Builds a pen from the colour, width, cap and join in g_w and selects it. Callers change those
// fields first and then call this, because a GDI pen cannot be altered once made.
void wmf_make_pen() {
  w::HPEN p = nullptr;
  // A type 7 pen carries colour and width alone; cap and join reach the metafile just in type 8,
  // through the geometric pen.
  if (g_w.type == 7) {
    p = w::CreatePen(w::PS_SOLID, g_w.width, g_w.pen_colour);
    check(p, "CreatePen");
  } else {
    const w::LOGBRUSH lb{w::BS_SOLID, g_w.pen_colour, 0};
    p = w::ExtCreatePen(w::PS_GEOMETRIC | w::PS_SOLID | g_w.cap | g_w.join, static_cast<w::DWORD>(g_w.width), &lb, 0,
                        nullptr);
    check(p, "ExtCreatePen");
  }
  // On failure the previous pen stays both selected and recorded, so drawing can go on with it.
  if (!p) return;
  // The new pen is selected before the old one is deleted, as GDI objects must not be deleted
  // while selected. The first call gets back the context's own pen, which is kept for the close;
  // later calls get back our previous pen, which can go.
  w::HGDIOBJ old = w::SelectObject(g_w.dc, p);
  if (!g_w.first_pen) g_w.first_pen = static_cast<w::HPEN>(old);
  else if (g_w.pen) w::DeleteObject(g_w.pen);
  g_w.pen = p;
}

// Works like wmf_make_pen for the solid brush: the context's own brush is kept, later ones are
// deleted after being replaced, and a failure leaves the old brush in place.
void wmf_make_brush() {
  w::HBRUSH b = w::CreateSolidBrush(g_w.brush_colour);
  if (!b) return;
  w::HGDIOBJ old = w::SelectObject(g_w.dc, b);
  if (!g_w.first_brush) g_w.first_brush = static_cast<w::HBRUSH>(old);
  else if (g_w.brush) w::DeleteObject(g_w.brush);
  g_w.brush = b;
}

namespace {

// Gives the enhanced metafile a viewport of the page's physical size in pixels of the reference
// device. 4250 units at 500 per inch are 8.5 inches or 215.9 mm; on a device with 1000 pixels over
// 200 mm that is 1079 pixels. Both W, H and the resolution must be set before this runs.
void viewport() {
  if (g_w.type != 8) return;
  const int hr = w::GetDeviceCaps(g_w.dc, w::HORZRES), vr = w::GetDeviceCaps(g_w.dc, w::VERTRES);
  const int hs = w::GetDeviceCaps(g_w.dc, w::HORZSIZE), vs = w::GetDeviceCaps(g_w.dc, w::VERTSIZE);
  // The lower bound of 1 avoids dividing by a device size of zero millimetres.
  const int vx = static_cast<int>(hr * (static_cast<double>(g_w.W) / g_w.resolution) * 25.4 / std::max(hs, 1));
  const int vy = static_cast<int>(vr * (static_cast<double>(g_w.H) / g_w.resolution) * 25.4 / std::max(vs, 1));
  check(w::SetViewportExtEx(g_w.dc, vx, vy, nullptr), "SetViewportExtEx");
}

// Converts drawing units to the hundredths of a millimetre that an enhanced metafile's frame uses:
// 4250 at 500 per inch gives 21590.
int frame_of(int v) { return static_cast<int>(static_cast<double>(v) / g_w.resolution * 2540); }

}  // namespace

// Opens the metafile and resets the pen and brush state. type, W, H and resolution are not reset
// here; WMFOPN must have set them, since the frame, the window and the viewport are computed from
// them.
void wmf_create(std::string_view file) {
  const std::string name(file);
  g_w.pen = g_w.first_pen = nullptr;
  g_w.brush = g_w.first_brush = g_w.pattern = nullptr;
  g_w.pen_colour = g_w.brush_colour = 0;
  g_w.cap = w::PS_ENDCAP_SQUARE;
  g_w.join = w::PS_JOIN_MITER;
  g_w.width = 1;
  if (g_w.type == 7) {
    g_w.dc = w::CreateMetaFileA(name.c_str());
    check(g_w.dc, "CreateMetaFile");
  } else {
    const w::RECT frame{0, 0, frame_of(g_w.W), frame_of(g_w.H)};
    // The explicit NUL plus the one that c_str() adds form the double NUL that must end the
    // description.
    const std::string desc = std::string("Vok/Mero ") + kRevision + std::string(1, '\0');
    g_w.dc = w::CreateEnhMetaFileA(nullptr, name.c_str(), &frame, desc.c_str());
    check(g_w.dc, "CreateEnhMetaFile");
  }
  if (!g_w.dc) return;
  // The mapping mode comes first, because window and viewport extents are ignored in the
  // fixed-scale modes.
  check(w::SetMapMode(g_w.dc, w::MM_ANISOTROPIC), "SetMapMode");
  check(w::SetWindowExtEx(g_w.dc, g_w.W, g_w.H, nullptr), "SetWindowExtEx");
  viewport();
  // These first calls save the context's own brush and pen and select black ones, the pen 1 unit
  // wide, so there is something to draw with before a colour is set.
  wmf_make_brush();
  if (!g_w.brush) return;
  wmf_make_pen();
}

namespace {

// The placeable header of a Windows metafile: 22 bytes, little-endian.
std::vector<unsigned char> placeable_header() {
  std::vector<unsigned char> h;
  auto u16 = [&](unsigned v) {
    h.push_back(static_cast<unsigned char>(v & 0xff));
    h.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
  };
  // The two key words, then a zero handle, the box from 0, 0 to W, H, the units per inch and a
  // reserved double word. Each number is cut to 16 bits.
  u16(0xCDD7);
  u16(0x9AC6);
  u16(0);
  u16(0);
  u16(0);
  u16(static_cast<unsigned>(g_w.W) & 0xffff);
  u16(static_cast<unsigned>(g_w.H) & 0xffff);
  u16(static_cast<unsigned>(g_w.resolution) & 0xffff);
  u16(0);
  u16(0);
  // The checksum is the exclusive or of the ten words before it, so it has to be added last. A
  // page of 4250 by 5500 at 500 gives 0x5303.
  unsigned sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<unsigned>(h[i] | (h[i + 1] << 8));
  u16(sum);
  return h;
}

// Appends the file's bytes to an output that is already open, then removes the source. The caller
// keeps ownership of the output stream. A source that cannot be opened adds nothing.
void copy_file(const std::string& from, std::FILE* to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return;
  std::vector<char> block(16384);
  bool ok = true;
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
    if (std::fwrite(block.data(), 1, n, to) != n) {
      ok = false;
      break;
    }
  std::fclose(in);
  // A short write keeps the scratch file.
  if (ok) std::remove(from.c_str());
}

}  // namespace

// Ends the metafile and delivers it. The order matters: objects are deselected and deleted, the
// metafile is closed so that its file is complete, and just then is the file patched or copied.
// Without an open context it does nothing, so a second call is harmless.
void wmf_close() {
  if (!g_w.dc) return;
  // Putting the original objects back frees ours from the context, so that they can be deleted.
  if (g_w.first_pen) w::SelectObject(g_w.dc, g_w.first_pen);
  if (g_w.first_brush) w::SelectObject(g_w.dc, g_w.first_brush);
  for (w::HGDIOBJ o :
       {static_cast<w::HGDIOBJ>(g_w.pen), static_cast<w::HGDIOBJ>(g_w.brush), static_cast<w::HGDIOBJ>(g_w.pattern)})
    if (o) w::DeleteObject(o);
  g_w.pen = nullptr;
  g_w.brush = g_w.pattern = nullptr;
  const bool to_stdout = g_d.output == "stdout";
  const std::string drawn = (g_w.type == 7 || g_d.filter || to_stdout) ? g_d.scratch : g_d.output;
  if (g_w.type == 7) {
    // Closing turns the context into a metafile handle; deleting that handle frees it and leaves
    // the file on disk.
    w::DeleteMetaFile(w::CloseMetaFile(g_w.dc));
  } else {
    w::DeleteEnhMetaFile(w::CloseEnhMetaFile(g_w.dc));
    // The frame at byte 24 of the header.
    if (std::FILE* f = std::fopen(drawn.c_str(), "r+b")) {
      // Computed from W and H as they are now, which WMFEXT may have changed since the file was
      // created with its first frame. The bytes are written lowest first, whatever the machine's
      // own order.
      const std::int32_t frame[4] = {0, 0, frame_of(g_w.W), frame_of(g_w.H)};
      unsigned char b[16];
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
          b[4 * i + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(frame[i]) >> (8 * k));
      std::fseek(f, 24, SEEK_SET);
      std::fwrite(b, 1, 16, f);
      std::fclose(f);
    }
  }
  g_w.dc = nullptr;
  // A type 8 drawing made directly in its output file is finished here; the rest is for drawings
  // made in the scratch file.
  if (drawn == g_d.output) return;
  std::FILE* out = to_stdout ? stdout : std::fopen(g_d.output.c_str(), "wb");
  // Returning here skips copy_file, so the drawing stays in the scratch file.
  if (!out) {
    vm::meschrC(g_d.output.c_str());
    vm::nonftlC("Error opening %1%.");
    return;
  }
  if (g_w.type == 7) {
    const auto h = placeable_header();
    std::fwrite(h.data(), 1, h.size(), out);
  }
  copy_file(drawn, out);
  // stdout belongs to the process, so it is flushed and left open.
  if (to_stdout) std::fflush(out);
  else std::fclose(out);
}

// xy holds x, y pairs. A negative n counts as 0 and an n beyond the pairs present is cut to them;
// fewer than two points draw nothing.
void wmf_polyline(int n, Vertices xy) {
  std::vector<w::POINT> p;
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), xy.size() / 2);
  for (std::size_t k = 0; k < count; ++k) p.push_back({xy[2 * k], flip(xy[2 * k + 1])});
  if (p.size() < 2) return;
  check(w::Polyline(g_w.dc, p.data(), static_cast<int>(p.size())), "Polyline");
}

// Fills an area in the current fill mode, without an outline. The pen, brush, text colour,
// background colour and raster operation it touches are put back, so later calls find the state
// they expect.
void wmf_polygon(int n, Vertices xy) {
  std::vector<w::POINT> p;
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), xy.size() / 2);
  for (std::size_t k = 0; k < count; ++k) p.push_back({xy[2 * k], flip(xy[2 * k + 1])});
  if (p.size() < 2) return;
  // Closes an open outline by repeating its first point: a triangle given as 3 points is recorded
  // with 4.
  if (p.back().x != p.front().x || p.back().y != p.front().y) p.push_back(p.front());
  w::HGDIOBJ old_pen = w::SelectObject(g_w.dc, w::GetStockObject(w::NULL_PEN));
  const int count_pts = static_cast<int>(p.size());
  // Without a pattern brush the tile modes fall back to the solid brush.
  if (g_d.fill_mode == 0 || !g_w.pattern) {
    check(w::Polygon(g_w.dc, p.data(), count_pts), "Polygon");
  } else {
    w::HGDIOBJ old_brush = w::SelectObject(g_w.dc, g_w.pattern);
    const w::COLORREF text = w::GetTextColor(g_w.dc), bk = w::GetBkColor(g_w.dc);
    // A one-bit pattern brush paints its 0 bits in the text colour and its 1 bits in the
    // background colour. So the fill colour goes in as text and the line colour as background.
    if (g_d.fill_mode == 1) {
      w::SetTextColor(g_w.dc, g_w.pattern_fill);
      w::SetBkColor(g_w.dc, g_w.pattern_line);
      check(w::Polygon(g_w.dc, p.data(), count_pts), "Polygon");
    } else {
      // Two passes leave the ground visible under the 0 bits. The first ands with white for 0
      // bits, which keeps the ground, and with black for 1 bits, which clears it. The second ors
      // black for 0 bits, again no change, and the line colour into the cleared places. Swapping
      // the passes would wipe out the line colour.
      w::SetTextColor(g_w.dc, 0xFFFFFF);
      w::SetBkColor(g_w.dc, 0);
      w::SetROP2(g_w.dc, w::R2_MASKPEN);
      check(w::Polygon(g_w.dc, p.data(), count_pts), "Polygon");
      w::SetTextColor(g_w.dc, 0);
      w::SetBkColor(g_w.dc, g_w.pattern_line);
      w::SetROP2(g_w.dc, w::R2_MERGEPEN);
      check(w::Polygon(g_w.dc, p.data(), count_pts), "Polygon");
      w::SetROP2(g_w.dc, w::R2_COPYPEN);
    }
    w::SetTextColor(g_w.dc, text);
    w::SetBkColor(g_w.dc, bk);
    w::SelectObject(g_w.dc, old_brush);
  }
  w::SelectObject(g_w.dc, old_pen);
}

// y must already be flipped, unlike in the other wmf_ calls that draw; WMFDOT does it. A diameter
// of 1 or less is a single pixel in pen_colour.
void wmf_dot(int x, int y, int d) {
  if (d <= 1) {
    w::SetPixel(g_w.dc, x, y, g_w.pen_colour);
    return;
  }
  w::HGDIOBJ old = w::SelectObject(g_w.dc, w::GetStockObject(w::NULL_BRUSH));
  // The box is d wide even when d is odd: 6 spans x - 3 to x + 3, and 7 spans x - 3 to x + 4.
  const int h = d / 2;
  w::Ellipse(g_w.dc, x - h, y - h, x - h + d, y - h + d);
  w::SelectObject(g_w.dc, old);
}

// Draws a one-bit image as horizontal lines, one for each run of set bits in a row. Rows are whole
// 16-bit words, with the highest bit of each byte leftmost. The pen is changed just when the
// colour differs, and is then changed back.
void wmf_bitmap_lines(std::span<const std::uint8_t> bits, int words, int rows, std::uint32_t colour, int x0, int y0) {
  const std::uint32_t saved = g_w.pen_colour;
  const bool swap = colour != saved;
  if (swap) {
    g_w.pen_colour = colour;
    wmf_make_pen();
  }
  const int row_bytes = 2 * words;
  for (int i = 0; i < rows; ++i) {
    // y0 is flipped once and the rows then go down the page: with H at 5500 and y0 at 200, row 0
    // lies at 5300 and row 1 at 5301.
    const int y = g_w.H - y0 + i;
    int start = -1;
    for (int b = 0; b < row_bytes * 8; ++b) {
      const std::size_t at = static_cast<std::size_t>(i * row_bytes + b / 8);
      // Bits past the end of the data count as unset. Bit 9 of a row is in its byte 1, shifted
      // down by 6.
      const bool set = at < bits.size() && ((bits[at] >> (7 - b % 8)) & 1);
      if (set && start < 0) {
        start = b;
        check(w::MoveToEx(g_w.dc, x0 + b, y, nullptr), "MoveToEx");
      }
      if (!set && start >= 0) {
        w::LineTo(g_w.dc, x0 + b - 1, y);
        start = -1;
      }
    }
    // A run that reaches the row's edge meets no unset bit to end it, so it is ended here: for 2
    // words at x0 + 31.
    if (start >= 0) w::LineTo(g_w.dc, x0 + row_bytes * 8 - 1, y);
  }
  if (swap) {
    g_w.pen_colour = saved;
    wmf_make_pen();
  }
}

// Makes the tile's brush from one-bit rows padded to 2 bytes, as CreateBitmap reads them. Too
// little data is refused, since CreateBitmap would read past its end. The old brush is kept until
// the new bitmap exists.
void wmf_make_pattern_brush(int width, int height, std::span<const std::uint8_t> rows) {
  if (width <= 0 || height <= 0) return;
  // A width of 20 needs 4 bytes a row, a width of 4 needs 2.
  const std::size_t need = static_cast<std::size_t>((width + 15) / 16 * 2) * static_cast<std::size_t>(height);
  if (rows.size() < need) return;
  w::HBITMAP bm = w::CreateBitmap(width, height, 1, 1, rows.data());
  check(bm, "CreateBitmap");
  if (!bm) return;
  if (g_w.pattern) w::DeleteObject(g_w.pattern);
  g_w.pattern = w::CreatePatternBrush(bm);
  // The brush has its own copy of the bitmap, so the bitmap can go at once.
  w::DeleteObject(bm);
}

// Draws an image stretched to width by height, with x, y as its lower left corner. Each pixel word
// holds three complemented colour values in its upper bytes, red highest; the lowest byte is not
// used.
void wmf_image(int x, int y, int width, int height, int columns, int rows, std::span<const std::uint32_t> pixels) {
  if (columns <= 0 || rows <= 0) return;
  // Rows of a device-independent bitmap are padded to 4 bytes: 5 columns take 15 bytes and are
  // stored in 16.
  const int row = (columns * 3 + 3) / 4 * 4;
  std::vector<unsigned char> bits(static_cast<std::size_t>(row) * rows, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::size_t at = static_cast<std::size_t>(r) * columns + c;
      // Missing pixels are taken as 0, which the complement below turns into white.
      const std::uint32_t v = at < pixels.size() ? pixels[at] : 0;
      unsigned char* p = &bits[static_cast<std::size_t>(r) * row + static_cast<std::size_t>(c) * 3];
      // The bitmap wants blue, green, red. The word 0x80808000 gives 127 for each.
      p[0] = static_cast<unsigned char>(255 - ((v >> 8) & 255));
      p[1] = static_cast<unsigned char>(255 - ((v >> 16) & 255));
      p[2] = static_cast<unsigned char>(255 - (v >> 24));
    }
  w::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = columns;
  info.bmiHeader.biHeight = -rows;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // The destination is given by its top edge: with H at 5500, an image at y 1000 and 400 high
  // starts at 4100.
  const int got = w::StretchDIBits(g_w.dc, x, g_w.H - y - height, width, height, 0, 0, columns, rows, bits.data(),
                                   &info, w::DIB_RGB_COLORS, w::SRCCOPY);
  check(got > 0, "StretchDIBits");
}

// The new H also governs later flips, and the header or frame written at the close uses the last W
// and H set.
void wmf_set_extent(int x, int y) {
  g_w.W = x;
  g_w.H = y;
  check(w::SetWindowExtEx(g_w.dc, x, y, nullptr), "SetWindowExtEx");
  viewport();
}

void wmf_clip(int left, int top, int right, int bottom) {
  const w::RECT r{left, flip(top), right, flip(bottom)};
  w::HRGN region = w::CreateRectRgnIndirect(&r);
  check(region, "CreateRectRgnIndirect");
  if (!region) return;
  w::SelectClipRgn(g_w.dc, region);
  // SelectClipRgn works with a copy, so the region is deleted here.
  w::DeleteObject(region);
}

namespace {

// The outline text engine's call-backs while a metafile is drawn: its
// character polygons go through the switch, its character bitmaps (halos
// and bitmap text) through WMFPFL.
void hook_polygon(int n, std::span<const std::int32_t> xy) { UPDPLG(n, xy); }
// Passes the 16-bit words on as bytes in memory order; the byte count is computed from words and
// rows, so the buffer must hold that many.
void hook_pattern(const std::uint16_t* bits, int words, int rows, const Colour& colour, int x, int y) {
  if (!bits || words <= 0 || rows <= 0) return;
  const auto bytes = static_cast<std::size_t>(words) * 2 * static_cast<std::size_t>(rows);
  WMFPFL(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bits), bytes), words, rows, colour, x, y);
}
const OfDriverHooks wmf_hooks{hook_polygon, nullptr, nullptr, nullptr, hook_pattern};

}  // namespace

// Turns a colour word into a Windows colour, with red in the lowest byte. A negative first value
// means that four ink values follow; 0 is white, 1 is black, and a higher value is looked up as a
// colour index.
std::uint32_t wmf_colorref(const Colour& word) {
  const auto v = colour_word_values(word);
  if (v[0] < 0) {
    int r = 0, g = 0, b = 0;
    cmyk_to_rgb(v[1], v[2], v[3], v[4], r, g, b);
    return static_cast<std::uint32_t>(r | (g << 8) | (b << 16));
  }
  if (v[0] == 0) return 0xFFFFFF;
  if (v[0] == 1) return 0;
  int r = 0, g = 0, b = 0;
  wsys::get_9999_index_rgb(v[0], r, g, b);
  // The top byte 2 marks a palette-relative RGB value: pure red becomes 0x020000FF.
  return static_cast<std::uint32_t>(r | (g << 8) | (b << 16)) | 0x02000000u;
}

// Works out the page size and resolution, then starts the metafile. With an INPUT option or no
// name, the size comes from the graphic file's extent and SCALE; otherwise it comes from the page
// values.
void WMFOPN(int type, vm::CFStr name) {
  g_d = Driver{};
  g_w.type = type == 8 ? 8 : 7;
  std::string input;
  const bool has_input = opt_get_text("INPUT", input) == 0;
  const bool named = !name.trimmed().empty();
  std::fill(updcmn.input, updcmn.input + 128, ' ');
  updcmn.scale = 1.0f;
  int r = 500;
  if (!named || has_input) {
    g_d.filter = !named;
    if (has_input) {
      std::string full = vm::base::aname(input, input.find('/') == std::string::npos ? -35 : 0);
      // A bare name that is not found as a file by the first lookup is expanded again in the plain
      // way.
      if (input.find('/') == std::string::npos && !vm::base::is_file(full)) full = vm::base::aname(input, 0);
      vm::FStr(updcmn.input, 128).assign(full);
      input = full;
    }
    float s = 1;
    if (opt_get_real("SCALE", s) == 0) g_d.scale = s;
    if (g_d.scale == 0) g_d.scale = 1;
    updcmn.scale = static_cast<float>(g_d.scale);
    int res = 0;
    if (opt_get_int("RESOLUTION", res) == 0) r = res;
    if (r == 0) r = 500;
    // RESOLUTION 1200 thus becomes 500 in type 7 and stays 1200 in type 8.
    if (g_w.type == 7 && r > 500) r = 500;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::array<float, 2> rec{1, 1};
    int status = 0;
    GRAEXT(input, x1, y1, x2, y2, rec, status);
    const double u = rec[1] != 0 ? rec[1] : 1;
    GRAPL2(x1, y1, x2, y2, static_cast<float>(u));
    const double k = r * g_d.scale;
    g_w.left = static_cast<int>(x1 / u * k);
    g_w.top = static_cast<int>(y1 / u * k);
    g_w.W = static_cast<int>(x2 / u * k + 1);
    g_w.H = static_cast<int>(y2 / u * k + 1);
    // The device size leaves SCALE out, while W and H above include it.
    g_d.device_width = static_cast<int>(x2 / u * r) + 1;
    g_d.device_height = static_cast<int>(y2 / u * r) + 1;
  } else {
    int res = 0;
    if (opt_get_int("RESOLUTION", res) == 0 && res > 0) r = (g_w.type == 7 && res > 500) ? 500 : res;
    double x1 = vok::VALPGE(9), y1 = vok::VALPGE(10), x2 = vok::VALPGE(11), y2 = vok::VALPGE(12);
    // Unusable page bounds, zero or less or above 100, are replaced by a square of 100 by 100.
    if (x2 <= 0 || y2 <= 0 || x2 > 100 || y2 > 100) x1 = y1 = 0, x2 = y2 = 100;
    double u = vok::VALPGE(4);
    if (u == 0) u = 1;
    // Scaled before truncating: 8.5 by 11 inches at 500 is 4250 by 5500.
    g_w.left = static_cast<int>(x1 / u * r);
    g_w.top = static_cast<int>(y1 / u * r);
    g_w.W = static_cast<int>(x2 / u * r);
    g_w.H = static_cast<int>(y2 / u * r);
    g_d.device_width = g_d.device_height = r * 100;
  }
  // Must be set before wmf_create, which divides by the resolution.
  g_w.resolution = g_d.resolution = r;
  g_d.output = named ? std::string(name.trimmed()) : "stdout";
  if (g_w.type == 7 || g_d.filter) g_d.scratch = vm::base::scratch_file();
  wmf_create(g_w.type == 7 || g_d.filter ? g_d.scratch : g_d.output);
}

void WMFBGN(DeviceValues& v) {
  // The tiles of the run live in the pattern store.
  patbm_alloc(100);
  // The values are positional, so their order must match the members of DeviceValues.
  v = {static_cast<float>(g_d.device_width),
       static_cast<float>(g_d.device_height),
       static_cast<float>(g_d.resolution),
       0,
       1,
       0,
       1,
       1,
       1,
       0,
       1,
       0,
       0,
       0,
       0,
       4000,
       1};
  // The quotient is a whole number and has an effect from 2 upwards: at 500, IMGRES 200 gives 2,
  // while 300 gives 1 and changes nothing.
  int imgres = 0;
  if (opt_get_int("IMGRES", imgres) == 0 && imgres > 0 && g_d.resolution / imgres > 1)
    imgres_value(g_d.resolution / imgres);
  // Character bitmaps of the outline text engine come to this driver.
  of_set_driver_hooks(&wmf_hooks);
  OFSDEV(2);
}

// Closes the file first, then frees the tile store and takes the outline text engine off this
// driver.
void WMFEND() {
  wmf_close();
  patbm_free();
  OFSDEV(0);
}

void WMFLIN(int n, Vertices xy) {
  if (!g_w.dc) return;
  if (n > 510) {
    wsys::AssertFailed("wmf", __LINE__);
    n = 510;
  }
  wmf_polyline(n, xy);
}

void WMFLCL(const Colour& colour) {
  wsys::TraceEntry("SETLINECOLOR", kUnit, __LINE__);
  if (!g_w.dc) return;
  g_w.pen_colour = wmf_colorref(colour);
  wmf_make_pen();
}

void WMFLWD(int width) {
  wsys::TraceEntry("SETLINEWIDTH", kUnit, __LINE__);
  if (!g_w.dc) return;
  // Zero and negative widths become 1. An unchanged width returns below without recording another
  // pen.
  const int wd = std::clamp(width <= 0 ? 1 : width, 1, 65535);
  if (wd == g_w.width) return;
  g_w.width = wd;
  wmf_make_pen();
}

void WMFCAP(int style) {
  wsys::TraceEntry("SETVMLINECAP", kUnit, __LINE__);
  if (!g_w.dc) return;
  const int cap = style == 1 ? w::PS_ENDCAP_ROUND : style == 2 ? w::PS_ENDCAP_SQUARE : w::PS_ENDCAP_FLAT;
  if (cap == g_w.cap) return;
  g_w.cap = cap;
  wmf_make_pen();
}

void WMFJON(int style) {
  wsys::TraceEntry("SETVMLINEJOIN", kUnit, __LINE__);
  if (!g_w.dc) return;
  const int join = style == 1 ? w::PS_JOIN_ROUND : style == 2 ? w::PS_JOIN_BEVEL : w::PS_JOIN_MITER;
  if (join == g_w.join) return;
  g_w.join = join;
  wmf_make_pen();
}

void WMFPLG(int n, Vertices xy) {
  if (!g_w.dc) return;
  if (n > 5010) {
    wsys::AssertFailed("wmf", __LINE__);
    n = 5010;
  }
  wmf_polygon(n, xy);
}

// Also ends tile filling. The pattern brush is kept, so WMFSTL can return to the same tile without
// making it again.
void WMFFCL(const Colour& colour) {
  wsys::TraceEntry("SETFILLCOLOR", kUnit, __LINE__);
  if (!g_w.dc) return;
  g_w.brush_colour = wmf_colorref(colour);
  wmf_make_brush();
  g_d.fill_mode = 0;
}

void WMFSFP(int) { wsys::TraceEntry("WMFSFP", kUnit, __LINE__); }

// Just stores the tile; its brush is made when WMFSTL asks for it, so no open metafile is needed.
void WMFLTL(int tile, int width, int height, std::span<const std::uint8_t> bits) {
  wsys::TraceEntry("WMFLTL", kUnit, __LINE__);
  patbm_set(tile, width, height, bits);
}

// Selects a tile and its two colours for the following polygons. The colours are not part of the
// brush, so a change of colour alone reuses it.
void WMFSTL(int n, int width, int height, const Colour& line, const Colour& fill) {
  wsys::TraceEntry("WMFSTL", kUnit, __LINE__);
  if (!g_w.dc) return;
  if (!(n == g_d.last_tile && height == g_d.last_height && width == g_d.last_width)) {
    const int wd = std::min(width, 256), ht = std::min(height, 256);
    // The sign of n chooses the fill mode, not the tile: 3 and -3 both read tile 3, and 10003 does
    // too.
    int k = std::abs(n);
    if (n > 10000) k -= 10000;
    int gw = wd, gh = ht;
    std::vector<unsigned char> rows(static_cast<std::size_t>(pattern_row_bytes(256)) * 256);
    if (wd > 0 && ht > 0 && patbm_get(k, 0, gw, gh, rows) == 0) {
      // Rows padded to 4 bytes become rows padded to 2 bytes.
      const int in_row = pattern_row_bytes(wd), out_row = (wd + 15) / 16 * 2;
      std::vector<unsigned char> packed(static_cast<std::size_t>(out_row) * ht);
      for (int r = 0; r < ht; ++r) std::copy_n(rows.begin() + r * in_row, out_row, packed.begin() + r * out_row);
      wmf_make_pattern_brush(wd, ht, packed);
    }
    g_d.last_tile = n;
    g_d.last_height = height;
    g_d.last_width = width;
  }
  g_w.pattern_fill = wmf_colorref(fill);
  g_w.pattern_line = wmf_colorref(line);
  g_d.fill_mode = n >= 10001 ? 0 : n < 0 ? 2 : 1;
}

void WMFDOT(int x, int y, int diameter, const Colour& colour) {
  wsys::TraceEntry("DRAWDOT", kUnit, __LINE__);
  if (!g_w.dc) return;
  g_w.pen_colour = wmf_colorref(colour);
  wmf_make_pen();
  wmf_dot(x, flip(y), diameter);
}

void WMFTXT(std::string_view text, int count) {
  if (!g_w.dc) return;
  std::vector<std::uint32_t> codes;
  // The count is held between 0 and the text's length, so a negative or too large one is harmless.
  const std::string_view t =
      text.substr(0, std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), text.size()));
  if (fontidx_map_string(t, codes) <= 0 || codes.empty()) return;
  std::vector<std::int32_t> c(codes.begin(), codes.end());
  EMTEXT(static_cast<int>(c.size()), c);
}

int WMFFNT(int) { return -1; }

void WMFIMG(int x, int y, int width, int height, int columns, int rows, std::span<const std::uint32_t> pixels) {
  if (!g_w.dc) return;
  wmf_image(x, y, width, height, columns, rows, pixels);
}

void WMFEXT(int x, int y) {
  if (!g_w.dc) return;
  wmf_set_extent(x, y);
}

// Reached both from the driver's callers and from the outline text engine through hook_pattern.
// The check of dc drops bitmaps that arrive when no metafile is open.
void WMFPFL(std::span<const std::uint8_t> bits, int words, int rows, const Colour& colour, int x, int y) {
  if (!g_w.dc || words <= 0 || rows <= 0) return;
  wmf_bitmap_lines(bits, words, rows, wmf_colorref(colour), x, y);
}

}  // namespace vp
