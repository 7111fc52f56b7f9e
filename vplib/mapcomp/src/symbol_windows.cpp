// Symbol windows: the table of windows, the symbol list, the layout of the
// cells, their drawing, the selection box and picking.
#include "mapcomp/symbol_windows.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "driver/entry.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace mc {

namespace {

// Shows line, marker, shade and text symbols as a column of cells, either in list windows with a
// selection box or in pick windows that hold one symbol. SYWOPN and SYWSET parse a symbol list
// into an array of positions, which SYWLAY turns into heights on the canvas when SYWDRW runs.
// SYWCEL then draws the cells, called from SYWDRW for pick windows and from SYWDRP, strip by
// strip, for list windows. SYWBOX and SYWPCK read the same heights back, so they depend on a
// finished layout. All of them share symcmn, which SYWINI must prepare before a slot can be
// claimed.
constexpr int kLastSymbol = kWindowSymbols - 1;
// A position of 0 or more places a cell on the canvas, -1 marks a listed symbol that does not
// exist, and -10 marks a symbol outside the list. One threshold between the two negative values is
// enough to tell listed from unlisted: in_window cuts at -2 and SYWMRK at -5.
constexpr float kAbsent = -10.0f, kMissing = -1.0f;
using Positions = std::array<float, kWindowSymbols>;

bool window_system_up() { return wsys::WindowSystemStarted() != 0; }

// Remembers the last height set for each window id, so that SCROLLFIRSTDRAW knows how much to draw
// when no window system runs. Closing a window does not remove its entry.
std::map<int, float>& canvas_heights() {
  static std::map<int, float> h;
  return h;
}

// Pick windows store their kind with 10 added, so kind 13 is a pick window of kind 3. Calls that
// expect 1 to 4 need the number from here.
int base_kind(int kind) { return kind > 10 ? kind - 10 : kind; }
bool pick(const SymbolWindow& w) { return w.kind > 10; }
// True for kMissing as well, which is why SYWLAY tests a missing symbol again at each layout and
// can give it a cell once it exists.
bool in_window(float position) { return position > -2.0f; }

// The last slot with the window id (0 when none).
int last_slot(int window_id) {
  int found = 0;
  for (int s = 1; s <= kSymbolWindows; ++s)
    if (symcmn.slot[static_cast<std::size_t>(s)].window_id == window_id) found = s;
  return found;
}
// Slots count from 1, so 0 can stand for none. SYWOPN passes -1 to find a free slot.
int first_slot(int window_id) {
  for (int s = 1; s <= kSymbolWindows; ++s)
    if (symcmn.slot[static_cast<std::size_t>(s)].window_id == window_id) return s;
  return 0;
}
SymbolWindow& at(int s) { return symcmn.slot[static_cast<std::size_t>(s)]; }

bool exists(int kind, int n) {
  int e = 0;
  SYWEXI(base_kind(kind), n, e);
  return e == 1;
}

// The vertical extent of the sample of symbol N of a kind.
std::array<float, 2> extent(int kind, int n) {
  // Both bounds are relative to the position of the cell, the lower one first. A kind outside 1 to
  // 4 leaves them at zero.
  std::array<float, 2> e{};
  int st = 0;
  switch (base_kind(kind)) {
    case 1: CLNGSZ(n, e, st); break;
    case 2: CMKGSZ(n, e, st); break;
    case 3: CSHGSZ(n, e, st); break;
    case 4: CTXGSZ(n, e, st); break;
    default: break;
  }
  return e;
}

// Puts the symbols of LIST into P (cell position 0) and gives the first
// number of the list (-1 when it has none). Status -1 for a word that is
// not a number 0..1035.
int parse_list(std::string_view list, Positions& p, int& first) {
  std::string text;
  // Blanks around commas and hyphens make each one a token of its own, and '>' becomes a blank:
  // "3,7-9" turns into "3 , 7 - 9".
  for (const char c : list) {
    if (c == ',' || c == '-') {
      text += ' ';
      text += c;
      text += ' ';
    } else {
      text += c == '>' ? ' ' : c;
    }
  }
  // The cut comes after the blanks are added, so they count towards the 1024 characters.
  if (text.size() > 1024) text.resize(1024);
  std::vector<int> starts(100), ends(100);
  int count = 0, st = 0;
  vm::CHRTKN_NOCOMMA(vm::CFStr(text), 100, starts.data(), ends.data(), count, st);
  first = -1;
  int lo = -1, hi = -1;
  // Ends one comma group. A single number becomes a range of one, and a falling range such as 9-5
  // marks nothing because the loop does not run.
  const auto close = [&] {
    if (lo >= 0) {
      if (hi < 0) hi = lo;
      for (int k = lo; k <= hi; ++k) p[static_cast<std::size_t>(k)] = 0.0f;
    }
    lo = hi = -1;
  };
  for (int i = 0; i < count; ++i) {
    // Token bounds are counted from 1 and include the end: a token at 3 to 4 gives offset 2 and
    // length 2.
    const std::string_view word = std::string_view(text).substr(
        static_cast<std::size_t>(starts[static_cast<std::size_t>(i)] - 1),
        static_cast<std::size_t>(ends[static_cast<std::size_t>(i)] - starts[static_cast<std::size_t>(i)] + 1));
    if (word == ",") {
      close();
      continue;
    }
    // The hyphen is only skipped. The second number of a group is its upper end with or without
    // one, so "7 9" reads like "7-9".
    if (word == "-") continue;
    int value = 0, status = 0;
    vm::DECINT(vm::CFStr(word), value, status);
    // The range check must come before the value is stored, since close() uses it as an index into
    // the positions.
    if (status != 0 || value < 0 || value > kLastSymbol) return -1;
    if (first < 0) first = value;
    if (lo == -1) lo = value;
    else hi = value;
  }
  close();
  return 0;
}

// The parse of a window's list by mode: a pick window shows its first
// symbol only (0, "None", when the list is empty). A list window keeps the
// ranges closed before a refused word.
int parse_for(int mode, std::string_view list, Positions& p, int& current) {
  Positions all;
  all.fill(kAbsent);
  int first = -1;
  const int status = parse_list(list, all, first);
  if (status != 0) {
    if (mode != 2) p = all;
    return status;
  }
  if (mode == 2) {
    // Only this one entry of the caller's array is written, so the caller must have filled it with
    // kAbsent first, as SYWOPN and SYWSET do.
    current = first < 0 ? 0 : first;
    p[static_cast<std::size_t>(current)] = 0.0f;
  } else {
    current = -1;
    p = all;
  }
  return 0;
}

// The current symbols, their scales and the drawing position, kept while a
// window is drawn and put back afterwards.
struct SavedDrawing {
  int line = 0, marker = 0, shade = 0, text = 0, text_position = 0;
  float line_scale = 0, marker_scale = 0, shade_scale = 0, text_scale = 0;
  double x = 0, y = 0;
  int linked = 0;
  // Plotting is held from here until restore(). There is no destructor to do it, so each object
  // needs exactly one call of restore() on every way out.
  SavedDrawing() {
    vp::PLTHLD(1);
    CWHERE(x, y);
    line = static_cast<int>(vp::VALCLN(3));
    line_scale = vp::VALCLN(13);
    marker = static_cast<int>(VALCMK(6));
    marker_scale = VALCMK(8);
    shade = static_cast<int>(vp::VALCSH(1));
    shade_scale = vp::VALCSH(17);
    text = static_cast<int>(vp::VALCTX(5));
    text_scale = static_cast<float>(vp::VALCTX(16));
    text_position = static_cast<int>(vp::VALCTX(7));
    // Samples are drawn at scale 1, so the scales in force for the map do not change the size of
    // the cells.
    CLNSCL(1.0f);
    CMKSCL(1.0f);
    vp::CSHSCL(1.0f);
    vp::CTXSCL(1.0f);
    linked = vp::VALCAN(3);
    CANDRW(0);
  }
  // The saved text position code is not put back here. SYWDRW sets it itself after this call, and
  // SYWCEL restores its own copy.
  void restore() const {
    CANDRW(linked);
    vp::CLNSYM(line);
    CLNSCL(line_scale);
    CMKSYM(marker);
    CMKSCL(marker_scale);
    vp::CSHSYM(shade);
    vp::CSHSCL(shade_scale);
    vp::CTXSYM(text);
    vp::CTXSCL(text_scale);
    CMOVE(x, y);
    vp::PLTHLD(0);
  }
};

// The sizes of cells, margins and digits are multiplied by this factor. Layout, drawing, box and
// picking must all use it, or a pick would miss the cell that was drawn.
float units_factor() { return page_value(4); }

// The text style of the cell numbers.
void number_style(float h) {
  // This replaces the current text symbol, so callers need a SavedDrawing around their work.
  vp::CTXSYM(1001);
  CTXCLR(1);
  CTXFNT(0);
  vp::CTXSIZ({0.1f * h, 0.08f * h});
  vp::CTXPOS(1);
  CTXIGL();
}

void write(double x, double y, std::string_view text) {
  CMOVE(x, y);
  CTEXT3(static_cast<int>(text.size()), text);
}

}  // namespace

SymCmn symcmn;

void SYWINI() {
  SymCmn& t = symcmn;
  for (SymbolWindow& w : t.slot) {
    // An id of -1 marks a free slot, the value SYWOPN searches for.
    w.window_id = -1;
    w.current = -1;
  }
  t.guard = 0;
  CANUNI(2, 1);
}

void SYWEXI(int kind, int n, int& e) {
  // Symbol 0 is the "None" entry and counts as existing whatever the kind, without asking a symbol
  // library.
  if (n == 0) {
    e = 1;
    return;
  }
  switch (kind) {
    case 1: CLNEXI(n, e); break;
    case 2: CMKEXI(n, e); break;
    case 3: vp::CSHEXI(n, e); break;
    case 4: vp::CTXEXI(n, e); break;
    default: break;
  }
}

void SYWOPN(int kind, std::string_view list, int mode, int numbering, int window_id, int& status) {
  int s = first_slot(-1);
  if (s == 0) {
    vm::NONFTL("Maximum number of symbol windows opened");
    status = -1;
    return;
  }
  SymbolWindow& w = at(s);
  w.window_id = window_id;
  w.kind = kind + (mode == 2 ? 10 : 0);
  w.numbering = numbering;
  w.redraw = 1;
  vp::PLTHLD(1);
  // The drawing position is read before the canvas is created and put back after it, with plotting
  // held in between.
  double x = 0, y = 0;
  CWHERE(x, y);
  int canvas = 0;
  CANCIN(window_id, 2, &SYWDRW, canvas, status);
  CMOVE(x, y);
  vp::PLTHLD(0);
  if (status != 0) return;
  int st = 0;
  CANKUR(1, st);
  w.position.fill(kAbsent);
  w.drawn.fill(0);
  status = parse_for(mode, list, w.position, w.current) != 0 ? -1 : 0;
}

void SYWSET(int kind, std::string_view list, int mode, int numbering, int window_id, int& status) {
  const int s = first_slot(window_id);
  status = -1;
  if (s == 0) return;
  // The list is parsed into a scratch array, so a refused list leaves the window as it was.
  Positions scratch;
  scratch.fill(kAbsent);
  int current = -1;
  if (parse_for(mode, list, scratch, current) != 0) return;
  status = 0;
  SymbolWindow& w = at(s);
  const int full_kind = kind + (mode == 2 ? 10 : 0);
  bool changed = full_kind != w.kind || numbering != w.numbering;
  // Only membership is compared, because the scratch array holds 0 where the window holds laid out
  // heights. A missing symbol stands at -1 in the window, so a list that names it counts as
  // changed.
  for (std::size_t k = 0; k < scratch.size() && !changed; ++k) changed = (scratch[k] >= 0) != (w.position[k] >= 0);
  if (!changed) return;
  w.window_id = window_id;
  w.kind = full_kind;
  w.numbering = numbering;
  w.current = current;
  w.position = scratch;
  SYWDRW(window_id);
}

void SYWCLS(int window_id, int& status) {
  const int s = first_slot(window_id);
  status = s == 0 ? -1 : 0;
  // Clearing the id is all it takes to free the slot; SYWOPN fills the other fields again when it
  // claims it.
  if (s != 0) at(s).window_id = -1;
}

void SYWKUR(int window_id, int& symbol) {
  const int s = first_slot(window_id);
  symbol = s == 0 ? -1 : at(s).current;
}

void SYWLAY(int s, int& status) {
  SymbolWindow& w = at(s);
  const float h = units_factor();
  float y = 0.04f * h;
  status = -3;
  const int kind = base_kind(w.kind);
  // Heights grow from the bottom while the numbers fall, so the lowest number ends up at the top,
  // just below "None" if that is listed.
  for (int k = kLastSymbol; k >= 1; --k) {
    float& p = w.position[static_cast<std::size_t>(k)];
    if (!in_window(p)) continue;
    if (kind < 1 || kind > 4 || !exists(kind, k)) {
      p = kMissing;
      continue;
    }
    const std::array<float, 2> e = extent(kind, k);
    const float c = kind == 4 ? 0.1f * h : 0.25f * h;
    // The sample sits in the middle of its cell, with half of c free on each side. With h = 1,
    // kind 1 and an extent of -0.05 to 0.05, the first position is 0.04 + 0.125 + 0.05 = 0.215 and
    // y moves on to 0.39, where the next cell starts.
    p = y + c / 2 - e[0];
    y += e[1] - e[0] + c;
    status = 0;
  }
  // "None" takes a strip of 0.25 h above the cells. A list window without a single cell gets a
  // fixed height instead of one near zero.
  if (in_window(w.position[0])) w.height = y + 0.25f * h;
  else if (pick(w)) w.height = y + 0.05f * h;
  else if (status == 0) w.height = y;
  else w.height = 50.0f / page_value(1);
}

void SYWCEL(float width, double ylo, double yhi, int s) {
  SymbolWindow& w = at(s);
  const float h = units_factor();
  const int position = static_cast<int>(vp::VALCTX(7));
  number_style(h);
  // Widens the room for each digit by VALOF(46). With h = 1, a value of 1.2 and a two-digit
  // number, extra is 0.02 and the sample starts at 0.1 * 3 + 2 * 0.02 = 0.34.
  const double extra = vp::VALOF(46) * 0.1 * h - 0.1 * h;
  BATDRW(1);
  double x0 = 0.05 * h;
  const int kind = base_kind(w.kind);
  for (int k = kLastSymbol; k >= 1; --k) {
    const double b = w.position[static_cast<std::size_t>(k)];
    if (b < 0) continue;
    // A list window is drawn in strips as it scrolls. The drawn flag keeps a cell that spans two
    // strips from being drawn twice, and the margin of 0.2 takes in cells whose position lies just
    // outside the strip. Pick windows are drawn whole.
    if (!pick(w) && (w.drawn[static_cast<std::size_t>(k)] != 0 || b < ylo - 0.2 || b > yhi + 0.2)) continue;
    const std::array<float, 2> e = extent(kind, k);
    if (w.numbering == 1) {
      const std::string digits = std::to_string(k);
      const double ny = kind == 3 ? b + e[0] - 0.1 * h : kind == 4 ? b - 0.04 * h : b - 0.1 * h;
      // The style is set again for each cell, because a text sample changes the current text
      // symbol.
      number_style(h);
      write(0.05 * h, ny, digits);
      const auto n = static_cast<double>(digits.size());
      x0 = 0.1 * h * (n + 1) + n * extra;
    }
    const double right = width - 0.05 * h;
    switch (kind) {
      case 1: {
        vp::CLNSYM(k);
        const std::array<double, 4> xy{x0, b, right, b};
        int st = 0;
        CLINE(2, xy, st);
        break;
      }
      case 2:
        CMKSYM(k);
        CMARK(x0 + (width - x0) / 2, b, 0);
        break;
      case 3: {
        vp::CSHSYM(k);
        // The rectangle reaches 0.1 h past the extent on both sides. As SYWLAY leaves 0.25 h
        // between samples, neighbouring rectangles stay 0.05 h apart.
        const double lo = b + e[0] - 0.1 * h, hi = b + e[1] + 0.1 * h;
        const std::array<double, 5> px{x0, right, right, x0, x0}, py{lo, lo, hi, hi, lo};
        CPOLY(5, px.data(), py.data());
        break;
      }
      case 4:
        vp::CTXSYM(k);
        write(x0, b, "AaBbCc123@$&");
        break;
      default: break;
    }
    w.drawn[static_cast<std::size_t>(k)] = 1;
  }
  BATDRW(0);
  vp::CTXPOS(position);
}

void SYWDRW(int window_id) {
  SymCmn& t = symcmn;
  // Stops a second redraw from starting inside a running one, since the calls below may lead back
  // here.
  if (t.guard != 0) return;
  const int s = last_slot(window_id);
  if (s == 0 || at(s).kind == 0) return;
  record_call("SYWDRW " + std::to_string(window_id));
  SymbolWindow& w = at(s);
  const SavedDrawing saved;
  t.guard = 1;
  w.redraw = 0;
  // The flags must be cleared before any cell is drawn, or SYWCEL would skip those left from the
  // last drawing.
  w.drawn.fill(0);
  int st = 0;
  CANWIN(window_id, st);
  if (st == 0) {
    const float h = units_factor();
    CUNITS(1, st);
    // The layout comes first because the height, the "None" line, the cells and the box all depend
    // on it.
    SYWLAY(s, st);
    if (pick(w)) SETWINDOWHEIGHT(window_id, w.height);
    else SETCANVASHEIGHT(window_id, w.height);
    // The old box is taken away before the page is cleared; SYWBOX sets it again below from the
    // new positions.
    if (w.current >= 0) SETSYMBOLBOX(0, window_id, {});
    vp::NEWPAG();
    w.width = page_value(2);
    if (in_window(w.position[0])) {
      double x = 0.05 * h;
      if (w.numbering == 1) {
        number_style(h);
        write(0.05 * h, w.height - 0.23 * h, "0");
        x = 0.2 * h;
      }
      write(x, w.height - 0.23 * h, "None");
      w.drawn[0] = 1;
    }
    if (pick(w)) SYWCEL(w.width, -0.02 * h, w.height + 0.02 * h, s);
    else SCROLLFIRSTDRAW(window_id);
    if (w.current >= 0) SYWBOX(window_id, w.current, st);
    CANDRW(saved.linked);
    CANKUR(1, st);
    vm::CMCLOS();
    vm::CMOPEN();
  }
  w.redraw = 0;
  t.guard = 0;
  saved.restore();
  CANKUR(1, st);
  vp::CTXPOS(saved.text_position);
}

void SYWDRP(double ylo, double yhi, int window_id) {
  // The id -1 would match a free slot, so negative ids are turned away before the search.
  if (window_id < 0) return;
  const int s = last_slot(window_id);
  if (s == 0) return;
  SymbolWindow& w = at(s);
  const SavedDrawing saved;
  w.redraw = 0;
  int st = 0;
  CANWIN(window_id, st);
  if (st == 0) {
    CUNITS(1, st);
    w.width = page_value(2);
    // The drawn flags are kept here, so only cells that have not yet been shown are added.
    SYWCEL(w.width, ylo, yhi, s);
    CANKUR(1, st);
    vm::CMCLOS();
    vm::CMOPEN();
    w.redraw = 0;
  }
  saved.restore();
}

void SYWBOX(int window_id, int n, int& status) {
  status = -1;
  if (n < 0) return;
  const int s = last_slot(window_id);
  if (s == 0 || pick(at(s))) return;
  SymbolWindow& w = at(s);
  // Where "None" is not listed, a request for symbol 0 goes to the lowest number that has a cell.
  if (n == 0 && !in_window(w.position[0]))
    for (int k = 1; k <= kLastSymbol && n == 0; ++k)
      if (w.position[static_cast<std::size_t>(k)] >= 0) n = k;
  const int saved = vp::VALCAN(2);
  int st = 0;
  CANWIN(window_id, st);
  if (w.position[static_cast<std::size_t>(n)] < 0) return;
  const float h = units_factor();
  std::array<float, 4> box{};
  if (n == 0) {
    box = {0.01f * h, w.height - 0.26f * h, w.width - 0.01f * h, w.height - 0.02f * h};
  } else {
    const std::array<float, 2> e = extent(w.kind, n);
    // The margin is half the spacing used in SYWLAY, so the box fills the cell exactly: position
    // 0.215 with an extent of -0.05 to 0.05 and h = 1 gives 0.04 to 0.39.
    const float m = base_kind(w.kind) == 4 ? 0.05f * h : 0.125f * h;
    const float b = w.position[static_cast<std::size_t>(n)];
    box = {0.01f * h, b + e[0] - m, w.width - 0.01f * h, b + e[1] + m};
  }
  if (st == 0) SETSYMBOLBOX(1, window_id, box);
  w.current = n;
  CANKUR(saved, st);
  status = 0;
}

void SYWPCK(int window_id, double, double y, int& symbol) {
  vp::PLTHLD(1);
  // Releases the hold taken above; each return after this point has to go through it.
  const auto done = [] { vp::PLTHLD(0); };
  for (int s = 1; s <= kSymbolWindows; ++s) {
    SymbolWindow& w = at(s);
    if (w.window_id != window_id) continue;
    if (pick(w)) {
      symbol = -1;
      return done();
    }
    int st = 0;
    CANWIN(window_id, st);
    if (st != 0) return done();
    const float h = units_factor();
    if (in_window(w.position[0]) && y >= w.height - 0.25 * h) {
      symbol = 0;
      SYWBOX(window_id, 0, st);
      return done();
    }
    const float m = base_kind(w.kind) == 4 ? 0.05f * h : 0.125f * h;
    // Cells touch without gaps. On a shared edge the higher number wins, as it is tested first.
    for (int k = kLastSymbol; k >= 1; --k) {
      const double b = w.position[static_cast<std::size_t>(k)];
      if (b < 0) continue;
      const std::array<float, 2> e = extent(w.kind, k);
      if (b + e[0] - m <= y && y <= b + e[1] + m) {
        symbol = k;
        SYWBOX(window_id, k, st);
        return done();
      }
    }
    CANKUR(1, st);
  }
  symbol = -1;
  done();
}

void SYWSEL(int window_id, int n, int& status) {
  status = -1;
  if (n < 0 || n > kLastSymbol) return;
  int s = 0;
  for (int k = 1; k <= kSymbolWindows && s == 0; ++k)
    if (at(k).window_id == window_id && pick(at(k))) s = k;
  if (s == 0) return;
  SymbolWindow& w = at(s);
  // A pick window shows one symbol, so the old one must leave the array before the new one enters.
  // The 0 stored below only says "listed" until SYWDRW lays the window out.
  if (w.current >= 0) w.position[static_cast<std::size_t>(w.current)] = kAbsent;
  if (n == 0) {
    w.current = 0;
    w.position[0] = 0.0f;
  } else if (exists(w.kind, n)) {
    w.current = n;
    w.position[static_cast<std::size_t>(n)] = 0.0f;
  } else {
    w.current = -1;
    w.position[static_cast<std::size_t>(n)] = kMissing;
  }
  SYWDRW(window_id);
  status = 0;
}

void SYWMRK(int kind, int n) {
  // Number -1 stands for all symbols of a kind and kind 0 for all windows, so both pass the range
  // check. Any other number is used as an index below.
  if ((n < 1 || n > kLastSymbol) && kind != 0 && n != -1) return;
  for (int s = 1; s <= kSymbolWindows; ++s) {
    SymbolWindow& w = at(s);
    if (kind == 0) {
      w.redraw = 1;
      continue;
    }
    if (kind < 1 || kind > 4 || (w.kind != kind && w.kind != kind + 10)) continue;
    // The threshold takes in kMissing, so a window that lists a symbol still missing is redrawn
    // when that symbol is defined.
    if (n == -1 || w.position[static_cast<std::size_t>(n)] > -5.0f) w.redraw = 1;
  }
}

void SYWRDR(int kind) {
  for (int s = 1; s <= kSymbolWindows; ++s) {
    SymbolWindow& w = at(s);
    // SYWMRK with kind 0 marks free slots too; the test of the id keeps them from being drawn.
    if (w.window_id < 0 || w.redraw == 0) continue;
    if (kind == 0 || w.kind == kind || w.kind == kind + 10) SYWDRW(w.window_id);
    // Every marked window loses its mark, drawn or not.
    w.redraw = 0;
  }
}

// ---- the window system's side ----

void SETCANVASHEIGHT(int window_id, float height) {
  record_call("SETCANVASHEIGHT " + std::to_string(window_id) + " " + std::to_string(height));
  // Stored before the test for a window system, because SCROLLFIRSTDRAW needs the height exactly
  // when there is none.
  canvas_heights()[window_id] = height;
  if (!window_system_up()) return;
  int id = window_id;
  wsys::SETCANVASHEIGHT(id, height);
}

void SETWINDOWHEIGHT(int window_id, float height) {
  record_call("SETWINDOWHEIGHT " + std::to_string(window_id) + " " + std::to_string(height));
  if (!window_system_up()) return;
  int id = window_id;
  wsys::SETWINDOWHEIGHT(id, height);
}

void SETSYMBOLBOX(int flag, int window_id, const std::array<float, 4>& box) {
  record_call("SETSYMBOLBOX " + std::to_string(flag) + " " + std::to_string(window_id));
  if (!window_system_up()) return;
  int f = flag, id = window_id;
  std::array<float, 4> b = box;
  wsys::SETSYMBOLBOX(f, id, b[0], b[1], b[2], b[3]);
}

void SCROLLFIRSTDRAW(int window_id) {
  if (window_system_up()) {
    int id = window_id;
    wsys::SCROLLFIRSTDRAW(id);
    return;
  }
  // Without a window system the whole canvas is in view.
  const auto it = canvas_heights().find(window_id);
  SYWDRP(0.0, it == canvas_heights().end() ? page_value(3) : it->second, window_id);
}

namespace {
void mark_entry(int kind, int n) { SYWMRK(kind, n); }
}  // namespace

// Connects the window system's events and the symbol libraries' marks to the routines above. The
// lambdas only adapt the reference arguments of the callbacks.
void install_symbol_window_callbacks() {
  vp::set_sywmrk(&mark_entry);
  auto& cb = wsys::graphics_callbacks();
  cb.sywkur = [](int& w, int& symbol) { SYWKUR(w, symbol); };
  cb.sywcls = [](int& w, int& status) { SYWCLS(w, status); };
  cb.sywpck = [](int& w, double& x, double& y, int& result) { SYWPCK(w, x, y, result); };
  cb.sywdrp = [](double& ylo, double& yhi, int& w) { SYWDRP(ylo, yhi, w); };
}

}  // namespace mc
