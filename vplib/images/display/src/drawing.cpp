// The image drawing routines and the replay of journalled images.
#include "imgdisp/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/geometry.hpp"
#include "voklib/capture_files.hpp"
#include "vplib/images.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

// The name without trailing blanks, at most 128 characters.
std::string trimmed(std::string_view text) { return vm::base::trim_end(text.substr(0, 128), vm::base::kFieldPad); }

void refuse(std::string_view name, const char* routine, const char* text) {
  vm::MESRTN(vm::CFStr(std::string_view(routine)));
  const std::string n = trimmed(name);
  vm::MESCHR(vm::CFStr(std::string_view(n)));
  vm::NONFTL(vm::CFStr(std::string_view(text)));
}

struct Window {
  float x_scale = 0, y_scale = 0, start_col = 0, start_row = 0;
  int dev_col = 0, dev_row = 0, width = 0, height = 0, status = 0;
  OutputMirror mirror;  // where the upright image's output goes
};

// The displays and plots in its scope mirror their output as the window
// says; the mirror before it comes back at its end.
class MirrorScope {
 public:
  explicit MirrorScope(const Window& w) : before_(img_output_mirror()) { img_set_output_mirror(w.mirror); }
  ~MirrorScope() { img_set_output_mirror(before_); }
  MirrorScope(const MirrorScope&) = delete;
  MirrorScope& operator=(const MirrorScope&) = delete;

 private:
  OutputMirror before_;
};

// The window of the image in the rectangle. An image that the transformation
// turns upside down (d < 0) or right to left (a < 0) is, when the caller
// draws it flipped (FLIP), windowed as its upright image mirrored about the
// rectangle's middle row (device row y to top + bottom - y: d becomes -d, f
// becomes top + bottom - f) or middle column (a and e alike), its output
// then going where the mirror puts it; without FLIP the window is IMGWIN's.
Window window_of(const double* t, const int* rect, bool flip = false) {
  const auto sum = [](int a, int b) {
    return static_cast<int>(std::clamp(std::int64_t(a) + b, std::int64_t(-2147483646), std::int64_t(2147483645)));
  };
  Window w;
  double upright[6] = {t[0], t[1], t[2], t[3], t[4], t[5]};
  if (flip && t[0] < 0) {
    w.mirror.cols = true;
    w.mirror.col_sum = sum(rect[0], rect[2]);
    upright[0] = -t[0];
    upright[4] = static_cast<double>(w.mirror.col_sum) - t[4];
  }
  if (flip && t[3] < 0) {
    w.mirror.rows = true;
    w.mirror.row_sum = sum(rect[1], rect[3]);
    upright[3] = -t[3];
    upright[5] = static_cast<double>(w.mirror.row_sum) - t[5];
  }
  IMGWIN(upright, rect, w.x_scale, w.y_scale, w.start_col, w.start_row, w.dev_col, w.dev_row, w.width, w.height,
         w.status);
  return w;
}

void display_one(const std::string& name, int type, const Window& w, int mode, int band, std::string_view o1,
                 std::string_view o2, int& status) {
  const std::string a = trimmed(o1), b = trimmed(o2);
  const int n = static_cast<int>(name.size()), na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
  const MirrorScope mirror(w);
  IMG_DISPLAY_IMAGE_F(name.c_str(), n, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col,
                      w.start_row, mode, band, a.c_str(), na, b.c_str(), nb, status);
}

void display_bands(const std::string& name, int type, const Window& w, int red, int green, int blue,
                   std::string_view o1, std::string_view o2, int& status) {
  const std::string a = trimmed(o1), b = trimmed(o2);
  const int n = static_cast<int>(name.size()), na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
  const int mode = 0;
  const MirrorScope mirror(w);
  IMG_DISPLAY_BANDS_F(name.c_str(), n, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col,
                      w.start_row, mode, red, green, blue, a.c_str(), na, b.c_str(), nb, status);
}

}  // namespace

void IMGWIN(const double* t, const int* rect, float& x_scale, float& y_scale, float& start_col, float& start_row,
            int& dev_col, int& dev_row, int& width, int& height, int& status) {
  const double a = t[0], b = t[1], c = t[2], d = t[3], e = t[4], f = t[5];
  const double small = static_cast<double>(0.001f), ratio = static_cast<double>(0.006f);
  if ((std::fabs(c) > small || std::fabs(b) > small) && (std::fabs(b / a) > ratio || std::fabs(c / d) > ratio)) {
    status = -1;
    return;
  }
  x_scale = static_cast<float>(a);
  y_scale = std::fabs(static_cast<float>(d));
  start_col = static_cast<float>((static_cast<float>(rect[0]) - e) / a);
  start_row = static_cast<float>((static_cast<float>(rect[1]) - f) / d);
  dev_col = rect[0];
  dev_row = rect[1];
  if (start_col < -0.5f) {
    start_col = -0.5f;
    const double edge = a * -0.5 + e + 0.5;
    dev_col = rect[2] >= edge ? static_cast<int>(std::trunc(edge)) : rect[2] + 1;
  }
  if (start_row < -0.5f) {
    start_row = -0.5f;
    const double edge = d * -0.5 + f + 0.5;
    dev_row = rect[3] >= edge ? static_cast<int>(std::trunc(edge)) : rect[3] + 1;
  }
  width = rect[2] - dev_col + 1;
  height = rect[3] - dev_row + 1;
  status = 0;
}

void IMGVIS(const double* t, const int* rect, const int& rows, const int& cols, int& visible) {
  const double x1 = t[0] * cols + t[2] * rows + t[4], y1 = t[1] * cols + t[3] * rows + t[5];
  // The box's corners in order, whichever way the image is mirrored.
  const double box[4] = {std::fmin(t[4], x1), std::fmin(t[5], y1), std::fmax(t[4], x1), std::fmax(t[5], y1)};
  const double page[4] = {double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3])};
  double common[4];
  int status = -1;
  vm::BOXINT(box, page, common, status);
  visible = status == 0 ? 1 : 0;
}

void IMGDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status) {
  if (type == 10 || type == 12 || type == 13)
    GRDDSP(type, name, band_mode, band, v1, v2, v3, t, rect, option1, option2, status);
  else ROWDSP(type, name, band_mode, band, v1, v2, v3, t, rect, option1, option2, status);
}

void ROWDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status) {
  const Window w = window_of(t, rect, true);
  if (w.status != 0) {
    refuse(name, "ROWDSP", "Cannot display image %1% because the map transformation involves rotation.");
    status = -2;
    return;
  }
  const std::string path = trimmed(name);
  if (band_mode == 0) {
    display_one(path, type, w, v1, band, option1, option2, status);
    return;
  }
  display_bands(path, type, w, v1, v2, v3, option1, option2, status);
  if (status != 0) display_one(path, type, w, 0, band, option1, option2, status);
}

void BLKDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status) {
  const Window w = window_of(t, rect, true);
  if (w.status != 0) {
    refuse(name, "BLKDSP", "Cannot display image %1% because the map transformation involves rotation.");
    status = -2;
    return;
  }
  status = 0;
  if (type != 10 && type != 12 && type != 13) {
    if (band_mode != 0) display_bands(trimmed(name), type, w, v1, v2, v3, option1, option2, status);
    return;
  }
  const MirrorScope mirror(w);
  const std::string path = trimmed(name), a = trimmed(option1), b = trimmed(option2);
  const int n = static_cast<int>(path.size()), na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
  const auto one = [&](int mode, int bnd) {
    auto* entry = type == 10 ? CELL_DISPLAY_GRID_F : type == 12 ? CELL_DISPLAY_IMAGINE_F : CELL_DISPLAY_ADRG_F;
    entry(path.c_str(), n, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col,
          w.start_row, mode, bnd, a.c_str(), na, b.c_str(), nb, status);
  };
  if (band_mode == 0) {
    one(v1, band);
    return;
  }
  auto* bands = type == 10   ? CELL_DISPLAY_GRID_BANDS_F
                : type == 12 ? CELL_DISPLAY_IMAGINE_BANDS_F
                             : CELL_DISPLAY_ADRG_BANDS_F;
  const int mode = 0;
  bands(path.c_str(), n, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col, w.start_row,
        mode, v1, v2, v3, a.c_str(), na, b.c_str(), nb, status);
  if (status == 0) return;
  display_bands(path, type, w, v1, v2, v3, option1, option2, status);
  if (status != 0) one(0, band);
}

GridTiles grid_tiles(float x_scale, int dev_col, int dev_row, int width, int height) {
  GridTiles out;
  const float across = static_cast<float>(width) / x_scale;
  int tile = across > 20480.0f ? static_cast<int>(20480.0f * x_scale) : width;
  if (tile > width) tile = width;
  if (tile < 1 || height < 1) return out;
  if (tile == width) {
    out.whole = true;
    return out;
  }
  for (int x0 = dev_col; x0 < dev_col + width; x0 += tile) {
    const int x1 = std::min(x0 + tile - 1, dev_col + width - 1);
    out.tiles.push_back({x0, dev_row, x1, dev_row + height - 1});
  }
  return out;
}

void GRDDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status) {
  // The scales of the upright image; the tiles cut the rectangle where the
  // image falls, each drawn (flipped where mirrored) as the transformation
  // says.
  const Window w = window_of(t, rect), upright = window_of(t, rect, true);
  if (w.status != 0) {
    refuse(name, "GRDDSP", "Cannot display grid %1% because the map transformation involves rotation.");
    status = -2;
    return;
  }
  if (upright.x_scale >= 0.1f || upright.y_scale >= 0.1f) {
    BLKDSP(type, name, band_mode, band, v1, v2, v3, t, rect, option1, option2, status);
    return;
  }
  const GridTiles g = grid_tiles(upright.x_scale, w.dev_col, w.dev_row, w.width, w.height);
  if (g.whole) {
    BLKDSP(type, name, band_mode, band, v1, v2, v3, t, rect, option1, option2, status);
    return;
  }
  for (const auto& tile : g.tiles)
    ROWDSP(type, name, band_mode, band, v1, v2, v3, t, tile.data(), option1, option2, status);
}

void IMGPLT(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int& base_row, const int* rect, std::string_view option1,
            std::string_view option2, int& status) {
  const Window w = window_of(t, rect, true);
  if (w.status != 0) {
    refuse(name, "IMGPLT", "Cannot plot image %1% because the map transformation involves rotation.");
    status = -2;
    return;
  }
  const MirrorScope mirror(w);
  const std::string path = trimmed(name), a = trimmed(option1), b = trimmed(option2);
  const int n = static_cast<int>(path.size()), na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
  auto plot_one = [&](int mode, int bnd) {
    IMG_PLOT_IMAGE_F(path.c_str(), n, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col,
                     w.start_row, base_row, mode, bnd, a.c_str(), na, b.c_str(), nb, status);
  };
  if (band_mode != 0) {
    const int mode = 0;
    IMG_PLOT_BANDS_F(path.c_str(), n, type, w.dev_col, w.dev_row, w.width, w.height, w.x_scale, w.y_scale, w.start_col,
                     w.start_row, base_row, mode, v1, v2, v3, a.c_str(), na, b.c_str(), nb, status);
    if (status != 0) plot_one(0, band);
    return;
  }
  int mode = v1;
  if (mode == 1) {
    vm::INFORM("TRANSPARENT mode not supported for plotting");
    vm::INFORM("Plotting image in OPAQUE mode");
    mode = 2;
  }
  plot_one(mode, band);
}

void IMGRPL(const int& mode, const int& channel, const double* r, const int& fill, int& status) {
  status = 0;
  const std::string blank(128, ' ');
  if (mode == 0) {
    int st = 0;
    IMGSKP(channel, st);
    if (st < 0) status = -1;
    return;
  }
  if (mode == 2 || mode == 3) {
    int device_mode = 0;
    IMGBEG(device_mode);
    int pos = 0;
    if (mode == 3 && vok::cpposC(channel, &pos) != 0) {
      status = -1;
      return;
    }
    int st = 0;
    IMGDES(channel, st);
    if (st != 0) {
      status = -1;
      return;
    }
    if (mode == 2) return;
    if (vok::cprewC(channel, pos) != 0) {
      status = -1;
      return;
    }
  }
  const int display_mode = fill != 0 ? 3 : 0;
  double w[6] = {0, 0, 0, 0, 0, 0};
  int st = 0;
  IMGTRN(channel, w, st);
  if (st == -2) {
    status = -2;
    return;
  }
  if (st < 0) {
    vm::MESRTN("IMGRPL");
    vm::NONFTL("Unable to determine image to world transformation");
    status = -2;
    return;
  }
  double box[4];
  if (st == 1) {
    // A draped image is not drawn: its records are passed over.
    IMGBOX(channel, box, st);
    int rows = 0, cols = 0;
    if (st == 0) IMGSIZ(channel, rows, cols, st);
    status = st == 0 ? 0 : -1;
    return;
  }
  IMGBOX(channel, box, st);
  if (st != 0) {
    vm::MESRTN("IMGRPL");
    vm::NONFTL("Unable to determine image to world transformation");
    status = -2;
    return;
  }
  mc::Matrix kernel{}, p{};
  int base_row = 0;
  std::array<int, 4> window{};
  mc::TRNRS2(kernel, p, base_row, window);
  const mc::Matrix wm{w[0], w[1], w[2], w[3], w[4], w[5]}, rm{r[0], r[1], r[2], r[3], r[4], r[5]};
  mc::Matrix d{}, t{};
  mc::MMULT(wm, rm, d);
  mc::MMULT(d, p, t);
  const int band = channel, type = 100, zero = 0, flag = 0;
  int drawn = 0;
  // A drawing refused before the image was opened leaves the group's size,
  // colour and row records unread: they are passed over below, so that the
  // replay does not take them for drawing records.
  int group_rest = -1;
  if (vok::cpposC(channel, &group_rest) != 0) group_rest = -1;
  switch (mode) {
    case 5: {
      int rows = 0, cols = 0;
      IMGSIZ(channel, rows, cols, st);
      if (st != 0) {
        vm::MESRTN("IMGRPL");
        vm::NONFTL("Unable to determine image size");
        status = -2;
        return;
      }
      int visible = 0;
      IMGVIS(t.data(), window.data(), rows, cols, visible);
      if (visible) PICMCH(1);
      return;
    }
    case 1:
    case 3:
      IMGDSP(type, "GRA", flag, band, display_mode, zero, zero, t.data(), window.data(), blank, blank, drawn);
      break;
    case 4:
      IMGPLT(type, "GRA", flag, band, zero, zero, zero, t.data(), base_row, window.data(), blank, blank, drawn);
      break;
    default: drawn = 0; break;
  }
  status = drawn != 0 ? -3 : 0;
  int now = -1;
  if (drawn != 0 && group_rest >= 0 && vok::cpposC(channel, &now) == 0 && now == group_rest) {
    int rows = 0, cols = 0;
    IMGSIZ(channel, rows, cols, st);
  }
}

void install_image_replay() { set_image_replay(IMGRPL); }

}  // namespace vp
