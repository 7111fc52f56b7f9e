// The shade symbol table: symbols 1..1060 made of contiguous runs of layer
// entries in ascending layer order, `first` pointing at each run. Deleted
// layers stay in place (type 0) until CSHFIX compacts the table.
#include <algorithm>
#include <cstring>

#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"

namespace vp {

namespace {

bool in_range(int v) { return v >= 1 && v <= kShadeMax; }

Colour pen(int index) {
  Colour c{};
  int status = 0;
  HDWCLR(index, c, status);
  return c;
}

// A layer of type 1, pattern 0, pen 1's colour over pen 0's and no tile.
ShadeRecord default_layer() {
  ShadeRecord r;
  r.w[kShType] = 1;
  shade_set_colour_words(r, kShColour, pen(1));
  shade_set_colour_words(r, kShColour2, pen(0));
  shade_set_tile(r, "NONE");
  return r;
}

// The entries of `symbol`'s run: [first, end).
int run_end(const ShadeTable& t, int symbol) {
  int i = t.first[symbol];
  while (i >= 1 && i <= t.count && t.entry[i].symbol == symbol) ++i;
  return i;
}

void append(ShadeTable& t, int symbol, int layer, const ShadeRecord& r) {
  ShadeEntry& e = t.entry[++t.count];
  e.symbol = symbol;
  e.layer = layer;
  e.rec = r;
}

}  // namespace

ShadeTable cshcmn;

ShadeTiles cshtil;

float shade_real(const ShadeRecord& r, int word) {
  float v;
  std::memcpy(&v, &r.w[static_cast<std::size_t>(word)], 4);
  return v;
}

void shade_set_real(ShadeRecord& r, int word, float v) { std::memcpy(&r.w[static_cast<std::size_t>(word)], &v, 4); }

Colour shade_colour_words(const ShadeRecord& r, int word) {
  const auto k = static_cast<std::size_t>(word);
  return {r.w[k], r.w[k + 1], r.w[k + 2]};
}

void shade_set_colour_words(ShadeRecord& r, int word, const Colour& c) {
  const auto k = static_cast<std::size_t>(word);
  r.w[k] = c[0];
  r.w[k + 1] = c[1];
  r.w[k + 2] = c[2];
}

void shade_set_tile(ShadeRecord& r, std::string_view name) {
  r.tile.fill(' ');
  std::memcpy(r.tile.data(), name.data(), std::min<std::size_t>(name.size(), 16));
}

namespace {
SywmrkFn* window_marker = nullptr;
}

void set_sywmrk(SywmrkFn* fn) { window_marker = fn; }

void SYWMRK(const int& kind, const int& symbol) {
  if (window_marker != nullptr) window_marker(kind, symbol);
}

void CSHINI() {
  ShadeTable& t = cshcmn;
  t.drape = 0;
  t.first.fill(0);
  const ShadeRecord base = default_layer();
  for (int i = 1; i <= 16; ++i) {
    ShadeEntry& e = t.entry[i];
    e.symbol = i;
    e.layer = 1;
    e.rec = base;
    e.rec.w[kShPattern] = i - 1;
    t.first[i] = i;
  }
  t.count = 16;
  append(t, 1001, 1, base);
  t.first[1001] = 17;
  t.cursym = 1000;
  t.curlay = 0;
  int status = 0;
  CSHCPY(1, 1000, status);
  t.aux_real = 0;
  t.scale = 1.0f;
  t.polyflag = 1;
  SYWMRK(3, -1);
  ShadeTiles& tiles = cshtil;
  for (auto& n : tiles.name) {
    n.fill(' ');
    std::memcpy(n.data(), "NONE", 4);
  }
  tiles.length.fill(4);
  tiles.in_use = 1;
  tiles.next_slot = 2;
  tiles.not_found = 0;
}

void CSHNEW() {
  ShadeTable& t = cshcmn;
  t.first.fill(0);
  t.count = 0;
  append(t, 1001, 1, default_layer());
  t.first[1001] = 1;
  t.cursym = 0;
  t.aux_real = 0;
  int status = 0;
  CSHCPY(1001, 1000, status);
  SYWMRK(3, -1);
}

void CSHDEL(const int& symbol) {
  ShadeTable& t = cshcmn;
  if (!in_range(symbol) || t.first[symbol] == 0) return;
  for (int i = t.first[symbol]; i <= t.count && t.entry[i].symbol == symbol; ++i) t.entry[i].rec.w[kShType] = 0;
  t.first[symbol] = 0;
  SYWMRK(3, symbol);
}

void CSHFIX() {
  ShadeTable& t = cshcmn;
  t.first.fill(0);
  int j = 0, previous = 0;
  for (int i = 1; i <= t.count; ++i) {
    if (t.entry[i].rec.w[kShType] <= 0) continue;
    ++j;
    if (j != i) t.entry[j] = t.entry[i];
    const int s = t.entry[j].symbol;
    if (j == 1 || s != previous) {
      if (in_range(s)) t.first[s] = j;
    }
    previous = s;
  }
  t.count = j;
}

void CSHPUT(const int& symbol, const int& layer, const ShadeRecord& record, int& status) {
  ShadeTable& t = cshcmn;
  if (t.count >= kShadeMax) {
    CSHFIX();
    if (t.count >= kShadeMax) {
      status = -1;
      return;
    }
  }
  if (!in_range(symbol)) {
    status = -2;
    return;
  }
  if (!in_range(layer)) {
    status = -3;
    return;
  }
  int slot, threshold;
  bool insert = true;
  if (t.first[symbol] == 0) {
    slot = t.count + 1;
    t.first[symbol] = slot;
    threshold = slot;
  } else {
    int i = t.first[symbol];
    while (i <= t.count && t.entry[i].symbol == symbol && t.entry[i].layer < layer) ++i;
    slot = i;
    if (i <= t.count && t.entry[i].symbol == symbol) {
      insert = t.entry[i].layer != layer;
      threshold = slot;
    } else {
      threshold = slot - 1;  // after the run: a run that begins here moves up
    }
  }
  if (insert) {
    if (t.count + 1 > kShadeMax) {
      status = -1;
      return;
    }
    for (int k = t.count; k >= slot; --k) t.entry[k + 1] = t.entry[k];
    for (int s = 1; s <= kShadeMax; ++s)
      if (t.first[s] > threshold) ++t.first[s];
    ++t.count;
  }
  ShadeEntry& e = t.entry[slot];
  e.symbol = symbol;
  e.layer = layer;
  e.rec = record;
  SYWMRK(3, symbol);
  status = 0;
}

void CSHGET(int& symbol, int& layer, ShadeRecord& record, int& status) {
  const ShadeTable& t = cshcmn;
  if (!in_range(symbol)) {
    status = -3;
    return;
  }
  if (!in_range(layer)) {
    status = -4;
    return;
  }
  if (t.first[symbol] == 0) {
    status = -1;
    return;
  }
  int highest = 0;
  for (int i = t.first[symbol]; i <= t.count && t.entry[i].symbol == symbol; ++i) {
    if (t.entry[i].layer == layer) {
      record = t.entry[i].rec;
      symbol = t.entry[i].symbol;
      layer = t.entry[i].layer;
      status = 0;
      return;
    }
    highest = std::max(highest, t.entry[i].layer);
  }
  status = layer > highest ? 1 : -2;
}

void CSHCRE(const int& symbol, int& status) {
  status = 0;
  if (!in_range(symbol)) return;
  ShadeTable& t = cshcmn;
  CSHDEL(symbol);
  if (t.count >= kShadeMax) {
    CSHFIX();
    if (t.count >= kShadeMax) {
      status = -1;
      return;
    }
  }
  append(t, symbol, 1, default_layer());
  t.first[symbol] = t.count;
  SYWMRK(3, symbol);
}

void CSHCPY(const int& from, const int& to, int& status) {
  ShadeTable& t = cshcmn;
  status = 0;
  if (in_range(from) && in_range(to) && from != to) {
    if (t.first[from] == 0) {
      status = -1;
      return;
    }
    CSHDEL(to);
    const int n = run_end(t, from) - t.first[from];
    if (t.count + n >= kShadeMax) CSHFIX();
    int i = t.first[from];
    t.first[to] = t.count + 1;
    for (; i <= t.count && t.entry[i].symbol == from; ++i) {
      if (t.count > kShadeMax - 1) {
        CSHDEL(to);
        status = -2;
        return;
      }
      const ShadeEntry e = t.entry[i];
      append(t, to, e.layer, e.rec);
    }
  }
  SYWMRK(3, to);
}

void CSHLAY(const int& layer) {
  ShadeTable& t = cshcmn;
  const int s = t.cursym;
  if (in_range(s) && t.first[s] != 0 && layer != 0) {
    bool present = false;
    for (int i = t.first[s]; i <= t.count && t.entry[i].symbol == s; ++i)
      present = present || t.entry[i].layer == layer;
    if (!present) {
      ShadeRecord r;
      r.w[kShColour] = 1;
      int status = 0;
      CSHPUT(s, layer, r, status);
    }
  }
  t.curlay = layer;
}

void CSHGCL(Colour& colour) {
  const ShadeTable& t = cshcmn;
  const int s = t.cursym;
  if (!in_range(s) || t.first[s] <= 0) return;
  for (int i = t.first[s]; i <= t.count && t.entry[i].symbol == s; ++i)
    if (t.curlay == 0 || t.entry[i].layer == t.curlay) colour = shade_colour_words(t.entry[i].rec, kShColour);
}

void CSHRMP(const int& first, const int& n, const Colour& start, const Colour& end) {
  if (n < 2) return;
  const int remembered = static_cast<int>(VALCSH(1));
  // Six 16-bit values of three colour words, the high half of each first.
  const auto values = [](const Colour& c) {
    std::array<int, 6> v{};
    for (int i = 0; i < 3; ++i) {
      v[2 * i] = static_cast<std::int16_t>(static_cast<std::uint32_t>(c[i]) >> 16);
      v[2 * i + 1] = static_cast<std::int16_t>(static_cast<std::uint32_t>(c[i]) & 0xffffu);
    }
    return v;
  };
  const std::array<int, 6> s = values(start), e = values(end);
  const bool tint = s[5] > 0 || e[5] > 0;
  for (int k = 1; k <= n; ++k) {
    const int symbol = first + k - 1;
    int exists = 0;
    CSHEXI(symbol, exists);
    if (!exists) {
      int status = 0;
      CSHCRE(symbol, status);
      CSHEXI(symbol, exists);
      if (status != 0 || !exists) continue;
      CSHSYM(symbol);
      CSHTYP(8);
    }
    CSHSYM(symbol);
    std::array<int, 6> r{};
    r[0] = s[0];
    for (int i = 1; i < 6; ++i) {
      const bool ramp = tint ? i == 5 : i < 5;
      r[i] = ramp ? s[i] + (e[i] - s[i]) * (k - 1) / (n - 1) : s[i];
    }
    if (static_cast<int>(VALCSH(3)) == 1) CSHTYP(8);
    Colour c{};
    for (int i = 0; i < 3; ++i)
      c[i] = static_cast<std::int32_t>((static_cast<std::uint32_t>(r[2 * i]) << 16) |
                                       (static_cast<std::uint32_t>(r[2 * i + 1]) & 0xffffu));
    CSHTRU(c);
  }
  CSHSYM(remembered);
}

void CPATCH(const double& x1, const double& y1, const double& x2, const double& y2) {
  const double x[5] = {x1, x1, x2, x2, x1};
  const double y[5] = {y1, y2, y2, y1, y1};
  CPOLY(5, x, y);
}

// ---- attributes of the current symbol and the query by code ----

void CSHEXI(const int& symbol, int& flag) { flag = in_range(symbol) && cshcmn.first[symbol] != 0 ? 1 : 0; }

void CSHSYM(const int& symbol) { cshcmn.cursym = symbol >= 0 && symbol <= kShadeMax ? symbol : 0; }

namespace {

// The entries of the current symbol that the current layer selects.
template <typename F>
void for_current_layers(F&& f) {
  ShadeTable& t = cshcmn;
  const int s = t.cursym;
  if (!in_range(s) || t.first[s] <= 0) return;
  for (int i = t.first[s]; i <= t.count && t.entry[i].symbol == s; ++i)
    if (t.curlay == 0 || t.entry[i].layer == t.curlay) f(t.entry[i]);
}

float device_index(const Colour& c) {
  int index = 0, status = 0;
  CLRHDW(c, index, status);
  return status == 0 ? static_cast<float>(index) : -1.0f;
}

}  // namespace

void CSHTRU(const Colour& colour) {
  const ShadeTable& t = cshcmn;
  if (!in_range(t.cursym) || t.first[t.cursym] <= 0) return;
  for_current_layers([&](ShadeEntry& e) { shade_set_colour_words(e.rec, kShColour, colour); });
  SYWMRK(3, t.cursym);
}

void CSHPAT(const int& value) {
  for_current_layers([&](ShadeEntry& e) {
    e.rec.w[kShPattern] = value;
    SYWMRK(3, e.symbol);
  });
}

void CSHTYP(const int& type) {
  for_current_layers([&](ShadeEntry& e) {
    e.rec.w[kShType] = type;
    SYWMRK(3, e.symbol);
  });
}

void CSHSCL(const float& scale) { cshcmn.scale = scale; }

float VALCSH(const int& code) {
  const ShadeTable& t = cshcmn;
  if (code < 1 || code > 29) {
    vm::MESRTN("VALCSH");
    vm::FATAL("BAD ITYPE ");
  }
  switch (code) {
    case 1: return static_cast<float>(t.cursym);
    case 2: return static_cast<float>(t.curlay);
    case 14: return t.aux_real;
    case 17: return t.scale;
    case 28: return t.drape ? 1.0f : 0.0f;
    case 18: {
      int live = 0;
      for (int i = 1; i <= t.count; ++i) live += t.entry[i].rec.w[kShType] > 0;
      return static_cast<float>(6 + 29 * live);
    }
    default: break;
  }
  if (code >= 19 && code <= 24) return 0.0f;
  const int s = t.cursym;
  if (!in_range(s) || t.first[s] == 0) return 0.0f;
  const ShadeRecord* r = nullptr;
  for (int i = t.first[s]; i <= t.count && t.entry[i].symbol == s; ++i)
    if (t.curlay == 0 || t.entry[i].layer == t.curlay) {
      r = &t.entry[i].rec;
      break;
    }
  if (!r) return 0.0f;
  switch (code) {
    case 3: return static_cast<float>(r->w[kShType]);
    case 4: return static_cast<float>(r->w[kShPattern]);
    case 5: return device_index(shade_colour_words(*r, kShColour));
    case 6: return static_cast<float>(r->w[kShInt1]);
    case 7: return shade_real(*r, kShDist1);
    case 8: return shade_real(*r, kShDist1 + 1);
    case 9: return shade_real(*r, kShReal1);
    case 10:
    case 11:
    case 12:
    case 13: return shade_real(*r, kShDist1 + code - 8);
    case 15: return static_cast<float>(r->w[kShInt2]);
    case 16: return shade_real(*r, kShReal2);
    case 25: return static_cast<float>(r->w[kShInt3]);
    case 26: return static_cast<float>(r->w[kShInt4]);
    case 27: return shade_real(*r, kShPen);
    case 29: return device_index(shade_colour_words(*r, kShColour2));
    default: return 0.0f;
  }
}

void VALCSS(const int& code, float& value) { value = VALCSH(code); }

std::vector<ShadePolygon>& shade_polygons() {
  static std::vector<ShadePolygon> p;
  return p;
}

namespace {
PolygonEntryFn* polygon_entry = nullptr;
}

void set_polygon_entry(PolygonEntryFn* fn) { polygon_entry = fn; }

void record_shade_polygon(int n, const double* x, const double* y) {
  if (n <= 0 || !x || !y) return;
  ShadePolygon p;
  p.symbol = cshcmn.cursym;
  p.x.assign(x, x + n);
  p.y.assign(y, y + n);
  shade_polygons().push_back(std::move(p));
}

void CPOLY(const int& n, const double* x, const double* y) {
  if (polygon_entry != nullptr) return polygon_entry(n, x, y);
  ShadeTable& t = cshcmn;
  if (t.drapesetup) {
    // No draping surface can be set up here.
    t.drapesetup = 0;
    vm::FATAL("Unable to set for draping. (CPOLY)");
  }
  record_shade_polygon(n, x, y);
}

}  // namespace vp
