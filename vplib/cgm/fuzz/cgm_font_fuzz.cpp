// Any bytes loaded as a stroke font file, then every character of it
// measured and stroked through a host that records nothing.
#include <cstddef>
#include <cstdint>

#include "vplib/cgm.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInputFile input(data, size, "cgm-font-fuzz");
  if (!input.ok()) return 0;
  vp::cgm::CgmContext ctx;
  int status = 0;
  vp::cgm::load_font_file(ctx.font_slots[0], input.path(), status);
  if (status != 0) return 0;
  ctx.current_font = &ctx.font_slots[0];
  ctx.font_kind = 2;
  ctx.host.slot[25] = [](void*, std::span<vp::cgm::CgmCell>, int& st) { st = 0; };
  ctx.host.slot[23] = [](void*, std::span<vp::cgm::CgmCell>, int& st) { st = 0; };
  ctx.text_rec.height = 10;
  vp::cgm::update_glyph_inputs(ctx, ctx.text_rec, status);
  vp::cgm::glyph_transform(ctx, status);
  double pen[2] = {0, 0};
  int previous = 0;
  for (int code = 0; code < 256; ++code) {
    int left = 0, right = 0, strokes = 0, first = 0;
    vp::cgm::char_metrics(ctx, code, left, right, strokes, first);
    vp::cgm::glyph_advance(ctx, previous, left, pen);
    vp::cgm::draw_glyph_strokes(ctx, strokes, first, pen, status);
    previous = right;
  }
  return 0;
}
