// The engine's entries as the graphics kernel calls them: the kernel sits
// below the engine and reaches it only through the table installed here.
// The engine is opened on the installation's code set and font index the
// first time the kernel asks, when the program has not opened it itself.
#include "vplib/kernel.hpp"
#include "vplib/oftext/oftext.hpp"

namespace vp {

namespace {

bool g_tried = false;

void ready() { of_ready(); }

// The engine's entries of the names the kernel also declares.
using ByReference = void (*)(const int&, int&);
using Direction = void (*)(const int&);

void exists(int font, int& result) {
  ready();
  static_cast<ByReference> (&OFEXIS)(font, result);
}

void direction(int value) { static_cast<Direction> (&OFSALN)(value); }

void select(int font, int& status) {
  ready();
  OFFNTS(font, status);
}

void load(int font, std::string_view name, int& status) { OFLDFN(font, vm::CFStr(name), status); }

void state(int mode, float width, float r1, float r2, const Colour& background, const Colour& text, float resolution,
           float raster_height, float device) {
  OFSSTA(mode, width, r1, r2, background, text, resolution, raster_height, device);
}

void measure(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float slant,
             float angle, float gap, float& length, int& status) {
  ready();
  OFMEAS(codes, n, spacing, height, width, slant, angle, gap, length, status);
}

void text(std::span<const std::int32_t> codes, int n, int spacing, float height, float width, float angle, float slant,
          float gap, float x, float y, float resolution, int& status) {
  ready();
  OFTEXT(codes, n, spacing, height, width, angle, slant, gap, x, y, resolution, status);
}

void symbol(int code, float height, float width, float angle, float x, float y, int& status) {
  ready();
  OFTXRT(code, height, width, angle, x, y, status);
}

void symbol_mode(int flag) { OFSSYM(flag); }

constexpr OutlineText kEntries{exists, direction, select, load, state, measure, text, symbol, symbol_mode};

}  // namespace

bool of_ready() {
  if (!of_is_open() && !g_tried) {
    g_tried = true;
    int status = 0;
    OFOPEN(status);
  }
  return of_is_open();
}

void install_outline_text() {
  g_tried = false;
  set_outline_text(&kEntries);
}

}  // namespace vp
