// The last stage of the image display on the canvas: the display depth and
// its row packer, the window-system image block that packed rows reach the
// canvas through, and the drawing loop that reads each image row once and
// puts it on the canvas as often as vertical enlargement requires.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "driver/canvas.hpp"
#include "driver/image.hpp"
#include "imgdisp/display.hpp"
#include "messages.hpp"
#include "vmbase/interrupt.hpp"

namespace vp {

namespace {

constexpr std::uint32_t kWhite = 16777215;

// The drawing state of the one display that runs at a time.
struct DrawState {
  int depth = 32;
  std::uint32_t fill = kWhite;
  int mode = 0;
  bool one_bit = false, transparent = false;
  std::uint32_t foreground = 0;
  float x_scale = 1, y_scale = 1;
  int device_row = 0, next_row = 0, last_read = 0, rows_done = 0;
};

DrawState& ds() {
  static DrawState s;
  return s;
}

OutputMirror& mirror() {
  static OutputMirror m;
  return m;
}

void destroy_block(void* block) { wsys::ImageDestroy(static_cast<wsys::ImageBlock*>(block)); }

wsys::ImageBlock* block_of(const ImageContext& ctx) { return static_cast<wsys::ImageBlock*>(ctx.device_image); }

int row_words(int pixels, int depth) {
  return static_cast<int>((std::int64_t(depth) * (pixels > 0 ? pixels : 0) + 31) / 32);
}

// An image block of `width` x `rows` over `pixels`, owned by the context.
int make_block(ImageContext& ctx, int words, int rows, const void* pixels) {
  const std::int64_t width = std::int64_t(words) * 32 / ctx.pack_depth;
  if (width < 1 || width > 32767 || rows < 1 || rows > 32767) return -1;
  wsys::ImageBlock* block = nullptr;
  const int status = wsys::ImageCreate(static_cast<std::int16_t>(width), static_cast<std::int16_t>(rows), block);
  if ((status & 0xFFFF) != 1 || !block) return -1;
  ctx.device_image = block;
  ctx.free_device_image = destroy_block;
  wsys::ImageSetPixels(block, pixels);
  return 1;
}

// Releases a block made before (a second set-up of one context).
void drop_device(ImageContext& ctx) { img_free_device(ctx); }

struct Interrupt {
  Interrupt() { vm::BRKSET(); }
  ~Interrupt() { vm::BRKCLR(); }
  Interrupt(const Interrupt&) = delete;
  Interrupt& operator=(const Interrupt&) = delete;
};

void put_row(const ImageContext& ctx, int device_row, bool masked, std::uint32_t colour) {
  win32::RECT rect{ctx.dev_col0, device_row, ctx.dev_col0 + ctx.out_cols, device_row + 1};
  img_mirror_box(rect.left, rect.top, rect.right, rect.bottom);
  wsys::ImageBlock* block = block_of(ctx);
  if (masked) {
    wsys::ImagePutRowsTransparent(block, rect, 0, colour);
    wsys::ImagePutRows(block, rect, 1);
  } else {
    wsys::ImagePutRows(block, rect, 0);
  }
}

void pack(ImageContext& ctx) {
  if (ctx.cur_out_row2 && ctx.packed_row)
    img_pack_values(ctx, ctx.cur_out_row2, reinterpret_cast<std::uint32_t*>(ctx.packed_row.get()), ctx.out_cols);
}

}  // namespace

void draw_pass_hook(int, int, std::uint32_t) {}

void img_set_output_mirror(const OutputMirror& m) { mirror() = m; }

const OutputMirror& img_output_mirror() { return mirror(); }

void img_mirror_box(int& left, int& top, int& right, int& bottom) {
  const OutputMirror& m = mirror();
  // sum + 1 - v, held within int range.
  const auto across = [](int sum, int v) {
    return static_cast<int>(std::clamp(std::int64_t(sum) + 1 - v, std::int64_t(-2147483646), std::int64_t(2147483645)));
  };
  if (m.cols) {
    const int l = left;
    left = across(m.col_sum, right);
    right = across(m.col_sum, l);
  }
  if (m.rows) {
    const int t = top;
    top = across(m.row_sum, bottom);
    bottom = across(m.row_sum, t);
  }
}

void img_pack_values(const ImageContext& ctx, const std::uint32_t* values, std::uint32_t* out, int count) {
  if (!ctx.pack_row || !values || !out || count < 1) return;
  if (!mirror().cols) {
    ctx.pack_row(values, out, count);
    return;
  }
  // The columns right to left (a row is at most 32767 values: the widest
  // image block).
  const std::vector<std::uint32_t> reversed(std::make_reverse_iterator(values + count),
                                            std::make_reverse_iterator(values));
  ctx.pack_row(reversed.data(), out, count);
}

int transparent_rop() { return ds().depth == 1 ? -1 : 15597702; }

std::uint32_t background_colour() { return wsys::IsCanvasBlack() ? 0 : kWhite; }

std::uint32_t fill_colour() { return kWhite; }

int img_setup_display_depth(ImageContext& ctx, int) {
  const int depth = wsys::GetDisplayDepth();
  ds().depth = depth;
  ctx.device_depth = ctx.colour_depth = depth;
  ds().fill = kWhite;
  ctx.pack_depth = ctx.colour_depth;
  ctx.pack_device_depth = ctx.device_depth;
  ctx.pack_row = pack_row_for_depth(ctx.pack_depth);
  if (!ctx.pack_row) {
    inform_text(std::to_string(depth) + "-bit displays not supported\n");
    return -1;
  }
  drop_device(ctx);
  return 1;
}

int img_create_device_row(ImageContext& ctx, int) {
  if (ctx.pack_depth <= 0) return -1;
  drop_device(ctx);
  const int words = row_words(ctx.out_cols, ctx.pack_depth);
  ctx.packed_row = vok::img_calloc(static_cast<std::size_t>(words > 0 ? words : 1), 4);
  if (!ctx.packed_row) return -1;
  return make_block(ctx, words, 1, ctx.packed_row.get());
}

int img_create_device_block(ImageContext& ctx, int, int width, int rows) {
  if (ctx.pack_depth <= 0 || rows < 1) return -1;
  drop_device(ctx);
  const int words = row_words(width, ctx.pack_depth);
  ctx.packed_block = vok::img_calloc(static_cast<std::size_t>(words) * static_cast<std::size_t>(rows), 4);
  if (!ctx.packed_block) return -1;
  ctx.packed_block_rows = rows;
  return make_block(ctx, words, rows, ctx.packed_block.get());
}

int img_draw(ImageContext& ctx, double x_scale, double y_scale, int mode) {
  img_draw_begin(ctx, x_scale, y_scale, mode);
  return img_draw_loop(ctx);
}

int img_draw_begin(ImageContext& ctx, double x_scale, double y_scale, int mode) {
  DrawState& s = ds();
  s.x_scale = static_cast<float>(x_scale);
  s.y_scale = static_cast<float>(y_scale);
  s.mode = mode;
  if (mode == 3) {
    img_fill_area(ctx);
    return 0;
  }
  s.one_bit = ctx.bits == 1;
  s.transparent = s.one_bit && mode == 1;
  if (s.transparent && transparent_rop() < 0) s.transparent = false;
  s.foreground = 0;
  if (s.one_bit && ctx.colour_lut && ctx.colour_lut_count > 1)
    s.foreground = reinterpret_cast<const std::uint32_t*>(ctx.colour_lut.get())[1];
  draw_pass_hook(mode, s.one_bit ? 1 : 0, s.foreground);
  s.device_row = ctx.dev_row0;
  s.next_row = ctx.first_row;
  s.rows_done = 0;
  return 0;
}

int img_draw_loop(ImageContext& ctx) {
  DrawState& s = ds();
  if (s.mode == 3) return 0;
  if (!ctx.read_row || !block_of(ctx)) return -1;
  const Interrupt interrupt;
  const auto next_image_row = [&] {
    const double next = static_cast<float>(ctx.first_row) + ctx.row_frac + s.rows_done / s.y_scale + 0.5f;
    return static_cast<int>(std::clamp(next, -2147483646.0, 2147483645.0));
  };
  while (s.rows_done < ctx.out_rows) {
    const int row = s.next_row;
    s.last_read = row;
    if (row > ctx.last_row) return 0;
    if (ctx.read_row(ctx, row) == -1) return -1;
    ctx.remap_row(ctx);
    ctx.stretch_row(ctx);
    ctx.to_device_row(ctx);
    if (ctx.has_colour_row) ctx.colour_row(ctx, s.rows_done);
    else ctx.cur_out_row2 = ctx.cur_out_row;
    pack(ctx);
    put_row(ctx, s.device_row, s.transparent, s.foreground);
    if (vm::QBREAK()) return 0;
    ++s.device_row;
    ++s.rows_done;
    s.next_row = next_image_row();
    while (s.next_row == s.last_read && s.rows_done < ctx.out_rows) {
      // The same image row again: a quantised row is dithered anew so that
      // the pattern follows the device rows.
      if (ctx.has_colour_row) {
        ctx.colour_row(ctx, s.rows_done);
        pack(ctx);
      }
      put_row(ctx, s.device_row, s.transparent, s.foreground);
      if (vm::QBREAK()) return 0;
      ++s.device_row;
      ++s.rows_done;
      s.next_row = next_image_row();
    }
  }
  return 0;
}

int img_fill_area(ImageContext& ctx) {
  draw_pass_hook(0, 0, 0);
  if (!ctx.cur_out_row || !block_of(ctx)) return 0;
  const Interrupt interrupt;
  const std::uint32_t background = background_colour();
  for (int k = 0; k < ctx.out_cols; ++k) ctx.cur_out_row[k] = background;
  if (ctx.pack_row && ctx.packed_row)
    ctx.pack_row(ctx.cur_out_row, reinterpret_cast<std::uint32_t*>(ctx.packed_row.get()), ctx.out_cols);
  for (int i = 0; i < ctx.out_rows; ++i) {
    put_row(ctx, ctx.dev_row0 + i, false, 0);
    if (vm::QBREAK()) break;
  }
  return 0;
}

}  // namespace vp
