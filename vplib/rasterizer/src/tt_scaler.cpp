// The TrueType scaler's records and memory, its call order, the opening of
// a font (table index, head, hhea, maxp), the setting of a size and
// transformation, and the scaling of the control value table.
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "tt_fixed.hpp"
#include "tt_interp.hpp"
#include "vplib/rasterizer/tt_scaler.hpp"

namespace vp::fr {

namespace {

[[noreturn]] void fail(int code) { fs_tt_fail(code); }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1] << 16 | p[2] << 8 | p[3]);
}

constexpr std::uint32_t align4(std::uint32_t v) { return (v + 3) & ~3u; }

void no_release(const void*) {}

constexpr char kTags[kTtTableCount][5] = {"head", "hhea", "loca", "maxp", "cvt ", "prep", "glyf",
                                          "hmtx", "cmap", "fpgm", "OS/2", "post", "PCLT"};

}  // namespace

const std::uint8_t* fs_tt_table_ptr(TtScalerKey& key, int table, std::uint32_t part, std::uint32_t length, bool must) {
  const std::uint32_t total = key.table_length[table];
  if (total == 0) {
    if (must) fail(kTtTableAbsent);
    return nullptr;
  }
  if (length == 0 && part == 0) length = total;
  if (static_cast<std::uint64_t>(part) + length > total) fail(kTtTableData);
  const std::uint8_t* p = key.table_access(key.user, key.table_offset[table] + part, length);
  if (!p) fail(kTtTableData);
  return p;
}

void fs_tt_read_directory(TtScalerKey& key) {
  const std::uint8_t* head = key.table_access(key.user, 0, 28);
  if (!head) fail(kTtDirectory);
  const std::uint32_t n = be16(head + 4);
  const std::uint8_t* dir = key.table_access(key.user, 0, 12 + 16 * n);
  if (!dir) fail(kTtDirectory);
  std::memset(key.table_offset, 0, sizeof key.table_offset);
  std::memset(key.table_length, 0, sizeof key.table_length);
  // From the last entry to the first, so that the first of duplicates wins.
  for (std::uint32_t i = n; i-- > 0;) {
    const std::uint8_t* e = dir + 12 + 16 * i;
    for (int t = 0; t < kTtTableCount; ++t)
      if (std::memcmp(e, kTags[t], 4) == 0) {
        key.table_offset[t] = be32(e + 8);
        key.table_length[t] = be32(e + 12);
      }
  }
}

namespace {

TtMaxp decode_maxp(const std::uint8_t* m) {
  TtMaxp x;
  std::uint16_t* fields[] = {&x.glyphs,
                             &x.points,
                             &x.contours,
                             &x.composite_points,
                             &x.composite_contours,
                             &x.zones,
                             &x.twilight_points,
                             &x.storage,
                             &x.function_defs,
                             &x.instruction_defs,
                             &x.stack_elements,
                             &x.instruction_size,
                             &x.component_elements,
                             &x.component_depth};
  for (int i = 0; i < 14; ++i) *fields[i] = be16(m + 4 + 2 * i);
  return x;
}

}  // namespace

void fs_tt_block_sizes(TtScalerKey& key, TtScalerReport& report) {
  const TtMaxp& m = key.maxp;
  std::uint32_t at = 0;
  key.storage_at = at;
  at += 4u * m.storage;
  key.functions_at = at;
  at += static_cast<std::uint32_t>(sizeof(TtDefinition)) * m.function_defs;
  key.instructions_at = at;
  at += static_cast<std::uint32_t>(sizeof(TtDefinition)) * m.instruction_defs;
  key.cvt_at = at;
  at += (key.table_length[kTtCvt] & ~1u) * 2;
  at = (at + 7) & ~7u;
  key.global_at = at;
  at += static_cast<std::uint32_t>(sizeof(TtGlobalState));
  key.per_font_size = at;
  report.sizes[4] = at;
}

void fs_tt_work_sizes(TtScalerKey& key, TtScalerReport& report) {
  const TtMaxp& m = key.maxp;
  key.stack_size = 4u * m.stack_elements;
  key.layouts[0] = fs_tt_element_layout(key.stack_size, m.twilight_points, 1);
  const std::uint32_t points = (m.points > m.composite_points ? m.points : m.composite_points) + 4u;
  const std::uint32_t contours = m.contours > m.composite_contours ? m.contours : m.composite_contours;
  key.layouts[1] = fs_tt_element_layout(key.stack_size + key.layouts[0].size, points, contours);
  report.sizes[3] = key.stack_size + key.layouts[0].size + key.layouts[1].size;
}

namespace {

bool within33(std::int32_t v, std::int32_t centre) { return v >= centre - 33 && v <= centre + 33; }
bool small33(std::int32_t v) { return v >= -33 && v <= 32; }

}  // namespace

void fs_tt_set_stretch(TtScalerKey& key, const std::int32_t* m) {
  const std::int32_t m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5];
  const bool exact = m00 == 0x10000 && m11 == 0x10000 && m01 == 0 && m10 == 0 && m02 == 0 && m12 == 0;
  key.identity = exact || (within33(m00, 0x10000) && within33(m11, 0x10000) && small33(m01) && small33(m10) &&
                           small33(m02) && small33(m12));
  if (key.identity) {
    key.x_stretch = key.y_stretch = 0x10000;
  } else {
    auto stretch = [](std::int32_t a, std::int32_t b) {
      const std::int32_t x = fs_tt_max_abs(a, 0), y = fs_tt_max_abs(b, 0);
      std::int32_t s = x > y ? x : y;
      if ((x > y ? x - y : y - x) <= 33) s = s > 0x3FFFFFFF ? kTtSatPos : 2 * s;
      return s;
    };
    key.x_stretch = stretch(m00, m01);
    key.y_stretch = stretch(m10, m11);
  }
}

namespace {

// The entries' common frame: the records, the key, the callbacks, the
// state, and the error exit; a failure leaves the state as it was.
}  // namespace

int fs_tt_check_state(const TtScalerKey& key, std::uint32_t need) {
  return (key.state & need) == need ? 0 : kTtOutOfOrder;
}

int fs_tt_entry(TtClientRecord* client, TtScalerReport* report, std::uint32_t need,
                const std::function<void(TtScalerKey&, TtScalerReport&)>& body) {
  if (!report) return kTtNoReport;
  if (!client) return kTtNoClient;
  auto* key = static_cast<TtScalerKey*>(client->blocks[0]);
  if (!key) return kTtNoKey;
  key->user = client->user;
  key->table_access = client->table_access;
  key->table_release = client->table_release ? client->table_release : no_release;
  if (const int st = fs_tt_check_state(*key, need)) return st;
  const std::uint32_t before = key->state;
  try {
    body(*key, *report);
    return 0;
  } catch (const TtError& f) {
    key->state = before;
    return f.code;
  }
}

namespace {

constexpr std::uint32_t kMarker = 0x54545631;  // the interpreter block's initialisation marker

}  // namespace

TtElementLayout fs_tt_element_layout(std::uint32_t base, std::uint32_t points, std::uint32_t contours) {
  TtElementLayout l;
  l.points = points;
  l.contours = contours;
  l.touch = base;
  std::uint32_t at = align4(base + points);
  l.starts = at;
  l.ends = at + 2 * contours;
  l.orientation = at + 4 * contours;
  at += align4(5 * contours);
  l.ox_unscaled = at;
  l.oy_unscaled = at + 4 * points;
  l.ox = at + 8 * points;
  l.oy = at + 12 * points;
  l.x = at + 16 * points;
  l.y = at + 20 * points;
  at += 24 * points;
  l.on_curve = at;
  at += points;
  l.size = ((at - base) + 1) & ~1u;
  return l;
}

TtScaling fs_tt_choose_scaling(std::int32_t ppem, std::uint16_t units_per_em) {
  std::uint64_t b = static_cast<std::uint32_t>(ppem), c = static_cast<std::uint64_t>(units_per_em) << 16;
  TtScaling s;
  if (b == 0 || c == 0) {
    s.method = TtScaling::kFixed;
    s.factor = 0;
    return s;
  }
  const int k = std::countr_zero(b | c);
  if (k >= 2) b >>= k - 1, c >>= k - 1;
  if (b > 0x1FFFFFF) c >>= 6;
  else b <<= 6;
  if (c == 0) c = 1;
  if (b > 0x7FFF) {
    s.method = TtScaling::kFixed;
    const std::uint64_t f = ((b << 16) + c / 2) / c;
    s.factor = f > 0x7FFFFFFF ? kTtSatPos : static_cast<std::int32_t>(f);
  } else if ((c & (c - 1)) == 0) {
    s.method = TtScaling::kShift;
    s.mul = static_cast<std::int64_t>(b);
    s.div = static_cast<std::int64_t>(c);
    s.shift = std::countr_zero(c);
  } else {
    s.method = TtScaling::kDivide;
    s.mul = static_cast<std::int64_t>(b);
    s.div = static_cast<std::int64_t>(c);
  }
  return s;
}

std::int32_t fs_tt_scale(const TtScaling& s, std::int32_t v) {
  switch (s.method) {
    case TtScaling::kFixed: return fs_tt_fixmul(v, s.factor);
    case TtScaling::kShift: return static_cast<std::int32_t>((s.div / 2 + s.mul * v) >> s.shift);
    case TtScaling::kDivide:
      if (v >= 0) return static_cast<std::int32_t>((s.div / 2 + s.mul * v) / s.div);
      return static_cast<std::int32_t>(-((s.div / 2 + s.mul * -static_cast<std::int64_t>(v)) / s.div));
  }
  return 0;
}

void fs_tt_default_graphics_state(TtGraphicsState& gs) { gs = TtGraphicsState{}; }

void fs_tt_init_interpreter(std::uint8_t* block) {
  if (!block) return;
  std::memset(block + 1024, 0, kTtInterpBlockSize - 1024);
  std::memcpy(block + 1024, &kMarker, sizeof kMarker);
}

bool fs_tt_interpreter_ready(const std::uint8_t* block) {
  std::uint32_t m = 0;
  if (block) std::memcpy(&m, block + 1024, sizeof m);
  return m == kMarker;
}

TtGlobalState* fs_tt_global_state(TtScalerKey& key) {
  auto* block = static_cast<std::uint8_t*>(key.client ? key.client->blocks[4] : nullptr);
  return block ? reinterpret_cast<TtGlobalState*>(block + key.global_at) : nullptr;
}

int fs_tt_open_scaler(TtClientRecord* client, TtScalerReport* report) {
  if (!report) return kTtNoReport;
  if (!client) return kTtNoClient;
  for (auto& s : report->sizes) s = 0;
  report->sizes[0] = sizeof(TtScalerKey);
  report->sizes[1] = kTtInterpBlockSize;
  report->sizes[2] = kTtUnusedBlockSize;
  for (auto& b : client->blocks) b = nullptr;
  return 0;
}

int fs_tt_init_scaler(TtClientRecord* client, TtScalerReport* report) {
  if (!report) return kTtNoReport;
  if (!client) return kTtNoClient;
  if (!client->blocks[0]) return kTtNoKey;
  if (!client->blocks[1]) return kTtNoInterpBlock;
  auto* key = new (client->blocks[0]) TtScalerKey{};
  key->client = client;
  fs_tt_init_interpreter(static_cast<std::uint8_t*>(client->blocks[1]));
  key->state = kTtInitialised;
  return 0;
}

int fs_tt_new_font(TtClientRecord* client, TtScalerReport* report) {
  return fs_tt_entry(client, report, kTtInitialised, [&](TtScalerKey& key, TtScalerReport& rep) {
    fs_tt_read_directory(key);
    const std::uint8_t* head = fs_tt_table_ptr(key, kTtHead, 0, 54);
    const std::uint8_t* hhea = fs_tt_table_ptr(key, kTtHhea, 0, 36);
    if (be32(head + 12) != 0x5F0F3CF5) fail(kTtBadMagic);
    key.units_per_em = be16(head + 18);
    rep.units_per_em = key.units_per_em;
    key.head_flags = be16(head + 16);
    key.loca_format = static_cast<std::int16_t>(be16(head + 50));
    key.number_of_hmetrics = be16(hhea + 34);
    const std::uint8_t* maxp = fs_tt_table_ptr(key, kTtMaxp, 0, 32);
    std::memcpy(key.maxp_bytes, maxp, 32);
    key.maxp = decode_maxp(key.maxp_bytes);
    fs_tt_block_sizes(key, rep);
    fs_tt_work_sizes(key, rep);
    std::span<const std::uint8_t> cmap;
    if (client->platform != 0xFFFF) {
      const std::uint8_t* c = fs_tt_table_ptr(key, kTtCmap);
      cmap = {c, key.table_length[kTtCmap]};
    }
    if (int st = fs_tt_select_cmap(key.cmap, cmap, client->platform, client->encoding)) fail(st);
    key.state = kTtInitialised | kTtFontOpen;
    key.font_program_pending = true;
  });
}

namespace {

std::span<const std::uint8_t> program_bytes(TtScalerKey& key, int table) {
  const std::uint32_t n = key.table_length[table];
  const std::uint8_t* p = n ? key.table_access(key.user, key.table_offset[table], n) : nullptr;
  return p ? std::span<const std::uint8_t>(p, n) : std::span<const std::uint8_t>();
}

// Points the global state at the stack (the work block's start).
void attach_stack(TtScalerKey& key, TtGlobalState& gs) {
  gs.stack = reinterpret_cast<std::int32_t*>(key.client->blocks[3]);
  gs.stack_size = gs.stack ? key.maxp.stack_elements : 0;
}

}  // namespace

int fs_tt_run_font_program(TtScalerKey& key, TtGlobalState& gs) {
  gs.instruction_count = 0;
  gs.programs[0] = program_bytes(key, kTtPrep);
  gs.programs[1] = program_bytes(key, kTtFpgm);
  if (gs.programs[1].empty()) return 0;
  fs_tt_point_elements(key);
  if (!key.elements[0].touch) return kTtTableData;
  key.elements[1].points = 0;
  key.elements[1].contours = 0;
  gs.context = 1;
  gs.gs = gs.default_gs;
  attach_stack(key, gs);
  const int st = fs_tt_execute(key.elements, gs.programs[1].data(), gs.programs[1].data() + gs.programs[1].size(), gs);
  gs.context = 0;
  return st;
}

void fs_tt_normalize_transform(TtScalerKey& key) {
  std::int32_t* m = key.transform;
  m[6] = m[7] = 0;
  m[8] = (m[8] + 8192) >> 14;
  const std::int32_t d = fs_tt_max_abs(fs_tt_max_abs(m[0], m[1]), fs_tt_max_abs(m[3], m[4]));
  if (d != 0x10000 && d != 0) {
    for (int i : {0, 1, 3, 4}) m[i] = fs_tt_fixdiv(m[i], d);
    key.ppem_exact = fs_tt_fixmul(key.ppem_exact, d);
  }
}

int fs_tt_new_transform(TtClientRecord* client, TtScalerReport* report) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen, [&](TtScalerKey& key, TtScalerReport& rep) {
    static constexpr std::int32_t kIdentity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    std::memcpy(key.transform, client->transform ? client->transform : kIdentity, sizeof key.transform);
    std::int32_t* m = key.transform;
    key.flip = static_cast<double>(m[0]) * m[4] - static_cast<double>(m[1]) * m[3] < 0;
    key.point_size = client->point_size;
    key.compensation = client->compensation;
    key.ppem_exact = fs_tt_muldiv(key.point_size, 72, 72);
    fs_tt_normalize_transform(key);
    key.ppem_used = key.ppem_exact;
    if (key.head_flags & 8) key.ppem_used = (key.ppem_used + 0x8000) & ~0xFFFF;
    fs_tt_set_stretch(key, m);
    std::memcpy(key.component_transform, kIdentity, sizeof kIdentity);
    TtGlobalState* gs = fs_tt_global_state(key);
    if (!gs) fail(kTtTableData);
    if (key.font_program_pending) {
      // The per-font block's first size: its records start cleared.
      auto* block = static_cast<std::uint8_t*>(client->blocks[4]);
      gs = new (block + key.global_at) TtGlobalState{};
      gs->storage = reinterpret_cast<std::int32_t*>(block + key.storage_at);
      gs->storage_size = key.maxp.storage;
      gs->functions = new (block + key.functions_at) TtDefinition[key.maxp.function_defs]{};
      gs->function_count = key.maxp.function_defs;
      gs->instructions = new (block + key.instructions_at) TtDefinition[key.maxp.instruction_defs]{};
      gs->instruction_capacity = key.maxp.instruction_defs;
      gs->cvt = reinterpret_cast<std::int32_t*>(block + key.cvt_at);
      gs->cvt_size = key.table_length[kTtCvt] / 2;
      gs->interp_block = static_cast<const std::uint8_t*>(client->blocks[1]);
      fs_tt_default_graphics_state(gs->default_gs);
      gs->instruction_count = 0;
      if (int st = fs_tt_run_font_program(key, *gs)) fail(st);
      key.font_program_pending = false;
    }
    gs->identity = key.identity;
    gs->x_stretch = key.x_stretch;
    gs->y_stretch = key.y_stretch;
    gs->rotated = (m[0] != 0 || m[4] != 0) && (m[3] != 0 || m[1] != 0);
    gs->stretched = m[0] != m[4] && m[0] + m[4] != 0;
    key.pre_program_pending = true;
    key.state = kTtInitialised | kTtFontOpen | kTtSizeSet;
    rep.cvt = gs->cvt;
  });
}

int fs_tt_map_char(TtClientRecord* client, TtScalerReport* report) {
  // A new character clears the glyph-built bit before it is mapped, so that
  // it stays cleared when the mapping fails; a font without a size stays
  // without one.
  if (report && client && client->blocks[0]) static_cast<TtScalerKey*>(client->blocks[0])->state &= ~kTtGlyphBuilt;
  return fs_tt_entry(client, report, 0, [&](TtScalerKey& key, TtScalerReport& rep) {
    std::uint16_t glyph = 0, value = 0;
    if (client->code == 0xFFFF) {
      glyph = client->glyph;
    } else {
      glyph = fs_tt_cmap_lookup(key.cmap, client->code);
      value = key.cmap.value;
    }
    key.glyph = glyph;
    rep.glyph = glyph;
    rep.map_value = value;
    if (glyph >= key.maxp.glyphs) fail(kTtGlyphOutOfRange);
  });
}

int fs_tt_advance_width(TtClientRecord* client, TtScalerReport* report, int which) {
  return fs_tt_entry(client, report, kTtInitialised | kTtFontOpen | kTtSizeSet,
                     [&](TtScalerKey& key, TtScalerReport& rep) {
                       // 1: the glyph built last; else the mapped glyph's hmtx entry.
                       if (which == 1) {
                         rep.advance_width = key.glyph_advance;
                         return;
                       }
                       const std::uint32_t n = key.number_of_hmetrics;
                       if (n == 0) fail(kTtTableData);
                       const std::uint32_t g = key.glyph < n ? key.glyph : n - 1;
                       rep.advance_width = be16(fs_tt_table_ptr(key, kTtHmtx, 4 * g, 2));
                     });
}

const std::uint8_t* fs_tt_get_table(TtClientRecord* client, int table) {
  if (!client || table < 0 || table >= kTtTableCount) return nullptr;
  auto* key = static_cast<TtScalerKey*>(client->blocks[0]);
  if (!key || (key->state & (kTtInitialised | kTtFontOpen)) != (kTtInitialised | kTtFontOpen)) return nullptr;
  key->user = client->user;
  key->table_access = client->table_access;
  try {
    return fs_tt_table_ptr(*key, table, 0, 0, false);
  } catch (const TtError&) {
    return nullptr;
  }
}

int fs_tt_close_scaler(TtClientRecord*) { return 0; }

void fs_tt_point_elements(TtScalerKey& key) {
  auto* block = static_cast<std::uint8_t*>(key.client ? key.client->blocks[3] : nullptr);
  for (int i = 0; i < 2; ++i) {
    TtElement& e = key.elements[i];
    const TtElementLayout& l = key.layouts[i];
    if (!block) {
      e = TtElement{};
      continue;
    }
    e.touch = block + l.touch;
    e.starts = reinterpret_cast<std::uint16_t*>(block + l.starts);
    e.ends = reinterpret_cast<std::uint16_t*>(block + l.ends);
    e.orientation = block + l.orientation;
    e.ox_unscaled = reinterpret_cast<std::int32_t*>(block + l.ox_unscaled);
    e.oy_unscaled = reinterpret_cast<std::int32_t*>(block + l.oy_unscaled);
    e.ox = reinterpret_cast<std::int32_t*>(block + l.ox);
    e.oy = reinterpret_cast<std::int32_t*>(block + l.oy);
    e.x = reinterpret_cast<std::int32_t*>(block + l.x);
    e.y = reinterpret_cast<std::int32_t*>(block + l.y);
    e.on_curve = block + l.on_curve;
    e.point_capacity = l.points;
    e.contour_capacity = l.contours;
  }
  key.elements[0].points = key.elements[0].point_capacity;
}

void fs_tt_scale_cvt(TtScalerKey& key, TtGlobalState& gs) {
  gs.scaling = fs_tt_choose_scaling(key.ppem_used, key.units_per_em);
  const std::uint32_t n = gs.cvt_size;
  const std::uint8_t* cvt = n ? key.table_access(key.user, key.table_offset[kTtCvt], 2 * n) : nullptr;
  for (std::uint32_t i = 0; i < n; ++i)
    gs.cvt[i] = cvt ? fs_tt_scale(gs.scaling, static_cast<std::int16_t>(be16(cvt + 2 * i))) : 0;
}

int fs_tt_run_pre_program(TtScalerKey& key) {
  TtGlobalState* gs = fs_tt_global_state(key);
  if (!gs) return kTtTableData;
  const std::int32_t b = (93194 - key.compensation) >> 10;
  gs->compensation[0] = 0;
  gs->compensation[1] = b;
  gs->compensation[2] = -b;
  gs->compensation[3] = 0;
  gs->pre_program_running = true;
  gs->ppem = static_cast<std::uint16_t>((key.ppem_used + 0x8000) >> 16);
  gs->point_size = static_cast<std::uint16_t>((key.point_size + 0x8000) >> 16);
  gs->ppem16 = key.ppem_used;
  fs_tt_default_graphics_state(gs->default_gs);
  gs->gs = gs->default_gs;
  fs_tt_scale_cvt(key, *gs);
  gs->context = 0;
  gs->programs[0] = program_bytes(key, kTtPrep);
  gs->programs[1] = program_bytes(key, kTtFpgm);
  fs_tt_point_elements(key);
  TtElement& twilight = key.elements[0];
  if (!twilight.touch) {
    gs->pre_program_running = false;
    return kTtTableData;
  }
  {
    const std::uint32_t n = twilight.point_capacity;
    twilight.contours = 1;
    twilight.starts[0] = 0;
    twilight.ends[0] = static_cast<std::uint16_t>(n ? n - 1 : 0);
    for (std::int32_t* a :
         {twilight.ox, twilight.oy, twilight.x, twilight.y, twilight.ox_unscaled, twilight.oy_unscaled})
      std::memset(a, 0, 4 * n);
    std::memset(twilight.touch, 0, n);
  }
  key.elements[1].points = 0;
  key.elements[1].contours = 0;
  attach_stack(key, *gs);
  if (!gs->programs[0].empty()) {
    const int st =
        fs_tt_execute(key.elements, gs->programs[0].data(), gs->programs[0].data() + gs->programs[0].size(), *gs);
    if (st) {
      gs->pre_program_running = false;
      return st;
    }
  }
  if (!(gs->gs.instruct_control & 2)) gs->default_gs = gs->gs;
  gs->pre_program_running = false;
  key.pre_program_pending = false;
  return 0;
}

}  // namespace vp::fr
