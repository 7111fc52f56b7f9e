// Type 1 font programs: loading in any of the three stored forms, glyph
// selection with the charstrings fetched from the file, and the
// interpreter through upright, rotated and unhinted transformations, with
// the outline replayed into a sink that only counts; then the same file
// through the rasterizer's front: bitmaps upright and turned, and cubic
// outline records.
#include <type_traits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "fuzz_input.hpp"
#include "vplib/rasterizer/build.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace {

long points = 0;
int begin(const vp::fr::CharRequest&) { return 0; }
int end(int) { return 0; }
void contour(int) {}
void contour_end() {}
int point(std::int32_t, std::int32_t) { return ++points, 0; }
int cubic(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return ++points, 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vp::fr;
  FuzzInputFile input(data, size, "raster-type1-fuzz");
  if (input.path().empty()) return 0;
  fr_pool_init();
  void* slot = fr_buffer_alloc(kOpenFontBytes);
  if (!slot) return 0;
  static_assert(std::is_trivially_destructible_v<OpenFont>, "a record in a memory block is never destroyed");
  auto* font = new (slot) OpenFont{};
  font->kind = 0x1000;
  font->by_name = true;
  if (fs_t1_load(input.path().c_str(), *font) == 0) {
    fs_state.sink = OutlineSink{begin, end, contour, contour_end, point, point, nullptr, cubic};
    // Upright at 24 pixels, rotated by 30 degrees, and a huge size.
    const std::int32_t coefficients[3][4] = {{786, 0, 0, 786}, {681, -393, 393, 681}, {1 << 21, 0, 0, 1 << 21}};
    for (const auto& c : coefficients) {
      fs_t1_setup(*font, c[0], c[1], c[2], c[3]);
      for (std::uint32_t number : {1u, 2u, 14u, 27u, 232u, 1565u, 1592u, 7250u}) {
        if (fs_t1_select_char(*font, number)) continue;
        CharRequest r;
        r.mode = 3;
        if (fs_t1_build_outline(*font, r) == 0) fs_t1_replay_outline(*font, 0, 0);
        fs_t1_advance(*font);
      }
    }
    std::int32_t advance = 0;
    fs_t1_font_units_outline(*font, 2, advance);
    fs_t1_unload(*font);
  }
  fr_buffer_free(font);
  // Through the front.
  const std::string& path = input.path();
  const std::size_t slash = path.rfind('/');
  const std::string dir = path.substr(0, slash), name = path.substr(slash + 1);
  fri_init();
  RasterConfig config;
  config.directory_dir = dir;
  config.font_dir = dir;
  fri_configure(config);
  if (fri_enter() != 0) return 0;
  const struct {
    std::int32_t cos, sin;
    std::uint16_t mode;
  } requests[3] = {{0x10000, 0, 0}, {56756, 32768, 0}, {0x10000, 0, 3}};
  for (const auto& q : requests) {
    FontRequest r;
    r.vsize = r.hsize = 8 * 24;
    r.rot_cos = q.cos;
    r.rot_sin = q.sin;
    r.xres = r.yres = 72;
    r.flags = static_cast<std::uint16_t>(0x80 | 0x1000 | q.mode);
    r.source = name.c_str();
    if (fri_set_font(r) != 0) continue;
    for (std::uint32_t number : {2u, 27u, 232u, 1565u}) {
      CharImage* img = nullptr;
      fri_get_char(number, img, 0);
    }
  }
  fri_exit();
  return 0;
}
