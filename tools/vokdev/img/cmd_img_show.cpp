// vokdev img show FILE [--type T] [--band N | --rgb R G B] [--rect X Y W H]
//                 [--scale SX SY] [--start COL ROW] [--mode 0|1|2|3]
//                 [--option TEXT] [--remap TEXT] [--memgrid GRID] [--cells]
//                 [--fill R G B] [--interrupt N] OUT.png
//   Starts the window system (the 32-bit screen, or the palette screen under
//   VMW32_DEPTH=8), makes the display the colour device, draws the image on a
//   canvas with the screen display entries and writes the canvas as PNG.
//   Shown on an X display (no input script), the image stays until its
//   window is closed.
//   Default: the whole image at scale 1 from -0.5 -0.5 at 0 0. Grids and
//   ADRG images (types 10 and 13) are opened by their own readers, with the
//   remap text (--remap), the colour text (--option) and the grid held in
//   memory (--memgrid), and drawn by the same steps as the display entry.
//   --cells draws grids, IMAGINE and ADRG images (types 10, 12, 13) through
//   the cell-layer display entries with the same window arguments; --fill
//   first fills the canvas with a colour (to see what a transparent display
//   leaves); --interrupt N raises the user interrupt after N tiles.
// vokdev img plot ... [--res R] OUT.ppm
//   The same through the hardcopy entries (grids and ADRG images by the same
//   steps as the hardcopy entry) into a recording driver: the
//   colour module of device 1041 in true-colour mode; every "UPDIMB KIND
//   COLUMNS ROWS WIDTH HEIGHT X Y" and "UPDIMG X Y WIDTH HEIGHT COLUMNS ROWS"
//   printed, the values drawn back as RGB into a PPM of the canvas at one
//   pixel per R device pixels (the driver's base row the canvas height).
// Both print "result N", the entry's result, after the entry's messages.
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "img_plot_page.hpp"
#include "img_run.hpp"
#include "driver/canvas.hpp"
#include "driver/canvasdlg.hpp"
#include "driver/entry.hpp"
#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "mapcomp/device_colours.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/shade.hpp"
#include "voklib/image_access.hpp"
#include "win32/gdi.hpp"

// The grid and ADRG readers (cmd_img_grid.cpp).
bool img_grid_size(const std::string& file, int type, int band, bool rgb, const int (&bands)[3],
                   const std::string& remap, const std::string& option, const std::string& memgrid, int& cols,
                   int& rows);
int img_display_grid(const std::string& file, int type, int band, bool rgb, const int (&bands)[3],
                     const std::string& remap, const std::string& option, const std::string& memgrid,
                     const int (&rect)[4], const double (&scale)[2], const double (&start)[2], int mode);
int img_plot_grid(const std::string& file, int type, int band, bool rgb, const int (&bands)[3],
                  const std::string& remap, const std::string& option, const std::string& memgrid, const int (&rect)[4],
                  const double (&scale)[2], const double (&start)[2], int base_row, int mode);

namespace vokdev_img {

namespace {

struct Options {
  std::string file, out;
  int type = 0, band = 1, mode = 0, res = 1;
  bool rgb = false, rect_given = false;
  int bands[3] = {1, 2, 3};
  int rect[4] = {0, 0, 0, 0};
  double scale[2] = {1, 1}, start[2] = {-0.5, -0.5};
  std::string option, remap, memgrid;
  bool cells = false, fill_given = false;
  int fill[3] = {0, 0, 0};
  int interrupt_after = 0;
  bool grid() const { return type == 10 || type == 13; }
};

bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end) return false;
  v = static_cast<int>(x);
  return true;
}

bool to_double(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end != s.c_str() && !*end && std::isfinite(v);
}

int usage(bool plot) {
  std::fprintf(stderr,
               "usage: vokdev img %s FILE [--type T] [--band N | --rgb R G B] [--rect X Y W H] [--scale SX SY]\n"
               "       [--start COL ROW] [--mode 0|1|2|3] [--option TEXT] [--remap TEXT] [--memgrid GRID]%s OUT\n",
               plot ? "plot" : "show", plot ? " [--res R]" : " [--cells] [--fill R G B] [--interrupt N]");
  return 2;
}

// 0 parsed, otherwise the exit code.
int parse(const std::vector<std::string>& a, bool plot, Options& o) {
  std::vector<std::string> plain;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::string& w = a[i];
    const auto need = [&](std::size_t n) { return i + n < a.size(); };
    bool ok = true;
    if (w == "--type" && need(1)) ok = to_int(a[++i], o.type);
    else if (w == "--band" && need(1)) ok = to_int(a[++i], o.band);
    else if (w == "--rgb" && need(3)) {
      o.rgb = true;
      for (int& b : o.bands) ok = ok && to_int(a[++i], b);
    } else if (w == "--rect" && need(4)) {
      o.rect_given = true;
      for (int& v : o.rect) ok = ok && to_int(a[++i], v);
    } else if (w == "--scale" && need(2)) {
      ok = to_double(a[i + 1], o.scale[0]) && to_double(a[i + 2], o.scale[1]) && o.scale[0] > 0 && o.scale[1] > 0;
      i += 2;
    } else if (w == "--start" && need(2)) {
      ok = to_double(a[i + 1], o.start[0]) && to_double(a[i + 2], o.start[1]);
      i += 2;
    } else if (w == "--mode" && need(1)) {
      ok = to_int(a[++i], o.mode) && o.mode >= 0 && o.mode <= 3;
    } else if (w == "--option" && need(1)) {
      o.option = a[++i];
    } else if (w == "--remap" && need(1)) {
      o.remap = a[++i];
    } else if (w == "--memgrid" && need(1)) {
      o.memgrid = a[++i];
    } else if (!plot && w == "--cells") {
      o.cells = true;
    } else if (!plot && w == "--fill" && need(3)) {
      o.fill_given = true;
      for (int& v : o.fill) ok = ok && to_int(a[++i], v) && v >= 0 && v <= 255;
    } else if (!plot && w == "--interrupt" && need(1)) {
      ok = to_int(a[++i], o.interrupt_after) && o.interrupt_after >= 1;
    } else if (plot && w == "--res" && need(1)) {
      ok = to_int(a[++i], o.res) && o.res >= 1;
    } else if (w.rfind("--", 0) == 0) {
      ok = false;
    } else {
      plain.push_back(w);
    }
    if (!ok) return usage(plot);
  }
  if (plain.size() != 2) return usage(plot);
  o.file = plain[0];
  o.out = plain[1];
  if (o.type == 0) {
    std::string full;
    if (vok::img_identify(o.file.c_str(), full, o.type) != 1) {
      std::fprintf(stderr, "%s is not an image\n", o.file.c_str());
      return 1;
    }
    o.file = full;
  }
  if (!o.rect_given && o.grid()) {
    int cols = 0, rows = 0;
    if (!img_grid_size(o.file, o.type, o.band, o.rgb, o.bands, o.remap, o.option, o.memgrid, cols, rows)) {
      std::printf("result -1\n");
      return 1;
    }
    o.rect[2] = static_cast<int>(std::ceil(cols * o.scale[0]));
    o.rect[3] = static_cast<int>(std::ceil(rows * o.scale[1]));
  } else if (!o.rect_given) {
    // The whole image at the scales.
    vp::ImageContext ctx;
    // Opened as the display opens it: some readers take three bands only so.
    const int opened =
        o.rgb ? vp::img_open_bands(ctx, o.file.c_str(), o.type, o.bands[0], o.bands[1], o.bands[2], 1, nullptr, nullptr)
              : vp::img_open(ctx, o.file.c_str(), o.type, o.band, 1, nullptr, nullptr);
    const int cols = ctx.cols, rows = ctx.rows;
    o.rgb ? vp::img_close_bands(ctx) : vp::img_close(ctx);
    if (opened < 0) {
      std::printf("result -1\n");
      return 1;
    }
    o.rect[2] = static_cast<int>(std::ceil(cols * o.scale[0]));
    o.rect[3] = static_cast<int>(std::ceil(rows * o.scale[1]));
  }
  if (o.rect[2] < 0 || o.rect[3] < 0 || o.rect[2] > 8192 || o.rect[3] > 8192) {
    std::fprintf(stderr, "The rectangle must lie within 8192 x 8192 pixels\n");
    return 2;
  }
  return 0;
}

// The canvas: the rectangle's extent from the origin, at least one pixel.
int extent(int origin, int size) { return std::max(origin + size, 1); }

// The canvas window and its backing bitmap filled with one colour.
void fill_canvas(int winno, int w, int h, const int (&rgb)[3]) {
  win32::HWND window = nullptr;
  wsys::CanvasGetWindow(static_cast<std::int16_t>(wsys::CanvasIdOfWindowNumber(winno)), window);
  if (!window) return;
  win32::HBRUSH brush = win32::CreateSolidBrush(win32::RGB(rgb[0], rgb[1], rgb[2]));
  const win32::RECT all{0, 0, w, h};
  if (win32::HDC dc = win32::GetDC(window)) {
    win32::FillRect(dc, &all, brush);
    win32::HBITMAP backing = nullptr;
    if (wsys::CanvasGetBitmap(window, backing) == 1 && backing) {
      win32::HDC memory = win32::CreateCompatibleDC(dc);
      win32::HGDIOBJ previous = win32::SelectObject(memory, backing);
      win32::FillRect(memory, &all, brush);
      win32::SelectObject(memory, previous);
      win32::DeleteDC(memory);
    }
    win32::ReleaseDC(window, dc);
  }
  win32::DeleteObject(brush);
}

// The tiles drawn so far and after how many the interrupt is raised.
int tiles_drawn = 0, tiles_before_interrupt = 0;
void count_tile() {
  if (++tiles_drawn == tiles_before_interrupt) std::raise(SIGINT);
}

// The cell-layer entry of the type, one band or three.
int display_cells(const Options& o) {
  const char* f = o.file.c_str();
  const int* r = o.rect;
  if (o.rgb) {
    auto* entry = o.type == 10   ? vp::cell_display_grid_bands
                  : o.type == 12 ? vp::cell_display_imagine_bands
                                 : vp::cell_display_adrg_bands;
    return entry(f, o.type, r[0], r[1], r[2], r[3], o.scale[0], o.scale[1], o.start[0], o.start[1], o.mode, o.bands[0],
                 o.bands[1], o.bands[2], o.remap.c_str(), o.option.c_str());
  }
  auto* entry = o.type == 10 ? vp::cell_display_grid : o.type == 12 ? vp::cell_display_imagine : vp::cell_display_adrg;
  return entry(f, o.type, r[0], r[1], r[2], r[3], o.scale[0], o.scale[1], o.start[0], o.start[1], o.mode, o.band,
               o.remap.c_str(), o.option.c_str());
}

}  // namespace

void record_plot_images(std::vector<PlotImage>* images) {
  if (!images) {
    vp::img_set_hardcopy_output(nullptr, nullptr);
    return;
  }
  vp::img_set_hardcopy_output(
      [images](int kind, int columns, int rows, int width, int height, int x, int y) {
        std::printf("UPDIMB %d %d %d %d %d %d %d\n", kind, columns, rows, width, height, x, y);
        images->push_back({columns, rows, width, height, x, y, {}});
      },
      [images](int x, int y, int width, int height, int columns, int rows, std::span<const std::uint32_t> values) {
        std::printf("UPDIMG %d %d %d %d %d %d\n", x, y, width, height, columns, rows);
        if (!images->empty()) images->back().values.insert(images->back().values.end(), values.begin(), values.end());
      });
}

// The page: the canvas background under the images.
bool write_plot_page(const std::vector<PlotImage>& images, int w, int h, int r, int base_row, const std::string& file) {
  const int pw = (w + r - 1) / r, ph = (h + r - 1) / r;
  const char* colour = std::getenv("CANVASCOLOR");
  const bool white =
      colour && std::string(colour).size() >= 5 && std::tolower(static_cast<unsigned char>(colour[0])) == 'w';
  std::vector<unsigned char> page(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 3, white ? 255 : 0);
  for (const PlotImage& im : images) {
    if (im.columns <= 0 || im.rows <= 0 || im.width <= 0 || im.height <= 0) continue;
    const int top = base_row - im.y - im.height;
    for (int py = 0; py < ph; ++py)
      for (int px = 0; px < pw; ++px) {
        // Sampled at the centre of the page pixel, as a raster device fills
        // the image's rectangle.
        const double dx = (px + 0.5) * r - im.x, dy = (py + 0.5) * r - top;
        if (dx < 0 || dy < 0 || dx >= im.width || dy >= im.height) continue;
        const auto c = static_cast<std::int64_t>(dx * im.columns / im.width);
        const auto row = static_cast<std::int64_t>(dy * im.rows / im.height);
        const std::size_t at = static_cast<std::size_t>(row * im.columns + c);
        if (at >= im.values.size()) continue;
        // True-colour device values: cyan, magenta, yellow in the three high
        // bytes, each 255 less the red, green or blue.
        const std::uint32_t v = im.values[at];
        unsigned char* p = &page[(static_cast<std::size_t>(py) * static_cast<std::size_t>(pw) + px) * 3];
        p[0] = static_cast<unsigned char>(255 - ((v >> 24) & 255));
        p[1] = static_cast<unsigned char>(255 - ((v >> 16) & 255));
        p[2] = static_cast<unsigned char>(255 - ((v >> 8) & 255));
      }
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "Cannot write %s\n", file.c_str());
    return false;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", pw, ph);
  const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  return std::fclose(out) == 0 && written;
}

int open_image_canvas(int w, int h, const char* title) {
  int kind = 0, status = -1;
  wsys::VMWININIT(kind, status);
  if (status != 0) {
    std::fprintf(stderr, "The window system did not start\n");
    return -1;
  }
  std::string name = title;
  int reserved = 0, place[7] = {-99999, 0, 0, 0, 0, 0, 0}, size[3] = {1, w + 100, h + 150}, cls = 1, mode = 1,
      winno = -1;
  wsys::CREATECANVAS(name.data(), static_cast<int>(name.size()), reserved, place, size, cls, mode, nullptr, winno,
                     status);
  if (status != 0 || winno < 0) {
    std::fprintf(stderr, "No canvas\n");
    return -1;
  }
  wsys::RaiseCanvasWindow(static_cast<std::int16_t>(wsys::CanvasIdOfWindowNumber(winno)));
  wsys::DISPLAYSYNC();
  wsys::SELECTCANVAS(winno, status);
  mc::set_color_device(9999);
  return winno;
}

bool save_image_canvas(int winno, int w, int h, const std::string& file) {
  win32::HWND window = nullptr;
  wsys::CanvasGetWindow(static_cast<std::int16_t>(wsys::CanvasIdOfWindowNumber(winno)), window);
  win32::HDC dc = window ? win32::GetDC(window) : nullptr;
  std::string error = "no canvas window";
  bool saved = false;
  if (dc) {
    // The canvas area alone, copied into a bitmap of the rectangle's extent.
    win32::HDC memory = win32::CreateCompatibleDC(dc);
    win32::HBITMAP bitmap = win32::CreateCompatibleBitmap(dc, w, h);
    if (memory && bitmap) {
      win32::HGDIOBJ previous = win32::SelectObject(memory, bitmap);
      win32::BitBlt(memory, 0, 0, w, h, dc, 0, 0, win32::SRCCOPY);
      win32::SelectObject(memory, previous);
      saved = win32::SavePng(bitmap, file, error);
    }
    if (bitmap) win32::DeleteObject(bitmap);
    if (memory) win32::DeleteDC(memory);
    win32::ReleaseDC(window, dc);
  }
  // On a real screen the image stays shown until its window is closed.
  vokdev::stay_on_display();
  int flag = 1;
  wsys::VMWINCLOSE(flag);
  if (!saved) std::fprintf(stderr, "The canvas was not written: %s\n", error.c_str());
  return saved;
}

int img_show(const std::vector<std::string>& a) {
  Options o;
  vp::cshiniC();  // the shade symbols of program start (the grid held in memory is sized through them)
  if (const int code = parse(a, false, o)) return code;
  if (o.cells && ((o.type != 10 && o.type != 12 && o.type != 13) || !o.memgrid.empty())) {
    std::fprintf(stderr, "--cells draws grids, IMAGINE and ADRG images from their files\n");
    return 2;
  }
  const int w = extent(o.rect[0], o.rect[2]), h = extent(o.rect[1], o.rect[3]);
  const int winno = open_image_canvas(w, h, "img show");
  if (winno < 0) return 1;
  if (o.fill_given) fill_canvas(winno, w, h, o.fill);
  tiles_before_interrupt = o.interrupt_after;
  if (o.interrupt_after > 0) vp::cell_set_tile_hook(count_tile);
  const int result =
      o.cells    ? display_cells(o)
      : o.grid() ? img_display_grid(o.file, o.type, o.band, o.rgb, o.bands, o.remap, o.option, o.memgrid, o.rect,
                                    o.scale, o.start, o.mode)
      : o.rgb    ? vp::img_display_bands(o.file.c_str(), o.type, o.rect[0], o.rect[1], o.rect[2], o.rect[3], o.scale[0],
                                         o.scale[1], o.start[0], o.start[1], o.mode, o.bands[0], o.bands[1], o.bands[2],
                                         "", o.option.c_str())
                 : vp::img_display_image(o.file.c_str(), o.type, o.rect[0], o.rect[1], o.rect[2], o.rect[3], o.scale[0],
                                         o.scale[1], o.start[0], o.start[1], o.mode, o.band, "", o.option.c_str());
  vp::cell_set_tile_hook(nullptr);
  std::fflush(stdout);
  if (o.interrupt_after > 0) std::printf("tiles %d\n", tiles_drawn);
  std::printf("result %d\n", result);
  if (!save_image_canvas(winno, w, h, o.out)) return 1;
  return result < 0 ? 1 : 0;
}

int img_plot(const std::vector<std::string>& a) {
  Options o;
  if (const int code = parse(a, true, o)) return code;
  vp::cshiniC();
  const int w = extent(o.rect[0], o.rect[2]), h = extent(o.rect[1], o.rect[3]);
  const int r = o.res;
  int status = 0;
  mc::COLOR1041OPEN(2, 16777216, 0, 0, status);
  vp::imgres_set(r);

  std::vector<PlotImage> images;
  const int base_row = h;
  record_plot_images(&images);
  const int result =
      o.grid() ? img_plot_grid(o.file, o.type, o.band, o.rgb, o.bands, o.remap, o.option, o.memgrid, o.rect, o.scale,
                               o.start, base_row, o.mode)
      : o.rgb  ? vp::img_plot_bands(o.file.c_str(), o.type, o.rect[0], o.rect[1], o.rect[2], o.rect[3], o.scale[0],
                                    o.scale[1], o.start[0], o.start[1], base_row, o.mode, o.bands[0], o.bands[1],
                                    o.bands[2], "", o.option.c_str())
               : vp::img_plot_image(o.file.c_str(), o.type, o.rect[0], o.rect[1], o.rect[2], o.rect[3], o.scale[0],
                                    o.scale[1], o.start[0], o.start[1], base_row, o.mode, o.band, "", o.option.c_str());
  record_plot_images(nullptr);
  std::fflush(stdout);
  std::printf("result %d\n", result);

  if (!write_plot_page(images, w, h, r, base_row, o.out)) return 1;
  return result < 0 ? 1 : 0;
}

}  // namespace vokdev_img
