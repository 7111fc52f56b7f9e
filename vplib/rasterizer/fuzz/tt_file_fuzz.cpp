// TrueType font files: the reader's image, the style flags, table access
// over every directory entry of the image and glyph data reads across glyf;
// then the scaler over the image: the font opened, sized upright and
// rotated, characters mapped and glyphs built with and without hinting.
// Input that is no font file is also run by the interpreter straight away:
// its first half as a font program, the rest as a glyph program over a
// small glyph and twilight zone.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.hpp"
#include "vplib/rasterizer/truetype.hpp"
#include "vplib/rasterizer/tt_glyph.hpp"
#include "tt_interp.hpp"

namespace {

using namespace vp::fr;

void scale_and_build(OpenFont& font) {
  TtClientRecord client;
  TtScalerReport report;
  std::vector<std::uint64_t> blocks[5];
  auto block = [&](int i, std::uint32_t size) {
    blocks[i].assign(size / 8 + 1, 0);
    client.blocks[i] = blocks[i].data();
  };
  if (fs_tt_open_scaler(&client, &report)) return;
  block(0, report.sizes[0]);
  block(1, report.sizes[1]);
  if (fs_tt_init_scaler(&client, &report)) return;
  client.table_access = fs_tt_table_access;
  client.table_release = fs_tt_table_release;
  client.read_glyph_data = fs_tt_read_glyph_data;
  client.release_glyph_data = fs_tt_release_glyph_data;
  client.user = &font;
  client.platform = 3;
  client.encoding = 1;
  if (fs_tt_new_font(&client, &report)) {
    client.platform = 0xFFFF;
    if (fs_tt_new_font(&client, &report)) return;
  }
  // Work blocks past a few megabytes are left to the client's budget.
  if (report.sizes[3] > (8u << 20) || report.sizes[4] > (8u << 20)) return;
  block(3, report.sizes[3]);
  block(4, report.sizes[4]);
  const std::int32_t matrices[][9] = {{12 << 16, 0, 0, 0, 12 << 16, 0, 0, 0, 0x40000000},
                                      {34000, 20000, -20000, 34000, 0, 0, 0, 0, 0x40000000}};
  for (const auto& m : matrices) {
    client.transform = m;
    if (fs_tt_new_transform(&client, &report)) continue;
    for (std::uint32_t code : {0x20u, 0x41u, 0xC5u, 0x3000u}) {
      client.code = static_cast<std::uint16_t>(code);
      if (fs_tt_map_char(&client, &report) == 0) fs_tt_build_glyph(&client, &report, true);
    }
    for (std::uint16_t g = 0; g < 24; ++g) {
      client.code = 0xFFFF;
      client.glyph = g;
      if (fs_tt_map_char(&client, &report)) break;
      for (bool hinting : {false, true})
        if (fs_tt_build_glyph(&client, &report, hinting) == 0) fs_tt_glyph_metrics(&client, &report);
    }
  }
}

// A zone of n points (the last four phantoms) and one contour over them.
struct Zone {
  std::vector<std::int32_t> v[6];
  std::vector<std::uint8_t> touch, on, orientation;
  std::vector<std::uint16_t> starts, ends;
  TtElement el;
  explicit Zone(std::uint32_t n) : touch(n), on(n, 1), orientation(2), starts(2), ends(2) {
    for (int i = 0; i < 6; ++i) v[i].assign(n, 0);
    for (std::uint32_t p = 0; p < n; ++p) {
      v[0][p] = v[2][p] = v[4][p] = static_cast<std::int32_t>(37 * p % 23) * 64;
      v[1][p] = v[3][p] = v[5][p] = static_cast<std::int32_t>(53 * p % 29) * 64;
    }
    el.ox_unscaled = v[0].data(), el.oy_unscaled = v[1].data(), el.ox = v[2].data(), el.oy = v[3].data();
    el.x = v[4].data(), el.y = v[5].data(), el.touch = touch.data(), el.on_curve = on.data();
    el.starts = starts.data(), el.ends = ends.data(), el.orientation = orientation.data();
    el.points = el.point_capacity = n;
    ends[0] = static_cast<std::uint16_t>(n / 2 - 1), starts[1] = static_cast<std::uint16_t>(n / 2);
    ends[1] = static_cast<std::uint16_t>(n > 4 ? n - 5 : 0);
    el.contours = el.contour_capacity = 2;
  }
};

void run_programs(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int32_t> stack(256), storage(16), cvt(16, 64);
  TtDefinition functions[16], instructions[4];
  std::vector<std::uint8_t> interp(kTtInterpBlockSize);
  Zone twilight(8), glyph(16);
  fs_tt_init_interpreter(interp.data());
  TtGlobalState gs;
  gs.stack = stack.data(), gs.stack_size = 256;
  gs.storage = storage.data(), gs.storage_size = 16;
  gs.cvt = cvt.data(), gs.cvt_size = 16;
  gs.functions = functions, gs.function_count = 16;
  gs.instructions = instructions, gs.instruction_capacity = 4;
  gs.interp_block = interp.data();
  gs.ppem = 12, gs.point_size = 12, gs.ppem16 = 12 << 16;
  gs.scaling = fs_tt_choose_scaling(12 << 16, 1000);
  fs_tt_default_graphics_state(gs.default_gs);
  gs.gs = gs.default_gs;
  TtElement zones[2] = {twilight.el, glyph.el};
  const std::size_t half = size / 2;
  gs.programs[1] = {data, half};
  gs.context = 1;
  fs_tt_execute(zones, data, data + half, gs);
  gs.context = 0;
  gs.gs = gs.default_gs;
  fs_tt_execute(zones, data + half, data + size, gs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInputFile input(data, size, "raster-tt-file-fuzz");
  if (input.path().empty()) return 0;
  fr_pool_init();
  OpenFont font;
  TtFontFile file;
  font.kind_data = &file;
  font.fd = ::open(input.path().c_str(), O_RDONLY);
  if (font.fd < 0) return 0;
  if (fs_tt_read_image(font.fd, file) == 0) {
    volatile std::uint32_t sum = fs_tt_style_flags(file);
    const std::uint32_t n = static_cast<std::uint32_t>(file.image[4] << 8 | file.image[5]);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* e = file.image + 12 + 16 * i;
      const std::uint32_t offset = static_cast<std::uint32_t>(e[8] << 24 | e[9] << 16 | e[10] << 8 | e[11]);
      const std::uint32_t length = static_cast<std::uint32_t>(e[12] << 24 | e[13] << 16 | e[14] << 8 | e[15]);
      if (const std::uint8_t* t = fs_tt_table_access(&font, offset, length); t && length) sum = sum + t[length - 1];
    }
    for (std::uint32_t at : {0u, file.glyf_length / 2, file.glyf_length}) {
      void* block = nullptr;
      if (const std::uint8_t* g = fs_tt_read_glyph_data(&font, 0, at, 16, &block)) sum = sum + g[15];
      fs_tt_release_glyph_data(block);
    }
    scale_and_build(font);
    fs_tt_free_image(file);
  } else {
    run_programs(data, size);
  }
  ::close(font.fd);
  return 0;
}
