// Replay of capture files: each journal record calls the command that wrote
// it, so that a capture file being written meanwhile receives the same
// records. Included files are replayed in place; the replay keeps its own
// stack of saved environments.
#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "vmbase/codepage.hpp"
#include "vmbase/interrupt.hpp"
#include "vmbase/msg.hpp"
#include "voklib/capture_files.hpp"
#include "kernel_internal.hpp"
#include "vmbase/text.hpp"
#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr int kMaxDepth = 7;
constexpr int kMaxInts = 2052;
constexpr int kMaxWords = 10000;
constexpr int kStack = 5;
constexpr int kEnvironment = 220;

using Environment = std::array<float, kEnvironment>;

constexpr int kErrorTable = 20;
constexpr int kMaxCount = 32766;

struct Replay {
  float factor = 1.0f, xoff = 0.0f, yoff = 0.0f;
  bool trace = false;
  // Trace mode: the distinct kernel errors met, and how often.
  std::vector<std::pair<int, int>> errors;
  std::array<float, 8> placement{};
  std::array<int, kMaxDepth> channels{};
  int depth = 0;
  int channel = 0;
  std::array<Environment, kStack> stack{};
  int sp = 0;
  std::vector<std::int32_t> buffer = std::vector<std::int32_t>(kMaxWords);
  int ni = 0, nr = 0;
  std::span<const std::int32_t> ints() const { return {buffer.data(), static_cast<std::size_t>(ni)}; }
  float r(int k) const {  // R(k), from 1
    return k >= 1 && k <= nr ? std::bit_cast<float>(buffer[static_cast<std::size_t>(ni + k - 1)]) : 0.0f;
  }
  int i(int k) const { return k >= 1 && k <= ni ? buffer[static_cast<std::size_t>(k - 1)] : 0; }
  std::vector<float> reals(int from, int n) const {
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = r(from + k);
    return v;
  }
  Colour colour(int from) const { return {i(from), i(from + 1), i(from + 2)}; }
  // The six codes from I(FROM) as a 10-character text.
  std::string name10(int from) const {
    std::string t;
    for (int k = 0; k < 6; ++k) t += static_cast<char>(i(from + k) & 0xff);
    return t + "    ";
  }
  std::string text(int from, int n) const {
    std::string t;
    for (int k = 0; k < std::min(n, 320); ++k) t += static_cast<char>(i(from + k) & 0xff);
    int count = 0;
    vm::CPGCNVTUN(t, static_cast<int>(t.size()), count);
    return t;
  }
};

// A trace line through the device's output entry, led by the nesting depth.
void trace_line(const Replay& p, std::string_view text) {
  const int saved = iglsta.error_number;
  std::vector<std::int32_t> codes;
  codes.reserve(text.size() + 2);
  codes.push_back('0' + p.depth);
  codes.push_back(' ');
  for (char c : text) codes.push_back(static_cast<unsigned char>(c));
  DDOUT(2, static_cast<int>(codes.size()), codes, {});
  iglsta.error_number = saved;
}

std::string right_aligned(int value) {
  std::array<std::int32_t, 5> codes{};
  UIOITA(value, 5, codes);
  return std::string(codes.begin(), codes.end());
}

// Sends each error of the table with its count and its text, and empties it.
void flush_errors(Replay& p) {
  if (!p.trace) return;
  for (const auto& [number, count] : p.errors) {
    trace_line(p, "ERROR #" + right_aligned(number) + " OCCURRED " + right_aligned(count) + " TIMES");
    const int saved = iglsta.error_number;
    std::string text;
    REPORT(number, text);
    iglsta.error_number = saved;
    text.resize(78, ' ');
    trace_line(p, text);
  }
  p.errors.clear();
}

// After each record: the pending error is fetched and cleared, and counted
// in trace mode.
void after_record(Replay& p) {
  const int e = IERRNM(1);
  if (!p.trace || e == 0) return;
  for (auto& [number, count] : p.errors)
    if (number == e) {
      if (count < kMaxCount) ++count;
      return;
    }
  if (static_cast<int>(p.errors.size()) == kErrorTable) flush_errors(p);
  p.errors.emplace_back(e, 1);
}

void restore_quietly(std::span<const float> env) {
  iglsta.replaying = 1;
  RESTOR(env);
  iglsta.replaying = 0;
}

// Steps 2 to 5 of the replay transformation.
void base_setup(const Replay& p) {
  map_cmappg();
  if (iglsta.device_number == 108)
    EDGE(static_cast<float>(VALPIC(2)), static_cast<float>(VALPIC(4)), static_cast<float>(VALPIC(3)),
         static_cast<float>(VALPIC(5)));
  TRANSL(p.xoff, p.yoff);
  SCALE(p.factor, p.factor);
  TRANSL(p.placement[2], p.placement[5]);
  SCALE(p.placement[0], p.placement[4]);
  PIVOT(p.placement[6], p.placement[7]);
  ROTATE(p.placement[1], p.placement[3]);
}

// Opens NAME as the current file; false when it does not open.
bool open_file(Replay& p, const std::string& name, std::array<float, 4>& merged) {
  float b[4] = {}, scales[2] = {};
  int st = 0;
  vok::CPBNDR(vm::CFStr(std::string_view(name)), b[0], b[1], b[2], b[3], scales, st);
  vm::BRKSET();
  GRANUL();
  Environment start{};
  vok::CPOPEN(p.channel, vm::CFStr(std::string_view(name)), 1, p.placement, start, st);
  if (st != 0) return false;
  const float x1 = p.factor * b[0] + p.xoff, y1 = p.factor * b[1] + p.yoff;
  const float x2 = p.factor * b[2] + p.xoff, y2 = p.factor * b[3] + p.yoff;
  // The bounds of the capture file being written, as they have grown by the
  // records replayed so far, widened by this file's; the widening of the
  // files opened before is kept.
  float w[4] = {};
  vok::CPBNDC(w[0], w[1], w[2], w[3]);
  merged[0] = std::min(merged[0], w[0]);
  merged[1] = std::min(merged[1], w[1]);
  merged[2] = std::max(merged[2], w[2]);
  merged[3] = std::max(merged[3], w[3]);
  merged[0] = std::min(merged[0], x1);
  merged[1] = std::min(merged[1], y1);
  merged[2] = std::max(merged[2], x2);
  merged[3] = std::max(merged[3], y2);
  restore_quietly(start);
  TRIDNT(1);
  base_setup(p);
  if (p.trace) trace_line(p, "OPEN: " + vm::base::trim_end(name));
  return true;
}

bool stops_with_48(int op) {
  static constexpr int k48[] = {11,  14,  31,  33,  34,  35,  36,  44,  45,  46,  47,  55,  56,  57,
                                59,  60,  61,  63,  64,  86,  90,  97,  98,  99,  100, 101, 102, 103,
                                104, 105, 106, 107, 108, 109, 195, 260, 266, 267, 269, 334, 339, 340,
                                346, 347, 349, 350, 462, 480, 482, 483, 484, 486, 487, 488, 489, 490,
                                493, 497, 499, 505, 506, 508, 532, 533, 534, 535, 541, 542, 544};
  return std::find(std::begin(k48), std::end(k48), op) != std::end(k48) || (op >= 321 && op <= 330);
}

bool stops_with_160_48(int op) {
  static constexpr int k[] = {49, 58, 62, 88, 89, 331, 332, 333, 341, 343, 344, 426, 460, 461, 468, 498, 536, 600};
  return std::find(std::begin(k), std::end(k), op) != std::end(k);
}

void save(Replay& p, bool text) {
  if (++p.sp > kStack) {
    std::move(p.stack.begin() + 1, p.stack.end(), p.stack.begin());
    p.sp = kStack;
  }
  Environment& e = p.stack[static_cast<std::size_t>(p.sp - 1)];
  e.fill(0.0f);
  if (text) SVETXT(kEnvironment, e);
  else SVETRN(kEnvironment, e);
}

// Calls the command of the record; false when the replay stops.
bool dispatch(Replay& p, int op) {
  const int n = p.nr / 2;
  auto xs = [&] { return p.reals(1, n); };
  auto ys = [&] { return p.reals(n + 1, n); };
  switch (op) {
    case -9999:
    case 0:
    case 348: return true;
    case 2: DRAW(p.r(1), p.r(2)); return true;
    case 3: POLY(n, xs(), ys()); return true;
    case 4: ARC(p.r(1), p.r(2), p.r(3)); return true;
    case 6: DPOLAR(p.r(1), p.r(2)); return true;
    case 7: PANEL(n, xs(), ys()); return true;
    case 15: ARC3PT(p.r(1), p.r(2), p.r(3), p.r(4)); return true;
    case 16: RDFONT(p.name10(1), p.i(7), p.i(8), p.i(9), p.i(10) != 0 ? 1 : 0); return true;
    case 19: ADDFNT(p.i(1), p.i(2), p.i(3), p.i(4), p.i(5), p.i(6), p.i(7), p.i(8)); return true;
    case 20: TEXT(p.ni, p.text(1, p.ni)); return true;
    case 26:
      ADDCHR(static_cast<int>(p.r(2)), std::string(1, static_cast<char>(static_cast<int>(p.r(1)))), p.ni, p.ints());
      return true;
    case 27: MARKER(p.r(1), p.r(2), p.i(1)); return true;
    case 28: DELFNT(p.i(1)); return true;
    case 29: DELCHR(p.i(2), std::string(1, static_cast<char>(p.i(1)))); return true;
    case 30: WTFONT(p.name10(1), p.i(7), p.i(8), p.i(9)); return true;
    case 37: TYPSET(p.ni, p.text(1, p.ni)); return true;
    case 39: DEVFNT(p.i(1), p.i(2)); return true;
    case 48: SETGIN(p.i(1)); return true;
    case 50: WINDOW(p.r(1), p.r(2), p.r(3), p.r(4)); return true;
    case 51: VWPORT(p.r(1), p.r(2), p.r(3), p.r(4)); return true;
    case 52:
      if (iglsta.device_number != 108) EDGE(p.r(1), p.r(2), p.r(3), p.r(4));
      return true;
    case 73:
      MTRAN({p.r(1), p.r(2), p.r(3), p.r(4), p.r(5), p.r(6)}, p.i(1) != 0 ? 1 : 0);
      if (p.i(1) == 0) base_setup(p);
      return true;
    case 77:
      TRIDNT(p.i(1) != 0 ? 1 : 0);
      base_setup(p);
      return true;
    case 78: PIVOT(p.r(1), p.r(2)); return true;
    case 114: DASHPT(p.i(1)); return true;
    case 116: GRAIN(p.r(1)); return true;
    case 120: LINCLR(p.colour(1)); return true;
    case 121: BKGCLR(p.i(1)); return true;
    case 124: MRKCLR(p.colour(1)); return true;
    case 129: MARGIN(p.r(1)); return true;
    case 130: TXQUAL(p.i(1)); return true;
    case 131: MRKFNT(p.i(1)); return true;
    case 132: TXSLNT(p.r(1)); return true;
    case 133: TXANGL(p.r(1)); return true;
    case 134: TXICUR(p.i(1)); return true;
    case 135: TXFCUR(p.i(1)); return true;
    case 136: TXTCLR(p.colour(1)); return true;
    case 137: TXFONT(p.i(1)); return true;
    case 141: TXSIZE(p.i(1), p.r(1), p.r(2)); return true;
    case 144: TXGAP(p.r(1), p.r(2)); return true;
    case 145: TXESC(std::string(1, static_cast<char>(p.i(1)))); return true;
    case 147: PENTYP(p.i(1), p.r(1)); return true;
    case 151:
      if (p.nr > 0) {
        RESTOR(p.reals(1, p.nr));
      } else if (p.sp == 0) {
        vm::MESRTN("REPLAY");
        vm::FATAL("EMPTY STACK");
      } else {
        RESTOR(p.stack[static_cast<std::size_t>(p.sp - 1)]);
        --p.sp;
      }
      return true;
    case 152: CLRMAP(p.i(1), p.colour(2)); return true;
    case 154: BAUDRT(p.i(1)); return true;
    case 157: {
      int model = p.i(1);
      NEWDEV(model, p.i(2));
      return true;
    }
    case 163: save(p, false); return true;
    case 164: save(p, true); return true;
    case 173: FILPAN(p.i(1), p.r(1) > 0.5f ? 1 : 0); return true;
    case 176: INIFIL(p.name10(1), p.i(7), p.i(8)); return true;
    case 288: PATERN(p.i(1), p.r(1), p.r(2)); return true;
    case 345: PASSGN(p.i(1), p.i(2)); return true;
    case 361: PNQUAL(p.i(1)); return true;
    case 551: AADDCH(static_cast<int>(p.r(2)), static_cast<int>(p.r(1)), p.ni, p.ints()); return true;
    case 557: ADELCH(p.i(2), p.i(1)); return true;
    case 561: ATEXT(p.ni, p.ints()); return true;
    case 562: ATXESC(p.i(1)); return true;
    case 563: ATYPST(p.ni, p.ints()); return true;
    case 608: {
      std::string t;
      for (int k = 2; k <= 7; ++k) t += static_cast<char>(p.i(k) & 0xff);
      CHGFIL(p.i(1), t + "    ");
      return true;
    }
    case 626: MRKSIZ(p.r(1), p.r(1)); return true;
    case 627: MRKANG(p.r(1)); return true;
    case 628: MRKSIZ(p.r(1), p.r(2)); return true;
    case 900: {
      int count = n;
      LINE(count, xs(), ys());
      return true;
    }
    case 914:
      if (const MapComposition* layer = map_composition(); layer != nullptr && layer->dot != nullptr)
        layer->dot(p.r(1), p.r(2), p.r(3), p.colour(1));
      return true;
    case 915: SHDCLR(p.colour(1)); return true;
    case 916: TILBCL(p.colour(1)); return true;
    case 917: TILPAN(p.i(1), p.r(1) > 0.5f ? 1 : 0); return true;
    case 918: TILSIZ(p.r(1), p.r(2)); return true;
    case 919: {
      const int words = std::clamp(p.i(4), 0, std::max(p.ni - 4, 0));
      std::vector<std::int32_t> bitmap(p.ints().begin() + 4, p.ints().begin() + 4 + words);
      for (std::int32_t& w : bitmap) {
        const auto u = static_cast<std::uint32_t>(w);
        w = static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
      }
      TILDLD(p.i(1), p.i(2), p.i(3), p.i(4), bitmap);
      return true;
    }
    case 921: POLEDG(p.r(1), p.r(2)); return true;
    case 924: DEVESC(p.i(1), p.text(2, p.ni - 1)); return true;
    case 925: PENSIZ(p.r(1), p.r(2)); return true;
    case 926: EPSSTR(p.r(1), p.r(2), p.r(3), {p.r(4), p.r(5), p.r(6), p.r(7)}); return true;
    case 927: EPSDAT(p.ni, p.ints()); return true;
    case 929: TXTMSK(p.i(1), p.r(1), p.colour(2)); return true;
    case 930: IMGREP(p.channel); return true;
    case 932:
    case 942: MRKMSK(p.i(1), p.r(1), p.colour(2)); return true;
    case 935:
    case 949: PENCAP(p.i(1)); return true;
    case 936:
    case 946: PENLJN(p.i(1)); return true;
    case 937:
    case 947: TXTDIR(p.i(1)); return true;
    case 940: IGLPGU(p.r(1)); return true;
    // Records without operands.
    case 40: NEWPAG(); return true;
    case 41: BELL(); return true;
    case 42: HDCOPY(); return true;
    case 43: HOME(); return true;
    case 53: CLIP(); return true;
    case 54: NOCLIP(); return true;
    case 68: MODELT(); return true;
    case 69: VIEWT(); return true;
    case 74: DEGREE(); return true;
    case 75: RADIAN(); return true;
    case 76: PIRAD(); return true;
    case 87: GRADS(); return true;
    case 91: GDUNIT(); return true;
    case 92: DAZ_RASTER(); return true;
    case 93: INCHES(); return true;
    case 94: MILLIM(); return true;
    case 95: VECABS(); return true;
    case 96: VECREL(); return true;
    case 110: SKIP(); return true;
    case 113: ASPECT(); return true;
    case 117: HOSTVW(); return true;
    case 118: REMOVE(); return true;
    case 119: APPEAR(); return true;
    case 122: TXCONS(); return true;
    case 123: TXPROP(); return true;
    case 125: TXLEFT(); return true;
    case 126: TXRITE(); return true;
    case 127: TXCENT(); return true;
    case 128: TXBOTH(); return true;
    case 142: TXWORL(); return true;
    case 143: TXSCRN(); return true;
    case 177: INIFNT(); return true;
    case 910: TXKRN1(); return true;
    case 911: TXKRN2(); return true;
    case 912: GRPBEG(); return true;
    case 913: GRPEND(); return true;
    case 920: POLSTR(); return true;
    case 922: POLEND(); return true;
    case 923: POLCHK(); return true;
    case 928: EPSEND(); return true;
    case 931: CLRNUL2(); return true;
    case 933:
    case 943: GRANUL(); return true;
    case 941: CLRNUL(); return true;
    default: break;
  }
  if (stops_with_48(op)) {
    iglsta.error_origin = 0;
    IGLERR(op, 48);
  } else if (stops_with_160_48(op)) {
    iglsta.error_origin = 1;
    IGLERR(160, 48);
  } else {
    iglsta.error_origin = 0;
    IGLERR(op, 49);
  }
  return false;
}

}  // namespace

void REPLAY(std::string_view name, float factor, float xoff, float yoff, int trace) {
  Environment caller{};
  SVEALL(kEnvironment, caller);
  std::string file(name.substr(0, std::min<std::size_t>(name.size(), 128)));
  file = vm::base::upper(vm::base::trim_end(file));
  Replay p;
  p.factor = factor;
  p.xoff = xoff;
  p.yoff = yoff;
  p.trace = trace != 0;
  IERRNM(1);
  std::array<float, 4> merged{};
  vok::CPBNDC(merged[0], merged[1], merged[2], merged[3]);
  bool stopped = false;
  bool open = open_file(p, file, merged);
  while (open) {
    int op = 0, st = 0;
    vok::CPREAD(p.channel, op, p.ni, p.nr, p.buffer, st);
    if (st == -4) {
      // A record larger than the operand buffer.
      iglsta.error_origin = 0;
      IGLERR(160, 25);
      stopped = true;
      break;
    }
    if (vm::QBREAK() || st != 0) {
      vok::CPCLOS(p.channel);
      if (p.trace) {
        flush_errors(p);
        trace_line(p, "CLOSE");
      }
      if (p.depth == 0) break;
      p.channel = p.channels[static_cast<std::size_t>(--p.depth)];
      continue;
    }
    IERRNM(1);
    if (p.ni < 0 || p.ni > kMaxInts || p.nr < 0 || p.nr > kMaxWords || p.ni + p.nr > kMaxWords) {
      iglsta.error_origin = 0;
      IGLERR(160, 25);
    }
    if (iglsta.error_number != 0) {
      stopped = true;
      break;
    }
    if (op == 160) {
      if (p.depth >= kMaxDepth) {
        // Too deep: the include is skipped.
        iglsta.error_origin = 0;
        IGLERR(160, 26);
      } else {
        std::string include;
        for (int k = 1; k <= std::min(p.ni, 128); ++k) include += static_cast<char>(p.i(k) & 0xff);
        include = vm::base::upper(vm::base::trim_end(include));
        flush_errors(p);
        p.channels[static_cast<std::size_t>(p.depth++)] = p.channel;
        if (!open_file(p, include, merged)) {
          // The replay ends; the enclosing files are closed below.
          p.channel = p.channels[static_cast<std::size_t>(--p.depth)];
          stopped = true;
          break;
        }
      }
      after_record(p);
      continue;
    }
    if (!dispatch(p, op)) {
      stopped = true;
      break;
    }
    after_record(p);
  }
  const int pending = iglsta.error_number;
  vok::CPBNDN(merged[0], merged[1], merged[2], merged[3]);
  for (int d = p.depth - 1; d >= 0; --d) vok::CPCLOS(p.channels[static_cast<std::size_t>(d)]);
  if (stopped && p.channel > 0) vok::CPCLOS(p.channel);
  restore_quietly(caller);
  vm::BRKCLR();
  iglsta.error_number = pending;
  if (iglsta.journal_owner == 160) iglsta.journal_owner = 0;
}

}  // namespace vp
