/*
 * Prints the outlines of a Type 1 font's characters as text, in font units. The printing callbacks
 * are put into the rasterizer's shared fs_state.sink while the codes are run, and the sink found
 * there is put back before the font is unloaded and its block freed. The drawing callbacks share
 * the last point reached.
 */
#include "font_type1.hpp"

#include <type_traits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "font_resident.hpp"
#include "vplib/rasterizer/front.hpp"
#include "vplib/rasterizer/type1.hpp"

namespace vokdev_font {

namespace {

std::int32_t last_x = 0, last_y = 0;

int begin_char(const vp::fr::CharRequest&) { return 0; }
int end_char(int) { return 0; }
void begin_contour(int) {}
void end_contour() {}
int move_to(std::int32_t x, std::int32_t y) {
  std::printf("M %d %d\n", x, y);
  last_x = x, last_y = y;
  return 0;
}
int line_to(std::int32_t x, std::int32_t y) {
  // A line to the point already reached is dropped: after "M 5 5", a line to 5 5 prints nothing.
  if (x == last_x && y == last_y) return 0;
  std::printf("L %d %d\n", x, y);
  last_x = x, last_y = y;
  return 0;
}
int cubic_to(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3, std::int32_t y3) {
  std::printf("C %d %d %d %d %d %d\n", x1, y1, x2, y2, x3, y3);
  last_x = x3, last_y = y3;
  return 0;
}

}  // namespace

int type1_units(const std::vector<std::string>& a) {
  if (a.size() < 4) return 2;
  using namespace vp::fr;
  fr_pool_init();
  fs_t1_install();
  void* slot = fr_buffer_alloc(kOpenFontBytes);
  if (!slot) return 1;
  static_assert(std::is_trivially_destructible_v<OpenFont>, "a record in a memory block is never destroyed");
  auto* font = new (slot) OpenFont{};
  font->kind = 0x1000;
  font->by_name = true;
  if (int st = fs_t1_load(a[1].c_str(), *font)) {
    std::printf("status %d\n", st);
    fr_buffer_free(font);
    return 1;
  }
  const OutlineSink keep = fs_state.sink;
  fs_state.sink = OutlineSink{begin_char, end_char, begin_contour, end_contour, move_to, line_to, nullptr, cubic_to};
  int rc = 0;
  for (std::size_t i = 3; i < a.size(); ++i) {
    // Codes start at the fourth argument; a[2] is not looked at here.
    const auto u = static_cast<std::uint32_t>(std::strtoul(a[i].c_str(), nullptr, 0));
    std::int32_t adv = 0;
    std::printf("glyph %u\n", u);
    // The sink prints during this call, so the M, L and C lines come between "glyph" and "adv".
    const int st = fs_t1_font_units_outline(*font, char_number(u), adv);
    if (st) {
      std::printf("status %d\n", st);
      rc = 1;
      continue;
    }
    std::printf("adv %d\n", adv);
  }
  fs_state.sink = keep;
  fs_t1_unload(*font);
  fr_buffer_free(font);
  return rc;
}

}  // namespace vokdev_font
