// The text symbol table and the routines of its own fields.
#include <cstdio>
#include <string>

#include "vmbase/ftext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vplib/ctxsys/ctxsys.hpp"

namespace vp {
namespace {

// A local static is built at first use, so static initialisation order doesn't matter. Hooks may
// be unset, hence the test before each call.
TextHooks& hooks() {
  static TextHooks h;
  return h;
}

// Symbol 0 stands for "no symbol" and fails here, so it never indexes the table as a defined one.
bool symbol_number(int n) { return n >= 1 && n <= kTextSymbols; }

void mark(int symbol) {
  if (hooks().mark_windows) hooks().mark_windows(4, symbol);
}

// Copies every per-slot field of slot `from` to slot `to`.
void copy_slot(CtxCmn& t, int from, int to) {
  // symbol_of is left out on purpose of the copy: callers set it themselves. A new per-slot field
  // has to be added here, or CTXCPY and CTXFIX would lose it.
  const auto f = static_cast<std::size_t>(from), d = static_cast<std::size_t>(to);
  t.colour[d] = t.colour[f];
  t.font[d] = t.font[f];
  t.spacing[d] = t.spacing[f];
  t.typesetting[d] = t.typesetting[f];
  t.gaps[d] = t.gaps[f];
  t.sizes[d] = t.sizes[f];
  t.angle[d] = t.angle[f];
  t.slant[d] = t.slant[f];
  t.pen[d] = t.pen[f];
  t.cap[d] = t.cap[f];
  t.join[d] = t.join[f];
  t.mask_colour[d] = t.mask_colour[f];
  t.mask_width[d] = t.mask_width[f];
  t.mask_mode[d] = t.mask_mode[f];
  t.direction[d] = t.direction[f];
}

// -1 when no device colour hook is set.
double colour_index(const TextColour& words) { return hooks().device_colour ? hooks().device_colour(words) : -1.0; }

}  // namespace

// The table all routines here share. slot_of leads from a symbol number to its slot and symbol_of
// back; slots count from 1, and slot 0 means undefined. t.slots is the highest slot handed out,
// including deleted ones, which carry font -1 until CTXFIX.
CtxCmn ctxcmn;

void set_text_hooks(const TextHooks& h) { hooks() = h; }
const TextHooks& text_hooks() { return hooks(); }

// Gives 0 both for no current symbol and for one that isn't defined; the setters below then change
// nothing.
int current_text_slot() {
  const CtxCmn& t = ctxcmn;
  return symbol_number(t.current) ? t.slot_of[static_cast<std::size_t>(t.current)] : 0;
}

// A number out of range selects no symbol. An undefined one in range is accepted and becomes
// usable once it is defined.
void CTXSYM(const int& number) { ctxcmn.current = number >= 0 && number <= kTextSymbols ? number : 0; }

void CTXEXI(const int& number, int& exists) {
  exists = symbol_number(number) && ctxcmn.slot_of[static_cast<std::size_t>(number)] > 0 ? 1 : 0;
}

// Position, scale, alignment and precision belong to no slot: they hold for whichever symbol is
// current, and setting them marks no windows.
void CTXPOS(const int& code) { ctxcmn.position = code; }

void CTXSCL(const float& scale) { ctxcmn.scale = scale; }

void CTXSIZ(const std::array<float, 2>& size) {
  if (const int s = current_text_slot(); s > 0) {
    ctxcmn.sizes[static_cast<std::size_t>(s)] = size;
    mark(ctxcmn.current);
  }
}

void CTXTRU(const TextColour& colour) {
  if (const int s = current_text_slot(); s > 0) {
    ctxcmn.colour[static_cast<std::size_t>(s)] = colour;
    mark(ctxcmn.current);
  }
}

// Without a defined current symbol the caller's colour is left as it was.
void CTXGCL(TextColour& colour) {
  if (const int s = current_text_slot(); s > 0) colour = ctxcmn.colour[static_cast<std::size_t>(s)];
}

void CTXANG(const float& angle) {
  if (const int s = current_text_slot(); s > 0) {
    ctxcmn.angle[static_cast<std::size_t>(s)] = angle;
    mark(ctxcmn.current);
  }
}

void CTXGAP(const float& character_gap, const float& line_gap) {
  if (const int s = current_text_slot(); s > 0) {
    ctxcmn.gaps[static_cast<std::size_t>(s)] = {character_gap, line_gap};
    mark(ctxcmn.current);
  }
}

void CTXSPA(const int& mode) {
  // A bad mode is ignored silently, whereas CTXALN reports a bad option through FATAL.
  if (mode < 0 || mode > 3) return;
  if (const int s = current_text_slot(); s > 0) {
    ctxcmn.spacing[static_cast<std::size_t>(s)] = mode;
    mark(ctxcmn.current);
  }
}

void CTXALN(const int& option) {
  if (option < 0 || option > 4) {
    vm::MESRTN("CTXALN");
    vm::FATAL("Bad alignment option.");
  }
  // Option 0 is stored as 1, so VALCTX(30) gives 1 after CTXALN(0).
  ctxcmn.alignment = option == 0 ? 1 : option;
}

// Only flags the slot as free: t.slots stays, and the space comes back when CTXFIX runs. Deleting
// the current symbol leaves it selected, but with slot 0.
void CTXDEL(const int& number) {
  if (!symbol_number(number)) return;
  CtxCmn& t = ctxcmn;
  const int s = t.slot_of[static_cast<std::size_t>(number)];
  if (s <= 0) return;
  t.font[static_cast<std::size_t>(s)] = -1;
  t.slot_of[static_cast<std::size_t>(number)] = 0;
  mark(number);
}

// Closes the gaps left by CTXDEL, keeping the order. With symbols 5, 7 and 9 in slots 1 to 3 and 7
// deleted, slot 3 is copied to slot 2, slot_of[9] becomes 2 and t.slots 2. A slot only moves down,
// onto one already handled, so no live slot is overwritten. Slot numbers held from before are
// stale afterwards.
void CTXFIX() {
  CtxCmn& t = ctxcmn;
  t.slot_of.fill(0);
  int kept = 0;
  for (int s = 1; s <= t.slots; ++s) {
    if (t.font[static_cast<std::size_t>(s)] < 0) continue;
    ++kept;
    if (kept != s) {
      copy_slot(t, s, kept);
      t.symbol_of[static_cast<std::size_t>(kept)] = t.symbol_of[static_cast<std::size_t>(s)];
    }
    t.slot_of[static_cast<std::size_t>(t.symbol_of[static_cast<std::size_t>(kept)])] = kept;
  }
  t.slots = kept;
}

// Status -1 means the source is undefined, -2 that the table is full. Equal or out-of-range
// numbers copy nothing and leave status 0.
void CTXCPY(const int& from, const int& to, int& status) {
  status = 0;
  CtxCmn& t = ctxcmn;
  if (symbol_number(from) && symbol_number(to) && from != to) {
    const int source = t.slot_of[static_cast<std::size_t>(from)];
    if (source <= 0) {
      status = -1;
      return;
    }
    // The old target goes only after the source was found, so an undefined source leaves the
    // target intact.
    if (t.slot_of[static_cast<std::size_t>(to)] > 0) CTXDEL(to);
    // t.slots counts deleted slots too, so a full count may still yield room once compacted.
    if (t.slots >= kTextSymbols) CTXFIX();
    if (t.slots >= kTextSymbols) {
      status = -2;
      return;
    }
    // Compaction may have moved the source.
    const int s = t.slot_of[static_cast<std::size_t>(from)];
    const int d = ++t.slots;
    t.slot_of[static_cast<std::size_t>(to)] = d;
    t.symbol_of[static_cast<std::size_t>(d)] = to;
    copy_slot(t, s, d);
  }
  mark(to);
}

// Finds the lowest free scratch number without reserving it: a second call before the symbol is
// defined gives the same number. With none free, number is unchanged.
void CTXSCR(int& number, int& status) {
  for (int n = kFirstScratchSymbol; n <= kLastScratchSymbol; ++n)
    if (ctxcmn.slot_of[static_cast<std::size_t>(n)] == 0) {
      number = n;
      status = 0;
      return;
    }
  status = -1;
}

void CTXPRE(const int& precision) { ctxcmn.precision = precision; }

void CTXNUM(const double& value, vm::FStr text) {
  const int p = ctxcmn.precision;
  if (p == kFullPrecision) {
    vm::CHRDBL(value, text);
    return;
  }
  int length = 0;
  vm::CHRNUM(value, p >= 0 ? p : 0, text, length);
  if (p >= 0) return;
  // Only the first |p| digits show; the rest become "x", and a "." ends it.
  const int l = vm::LENCHR(text);
  // The minus sign is skipped in counting digits: with p = -2, 12345 becomes "12xxx." and -12345
  // becomes "-12xxx.".
  const int m = text.n > 0 && text.p[0] == '-' ? 1 : 0;
  for (int i = -p + m; i < l && i < text.n; ++i) text.p[i] = 'x';
  // A text that fills the buffer gets no closing point, as there is no room for it.
  if (l < text.n) text.p[l] = '.';
}

// The count is held between 0 and the text's length. With draping on, the text goes to the drape
// hook alone, never to plot; the pending setup runs once, before the first text, and an unset
// setup hook counts as success.
void CTEXT(const int& count, vm::CFStr text) {
  CtxCmn& t = ctxcmn;
  const int n = count < 0 ? 0 : std::min(count, text.n);
  const std::string_view s = text.view().substr(0, static_cast<std::size_t>(n));
  if (t.draping == 1) {
    if (t.draping_pending == 1) {
      const int st = hooks().drape_set ? hooks().drape_set(1) : 0;
      if (st != 0) {
        vm::MESRTN("CTEXT");
        vm::FATAL("Unable to set for draping. (CTEXT)");
      }
      t.draping_pending = 0;
    }
    if (hooks().drape_text) hooks().drape_text(n, s);
    return;
  }
  if (hooks().plot) hooks().plot(n, s);
}

void CNUMBR(const int& value) {
  // The longest int, -2147483648, takes 11 characters, so 16 are enough. The symbol table's
  // precision plays no part here.
  char text[16];
  int length = 0;
  vm::CHRNUM(static_cast<double>(value), 0, text, length);
  CTEXT(vm::LENCHR(text), text);
}

double VALCTX(const int& code) {
  if (code < 1 || code > 30) {
    vm::MESRTN("VALCTX");
    vm::FATAL("BAD ITYPE ");
  }
  const CtxCmn& t = ctxcmn;
  // These codes need no symbol and are answered first; the slot fields follow only when a symbol
  // is current, else the result is 0.
  switch (code) {
    case 5: return t.current;
    case 7: return t.position;
    case 13: return t.offset_x;
    case 14: return t.offset_y;
    case 15: return t.precision;
    case 16: return t.scale;
    case 30: return t.alignment;
    default: break;
  }
  if (!symbol_number(t.current)) return 0.0;
  const auto s = static_cast<std::size_t>(t.slot_of[static_cast<std::size_t>(t.current)]);
  switch (code) {
    case 1: return t.typesetting[s];
    case 2: return t.angle[s];
    case 3: return colour_index(t.colour[s]);
    case 4: return t.sizes[s][1];
    case 6: return t.sizes[s][0];
    case 8: return t.font[s];
    case 9: return t.spacing[s];
    case 10: return t.slant[s];
    case 11: return t.gaps[s][0];
    case 12: return t.gaps[s][1];
    case 23: return t.pen[s];
    case 24: return t.cap[s];
    case 25: return t.join[s];
    case 26: return t.mask_mode[s];
    case 27: return t.mask_width[s];
    case 28: return colour_index(t.mask_colour[s]);
    case 29: return t.direction[s];
    default: return 0.0;
  }
}

// Redefining a symbol frees its old slot and takes a new one at the end. A number out of range
// defines nothing and still gives status 0.
void ctx_define_template(int number, int& status) {
  status = 0;
  if (!symbol_number(number)) return;
  CtxCmn& t = ctxcmn;
  if (t.slot_of[static_cast<std::size_t>(number)] > 0) CTXDEL(number);
  if (t.slots >= kTextSymbols) CTXFIX();
  if (t.slots >= kTextSymbols) {
    status = -2;
    return;
  }
  const int d = ++t.slots;
  t.slot_of[static_cast<std::size_t>(number)] = d;
  t.symbol_of[static_cast<std::size_t>(d)] = number;
  // A template symbol of font 0: every field cleared, then the defaults.
  const auto i = static_cast<std::size_t>(d);
  // After compaction this slot may hold a former symbol's values, so a new per-slot field needs
  // its default here as well.
  t.colour[i] = {};
  t.font[i] = 0;
  t.spacing[i] = 0;
  t.typesetting[i] = 0;
  t.gaps[i] = {1.0f, 1.0f};
  t.sizes[i] = {1.0f, 1.0f};
  t.angle[i] = t.slant[i] = t.pen[i] = t.mask_width[i] = 0.0f;
  t.cap[i] = t.join[i] = t.mask_mode[i] = t.direction[i] = 0;
  t.mask_colour[i] = {};
  mark(number);
}

}  // namespace vp
