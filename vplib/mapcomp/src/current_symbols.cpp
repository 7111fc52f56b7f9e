// The current symbols and their context values, the views over the four
// symbol tables, text with the current text symbol, the shade tile reset,
// the font check and the small editing interface that fills the tables for
// tests and tools.
#include "mapcomp/current_symbols.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "neighbours.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"

namespace mc {
namespace {

// Symbols count from 1; 0 stands for no current symbol, which is what CMKSYM stores for a number
// out of range.
bool in_range(int n) { return n >= 1 && n <= kSymbolSlots; }

float device_index(const vp::Colour& c) {
  int index = -1, status = 0;
  vp::CLRHDW(c, index, status);
  return status == 0 ? static_cast<float>(index) : -1.0f;
}

// Starting value for the extents below: the low end starts at +kFar and the high end at -kFar, so
// the first row replaces both. A symbol that doesn't exist leaves them reversed, with status -1.
constexpr float kFar = 9.99E27f;

// The font index knows FONT (the outline engine answers 0).
bool font_known(int font) {
  int result = 1;
  vp::OFEXIS(font, result);
  return result == 0;
}

}  // namespace

CmkCmn cmkcmn;

// ---- current symbols and scales ----

void CMKSYM(const int& n) { cmkcmn.current = n >= 0 && n <= kSymbolSlots ? n : 0; }

// A symbol exists when its first row number is positive; rows count from 1.
void CMKEXI(const int& n, int& exists) {
  exists = in_range(n) && cmkcmn.first[static_cast<std::size_t>(n)] > 0 ? 1 : 0;
}

void CLNEXI(const int& n, int& exists) { exists = in_range(n) && vp::clncmn.first(n) > 0 ? 1 : 0; }

void CLNSCL(const float& s) { vp::clncmn.scale = s; }

void CMKSCL(const float& s) { cmkcmn.scale_x = cmkcmn.scale_y = s; }

void CMKROT(const float& a) {
  cmkcmn.rotation = a;
  vp::SYWMRK(2, cmkcmn.current);
}

// ---- sample extents ----

void CTXGSZ(const int& n, std::array<float, 2>& extent, int& status) {
  // Unlike the other three extents this one leaves the caller's values alone on failure. The
  // height is size[1], else 1.3333 times size[0], else 0.2. A third of it is added below the
  // offset: with offset 0 and height 0.3 the extent runs from about -0.1 to 0.3.
  const vp::CtxCmn& t = vp::ctxcmn;
  status = -1;
  if (!in_range(n)) return;
  const int slot = t.slot_of[static_cast<std::size_t>(n)];
  if (slot <= 0) return;
  const auto& size = t.sizes[static_cast<std::size_t>(slot)];
  float h = size[1];
  if (h <= 0.0f) h = size[0] * 1.3333f;
  if (h <= 0.0f) h = 0.2f;
  extent[1] = t.offset_y + h;
  extent[0] = t.offset_y - 0.3333f * (extent[1] - t.offset_y);
  status = 0;
}

void CSHGSZ(const int& n, std::array<float, 2>& extent, int& status) {
  const vp::ShadeTable& t = vp::cshcmn;
  extent = {kFar, -kFar};
  status = -1;
  if (!in_range(n) || t.first[static_cast<std::size_t>(n)] <= 0) return;
  // A symbol's rows stand together, so the walk starts at its first row and stops at the first row
  // of another symbol or the table's end.
  for (int r = t.first[static_cast<std::size_t>(n)]; r <= t.count && t.entry[static_cast<std::size_t>(r)].symbol == n;
       ++r) {
    const vp::ShadeRecord& rec = t.entry[static_cast<std::size_t>(r)].rec;
    // Half the extent is the mean of the two distances: 0.2 and 0.4 around an offset of 0.5 give
    // 0.2 to 0.8.
    const float half = (vp::shade_real(rec, vp::kShDist1 + 1) + vp::shade_real(rec, vp::kShDist1 + 3)) / 2.0f;
    const float y = vp::shade_real(rec, vp::kShDist1 + 5);
    extent[0] = std::min(extent[0], y - half);
    extent[1] = std::max(extent[1], y + half);
  }
  status = 0;
}

void CMKGSZ(const int& n, std::array<float, 2>& extent, int& status) {
  const CmkCmn& t = cmkcmn;
  extent = {kFar, -kFar};
  status = -1;
  if (!in_range(n) || t.first[static_cast<std::size_t>(n)] <= 0) return;
  for (int r = t.first[static_cast<std::size_t>(n)]; r <= t.row_count && t.owner[static_cast<std::size_t>(r)] == n;
       ++r) {
    const MarkerRow& row = t.rows[static_cast<std::size_t>(r)];
    extent[0] = std::min(extent[0], t.offset_y - row.size[0] / 2.0f);
    extent[1] = std::max(extent[1], t.offset_y + row.size[1] / 2.0f);
  }
  status = 0;
}

void CLNGSZ(const int& n, std::array<float, 2>& extent, int& status) {
  const vp::Clncmn& t = vp::clncmn;
  extent = {kFar, -kFar};
  status = -1;
  // This table of first rows is indexed from 0, so symbol n is found at n - 1.
  if (!in_range(n) || t.first_row[static_cast<std::size_t>(n - 1)] <= 0) return;
  for (int r = t.first_row[static_cast<std::size_t>(n - 1)]; r <= t.row_count && t.row(r).symbol == n; ++r) {
    const vp::LayerRecord& l = t.row(r).record;
    // Each layer reaches half its width to either side of its offset: width 0.04 at offset 0.1
    // covers 0.08 to 0.12, and the extent grows to hold every layer of the symbol.
    extent[0] = std::min(extent[0], l.offset - l.width / 2.0f);
    extent[1] = std::max(extent[1], l.offset + l.width / 2.0f);
  }
  status = 0;
}

// ---- queries ----

float VALCMK(const int& code) {
  const CmkCmn& t = cmkcmn;
  // A count worked out from the rows: 9 plus 14 for each row whose font is not negative, so three
  // such rows give 51.
  if (code == 12) {
    int live = 0;
    for (int r = 1; r <= t.row_count; ++r) live += t.rows[static_cast<std::size_t>(r)].font >= 0;
    return static_cast<float>(9 + 14 * live);
  }
  if (code < 1 || code > 26) {
    vm::MESRTN("VALCMK");
    vm::FATAL("BAD ITYPE ");
  }
  // These belong to the table as a whole and are answered even with no current symbol. The codes
  // after them read the first row of the current symbol and give 0 when there is none.
  switch (code) {
    case 6: return static_cast<float>(t.current);
    case 7: return t.rotation;
    case 8: return t.scale_x;
    case 9: return t.offset_x;
    case 10: return t.offset_y;
    case 11: return static_cast<float>(t.unset);
    case 23: return t.scale_y;
    default: break;
  }
  if (code >= 13 && code <= 18) return 0.0f;
  if (!in_range(t.current)) return 0.0f;
  const int r = t.first[static_cast<std::size_t>(t.current)];
  if (r <= 0 || r > kSymbolSlots) return 0.0f;
  const MarkerRow& row = t.rows[static_cast<std::size_t>(r)];
  // The two sizes are given just for a row that is within the count and belongs to the current
  // symbol; the other fields are read without this test.
  const bool owned = r <= t.row_count && t.owner[static_cast<std::size_t>(r)] == t.current;
  switch (code) {
    case 1: return device_index(row.colour);
    case 2: return static_cast<float>(row.character);
    case 3: return static_cast<float>(row.font);
    case 4: return owned ? row.size[0] : 0.0f;
    case 5: return row.angle;
    case 19: return row.pen;
    case 20: return static_cast<float>(row.cap);
    case 21: return static_cast<float>(row.join);
    case 22: return owned ? row.size[1] : 0.0f;
    case 24: return static_cast<float>(row.mask_type);
    case 25: return row.mask_size;
    case 26: return device_index(row.mask_colour);
    default: return 0.0f;
  }
}

void VALCTS(const int& code, float& value) { value = static_cast<float>(vp::VALCTX(code)); }
void VALCNS(const int& code, float& value) { value = vp::VALCLN(code); }
void VALCKS(const int& code, float& value) { value = VALCMK(code); }

// ---- text ----

void CTXFNT(const int& font) {
  // Fonts up to 40 are taken without a check. A higher one the index doesn't know is looked up by
  // name and loaded first; if that fails, a message is given and the current font stays.
  if (!font_known(font) && font > 40) {
    char name[128];
    int status = 0;
    vp::FIXNAM(font, vm::FStr(name), status);
    if (status == -3) {
      vm::NONFTL("Unable to locate font library");
      return;
    }
    if (status == 0) OFLDFN(font, vm::CFStr(vm::base::trim_end(std::string_view(name, sizeof name))), status);
    if (status != 0) {
      // Supplies the number for %1% in the message that follows.
      vm::MESINT(font);
      vm::NONFTL("Font %1% does not exist.");
      return;
    }
  }
  vp::CtxCmn& t = vp::ctxcmn;
  const int slot = vp::current_text_slot();
  if (slot <= 0) return;
  t.font[static_cast<std::size_t>(slot)] = font;
  // Marks the current text symbol as changed, as CMKROT does for markers with code 2.
  vp::SYWMRK(4, t.current);
}

void CTEXT3(const int& n, std::string_view text) {
  vp::CtxCmn& t = vp::ctxcmn;
  if (!in_range(t.current)) return;
  const int slot = vp::current_text_slot();
  if (slot > 0 && t.typesetting[static_cast<std::size_t>(slot)] < 0) return;
  // Runs before the length test, so the symbol's settings take effect even for an empty text.
  CTXIGL();
  if (n <= 0) return;
  vp::TXICUR(t.position);
  // The offsets are distances, converted by TRNDIS and added to the position CWHERE gives; with
  // both at zero no move is made.
  if (t.offset_x != 0.0f || t.offset_y != 0.0f) {
    const double dx = TRNDIS(t.offset_x), dy = TRNDIS(t.offset_y);
    double x = 0.0, y = 0.0;
    CWHERE(x, y);
    CMOVE(x + dx, y + dy);
  }
  // A count beyond the text is cut to its length.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  if (t.current_kind == 1) {
    vp::MARGIN(-1.0f);
    std::string buffer = "!LIN-1;";
    // The prefix has 7 characters and the suffix added below 10, hence 17: the whole string stays
    // within 1024. A text of 5 characters makes one of 22.
    buffer.append(text.substr(0, std::min<std::size_t>(count, 1024 - 17)));
    buffer.append("!BAK9!LIN;");
    record_call("TYPSET " + std::to_string(buffer.size()) + " " + buffer);
    vp::TYPSET(static_cast<int>(buffer.size()), std::string_view(buffer));
  } else {
    record_call("TEXT " + std::to_string(count) + " " + std::string(text.substr(0, count)));
    vp::TEXT(static_cast<int>(count), text);
  }
}

// ---- shade tiles and fonts ----

void CSHTCL() {
  vp::ShadeTiles& tiles = vp::cshtil;
  for (std::size_t i = 0; i < tiles.name.size(); ++i) {
    // The names have a fixed length and no terminator, so the rest of each is filled with blanks.
    tiles.name[i].fill(' ');
    std::copy_n("NONE", 4, tiles.name[i].begin());
    tiles.length[i] = 4;
  }
  tiles.in_use = 1;
  tiles.next_slot = 2;
  tiles.not_found = 0;
  vp::PATALC(100);
}

// Uses the same limit of 40 as CTXFNT but tries no loading: an unknown font above 40 gives 0 here
// even if CTXFNT could load it.
void FNTCHK(const int& font, int& ok) { ok = font == 0 || font_known(font) || (font >= 1 && font <= 40) ? 1 : 0; }

}  // namespace mc
