// The TrueType instruction interpreter: the execution context of a run, the
// vectors and the move and projection functions they choose, and one
// handler per opcode dispatched through a 256-entry table. Instruction
// semantics follow the published TrueType instruction set; distances are
// 26.6, vectors 2.14.
#include "tt_interp.hpp"

#include <cstdlib>

#include "tt_fixed.hpp"
#include "tt_round.hpp"

namespace vp::fr {

namespace {

[[noreturn]] void fail(int code) { fs_tt_fail(code); }

struct Exec;
using Handler = void (*)(Exec&);

struct Exec {
  TtGlobalState& g;
  TtGraphicsState& gs;
  TtElement* zones = nullptr;
  TtElement* zp[3] = {};
  int zone_number[3] = {1, 1, 1};
  std::int32_t pv[2] = {0x4000, 0}, fv[2] = {0x4000, 0}, dv[2] = {0x4000, 0};
  std::int32_t pf = 0x4000;
  std::int32_t *stack = nullptr, *sp = nullptr, *stack_end = nullptr;
  const std::uint8_t *ip = nullptr, *start = nullptr, *end = nullptr;
  int program = -1;  // the running stream's program: 0 prep, 1 fpgm, -1 a glyph program
  std::uint32_t rp[3] = {};
  std::int32_t loop = 0;
  std::uint8_t opcode = 0;
  int depth = 0;
  std::uint32_t count = 0;
  bool stretched_cvt = false;
  bool in_glyph = false;  // a glyph program (not the pre-program or the font program)

  Exec(TtGlobalState& global) : g(global), gs(global.gs) {}

  // Stack.
  std::int32_t pop() {
    if (sp <= stack) fail(kTtStackUnderflow);
    return *--sp;
  }
  void push(std::int32_t v) {
    if (sp >= stack_end) fail(kTtStackOverflow);
    *sp++ = v;
  }
  std::int32_t& top() {
    if (sp <= stack) fail(kTtStackUnderflow);
    return sp[-1];
  }

  // Points and zones.
  TtElement& zone(int i) { return *zp[i]; }
  std::uint32_t point(int i, std::int32_t p) {
    if (p < 0 || static_cast<std::uint32_t>(p) >= zp[i]->points) fail(kTtBadPoint);
    return static_cast<std::uint32_t>(p);
  }
  bool twilight(int i) const { return zone_number[i] == 0; }

  // The stream.
  std::uint8_t next_byte() {
    if (ip >= end) fail(kTtPastProgram);
    return *ip++;
  }

  // Vectors.
  bool pv_x() const { return pv[0] == 0x4000 && pv[1] == 0; }
  bool pv_y() const { return pv[0] == 0 && pv[1] == 0x4000; }
  bool dv_x() const { return dv[0] == 0x4000 && dv[1] == 0; }
  bool dv_y() const { return dv[0] == 0 && dv[1] == 0x4000; }
  bool fv_x() const { return fv[0] == 0x4000 && fv[1] == 0; }
  bool fv_y() const { return fv[0] == 0 && fv[1] == 0x4000; }

  static std::int32_t dot(std::int32_t dx, std::int32_t dy, const std::int32_t* v) {
    const std::int64_t s = static_cast<std::int64_t>(dx) * v[0] + static_cast<std::int64_t>(dy) * v[1];
    const std::int64_t r = s >= 0 ? (s + 0x2000) >> 14 : -((-s + 0x2000) >> 14);
    return static_cast<std::int32_t>(r);
  }
  std::int32_t project(std::int32_t dx, std::int32_t dy) const {
    if (pv_x()) return dx;
    if (pv_y()) return dy;
    return dot(dx, dy, pv);
  }
  std::int32_t dual(std::int32_t dx, std::int32_t dy) const {
    if (dv_x()) return dx;
    if (dv_y()) return dy;
    return dot(dx, dy, dv);
  }
  void compute_pf() {
    std::int32_t v = ((pv[0] * fv[0] + 8192) >> 14) + ((pv[1] * fv[1] + 8192) >> 14);
    if (v > -1024 && v < 1024) v = v < 0 ? -0x4000 : 0x4000;
    pf = v;
  }
  // Moves point p of element e by d measured along the projection vector,
  // in the direction of the freedom vector, and touches it.
  void move(TtElement& e, std::uint32_t p, std::int32_t d) {
    if (fv_x() && pf == 0x4000) {
      e.x[p] += d;
      e.touch[p] |= 1;
      return;
    }
    if (fv_y() && pf == 0x4000) {
      e.y[p] += d;
      e.touch[p] |= 2;
      return;
    }
    if (fv[0] != 0) {
      e.x[p] += pf == 0x4000 ? fs_tt_vecmul(d, fv[0]) : fs_tt_muldiv(d, fv[0], pf);
      e.touch[p] |= 1;
    }
    if (fv[1] != 0) {
      e.y[p] += pf == 0x4000 ? fs_tt_vecmul(d, fv[1]) : fs_tt_muldiv(d, fv[1], pf);
      e.touch[p] |= 2;
    }
  }

  // The stretch along the projection vector (16.16).
  std::int32_t stretch_along_pv() const {
    if (pv[1] == 0) return g.x_stretch;
    if (pv[0] == 0) return g.y_stretch;
    const std::int64_t px2 = (static_cast<std::int64_t>(pv[0]) * pv[0] + 8192) >> 14;
    const std::int64_t py2 = (static_cast<std::int64_t>(pv[1]) * pv[1] + 8192) >> 14;
    return static_cast<std::int32_t>((g.y_stretch * py2 + g.x_stretch * px2 + 8192) >> 14);
  }

  // The control value table; the font program has none attached, so its
  // reads give 0 and its writes are dropped.
  std::uint32_t cvt_index(std::int32_t n) {
    if (n < 0 || static_cast<std::uint32_t>(n) >= g.cvt_size) fail(kTtBadCvt);
    return static_cast<std::uint32_t>(n);
  }
  bool no_cvt() const { return g.context == 1; }
  std::int32_t read_cvt(std::int32_t n) {
    if (no_cvt()) return 0;
    const std::int32_t v = g.cvt[cvt_index(n)];
    return stretched_cvt ? fs_tt_fixmul(v, stretch_along_pv()) : v;
  }
  std::int32_t single_width() {
    return stretched_cvt ? fs_tt_fixmul(gs.single_width, stretch_along_pv()) : gs.single_width;
  }

  std::int32_t round(std::int32_t v) { return fs_tt_round(gs, v, g.compensation[opcode & 3]); }
  std::int32_t no_round(std::int32_t v) {
    const std::int32_t c = g.compensation[opcode & 3];
    if (v >= 0) {
      const std::int64_t r = static_cast<std::int64_t>(v) + c;
      return r < 0 ? 0 : static_cast<std::int32_t>(r > kTtSatPos ? kTtSatPos : r);
    }
    const std::int64_t r = static_cast<std::int64_t>(v) - c;
    return r > 0 ? 0 : static_cast<std::int32_t>(r < kTtSatNeg ? kTtSatNeg : r);
  }

  // Point-list instructions take loop + 1 points; the loop is reset after.
  template <typename F>
  void each_point(F&& f) {
    for (std::int32_t k = loop; k >= 0; --k) f();
    loop = 0;
  }

  void run(const std::uint8_t* from, const std::uint8_t* to, int program_index);
};

Handler table[256];

// ---- the run --------------------------------------------------------------

// Skips the data bytes of the push instruction `op` at ip.
void skip_push_data(Exec& e, std::uint8_t op) {
  std::uint32_t n = 0;
  if (op == 0x40) n = e.next_byte();
  else if (op == 0x41) n = 2u * e.next_byte();
  else if (op >= 0xB0 && op <= 0xB7) n = op - 0xAFu;
  else if (op >= 0xB8 && op <= 0xBF) n = 2u * (op - 0xB7u);
  if (static_cast<std::size_t>(e.end - e.ip) < n) fail(kTtPastProgram);
  e.ip += n;
}

void Exec::run(const std::uint8_t* from, const std::uint8_t* to, int program_index) {
  if (++depth > kTtMaxCallDepth) fail(kTtCallsTooDeep);
  const std::uint8_t *saved_ip = ip, *saved_start = start, *saved_end = end;
  const int saved_program = program;
  ip = from, start = from, end = to, program = program_index;
  while (ip < end) {
    if (++count > kTtMaxInstructions) fail(kTtTooManyInstructions);
    opcode = *ip++;
    table[opcode](*this);
  }
  ip = saved_ip, start = saved_start, end = saved_end, program = saved_program;
  --depth;
}

// ---- vectors and zones ----------------------------------------------------

void set_axis_vectors(Exec& e, bool x) {
  const std::int32_t v[2] = {x ? 0x4000 : 0, x ? 0 : 0x4000};
  e.pv[0] = e.fv[0] = e.dv[0] = v[0];
  e.pv[1] = e.fv[1] = e.dv[1] = v[1];
  e.pf = 0x4000;
}

void op_svtca(Exec& e) { set_axis_vectors(e, e.opcode & 1); }
void op_spvtca(Exec& e) {
  const bool x = e.opcode & 1;
  e.pv[0] = e.dv[0] = x ? 0x4000 : 0;
  e.pv[1] = e.dv[1] = x ? 0 : 0x4000;
  e.compute_pf();
}
void op_sfvtca(Exec& e) {
  const bool x = e.opcode & 1;
  e.fv[0] = x ? 0x4000 : 0;
  e.fv[1] = x ? 0 : 0x4000;
  e.compute_pf();
}

// The unit vector (2.14) of (dx, dy); false for a zero-length line.
bool normalise(std::int32_t dx, std::int32_t dy, std::int32_t* out) {
  if (dx == 0 && dy == 0) return false;
  std::int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  const std::int64_t m = ax > ay ? ax : ay;
  int shift = 0;
  while ((m << shift) < (std::int64_t{1} << 29)) ++shift;
  int down = 0;
  while ((m >> down) >= (std::int64_t{1} << 30)) ++down;
  ax = shift ? ax << shift : ax >> down;
  ay = shift ? ay << shift : ay >> down;
  const std::int32_t x = static_cast<std::int32_t>(ax), y = static_cast<std::int32_t>(ay);
  const std::int32_t len = fs_tt_fracsqrt(fs_tt_fracmul(x, x) + fs_tt_fracmul(y, y));
  if (len <= 0) return false;
  auto unit = [&](std::int32_t v, std::int32_t sign) {
    const std::int32_t q = (fs_tt_fracdiv(v, len) + 0x8000) >> 16;
    return sign < 0 ? -q : q;
  };
  out[0] = unit(x, dx);
  out[1] = unit(y, dy);
  return true;
}

// The vector of the line between two points (pops p2, then p1): zp1's p1
// minus zp2's p2, rotated by +90 degrees for odd opcodes; the previous
// vector stays when the points coincide.
void line_vector(Exec& e, std::int32_t* v, std::int32_t* dual) {
  const std::uint32_t p2 = e.point(2, e.pop());
  const std::uint32_t p1 = e.point(1, e.pop());
  const TtElement &a = e.zone(1), &b = e.zone(2);
  const bool rotate = e.opcode & 1;
  auto set = [&](std::int32_t dx, std::int32_t dy, std::int32_t* out) {
    if (rotate) {
      const std::int32_t t = dx;
      dx = -dy, dy = t;
    }
    std::int32_t u[2];
    if (normalise(dx, dy, u)) out[0] = u[0], out[1] = u[1];
  };
  set(a.x[p1] - b.x[p2], a.y[p1] - b.y[p2], v);
  if (dual) set(a.ox[p1] - b.ox[p2], a.oy[p1] - b.oy[p2], dual);
}

void op_spvtl(Exec& e) {
  line_vector(e, e.pv, nullptr);
  e.dv[0] = e.pv[0], e.dv[1] = e.pv[1];
  e.compute_pf();
}
void op_sfvtl(Exec& e) {
  line_vector(e, e.fv, nullptr);
  e.compute_pf();
}
void op_sdpvtl(Exec& e) {
  line_vector(e, e.pv, e.dv);
  e.compute_pf();
}
void op_spvfs(Exec& e) {
  const std::int32_t y = e.pop(), x = e.pop();
  e.pv[0] = e.dv[0] = static_cast<std::int16_t>(x);
  e.pv[1] = e.dv[1] = static_cast<std::int16_t>(y);
  e.compute_pf();
}
void op_sfvfs(Exec& e) {
  const std::int32_t y = e.pop(), x = e.pop();
  e.fv[0] = static_cast<std::int16_t>(x);
  e.fv[1] = static_cast<std::int16_t>(y);
  e.compute_pf();
}
void op_gpv(Exec& e) {
  e.push(e.pv[0]);
  e.push(e.pv[1]);
}
void op_gfv(Exec& e) {
  e.push(e.fv[0]);
  e.push(e.fv[1]);
}
// The freedom vector becomes the projection vector: p.f is 1.0 exactly,
// not the rounded square of a normalised vector.
void op_sfvtpv(Exec& e) {
  e.fv[0] = e.pv[0], e.fv[1] = e.pv[1];
  e.pf = 0x4000;
}

void op_isect(Exec& e) {
  const std::uint32_t b1 = e.point(0, e.pop()), b0 = e.point(0, e.pop());
  const std::uint32_t a1 = e.point(1, e.pop()), a0 = e.point(1, e.pop());
  const std::uint32_t p = e.point(2, e.pop());
  const TtElement &za = e.zone(1), &zb = e.zone(0);
  TtElement& zp = e.zone(2);
  const std::int64_t dax = static_cast<std::int64_t>(za.x[a1]) - za.x[a0];
  const std::int64_t day = static_cast<std::int64_t>(za.y[a1]) - za.y[a0];
  const std::int64_t dbx = static_cast<std::int64_t>(zb.x[b1]) - zb.x[b0];
  const std::int64_t dby = static_cast<std::int64_t>(zb.y[b1]) - zb.y[b0];
  const std::int64_t dx = static_cast<std::int64_t>(zb.x[b0]) - za.x[a0];
  const std::int64_t dy = static_cast<std::int64_t>(zb.y[b0]) - za.y[a0];
  const __int128 disc = static_cast<__int128>(dax) * -dby + static_cast<__int128>(day) * dbx;
  auto clamp = [](__int128 v) {
    return static_cast<std::int32_t>(v > kTtSatPos ? kTtSatPos : v < kTtSatNeg ? kTtSatNeg : v);
  };
  if (disc == 0) {
    // Parallel lines: the mean of the two lines' midpoints.
    zp.x[p] = clamp((static_cast<__int128>(za.x[a0]) + za.x[a1] + zb.x[b0] + zb.x[b1]) / 4);
    zp.y[p] = clamp((static_cast<__int128>(za.y[a0]) + za.y[a1] + zb.y[b0] + zb.y[b1]) / 4);
  } else {
    const __int128 val = static_cast<__int128>(dx) * -dby + static_cast<__int128>(dy) * dbx;
    auto share = [&](std::int64_t d) {
      const __int128 n = val * d;
      const __int128 half = (disc < 0 ? -disc : disc) / 2;
      const bool neg = (n < 0) != (disc < 0);
      const __int128 an = n < 0 ? -n : n, ad = disc < 0 ? -disc : disc;
      const __int128 q = (an + half) / ad;
      return neg ? -q : q;
    };
    zp.x[p] = clamp(za.x[a0] + share(dax));
    zp.y[p] = clamp(za.y[a0] + share(day));
  }
  zp.touch[p] |= 3;
}

void op_srp(Exec& e) { e.rp[e.opcode - 0x10] = static_cast<std::uint32_t>(e.pop()); }
TtElement* zone_of(Exec& e, std::int32_t n) {
  if (n != 0 && n != 1) fail(kTtBadZone);
  return &e.zones[n];
}
void op_szp(Exec& e) {
  const std::int32_t n = e.pop();
  const int i = e.opcode - 0x13;
  e.zp[i] = zone_of(e, n);
  e.zone_number[i] = n;
}
void op_szps(Exec& e) {
  const std::int32_t n = e.pop();
  TtElement* z = zone_of(e, n);
  for (int i = 0; i < 3; ++i) e.zp[i] = z, e.zone_number[i] = n;
}
void op_sloop(Exec& e) { e.loop = e.pop() - 1; }

// ---- graphics state -------------------------------------------------------

void op_round_mode(Exec& e) {
  switch (e.opcode) {
    case 0x18: e.gs.round_mode = kTtRoundGrid; break;
    case 0x19: e.gs.round_mode = kTtRoundHalfGrid; break;
    case 0x3D: e.gs.round_mode = kTtRoundDoubleGrid; break;
    case 0x7A: e.gs.round_mode = kTtRoundOff; break;
    case 0x7C: e.gs.round_mode = kTtRoundUpToGrid; break;
    case 0x7D: e.gs.round_mode = kTtRoundDownToGrid; break;
    default: break;
  }
}
void op_sround(Exec& e) { fs_tt_set_super_round(e.gs, static_cast<std::uint32_t>(e.pop()), e.opcode == 0x77); }
void op_smd(Exec& e) { e.gs.min_distance = e.pop(); }
void op_scvtci(Exec& e) { e.gs.cvt_cut_in = e.pop(); }
void op_sswci(Exec& e) { e.gs.single_width_cut_in = e.pop(); }
void op_ssw(Exec& e) {
  const auto v = static_cast<std::int16_t>(e.pop());
  e.gs.single_width_units = v;
  e.gs.single_width = fs_tt_scale(e.g.scaling, v);
}
void op_flip(Exec& e) { e.gs.auto_flip = e.opcode == 0x4D; }
void op_sdb(Exec& e) { e.gs.delta_base = static_cast<std::int16_t>(e.pop()); }
void op_sds(Exec& e) { e.gs.delta_shift = static_cast<std::int16_t>(e.pop()); }
void op_sangw(Exec& e) { e.gs.angle_weight = static_cast<std::int16_t>(e.pop()); }
void op_pop1(Exec& e) { e.pop(); }
void op_scanctrl(Exec& e) {
  e.gs.scan_control = (e.gs.scan_control & 0xFFFF0000u) | (static_cast<std::uint32_t>(e.pop()) & 0xFFFF);
}
void op_scantype(Exec& e) {
  const std::int32_t n = e.pop();
  if (n >= 0 && n <= 2) e.gs.scan_control = (e.gs.scan_control & 0xFFFF) | static_cast<std::uint32_t>(n) << 16;
}
void op_instctrl(Exec& e) {
  const std::int32_t s = e.pop(), v = e.pop();
  if (!e.g.pre_program_running) return;
  if (s == 1) e.gs.instruct_control = (e.gs.instruct_control & ~1u) | (static_cast<std::uint32_t>(v) & 1);
  else if (s == 2) e.gs.instruct_control = (e.gs.instruct_control & ~2u) | (static_cast<std::uint32_t>(v) & 2);
}

// ---- stack and storage ----------------------------------------------------

void op_dup(Exec& e) { e.push(e.top()); }
void op_pop(Exec& e) { e.pop(); }
void op_clear(Exec& e) { e.sp = e.stack; }
void op_swap(Exec& e) {
  const std::int32_t a = e.pop(), b = e.pop();
  e.push(a);
  e.push(b);
}
void op_depth(Exec& e) { e.push(static_cast<std::int32_t>(e.sp - e.stack)); }
std::int32_t* nth(Exec& e, std::int32_t k) {
  if (k <= 0 || k > e.sp - e.stack) fail(kTtStackUnderflow);
  return e.sp - k;
}
void op_cindex(Exec& e) {
  const std::int32_t k = e.pop();
  e.push(*nth(e, k));
}
void op_mindex(Exec& e) {
  const std::int32_t k = e.pop();
  std::int32_t* at = nth(e, k);
  const std::int32_t v = *at;
  for (std::int32_t* q = at; q < e.sp - 1; ++q) q[0] = q[1];
  e.sp[-1] = v;
}
void op_roll(Exec& e) {
  std::int32_t* at = nth(e, 3);
  const std::int32_t v = at[0];
  at[0] = at[1], at[1] = at[2], at[2] = v;
}
void op_npushb(Exec& e) {
  const std::uint32_t n = e.next_byte();
  if (static_cast<std::size_t>(e.end - e.ip) < n) fail(kTtPastProgram);
  for (std::uint32_t i = 0; i < n; ++i) e.push(*e.ip++);
}
void op_npushw(Exec& e) {
  const std::uint32_t n = e.next_byte();
  if (static_cast<std::size_t>(e.end - e.ip) < 2u * n) fail(kTtPastProgram);
  for (std::uint32_t i = 0; i < n; ++i, e.ip += 2) e.push(static_cast<std::int16_t>(e.ip[0] << 8 | e.ip[1]));
}
void op_pushb(Exec& e) {
  const std::uint32_t n = e.opcode - 0xAFu;
  if (static_cast<std::size_t>(e.end - e.ip) < n) fail(kTtPastProgram);
  for (std::uint32_t i = 0; i < n; ++i) e.push(*e.ip++);
}
void op_pushw(Exec& e) {
  const std::uint32_t n = e.opcode - 0xB7u;
  if (static_cast<std::size_t>(e.end - e.ip) < 2u * n) fail(kTtPastProgram);
  for (std::uint32_t i = 0; i < n; ++i, e.ip += 2) e.push(static_cast<std::int16_t>(e.ip[0] << 8 | e.ip[1]));
}
std::int32_t& storage(Exec& e, std::int32_t i) {
  if (i < 0 || static_cast<std::uint32_t>(i) >= e.g.storage_size) fail(kTtBadStorage);
  return e.g.storage[i];
}
void op_ws(Exec& e) {
  const std::int32_t v = e.pop(), i = e.pop();
  storage(e, i) = v;
}
void op_rs(Exec& e) { e.push(storage(e, e.pop())); }
void op_wcvtp(Exec& e) {
  const std::int32_t v = e.pop(), n = e.pop();
  if (e.no_cvt()) return;
  std::int32_t& c = e.g.cvt[e.cvt_index(n)];
  c = v;
  if (e.stretched_cvt) {
    // Kept so that reading the entry back through the stretch gives v.
    const std::int32_t back = fs_tt_fixmul(v, e.stretch_along_pv());
    if (back != 0 && back != v) c = fs_tt_fixmul(v, fs_tt_fixdiv(v, back));
  }
}
void op_wcvtf(Exec& e) {
  const std::int32_t v = e.pop(), n = e.pop();
  if (e.no_cvt()) return;
  e.g.cvt[e.cvt_index(n)] = fs_tt_scale(e.g.scaling, v);
}
void op_rcvt(Exec& e) { e.push(e.read_cvt(e.pop())); }
void op_advance(Exec& e) {
  const TtElement& z = e.zones[1];
  if (z.points < 4) fail(kTtBadPoint);
  const std::uint32_t n = z.points - 4;
  e.push(z.ox[n + 1] - z.ox[n]);
}

// ---- arithmetic and logic -------------------------------------------------

void op_compare(Exec& e) {
  const std::int32_t b = e.pop(), a = e.pop();
  bool r = false;
  switch (e.opcode) {
    case 0x50: r = a < b; break;
    case 0x51: r = a <= b; break;
    case 0x52: r = a > b; break;
    case 0x53: r = a >= b; break;
    case 0x54: r = a == b; break;
    case 0x55: r = a != b; break;
    case 0x5A: r = a && b; break;
    case 0x5B: r = a || b; break;
    default: break;
  }
  e.push(r ? 1 : 0);
}
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
void op_arith(Exec& e) {
  const std::int32_t b = e.pop(), a = e.pop();
  std::int32_t r = 0;
  switch (e.opcode) {
    case 0x60: r = wrap(static_cast<std::int64_t>(a) + b); break;
    case 0x61: r = wrap(static_cast<std::int64_t>(a) - b); break;
    case 0x62: r = fs_tt_pixdiv(a, b); break;
    case 0x63: r = fs_tt_pixmul(a, b); break;
    case 0x8B: r = a > b ? a : b; break;
    case 0x8C: r = a < b ? a : b; break;
    default: break;
  }
  e.push(r);
}
void op_odd_even(Exec& e) {
  const std::int64_t v = e.pop();
  const std::int64_t r = v >= 0 ? (v + 32) & ~std::int64_t{63} : -((32 - v) & ~std::int64_t{63});
  const bool odd = (r & 127) == 64;
  e.push((e.opcode == 0x56) == odd ? 1 : 0);
}
void op_not(Exec& e) { e.push(e.pop() == 0 ? 1 : 0); }
void op_abs(Exec& e) {
  const std::int32_t v = e.pop();
  e.push(v < 0 ? wrap(-static_cast<std::int64_t>(v)) : v);
}
void op_neg(Exec& e) { e.push(wrap(-static_cast<std::int64_t>(e.pop()))); }
void op_floor(Exec& e) { e.push(e.pop() & ~63); }
void op_ceiling(Exec& e) { e.push(wrap((static_cast<std::int64_t>(e.pop()) + 63) & ~std::int64_t{63})); }
void op_round(Exec& e) { e.push(e.round(e.pop())); }
void op_nround(Exec& e) { e.push(e.no_round(e.pop())); }

// ---- flow control ---------------------------------------------------------

// Skips forward to the matching ELSE (when `to_else`) or EIF; the
// instruction pointer ends after it.
void skip_conditional(Exec& e, bool to_else) {
  int nest = 0;
  for (;;) {
    const std::uint8_t op = e.next_byte();
    if (op == 0x40 || op == 0x41 || (op >= 0xB0 && op <= 0xBF)) skip_push_data(e, op);
    else if (op == 0x58) ++nest;
    else if (op == 0x59) {
      if (nest-- == 0) return;
    } else if (op == 0x1B && nest == 0 && to_else) {
      return;
    }
  }
}
void op_if(Exec& e) {
  if (e.pop() == 0) skip_conditional(e, true);
}
void op_else(Exec& e) { skip_conditional(e, false); }
void op_eif(Exec&) {}
void jump(Exec& e, std::int32_t offset) {
  const std::int64_t at = (e.ip - 1 - e.start) + static_cast<std::int64_t>(offset);
  if (at < 0 || at > e.end - e.start) fail(kTtPastProgram);
  e.ip = e.start + at;
}
void op_jmpr(Exec& e) { jump(e, e.pop()); }
void op_jrot(Exec& e) {
  const std::int32_t v = e.pop(), offset = e.pop();
  if ((v != 0) == (e.opcode == 0x78)) jump(e, offset);
}

// Records the body that follows (up to its ENDF) in `d`; the instruction
// pointer ends after the ENDF.
void record_body(Exec& e, TtDefinition& d) {
  if (e.program < 0 || e.start < e.g.programs[e.program].data()) fail(kTtBadInstruction);
  const std::uint8_t* body = e.ip;
  for (;;) {
    const std::uint8_t op = e.next_byte();
    if (op == 0x40 || op == 0x41 || (op >= 0xB0 && op <= 0xBF)) skip_push_data(e, op);
    else if (op == 0x2C || op == 0x89) fail(kTtBadInstruction);  // a definition inside a definition
    else if (op == 0x2D) break;
  }
  const std::size_t length = static_cast<std::size_t>(e.ip - 1 - body);
  if (length > 0xFFFF) fail(kTtPastProgram);
  d.offset = static_cast<std::uint32_t>(body - e.g.programs[e.program].data());
  d.length = static_cast<std::uint16_t>(length);
  d.program = static_cast<std::uint8_t>(e.program);
  d.defined = true;
}
void op_fdef(Exec& e) {
  const std::int32_t f = e.pop();
  if (f < 0 || static_cast<std::uint32_t>(f) >= e.g.function_count) fail(kTtBadFunction);
  record_body(e, e.g.functions[f]);
}
void op_endf(Exec&) { fail(kTtBadInstruction); }
void run_definition(Exec& e, const TtDefinition& d) {
  const std::span<const std::uint8_t> program = e.g.programs[d.program & 1];
  if (static_cast<std::size_t>(d.offset) + d.length > program.size()) fail(kTtPastProgram);
  const std::uint8_t* body = program.data() + d.offset;
  e.run(body, body + d.length, d.program & 1);
}
const TtDefinition& function(Exec& e, std::int32_t f) {
  if (f < 0 || static_cast<std::uint32_t>(f) >= e.g.function_count || !e.g.functions[f].defined) fail(kTtBadFunction);
  return e.g.functions[f];
}
void op_call(Exec& e) { run_definition(e, function(e, e.pop())); }
void op_loopcall(Exec& e) {
  const std::int32_t f = e.pop(), n = e.pop();
  const TtDefinition& d = function(e, f);
  for (std::int32_t i = 0; i < n; ++i) run_definition(e, d);
}
void op_idef(Exec& e) {
  const std::int32_t op = e.pop();
  TtDefinition* d = nullptr;
  for (std::uint32_t i = 0; i < e.g.instruction_count; ++i)
    if (e.g.instructions[i].opcode == static_cast<std::uint8_t>(op)) d = &e.g.instructions[i];
  if (!d) {
    if (e.g.instruction_count >= e.g.instruction_capacity) fail(kTtTooManyDefinitions);
    d = &e.g.instructions[e.g.instruction_count++];
  }
  d->opcode = static_cast<std::uint8_t>(op);
  record_body(e, *d);
}
void op_undefined(Exec& e) {
  for (std::uint32_t i = 0; i < e.g.instruction_count; ++i)
    if (e.g.instructions[i].opcode == e.opcode && e.g.instructions[i].defined) {
      run_definition(e, e.g.instructions[i]);
      return;
    }
  fail(kTtBadInstruction);
}
void op_invalid(Exec&) { fail(kTtBadInstruction); }
void op_getinfo(Exec& e) {
  const std::int32_t s = e.pop();
  std::int32_t r = 0;
  if (s & 1) r |= 1;
  if ((s & 2) && e.g.rotated) r |= 0x100;
  if ((s & 4) && e.g.stretched) r |= 0x200;
  e.push(r);
}
void op_mppem(Exec& e) {
  std::int32_t p = e.g.ppem;
  if (!e.g.identity) p = fs_tt_fixmul(p, e.stretch_along_pv());
  e.push(p);
}
void op_mps(Exec& e) { e.push(e.g.point_size); }

// ---- measuring and moving points ------------------------------------------

void op_gc(Exec& e) {
  const std::uint32_t p = e.point(2, e.pop());
  const TtElement& z = e.zone(2);
  e.push(e.opcode == 0x46 ? e.project(z.x[p], z.y[p]) : e.dual(z.ox[p], z.oy[p]));
}
void op_scfs(Exec& e) {
  const std::int32_t k = e.pop();
  const std::uint32_t p = e.point(2, e.pop());
  TtElement& z = e.zone(2);
  e.move(z, p, k - e.project(z.x[p], z.y[p]));
  if (e.twilight(2)) z.ox[p] = z.x[p], z.oy[p] = z.y[p];
}
// The original distance from q (zone b) to p (zone a) along the dual
// projection vector: from the original coordinates when a zone is the
// twilight zone, else from the font units, scaled.
std::int32_t original_distance(Exec& e, int a, std::uint32_t p, int b, std::uint32_t q) {
  const TtElement &za = e.zone(a), &zb = e.zone(b);
  if (e.twilight(a) || e.twilight(b)) return e.dual(za.ox[p] - zb.ox[q], za.oy[p] - zb.oy[q]);
  const std::int32_t d = e.dual(za.ox_unscaled[p] - zb.ox_unscaled[q], za.oy_unscaled[p] - zb.oy_unscaled[q]);
  return fs_tt_scale(e.g.scaling, d);
}
void op_md(Exec& e) {
  const std::uint32_t p = e.point(1, e.pop());
  const std::uint32_t q = e.point(0, e.pop());
  const TtElement &zp = e.zone(1), &zq = e.zone(0);
  if (e.opcode == 0x49) e.push(e.project(zq.x[q] - zp.x[p], zq.y[q] - zp.y[p]));
  else e.push(original_distance(e, 0, q, 1, p));
}
void op_mdap(Exec& e) {
  const std::uint32_t p = e.point(0, e.pop());
  TtElement& z = e.zone(0);
  std::int32_t d = 0;
  if (e.opcode & 1) {
    const std::int32_t c = e.project(z.x[p], z.y[p]);
    d = e.round(c) - c;
  }
  e.move(z, p, d);
  e.rp[0] = e.rp[1] = p;
}
void op_miap(Exec& e) {
  const std::int32_t n = e.pop();
  const std::uint32_t p = e.point(0, e.pop());
  TtElement& z = e.zone(0);
  std::int32_t a = e.read_cvt(n);
  if (e.twilight(0)) {
    z.ox[p] = z.x[p] = fs_tt_vecmul(a, e.pv[0]);
    z.oy[p] = z.y[p] = fs_tt_vecmul(a, e.pv[1]);
  }
  const std::int32_t b = e.project(z.x[p], z.y[p]);
  if (e.opcode & 1) {
    if (std::llabs(static_cast<std::int64_t>(a) - b) > e.gs.cvt_cut_in) a = b;
    a = e.round(a);
  }
  e.move(z, p, a - b);
  e.rp[0] = e.rp[1] = p;
}
std::int32_t single_width_test(Exec& e, std::int32_t d) {
  if (e.gs.single_width_cut_in != 0) {
    const std::int32_t sw = e.single_width();
    if (std::llabs(static_cast<std::int64_t>(d) - sw) < e.gs.single_width_cut_in) return d >= 0 ? sw : -sw;
  }
  return d;
}
std::int32_t min_distance(Exec& e, std::int32_t dist, std::int32_t sign_of) {
  const std::int32_t m = e.gs.min_distance;
  if (sign_of >= 0) return dist < m ? m : dist;
  return dist > -m ? -m : dist;
}
void set_reference_points(Exec& e, std::uint32_t p) {
  e.rp[1] = e.rp[0];
  e.rp[2] = p;
  if (e.opcode & 0x10) e.rp[0] = p;
}
void op_mdrp(Exec& e) {
  const std::uint32_t p = e.point(1, e.pop());
  const std::uint32_t r = e.point(0, static_cast<std::int32_t>(e.rp[0]));
  TtElement &z = e.zone(1), &zr = e.zone(0);
  std::int32_t d = single_width_test(e, original_distance(e, 1, p, 0, r));
  std::int32_t dist = (e.opcode & 4) ? e.round(d) : e.no_round(d);
  if (e.opcode & 8) dist = min_distance(e, dist, d);
  e.move(z, p, dist - e.project(z.x[p] - zr.x[r], z.y[p] - zr.y[r]));
  set_reference_points(e, p);
}
void op_mirp(Exec& e) {
  const std::int32_t n = e.pop();
  const std::uint32_t p = e.point(1, e.pop());
  const std::uint32_t r = e.point(0, static_cast<std::int32_t>(e.rp[0]));
  TtElement &z = e.zone(1), &zr = e.zone(0);
  std::int32_t a = single_width_test(e, e.read_cvt(n));
  if (e.twilight(1)) {
    z.ox[p] = z.x[p] = zr.ox[r] + fs_tt_vecmul(a, e.pv[0]);
    z.oy[p] = z.y[p] = zr.oy[r] + fs_tt_vecmul(a, e.pv[1]);
  }
  const std::int32_t b = e.dual(z.ox[p] - zr.ox[r], z.oy[p] - zr.oy[r]);
  if (e.gs.auto_flip && (a ^ b) < 0) a = -a;
  std::int32_t dist;
  if (e.opcode & 4) {
    if (std::llabs(static_cast<std::int64_t>(a) - b) > e.gs.cvt_cut_in) a = b;
    dist = e.round(a);
  } else {
    dist = e.no_round(a);
  }
  if (e.opcode & 8) dist = min_distance(e, dist, b);
  e.move(z, p, dist - e.project(z.x[p] - zr.x[r], z.y[p] - zr.y[r]));
  set_reference_points(e, p);
}
void op_msirp(Exec& e) {
  const std::int32_t d = e.pop();
  const std::uint32_t p = e.point(1, e.pop());
  const std::uint32_t r = e.point(0, static_cast<std::int32_t>(e.rp[0]));
  TtElement &z = e.zone(1), &zr = e.zone(0);
  if (e.twilight(1)) {
    z.ox[p] = z.x[p] = zr.ox[r] + fs_tt_vecmul(d, e.pv[0]);
    z.oy[p] = z.y[p] = zr.oy[r] + fs_tt_vecmul(d, e.pv[1]);
  }
  e.move(z, p, d - e.project(z.x[p] - zr.x[r], z.y[p] - zr.y[r]));
  e.rp[1] = e.rp[0];
  e.rp[2] = p;
  if (e.opcode & 1) e.rp[0] = p;
}
void op_alignrp(Exec& e) {
  const std::uint32_t r = e.point(0, static_cast<std::int32_t>(e.rp[0]));
  TtElement &z = e.zone(1), &zr = e.zone(0);
  e.each_point([&] {
    const std::uint32_t p = e.point(1, e.pop());
    e.move(z, p, -e.project(z.x[p] - zr.x[r], z.y[p] - zr.y[r]));
  });
}
void op_alignpts(Exec& e) {
  const std::uint32_t p2 = e.point(0, e.pop());
  const std::uint32_t p1 = e.point(1, e.pop());
  TtElement &z2 = e.zone(0), &z1 = e.zone(1);
  const std::int32_t a = e.project(z2.x[p2] - z1.x[p1], z2.y[p2] - z1.y[p1]);
  e.move(z1, p1, a >> 1);
  e.move(z2, p2, (a >> 1) - a);
}
void op_ip(Exec& e) {
  const std::uint32_t r1 = e.point(0, static_cast<std::int32_t>(e.rp[1]));
  const std::uint32_t r2 = e.point(1, static_cast<std::int32_t>(e.rp[2]));
  TtElement &z1 = e.zone(0), &z2 = e.zone(1), &z = e.zone(2);
  const bool twilight = e.twilight(0) || e.twilight(1) || e.twilight(2);
  auto original = [&](const TtElement& a, std::uint32_t p, const TtElement& b, std::uint32_t q) {
    if (twilight) return e.dual(a.ox[p] - b.ox[q], a.oy[p] - b.oy[q]);
    return e.dual(a.ox_unscaled[p] - b.ox_unscaled[q], a.oy_unscaled[p] - b.oy_unscaled[q]);
  };
  const std::int32_t range = original(z2, r2, z1, r1);
  const std::int32_t cur_range = e.project(z2.x[r2] - z1.x[r1], z2.y[r2] - z1.y[r1]);
  e.each_point([&] {
    const std::uint32_t p = e.point(2, e.pop());
    const std::int32_t o = original(z, p, z1, r1);
    std::int32_t c;
    if (range != 0) c = fs_tt_muldiv(o, cur_range, range);
    else c = twilight ? o : fs_tt_scale(e.g.scaling, o);
    e.move(z, p, c - e.project(z.x[p] - z1.x[r1], z.y[p] - z1.y[r1]));
  });
}

// The displacement of the reference point of SHP, SHC and SHZ (rp2 in zp1
// for even opcodes, rp1 in zp0 for odd ones) along the freedom vector.
struct Shift {
  std::int32_t dx = 0, dy = 0;
  TtElement* zone = nullptr;
  std::uint32_t point = 0;
};
Shift displacement(Exec& e) {
  const int zi = (e.opcode & 1) ? 0 : 1;
  const std::uint32_t r = e.point(zi, static_cast<std::int32_t>((e.opcode & 1) ? e.rp[1] : e.rp[2]));
  TtElement& z = e.zone(zi);
  const std::int32_t d = e.project(z.x[r] - z.ox[r], z.y[r] - z.oy[r]);
  Shift s;
  s.zone = &z;
  s.point = r;
  if (e.pf == 0x4000) {
    s.dx = fs_tt_vecmul(d, e.fv[0]);
    s.dy = fs_tt_vecmul(d, e.fv[1]);
  } else {
    s.dx = fs_tt_muldiv(d, e.fv[0], e.pf);
    s.dy = fs_tt_muldiv(d, e.fv[1], e.pf);
  }
  return s;
}
void shift_point(Exec& e, TtElement& z, std::uint32_t p, std::int32_t dx, std::int32_t dy, bool touch) {
  if (e.fv[0] != 0) {
    z.x[p] += dx;
    if (touch) z.touch[p] |= 1;
  }
  if (e.fv[1] != 0) {
    z.y[p] += dy;
    if (touch) z.touch[p] |= 2;
  }
}
void op_shp(Exec& e) {
  const Shift s = displacement(e);
  TtElement& z = e.zone(2);
  e.each_point([&] { shift_point(e, z, e.point(2, e.pop()), s.dx, s.dy, true); });
}
void op_shc(Exec& e) {
  const Shift s = displacement(e);
  const std::int32_t c = e.pop();
  TtElement& z = e.zone(2);
  if (c < 0 || c >= z.contours) fail(kTtBadContour);
  const std::uint32_t first = z.starts[c], last = z.ends[c];
  for (std::uint32_t p = first; p <= last && p < z.points; ++p)
    if (&z != s.zone || p != s.point) shift_point(e, z, p, s.dx, s.dy, true);
}
void op_shz(Exec& e) {
  const Shift s = displacement(e);
  TtElement& z = *zone_of(e, e.pop());
  // Outline points only; the moved points stay untouched.
  const std::uint32_t n = &z == &e.zones[1] ? (z.points >= 4 ? z.points - 4 : 0) : z.points;
  for (std::uint32_t p = 0; p < n; ++p)
    if (&z != s.zone || p != s.point) shift_point(e, z, p, s.dx, s.dy, false);
}
void op_shpix(Exec& e) {
  const std::int32_t d = e.pop();
  TtElement& z = e.zone(2);
  const std::int32_t dx = fs_tt_vecmul(d, e.fv[0]), dy = fs_tt_vecmul(d, e.fv[1]);
  e.each_point([&] { shift_point(e, z, e.point(2, e.pop()), dx, dy, true); });
}

// Interpolation of the untouched points of one axis between touched ones.
struct Axis {
  std::int32_t *cur, *org, *orus;
};
void iup_interpolate(const Axis& a, std::uint32_t from, std::uint32_t to, std::uint32_t r1, std::uint32_t r2,
                     std::uint32_t first, std::uint32_t last) {
  // Points strictly after r1 and before r2 in contour order (wrapping).
  auto each = [&](auto&& f) {
    std::uint32_t p = from;
    while (p != to) {
      f(p);
      p = p == last ? first : p + 1;
    }
  };
  std::int32_t o1 = a.org[r1], o2 = a.org[r2];
  std::int32_t c1 = a.cur[r1], c2 = a.cur[r2];
  std::int32_t u1 = a.orus[r1], u2 = a.orus[r2];
  if (u1 == u2) {
    const std::int32_t d = c1 - o1;
    each([&](std::uint32_t p) { a.cur[p] += d; });
    return;
  }
  if (o1 > o2) {
    std::swap(o1, o2);
    std::swap(c1, c2);
    std::swap(u1, u2);
  }
  const std::int32_t d1 = c1 - o1, d2 = c2 - o2;
  // Spans that fit in 16 bits are interpolated by one multiply-divide;
  // longer ones through their ratio in 16.16.
  const std::int64_t span = static_cast<std::int64_t>(c2) - c1, units = static_cast<std::int64_t>(u2) - u1;
  const bool short_spans = std::llabs(span) <= 0x7FFF && std::llabs(units) <= 0x7FFF;
  const std::int32_t ratio = short_spans ? 0 : fs_tt_fixdiv(c2 - c1, u2 - u1);
  each([&](std::uint32_t p) {
    const std::int32_t o = a.org[p];
    if (o <= o1) a.cur[p] = o + d1;
    else if (o >= o2) a.cur[p] = o + d2;
    else if (short_spans)
      a.cur[p] = c1 + fs_tt_muldiv16(a.orus[p] - u1, static_cast<std::int16_t>(span), static_cast<std::int16_t>(units));
    else a.cur[p] = c1 + fs_tt_fixmul(a.orus[p] - u1, ratio);
  });
}
void op_iup(Exec& e) {
  TtElement& z = e.zones[1];
  const bool x = e.opcode & 1;
  const std::uint8_t bit = x ? 1 : 2;
  const Axis a = x ? Axis{z.x, z.ox, z.ox_unscaled} : Axis{z.y, z.oy, z.oy_unscaled};
  const std::uint32_t n = z.points >= 4 ? z.points - 4 : 0;
  for (std::int32_t c = 0; c < z.contours; ++c) {
    const std::uint32_t first = z.starts[c], last = z.ends[c];
    if (first > last || last >= n) continue;
    std::uint32_t p = first;
    while (p <= last && !(z.touch[p] & bit)) ++p;
    if (p > last) continue;
    const std::uint32_t first_touched = p;
    std::uint32_t r1 = p;
    for (;;) {
      std::uint32_t q = r1 == last ? first : r1 + 1;
      while (q != first_touched && !(z.touch[q] & bit)) q = q == last ? first : q + 1;
      const std::uint32_t after = r1 == last ? first : r1 + 1;
      if (after != q) iup_interpolate(a, after, q, r1, q, first, last);
      if (q == first_touched) break;
      r1 = q;
    }
  }
}
void op_utp(Exec& e) {
  const std::uint32_t p = e.point(0, e.pop());
  TtElement& z = e.zone(0);
  if (e.fv[0] != 0) z.touch[p] &= static_cast<std::uint8_t>(~1);
  if (e.fv[1] != 0) z.touch[p] &= static_cast<std::uint8_t>(~2);
}
void op_flippt(Exec& e) {
  TtElement& z = e.zone(0);
  e.each_point([&] { z.on_curve[e.point(0, e.pop())] ^= 1; });
}
void op_fliprg(Exec& e) {
  const std::int32_t hi = e.pop(), lo = e.pop();
  TtElement& z = e.zone(0);
  if (lo > hi) return;
  e.point(0, lo), e.point(0, hi);
  for (std::int32_t p = lo; p <= hi; ++p) {
    if (e.opcode == 0x81) z.on_curve[p] |= 1;
    else z.on_curve[p] &= static_cast<std::uint8_t>(~1);
  }
}

// DELTAP and DELTAC: n pairs whose argument's high nibble names the size
// (ppem - delta base - 0, 16 or 32) and whose low nibble the step.
std::int32_t delta_step(Exec& e, std::int32_t arg) {
  const std::int32_t nib = arg & 15;
  const std::int32_t step = nib < 8 ? nib - 8 : nib - 7;
  const int shift = e.gs.delta_shift < 0 ? 0 : e.gs.delta_shift > 31 ? 31 : e.gs.delta_shift;
  return (step * 64) >> shift;
}
std::int32_t delta_size(Exec& e) {
  std::int32_t ppem = e.g.ppem;
  if (!e.g.identity) ppem = fs_tt_fixmul(ppem, e.stretch_along_pv());
  const std::int32_t group = e.opcode == 0x5D || e.opcode == 0x73     ? 0
                             : (e.opcode == 0x71 || e.opcode == 0x74) ? 16
                                                                      : 32;
  return ppem - e.gs.delta_base - group;
}
void op_deltap(Exec& e) {
  const std::int32_t n = e.pop();
  const std::int32_t size = delta_size(e);
  TtElement& z = e.zone(0);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t p = e.pop(), arg = e.pop();
    if (size < 0 || size > 15 || (arg >> 4 & 15) != size) continue;
    e.move(z, e.point(0, p), delta_step(e, arg));
  }
}
void op_deltac(Exec& e) {
  const std::int32_t n = e.pop();
  const std::int32_t size = delta_size(e);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t c = e.pop(), arg = e.pop();
    if (size < 0 || size > 15 || (arg >> 4 & 15) != size || e.no_cvt()) continue;
    std::int32_t& v = e.g.cvt[e.cvt_index(c)];
    v = wrap(static_cast<std::int64_t>(v) + delta_step(e, arg));
  }
}

struct TableInit {
  TableInit() {
    for (auto& h : table) h = op_undefined;
    auto set = [](int from, int to, Handler h) {
      for (int i = from; i <= to; ++i) table[i] = h;
    };
    set(0x00, 0x01, op_svtca);
    set(0x02, 0x03, op_spvtca);
    set(0x04, 0x05, op_sfvtca);
    set(0x06, 0x07, op_spvtl);
    set(0x08, 0x09, op_sfvtl);
    table[0x0A] = op_spvfs;
    table[0x0B] = op_sfvfs;
    table[0x0C] = op_gpv;
    table[0x0D] = op_gfv;
    table[0x0E] = op_sfvtpv;
    table[0x0F] = op_isect;
    set(0x10, 0x12, op_srp);
    set(0x13, 0x15, op_szp);
    table[0x16] = op_szps;
    table[0x17] = op_sloop;
    for (int op : {0x18, 0x19, 0x3D, 0x7A, 0x7C, 0x7D}) table[op] = op_round_mode;
    table[0x1A] = op_smd;
    table[0x1B] = op_else;
    table[0x1C] = op_jmpr;
    table[0x1D] = op_scvtci;
    table[0x1E] = op_sswci;
    table[0x1F] = op_ssw;
    table[0x20] = op_dup;
    table[0x21] = op_pop;
    table[0x22] = op_clear;
    table[0x23] = op_swap;
    table[0x24] = op_depth;
    table[0x25] = op_cindex;
    table[0x26] = op_mindex;
    table[0x27] = op_alignpts;
    table[0x28] = op_advance;
    table[0x29] = op_utp;
    table[0x2A] = op_loopcall;
    table[0x2B] = op_call;
    table[0x2C] = op_fdef;
    table[0x2D] = op_endf;
    set(0x2E, 0x2F, op_mdap);
    set(0x30, 0x31, op_iup);
    set(0x32, 0x33, op_shp);
    set(0x34, 0x35, op_shc);
    set(0x36, 0x37, op_shz);
    table[0x38] = op_shpix;
    table[0x39] = op_ip;
    set(0x3A, 0x3B, op_msirp);
    table[0x3C] = op_alignrp;
    set(0x3E, 0x3F, op_miap);
    table[0x40] = op_npushb;
    table[0x41] = op_npushw;
    table[0x42] = op_ws;
    table[0x43] = op_rs;
    table[0x44] = op_wcvtp;
    table[0x45] = op_rcvt;
    set(0x46, 0x47, op_gc);
    table[0x48] = op_scfs;
    set(0x49, 0x4A, op_md);
    table[0x4B] = op_mppem;
    table[0x4C] = op_mps;
    set(0x4D, 0x4E, op_flip);
    table[0x4F] = op_pop1;
    set(0x50, 0x55, op_compare);
    set(0x56, 0x57, op_odd_even);
    table[0x58] = op_if;
    table[0x59] = op_eif;
    set(0x5A, 0x5B, op_compare);
    table[0x5C] = op_not;
    table[0x5D] = op_deltap;
    table[0x5E] = op_sdb;
    table[0x5F] = op_sds;
    set(0x60, 0x63, op_arith);
    table[0x64] = op_abs;
    table[0x65] = op_neg;
    table[0x66] = op_floor;
    table[0x67] = op_ceiling;
    set(0x68, 0x6B, op_round);
    set(0x6C, 0x6F, op_nround);
    table[0x70] = op_wcvtf;
    set(0x71, 0x72, op_deltap);
    set(0x73, 0x75, op_deltac);
    set(0x76, 0x77, op_sround);
    set(0x78, 0x79, op_jrot);
    table[0x7B] = op_invalid;
    table[0x7E] = op_sangw;
    table[0x7F] = op_pop1;
    table[0x80] = op_flippt;
    set(0x81, 0x82, op_fliprg);
    table[0x85] = op_scanctrl;
    set(0x86, 0x87, op_sdpvtl);
    table[0x88] = op_getinfo;
    table[0x89] = op_idef;
    table[0x8A] = op_roll;
    set(0x8B, 0x8C, op_arith);
    table[0x8D] = op_scantype;
    table[0x8E] = op_instctrl;
    set(0xB0, 0xB7, op_pushb);
    set(0xB8, 0xBF, op_pushw);
    set(0xC0, 0xDF, op_mdrp);
    set(0xE0, 0xFF, op_mirp);
  }
};
const TableInit table_init;

}  // namespace

int fs_tt_execute(TtElement* zones, const std::uint8_t* start, const std::uint8_t* end, TtGlobalState& gs) {
  if (!zones || !start || end <= start) return 0;
  Exec e(gs);
  e.zones = zones;
  for (auto& z : e.zp) z = &zones[1];
  const int context = gs.context;
  if (context == 0) {
    if (gs.ppem < 2) return 0;
    if (!gs.identity) {
      e.stretched_cvt = true;
      if (fs_tt_fixmul(gs.ppem16, gs.x_stretch) < 65537 || fs_tt_fixmul(gs.ppem16, gs.y_stretch) < 65537) return 0;
    }
    e.in_glyph = !gs.pre_program_running;
    if (e.in_glyph && gs.gs.single_width_units != 0)
      gs.gs.single_width = fs_tt_scale(gs.scaling, gs.gs.single_width_units);
  }
  e.stack = e.sp = gs.stack;
  e.stack_end = gs.stack ? gs.stack + gs.stack_size : gs.stack;
  if (!fs_tt_interpreter_ready(gs.interp_block)) return kTtInterpNotReady;
  // Which program the stream is, for the definitions it records.
  int program = -1;
  for (int i = 0; i < 2; ++i)
    if (!gs.programs[i].empty() && start == gs.programs[i].data()) program = i;
  try {
    e.run(start, end, program);
  } catch (const TtError& f) {
    return f.code;
  }
  return 0;
}

}  // namespace vp::fr
