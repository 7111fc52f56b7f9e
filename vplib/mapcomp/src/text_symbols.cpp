// The current text symbol applied to the graphics kernel, its colour by
// device index, and the routines the text symbols reach above themselves:
// symbol windows, plotting a string, the draping hooks, colour words.
#include <algorithm>
#include <string>

#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp/text_plotting.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "voklib/page_state.hpp"

namespace mc {
namespace {

// Applies the current text symbol to the graphics kernel and supplies the hooks through which the
// text symbols reach routines of this library. install_text_hooks fills the hook table from the
// small adapters here, and set_text_plotting swaps the plotting routine and installs the table
// again. Without a chosen routine, strings go to CTXPLT, which calls CTXIGL to load the symbol's
// settings before it writes. The draping routines do nothing and report status 0.
int device_colour(const vp::TextColour& words) {
  int index = -1, status = 0;
  vp::CLRHDW(words, index, status);
  return status == 0 ? index : -1;
}

void mark_windows(int kind, int symbol) { vp::SYWMRK(kind, symbol); }

int drape_set(int mode) {
  int status = 0;
  DRPSET(mode, status);
  return status;
}

void drape_text(int count, std::string_view text) { DRPTXT(count, text); }

TextPlotRoutine& text_plotting() {
  static TextPlotRoutine routine = nullptr;
  return routine;
}

}  // namespace

void CTXIGL() {
  vp::CtxCmn& t = vp::ctxcmn;
  const int slot = vp::current_text_slot();
  // Without a current symbol the kernel keeps its settings.
  if (slot <= 0) return;
  const auto s = static_cast<std::size_t>(slot);
  // A negative font leaves only the kind set, to -1; no font, size or colour reaches the kernel.
  if (t.font[s] < 0) {
    t.current_kind = -1;
    return;
  }
  vp::TXANGL(t.angle[s]);
  vp::TXFONT(t.font[s]);
  int outline = 0;
  vp::OFEXIS(t.font[s], outline);
  const bool indexed = outline == 0;
  const float scale = SYMSCL(t.scale);
  float width = scale * t.sizes[s][0];
  const float height = scale * t.sizes[s][1];
  // A copy is changed, so a zero gap stays zero in the symbol and gets its default, 1 or -100, by
  // the type of font each time.
  auto gaps = t.gaps[s];
  for (float& g : gaps)
    if (g == 0.0f) g = indexed ? 1.0f : -100.0f;
  // An indexed font with no width takes its height: scale 2 and sizes 0 and 0.3 give 0.6 by 0.6.
  if (indexed && width == 0.0f) width = height;
  vp::TXGAP(gaps[0], gaps[1]);
  vp::TXSIZE(0, width, height);
  vp::TXSLNT(t.slant[s]);
  vp::TXTCLR(t.colour[s]);
  // A pen of zero or less means the symbol has none, so the kernel's present pen size is used.
  const float pen = t.pen[s] > 0.0f ? t.pen[s] : vp::PENGET();
  vp::PENSIZ(pen, pen);
  vp::PENCAP(t.cap[s]);
  vp::PENLJN(t.join[s]);
  vp::TILPAN(0, 0);
  const double units = vok::VALPGE(4);
  // The mask width is divided by the page units factor, or passed as it is when that factor is
  // zero.
  vp::TXTMSK(t.mask_mode[s], units != 0.0 ? static_cast<float>(t.mask_width[s] / units) : t.mask_width[s],
             t.mask_colour[s]);
  // Kerning is set for indexed fonts only; outline fonts get proportional spacing for any code but
  // 0.
  switch (t.spacing[s]) {
    case 0: vp::TXCONS(); break;
    case 1: vp::TXPROP(); break;
    case 2: indexed ? vp::TXKRN1() : vp::TXPROP(); break;
    default: indexed ? vp::TXKRN2() : vp::TXPROP(); break;
  }
  t.current_kind = t.typesetting[s];
  vp::TXTDIR(t.direction[s] == 4 ? 2 : t.direction[s]);
}

void CTXCLR(int index) {
  vp::Colour words{};
  int status = 0;
  vp::HDWCLR(index, words, status);
  vp::CTXTRU(words);
}

void DRPSET(int, int& status) { status = 0; }

void DRPTXT(int, std::string_view) {}

// The least of the symbol library's text plotting: the current symbol
// applied, the position code, the text written on the current canvas.
void CTXPLT(int count, std::string_view text) {
  // The count is clamped for the record alone, so that substr stays within the text. TEXT receives
  // it as given.
  record_call(
      "CTEXT " + std::to_string(count) + " " +
      std::string(text.substr(0, static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(text.size()))))));
  CTXIGL();
  if (vp::ctxcmn.position != 0) vp::TXICUR(vp::ctxcmn.position);
  vp::TEXT(count, text);
}

TextPlotRoutine text_plotting_routine() { return text_plotting(); }

// The hook table holds a copy of the pointer, so it must be installed again for the change to take
// effect. A null routine brings CTXPLT back.
void set_text_plotting(TextPlotRoutine routine) {
  text_plotting() = routine;
  install_text_hooks();
}

void install_text_hooks() {
  vp::TextHooks h;
  h.mark_windows = &mark_windows;
  h.plot = text_plotting() != nullptr ? text_plotting() : &CTXPLT;
  h.drape_set = &drape_set;
  h.drape_text = &drape_text;
  h.device_colour = &device_colour;
  vp::set_text_hooks(h);
}

}  // namespace mc
