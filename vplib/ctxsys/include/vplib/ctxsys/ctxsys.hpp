// The text symbols: the table of 1060 numbered sets of text attributes and
// the global text settings beside it (ctxcmn), the routines that change and
// read them, and numbers as text at a settable precision.
//
// This library needs only the platform layer, so the library services'
// item channels use it too. What lies above it (marking symbol windows for
// redraw, plotting a string with the current symbol, the draping hooks, the
// device colour index of a colour word) it reaches through TextHooks, which
// map composition fills.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vp {

inline constexpr int kTextSymbols = 1060;
inline constexpr int kFullPrecision = 99;
inline constexpr int kFirstScratchSymbol = 1002;
inline constexpr int kLastScratchSymbol = 1010;

using TextColour = std::array<std::int32_t, 3>;

// One record for the whole run, zero at start. Per-slot arrays are indexed
// by slot 1..1060 and the slot-of-symbol array by symbol number 1..1060
// (index 0 unused).
struct CtxCmn {
  template <class T>
  using PerSlot = std::array<T, kTextSymbols + 1>;

  int current = 0;
  PerSlot<TextColour> colour{};
  PerSlot<int> font{};  // -1 marks a deleted slot
  int current_kind = 0;
  PerSlot<int> slot_of{};  // by symbol number; 0 = undefined
  int slots = 0;
  PerSlot<int> symbol_of{};
  PerSlot<int> spacing{};
  PerSlot<int> typesetting{};
  PerSlot<std::array<float, 2>> gaps{};   // character gap, line gap
  PerSlot<std::array<float, 2>> sizes{};  // width, height
  PerSlot<float> angle{};
  PerSlot<float> slant{};
  float offset_x = 0.0f;
  float offset_y = 0.0f;
  PerSlot<float> pen{};
  float scale = 0.0f;
  PerSlot<int> cap{};
  PerSlot<int> join{};
  int position = 0;
  int precision = 0;
  PerSlot<TextColour> mask_colour{};
  PerSlot<float> mask_width{};
  PerSlot<int> mask_mode{};
  PerSlot<int> direction{};
  int alignment = 0;
  int canvas_loop = 0;
  int recording_release = 0;
  int draping = 0;
  int draping_pending = 0;
};

extern CtxCmn ctxcmn;

// What the text symbols call above themselves. An empty slot does nothing
// (the colour index then reads -1, the draping set-up succeeds).
struct TextHooks {
  void (*mark_windows)(int kind, int symbol) = nullptr;            // SYWMRK
  void (*plot)(int count, std::string_view text) = nullptr;        // CTXPLT
  int (*drape_set)(int mode) = nullptr;                            // DRPSET: status
  void (*drape_text)(int count, std::string_view text) = nullptr;  // DRPTXT
  int (*device_colour)(const TextColour& words) = nullptr;         // CLRHDW: index or -1
};
void set_text_hooks(const TextHooks& hooks);
const TextHooks& text_hooks();

// The slot of the current symbol, 0 when it is not 1..1060 or undefined.
int current_text_slot();

// ---- the current symbol and the global settings ----
void CTXSYM(const int& number);
void CTXEXI(const int& number, int& exists);
void CTXPOS(const int& code);
void CTXSCL(const float& scale);
void CTXSIZ(const std::array<float, 2>& size);

// ---- setters and getters of the current symbol ----
void CTXTRU(const TextColour& colour);
void CTXGCL(TextColour& colour);
void CTXANG(const float& angle);
void CTXGAP(const float& character_gap, const float& line_gap);
void CTXSPA(const int& mode);
void CTXALN(const int& option);

// ---- the table ----
void CTXDEL(const int& number);
void CTXCPY(const int& from, const int& to, int& status);
void CTXSCR(int& number, int& status);
void CTXFIX();

// ---- numbers as text, and writing ----
void CTXPRE(const int& precision);
void CTXNUM(const double& value, vm::FStr text);
void CTEXT(const int& count, vm::CFStr text);
void CNUMBR(const int& value);

// The query of the current symbol and the settings by code 1..30; another
// code ends the run with "BAD ITYPE " reported by "VALCTX".
double VALCTX(const int& code);

// Makes symbol NUMBER (1..1060) a defined symbol with the fields of a
// template symbol of font 0 (size 1 by 1, gaps 1, no colour), replacing a
// defined one as a copy does: for tests and tools that need a first symbol
// to copy from. Status as CTXCPY's.
void ctx_define_template(int number, int& status);

}  // namespace vp
