#include "widgets/bridge.hpp"

#include "widgets/createdlg.hpp"
#include "widgets/dlgctl.hpp"
#include "vmbase/showbuf.hpp"

namespace wsys {
namespace {
// Until the bridge is installed, the grid's cells as the bridge lays them
// out: rows one character height apart plus a gap of 0.63 of it.
Status grid_button_rect(std::int32_t dialog_id, std::int32_t column, std::int32_t row, std::int32_t width,
                        std::int32_t lines, RECT& rect) {
  win32::HFONT font = nullptr;
  std::int16_t bx = 0, by = 0;
  if (const Status st = DlgGetFontUnits(dialog_id, font, bx, by); st != 1) return st;
  const auto gap = static_cast<std::int32_t>(static_cast<float>(by) * 0.63f);
  const std::int32_t x = bx * (column - 1);
  const std::int32_t y = (row - 1) * by + row * gap;
  const std::int32_t w = width * bx;
  const std::int32_t h = gap * (lines - 1) + lines * by;
  rect = PixelsToDlgUnits(bx, by, RECT{x, y, x + w, y + h});
  return 1;
}

void shwfre() { vm::SHWFRE(); }

// Until the menu run-time is linked its stores are empty.
void no_headers(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                std::int32_t size) {
  ++number;
  code = -5;
  if (text && size > 0) text[0] = ' ';
  length = 0;
  state = 1;
}
void no_choices(std::int32_t& number, std::int32_t& code, char* text, std::int32_t& length, std::int32_t& state,
                std::int32_t size) {
  no_headers(number, code, text, length, state, size);
  code = -4;
}

// Until the symbol windows are linked nothing is drawn on the canvas, and
// asking for a symbol succeeds.
std::int32_t sywopn(std::int32_t, const char*, std::int32_t, std::int32_t, std::int32_t) { return 0; }
void draw_symbol(std::int32_t&, std::int32_t&, std::int32_t& status) { status = 0; }
}  // namespace

WidgetBridge DefaultWidgetBridge() {
  return WidgetBridge{grid_button_rect, shwfre, no_headers,  no_choices,  no_headers,
                      no_choices,       sywopn, draw_symbol, draw_symbol, sywopn};
}

WidgetBridge& bridge() {
  static WidgetBridge b = DefaultWidgetBridge();
  return b;
}

}  // namespace wsys
