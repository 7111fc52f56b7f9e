// The cell-layer display entries: one per grid-like type for one band and
// for three, each owning its image context from the open to the close, and
// their callable forms. The images are opened by type, grids and ADRG
// images through the readers handed to the image context; the grid
// library's input mode is chosen for the rectangle reads.
#include <cstring>
#include <memory>
#include <string>

#include "imgdisp/cell_display.hpp"
#include "imgdisp/display.hpp"
#include "messages.hpp"
#include "vmbase/dirservices.hpp"
#include "vplib/grid_readers.hpp"
#include "voklib/imginf.hpp"

namespace vp {
namespace {

struct Request {
  const char* path;
  int type, dev_col, dev_row, width, height;
  double x_scale, y_scale, start_col, start_row;
  int mode, band, red, green, blue;
  const char *option1, *option2;
};

// The grid and ADRG readers handed to the image context's opens, window and
// closes for one entry call when no caller has handed them over, and taken
// back after it.
class GridReadersScope {
 public:
  GridReadersScope() : handed_(grid_image_readers() == nullptr) {
    if (handed_) install_grid_images();
  }
  ~GridReadersScope() {
    if (handed_) set_grid_image_readers(nullptr);
  }
  GridReadersScope(const GridReadersScope&) = delete;
  GridReadersScope& operator=(const GridReadersScope&) = delete;

 private:
  bool handed_;
};

// The open by type with open kind 1 (display use).
int open_image(ImageContext& ctx, const Request& q, bool bands) {
  return bands ? img_open_bands(ctx, q.path, q.type, q.red, q.green, q.blue, 1, q.option1, q.option2)
               : img_open(ctx, q.path, q.type, q.band, 1, q.option1, q.option2);
}

// The context of one entry call: released on every way out.
class Session {
 public:
  Session(int type, bool bands) : type_(type), bands_(bands) {}
  ~Session() { release(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  void release() {
    if (!ctx) return;
    if (bands_) {
      cell_free_band_buffers(*ctx);
      cell_free_band_tiles(*ctx);
    } else {
      cell_free_buffers(*ctx);
      cell_free_tiles(*ctx);
    }
    bands_ ? img_close_bands_file(*ctx) : img_close_file(*ctx);
    if (type_ == 12 && !drawing_failed) vok::imagine_stub_layer_end();
    ctx.reset();
  }
  std::unique_ptr<ImageContext> ctx = std::make_unique<ImageContext>();
  bool layer_begun = false, drawing_failed = false;

 private:
  int type_;
  bool bands_;
};

int display(const Request& q, bool bands) {
  const GridReadersScope readers;
  Session s(q.type, bands);
  if (!s.ctx) return -1;
  ImageContext& ctx = *s.ctx;
  if (open_image(ctx, q, bands) < 0) return -1;
  if (q.type == 10 && (bands ? grid_choose_io_bands(ctx) : grid_choose_io(ctx)) < 0) return -1;
  int mode = q.mode;
  if (!bands) mode = cell_display_mode(ctx, q.path, q.type, mode, q.option2);
  if (img_setup_display_depth(ctx, q.type == 10 && !bands ? 0 : mode) < 0) return -1;
  if (img_set_window(ctx, q.type, q.dev_col, q.dev_row, q.width, q.height, q.x_scale, q.y_scale, q.start_col,
                     q.start_row) == -1)
    return 1;
  if (cell_tiles_setup(ctx, q.x_scale, q.y_scale) < 0) return 1;
  if (q.type == 12) {
    s.layer_begun = true;
    if (vok::imagine_stub_layer_begin() < 0) return -1;
  } else if ((bands ? cell_alloc_band_buffers(ctx, q.type, q.x_scale, q.y_scale)
                    : cell_alloc_buffers(ctx, q.type, q.x_scale, q.y_scale)) < 0) {
    return -1;
  }
  if ((bands ? cell_alloc_band_tiles(ctx, 's') : cell_alloc_tiles(ctx, 's')) < 0) return -1;
  if (cell_create_tile_block(ctx, mode) < 0) return -1;
  const int keep = mode == 1 ? 1 : 0;
  if (bands) {
    if (img_setup_rgb_colours(ctx, keep) < 0) return -1;
    cell_select_rgb_converter(ctx);
  } else {
    if (img_setup_colours(ctx, keep) < 0) return -1;
    cell_select_converter(ctx, q.type == 10 ? 0 : keep);
  }
  const int flag = bands ? 1 : 0;
  int drawn = -1;
  switch (q.type) {
    case 10: drawn = cell_draw_grid(ctx, q.x_scale, q.y_scale, 0, 0, mode, flag); break;
    case 13: drawn = cell_draw_adrg_tiles(ctx, q.x_scale, q.y_scale, 0, 0, mode, flag); break;
    default: drawn = cell_draw_imagine_tiles(ctx, q.x_scale, q.y_scale, 0, 0, mode, flag); break;
  }
  if (drawn == -1) {
    s.drawing_failed = true;
    inform_text("Error in cell layer data");
    return -1;
  }
  return 1;
}

int one(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale, double y_scale,
        double start_col, double start_row, int mode, int band, const char* option1, const char* option2) {
  return display({path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, band, 0, 0,
                  0, option1, option2},
                 false);
}

int three(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale, double y_scale,
          double start_col, double start_row, int mode, int red, int green, int blue, const char* option1,
          const char* option2) {
  return display({path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, 0, red,
                  green, blue, option1, option2},
                 true);
}

bool text_of(const char* text, int length, std::string& out) {
  if (length > 128) return false;
  out = text && length > 0 ? vm::f772cee(vm::CFStr(text, length)) : std::string();
  return true;
}

struct Texts {
  std::string path, option1, option2;
  bool ok = false;
  Texts(const char* p, int pn, const char* o1, int n1, const char* o2, int n2) {
    ok = text_of(p, pn, path) && text_of(o1, n1, option1) && text_of(o2, n2, option2);
  }
};

}  // namespace

int cell_display_mode(ImageContext& ctx, const char* path, int type, int mode, const char* option_text2) {
  if (type == 12 && ctx.bits == 1 && (mode == 1 || mode == 2)) {
    inform_text("OPAQUE and TRANSPARENT options are not supported on Imagine");
    return 0;
  }
  return img_apply_mono_option(ctx, path, type, mode, option_text2) < 0 ? 0 : mode;
}

int cell_display_grid(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                      double y_scale, double start_col, double start_row, int mode, int band, const char* option_text1,
                      const char* option_text2) {
  return one(path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, band,
             option_text1, option_text2);
}
int cell_display_adrg(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                      double y_scale, double start_col, double start_row, int mode, int band, const char* option_text1,
                      const char* option_text2) {
  return one(path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, band,
             option_text1, option_text2);
}
int cell_display_imagine(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                         double y_scale, double start_col, double start_row, int mode, int band,
                         const char* option_text1, const char* option_text2) {
  return one(path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, band,
             option_text1, option_text2);
}
int cell_display_grid_bands(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                            double y_scale, double start_col, double start_row, int mode, int red_band, int green_band,
                            int blue_band, const char* option_text1, const char* option_text2) {
  return three(path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, red_band,
               green_band, blue_band, option_text1, option_text2);
}
int cell_display_adrg_bands(const char* path, int type, int dev_col, int dev_row, int width, int height, double x_scale,
                            double y_scale, double start_col, double start_row, int mode, int red_band, int green_band,
                            int blue_band, const char* option_text1, const char* option_text2) {
  return three(path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, red_band,
               green_band, blue_band, option_text1, option_text2);
}
int cell_display_imagine_bands(const char* path, int type, int dev_col, int dev_row, int width, int height,
                               double x_scale, double y_scale, double start_col, double start_row, int mode,
                               int red_band, int green_band, int blue_band, const char* option_text1,
                               const char* option_text2) {
  return three(path, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row, mode, red_band,
               green_band, blue_band, option_text1, option_text2);
}

namespace {

using OneEntry = int(const char*, int, int, int, int, int, double, double, double, double, int, int, const char*,
                     const char*);
using BandsEntry = int(const char*, int, int, int, int, int, double, double, double, double, int, int, int, int,
                       const char*, const char*);

// A callable form: the texts from their lengths, then the entry; status -1
// when a text cannot be had or the entry fails.
void one_form(OneEntry* entry, const char* path, const int& path_length, const int& type, const int& dev_col,
              const int& dev_row, const int& width, const int& height, const float& x_scale, const float& y_scale,
              const float& start_col, const float& start_row, const int& mode, const int& band, const char* option1,
              const int& option1_length, const char* option2, const int& option2_length, int& status) {
  status = 0;
  const Texts t(path, path_length, option1, option1_length, option2, option2_length);
  if (!t.ok || entry(t.path.c_str(), type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row,
                     mode, band, t.option1.c_str(), t.option2.c_str()) < 0)
    status = -1;
}
void bands_form(BandsEntry* entry, const char* path, const int& path_length, const int& type, const int& dev_col,
                const int& dev_row, const int& width, const int& height, const float& x_scale, const float& y_scale,
                const float& start_col, const float& start_row, const int& mode, const int& red_band,
                const int& green_band, const int& blue_band, const char* option1, const int& option1_length,
                const char* option2, const int& option2_length, int& status) {
  status = 0;
  const Texts t(path, path_length, option1, option1_length, option2, option2_length);
  if (!t.ok || entry(t.path.c_str(), type, dev_col, dev_row, width, height, x_scale, y_scale, start_col, start_row,
                     mode, red_band, green_band, blue_band, t.option1.c_str(), t.option2.c_str()) < 0)
    status = -1;
}

}  // namespace

void CELL_DISPLAY_GRID_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                         const int& dev_row, const int& width, const int& height, const float& x_scale,
                         const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                         const int& band, const char* option1, const int& option1_length, const char* option2,
                         const int& option2_length, int& status) {
  one_form(cell_display_grid, path, path_length, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col,
           start_row, mode, band, option1, option1_length, option2, option2_length, status);
}
void CELL_DISPLAY_ADRG_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                         const int& dev_row, const int& width, const int& height, const float& x_scale,
                         const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                         const int& band, const char* option1, const int& option1_length, const char* option2,
                         const int& option2_length, int& status) {
  one_form(cell_display_adrg, path, path_length, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col,
           start_row, mode, band, option1, option1_length, option2, option2_length, status);
}
void CELL_DISPLAY_IMAGINE_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                            const int& dev_row, const int& width, const int& height, const float& x_scale,
                            const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                            const int& band, const char* option1, const int& option1_length, const char* option2,
                            const int& option2_length, int& status) {
  one_form(cell_display_imagine, path, path_length, type, dev_col, dev_row, width, height, x_scale, y_scale, start_col,
           start_row, mode, band, option1, option1_length, option2, option2_length, status);
}
void CELL_DISPLAY_GRID_BANDS_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                               const int& dev_row, const int& width, const int& height, const float& x_scale,
                               const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                               const int& red_band, const int& green_band, const int& blue_band, const char* option1,
                               const int& option1_length, const char* option2, const int& option2_length, int& status) {
  bands_form(cell_display_grid_bands, path, path_length, type, dev_col, dev_row, width, height, x_scale, y_scale,
             start_col, start_row, mode, red_band, green_band, blue_band, option1, option1_length, option2,
             option2_length, status);
}
void CELL_DISPLAY_ADRG_BANDS_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                               const int& dev_row, const int& width, const int& height, const float& x_scale,
                               const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                               const int& red_band, const int& green_band, const int& blue_band, const char* option1,
                               const int& option1_length, const char* option2, const int& option2_length, int& status) {
  bands_form(cell_display_adrg_bands, path, path_length, type, dev_col, dev_row, width, height, x_scale, y_scale,
             start_col, start_row, mode, red_band, green_band, blue_band, option1, option1_length, option2,
             option2_length, status);
}
void CELL_DISPLAY_IMAGINE_BANDS_F(const char* path, const int& path_length, const int& type, const int& dev_col,
                                  const int& dev_row, const int& width, const int& height, const float& x_scale,
                                  const float& y_scale, const float& start_col, const float& start_row, const int& mode,
                                  const int& red_band, const int& green_band, const int& blue_band, const char* option1,
                                  const int& option1_length, const char* option2, const int& option2_length,
                                  int& status) {
  bands_form(cell_display_imagine_bands, path, path_length, type, dev_col, dev_row, width, height, x_scale, y_scale,
             start_col, start_row, mode, red_band, green_band, blue_band, option1, option1_length, option2,
             option2_length, status);
}

}  // namespace vp
