// Hardcopy row output: the window's rows read once, converted and sent to
// the current hardcopy driver in bands of 16 rows, either at the driver's
// image resolution (reducing: some cells smaller than one output value) or
// a row per image row for the driver to enlarge.
//
// The driver takes rows upwards from a base row: a band whose top device row
// is y goes to base_row - y.
//
// A mirrored image (img_output_mirror) goes where the mirror puts it: each
// row's values right to left when the columns are mirrored; when the rows
// are, the bands are kept until the last and then sent last first, each
// row's order reversed, since the driver takes an image's rows from the top
// and the readers give them from the first.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "imgdisp/display.hpp"
#include "messages.hpp"
#include "vmbase/interrupt.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"

namespace vp {

namespace {

constexpr int kBandRows = 16;

// An image position from a double, held within int range.
int position(double v) { return static_cast<int>(std::clamp(v, -2147483646.0, 2147483645.0)); }

struct HardcopyOutput {
  ImageBegin begin;
  ImageRows rows;
};

HardcopyOutput& output() {
  static HardcopyOutput o;
  return o;
}

void begin_image(int kind, int columns, int rows, int width, int height, int x, int y) {
  if (output().begin) output().begin(kind, columns, rows, width, height, x, y);
  else UPDIMB(kind, columns, rows, width, height, x, y);
}

void send_rows(int x, int y, int width, int height, int columns, int rows, const std::uint32_t* values) {
  const std::span<const std::uint32_t> v(values, static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  if (output().rows) output().rows(x, y, width, height, columns, rows, v);
  else UPDIMG(x, y, width, height, columns, rows, v);
}

// The image as the driver takes it, mirrored or not.
class Output {
 public:
  explicit Output(int base_row) : mirror_(img_output_mirror()), base_row_(base_row) {}

  void begin(int kind, int columns, int rows, int width, int height, int x, int y) {
    place(x, y, width, height);
    begin_image(kind, columns, rows, width, height, x, y);
  }
  // false when the band cannot be kept.
  bool rows(int x, int y, int width, int height, int columns, int rows, const std::uint32_t* values) {
    place(x, y, width, height);
    const std::size_t n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (!mirror_.rows && !mirror_.cols) {
      send_rows(x, y, width, height, columns, rows, values);
      return true;
    }
    try {
      const std::size_t at = kept_.size();
      kept_.insert(kept_.end(), values, values + n);
      if (mirror_.cols)
        for (int r = 0; r < rows; ++r) {
          auto* row = kept_.data() + at + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
          std::reverse(row, row + columns);
        }
      if (!mirror_.rows) {
        send_rows(x, y, width, height, columns, rows, kept_.data() + at);
        kept_.clear();
        return true;
      }
      bands_.push_back({x, y, width, height, columns, rows, at});
    } catch (const std::bad_alloc&) {
      inform_text("Unable to allocate memory");
      return false;
    }
    return true;
  }
  // Sends the kept bands, the last first, each row's order reversed.
  void finish() {
    for (auto band = bands_.rbegin(); band != bands_.rend(); ++band) {
      const std::size_t width = static_cast<std::size_t>(band->columns);
      std::uint32_t* first = kept_.data() + band->at;
      for (int a = 0, b = band->rows - 1; a < b; ++a, --b)
        std::swap_ranges(first + a * width, first + (a + 1) * width, first + b * width);
      send_rows(band->x, band->y, band->width, band->height, band->columns, band->rows, first);
    }
    bands_.clear();
    kept_.clear();
  }

 private:
  struct Band {
    int x, y, width, height, columns, rows;
    std::size_t at;
  };
  // The driver's lower left corner (x, y) of a box of width x height device
  // units where the mirror puts the box. Device row u is the driver's
  // base_row - u.
  void place(int& x, int& y, int width, int height) const {
    if (!mirror_.rows && !mirror_.cols) return;
    int left = x, top = position(double(base_row_) - y - height), right = position(double(x) + width),
        bottom = position(double(base_row_) - y);
    img_mirror_box(left, top, right, bottom);
    x = left;
    y = position(double(base_row_) - bottom);
  }
  OutputMirror mirror_;
  int base_row_;
  std::vector<std::uint32_t> kept_;
  std::vector<Band> bands_;
};

struct Interrupt {
  Interrupt() { vm::BRKSET(); }
  ~Interrupt() { vm::BRKCLR(); }
  Interrupt(const Interrupt&) = delete;
  Interrupt& operator=(const Interrupt&) = delete;
};

// The band buffer: 16 rows of n values.
struct Band {
  ImgMemory memory;
  int n = 0;
  bool allocate(int columns) {
    n = columns > 0 ? columns : 0;
    memory = vok::img_calloc(static_cast<std::size_t>(kBandRows) * static_cast<std::size_t>(n ? n : 1), 4);
    return static_cast<bool>(memory);
  }
  std::uint32_t* data() { return reinterpret_cast<std::uint32_t*>(memory.get()); }
  void put(int row, const std::uint32_t* values) {
    if (values) std::memcpy(data() + std::size_t(row % kBandRows) * std::size_t(n), values, std::size_t(n) * 4);
  }
};

int driver_kind(const ImageContext& ctx, int colour_class) {
  if (cmap_is_black_white(ctx.cmap)) return -1;
  return colour_class == 1 ? 1 : 0;
}

void convert(ImageContext& ctx) {
  ctx.remap_row(ctx);
  ctx.stretch_row(ctx);
}

}  // namespace

void img_set_hardcopy_output(ImageBegin begin, ImageRows rows) {
  output().begin = std::move(begin);
  output().rows = std::move(rows);
}

namespace {

int reduce(ImageContext& ctx, float hx, float hy, int r, int base_row, int kind) {
  const float f = static_cast<float>(1.0 / r);
  if (f > 1) return -1;
  if (f < 1) {
    ctx.out_cols = static_cast<int>(static_cast<float>(ctx.out_cols) * f + 0.5f);
    ctx.out_rows = static_cast<int>(static_cast<float>(ctx.out_rows) * f + 0.5f);
    auto* map = reinterpret_cast<std::uint32_t*>(ctx.col_map.get());
    const auto last = static_cast<std::uint32_t>(ctx.win_cols - 1);
    for (int k = 0; map && k < ctx.out_cols; ++k) {
      const int c = position(k / hx + ctx.col_frac + 0.5);
      map[k] = std::min(static_cast<std::uint32_t>(c > 0 ? c : 0), last);
    }
  }
  Output out(base_row);
  out.begin(kind, ctx.out_cols, ctx.out_rows, r * ctx.out_cols, r * ctx.out_rows, ctx.dev_col0,
            base_row - ctx.dev_row0 - r * ctx.out_rows);
  Band band;
  if (!band.allocate(ctx.out_cols)) return -1;
  const Interrupt interrupt;
  int j = 0, s = ctx.first_row, y = ctx.dev_row0;
  bool stopped = false, kept = true;
  const auto emit = [&](int row) {
    if (row > 0 && row % kBandRows == 0)
      kept = kept && out.rows(ctx.dev_col0, base_row - y, r * ctx.out_cols, r * kBandRows, ctx.out_cols, kBandRows,
                              band.data());
    band.put(row, ctx.cur_out_row2);
    return kept && !vm::QBREAK();
  };
  const auto source_row = [&] { return position(static_cast<float>(ctx.first_row) + ctx.row_frac + j / hy + 0.5f); };
  while (j < ctx.out_rows && !stopped) {
    // Source rows that run out end the image with the rows made so far.
    if (s > ctx.last_row) break;
    if (ctx.read_row(ctx, s) == -1) return -1;
    convert(ctx);
    ctx.to_device_row(ctx);
    if (ctx.has_colour_row) ctx.colour_row(ctx, j);
    else ctx.cur_out_row2 = ctx.cur_out_row;
    // An interrupt stops at the row just emitted, before the next one.
    if (!emit(j)) break;
    ++j, y += r;
    int next = source_row();
    while (next == s && j < ctx.out_rows) {
      if (ctx.has_colour_row) ctx.colour_row(ctx, j);
      if (!emit(j)) {
        stopped = true;
        break;
      }
      ++j, y += r;
      next = source_row();
    }
    s = next;
  }
  if (j > 0 && kept) {
    const int k = j % kBandRows == 0 ? kBandRows : j % kBandRows;
    --y;
    kept = out.rows(ctx.dev_col0, base_row - y, r * ctx.out_cols, r * k, ctx.out_cols, k, band.data());
  }
  if (!kept) return -1;
  out.finish();
  return 0;
}

int enlarge(ImageContext& ctx, double x_scale, double y_scale, int base_row, int kind, int band_flag) {
  ctx.dev_row0 = position(ctx.dev_row0 - (ctx.row_frac + 0.5) * y_scale + 0.5);
  ctx.dev_col0 = position(ctx.dev_col0 - (ctx.col_frac + 0.5) * x_scale + 0.5);
  const int w = position(ctx.win_cols * x_scale + 0.5);
  const int h = position(ctx.win_rows * y_scale + 0.5);
  Output out(base_row);
  out.begin(kind, ctx.win_cols, ctx.win_rows, w, h, ctx.dev_col0, base_row - ctx.dev_row0 - h);
  Band band;
  if (!band.allocate(ctx.win_cols)) return -1;
  const Interrupt interrupt;
  const int width_bits = ctx.bits <= 8 ? 8 : ctx.bits <= 16 ? 16 : 32;
  int i = 0, y = ctx.dev_row0, t = ctx.dev_row0;
  while (i < ctx.win_rows) {
    const int s = ctx.first_row + i;
    if (s > ctx.last_row) break;
    if (ctx.read_row(ctx, s) == -1) return -1;
    convert(ctx);
    if (ctx.has_colour_row) {
      if (band_flag) (width_bits == 8 ? copy_rgb8 : width_bits == 16 ? copy_rgb16 : copy_rgb32)(ctx, ctx.win_cols);
      else (width_bits == 8 ? copy_row8 : width_bits == 16 ? copy_row16 : copy_row32)(ctx, ctx.win_cols);
      ctx.out_cols = ctx.win_cols;
      ctx.colour_row(ctx, i);
    } else {
      if (band_flag) return -1;
      (width_bits == 8    ? lookup_row8
       : width_bits == 16 ? lookup_row16
                          : lookup_row32)(ctx, ctx.cur_out_row2, ctx.win_cols);
    }
    if (i > 0 && i % kBandRows == 0) {
      if (!out.rows(ctx.dev_col0, base_row - y, w, y - t, ctx.win_cols, kBandRows, band.data())) return -1;
      t = y;
    }
    band.put(i, ctx.cur_out_row2);
    if (vm::QBREAK()) break;
    ++i;
    y = position(i * y_scale + ctx.dev_row0 + 0.5);
  }
  if (i > 0) {
    const int k = i % kBandRows == 0 ? kBandRows : i % kBandRows;
    --y;
    if (!out.rows(ctx.dev_col0, base_row - y, w, y - t, ctx.win_cols, k, band.data())) return -1;
  }
  out.finish();
  return 0;
}

}  // namespace

int img_plot_rows(ImageContext& ctx, double x_scale, double y_scale, int base_row, int colour_class, int band_flag) {
  if (!ctx.read_row || !ctx.remap_row || !ctx.stretch_row || !ctx.to_device_row) return -1;
  const int r = imgres_value(0) > 0 ? imgres_value(0) : 1;
  const float hx = static_cast<float>(x_scale / r), hy = static_cast<float>(y_scale / r);
  const int kind = driver_kind(ctx, colour_class);
  int result = 0;
  if (hx >= 1 && hy >= 1) {
    img_clear_direct_mode(ctx);
    result = enlarge(ctx, x_scale, y_scale, base_row, kind, band_flag);
  } else {
    result = reduce(ctx, hx, hy, r, base_row, kind);
  }
  return result == -1 ? -1 : 1;
}

}  // namespace vp
