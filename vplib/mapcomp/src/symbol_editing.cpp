// The small editing interface that fills the symbol tables from words of
// the form field=value, until the symbol-set services that edit them are
// part of this system.
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mapcomp/current_symbols.hpp"
#include "vmbase/text.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace mc {
namespace {

// One value of a field=value word: a number, a pair A,B, or text.
struct Value {
  std::string_view text;
  bool number(double& v) const {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
  }
  bool integer(int& v) const {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
  }
  bool real(float& v) const {
    double d = 0.0;
    if (!number(d)) return false;
    v = static_cast<float>(d);
    return true;
  }
  bool pair(std::array<float, 2>& v) const {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    return Value{text.substr(0, comma)}.real(v[0]) && Value{text.substr(comma + 1)}.real(v[1]);
  }
  bool colour(vp::Colour& c) const {
    int index = 0, status = 0;
    if (!integer(index)) return false;
    vp::HDWCLR(index, c, status);
    return status == 0;
  }
};

template <class Row>
using Setter = std::function<bool(Row&, const Value&)>;

template <class Row>
Setter<Row> real_field(float Row::*m) {
  return [m](Row& r, const Value& v) { return v.real(r.*m); };
}
template <class Row>
Setter<Row> int_field(int Row::*m) {
  return [m](Row& r, const Value& v) { return v.integer(r.*m); };
}
template <class Row>
Setter<Row> pair_field(std::array<float, 2> Row::*m) {
  return [m](Row& r, const Value& v) { return v.pair(r.*m); };
}
template <class Row>
Setter<Row> colour_field(vp::Colour Row::*m) {
  return [m](Row& r, const Value& v) { return v.colour(r.*m); };
}

// Applies every field=value word of FIELDS to ROW; an empty text when all
// were known and well formed.
template <class Row>
std::string apply(const std::map<std::string_view, Setter<Row>>& setters, Row& row, std::string_view fields) {
  std::size_t at = 0;
  while (at < fields.size()) {
    const auto start = fields.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    auto end = fields.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = fields.size();
    const std::string_view word = fields.substr(start, end - start);
    at = end;
    const auto eq = word.find('=');
    if (eq == std::string_view::npos) return "field without a value: " + std::string(word);
    const std::string name = vm::base::lower(word.substr(0, eq));
    const auto it = setters.find(name);
    if (it == setters.end()) return "unknown field: " + name;
    if (!it->second(row, Value{word.substr(eq + 1)})) return "bad value: " + std::string(word);
  }
  return {};
}

// ---- text: one slot per symbol ----

struct TextSlot {
  vp::Colour colour{};
  int font = 0, spacing = 0, drawing_mode = 0;
  std::array<float, 2> gaps{}, sizes{};
  float angle = 0, slant = 0, pen = 0;
  int cap = 0, join = 0;
  vp::Colour mask_colour{};
  float mask_size = 0;
  int mask_type = 0, direction = 0;
};

std::string define_text(int n, std::string_view fields) {
  vp::CtxCmn& t = vp::ctxcmn;
  int status = 0;
  if (t.slot_of[static_cast<std::size_t>(n)] <= 0) vp::ctx_define_template(n, status);
  if (status != 0 || t.slot_of[static_cast<std::size_t>(n)] <= 0) return "no room for text symbol";
  const auto s = static_cast<std::size_t>(t.slot_of[static_cast<std::size_t>(n)]);
  TextSlot row{t.colour[s], t.font[s],        t.spacing[s],    t.typesetting[s], t.gaps[s],
               t.sizes[s],  t.angle[s],       t.slant[s],      t.pen[s],         t.cap[s],
               t.join[s],   t.mask_colour[s], t.mask_width[s], t.mask_mode[s],   t.direction[s]};
  static const std::map<std::string_view, Setter<TextSlot>> setters = {
      {"colour", colour_field(&TextSlot::colour)},     {"font-number", int_field(&TextSlot::font)},
      {"spacing-mode", int_field(&TextSlot::spacing)}, {"drawing-mode", int_field(&TextSlot::drawing_mode)},
      {"gap-pair", pair_field(&TextSlot::gaps)},       {"size-pair", pair_field(&TextSlot::sizes)},
      {"angle", real_field(&TextSlot::angle)},         {"slant", real_field(&TextSlot::slant)},
      {"pen-width", real_field(&TextSlot::pen)},       {"line-cap", int_field(&TextSlot::cap)},
      {"line-join", int_field(&TextSlot::join)},       {"mask-colour", colour_field(&TextSlot::mask_colour)},
      {"mask-size", real_field(&TextSlot::mask_size)}, {"mask-type", int_field(&TextSlot::mask_type)},
      {"direction", int_field(&TextSlot::direction)},
  };
  std::string error = apply(setters, row, fields);
  if (!error.empty()) return error;
  t.colour[s] = row.colour;
  t.font[s] = row.font;
  t.spacing[s] = row.spacing;
  t.typesetting[s] = row.drawing_mode;
  t.gaps[s] = row.gaps;
  t.sizes[s] = row.sizes;
  t.angle[s] = row.angle;
  t.slant[s] = row.slant;
  t.pen[s] = row.pen;
  t.cap[s] = row.cap;
  t.join[s] = row.join;
  t.mask_colour[s] = row.mask_colour;
  t.mask_width[s] = row.mask_size;
  t.mask_mode[s] = row.mask_type;
  t.direction[s] = row.direction;
  return {};
}

// ---- shade rows through the shade table's own entry routine ----

struct ShadeFields {
  std::array<float, 2> gap{}, offset{}, size{};
  float angle = 0, marker_value = 0, pen = 0;
  vp::Colour colour{}, second{};
  int type = 1, pattern = 0, layer = 0, dash = 0, cap = 0, join = 0, marker = 0;
  std::string tile;
};

std::string define_shade(int n, std::string_view fields) {
  static const std::map<std::string_view, Setter<ShadeFields>> setters = {
      {"gap-pair", pair_field(&ShadeFields::gap)},
      {"offset-pair", pair_field(&ShadeFields::offset)},
      {"size-pair", pair_field(&ShadeFields::size)},
      {"angle", real_field(&ShadeFields::angle)},
      {"marker-value", real_field(&ShadeFields::marker_value)},
      {"pen-width", real_field(&ShadeFields::pen)},
      {"colour", colour_field(&ShadeFields::colour)},
      {"type", int_field(&ShadeFields::type)},
      {"pattern-value", int_field(&ShadeFields::pattern)},
      {"layer-number", int_field(&ShadeFields::layer)},
      {"dash-pattern", int_field(&ShadeFields::dash)},
      {"line-cap", int_field(&ShadeFields::cap)},
      {"line-join", int_field(&ShadeFields::join)},
      {"second-colour", colour_field(&ShadeFields::second)},
      {"marker-symbol", int_field(&ShadeFields::marker)},
      {"tile-name",
       [](ShadeFields& f, const Value& v) {
         f.tile = std::string(v.text);
         return true;
       }},
  };
  ShadeFields f;
  std::string error = apply(setters, f, fields);
  if (!error.empty()) return error;
  const vp::ShadeTable& t = vp::cshcmn;
  int layers = 0;
  if (t.first[static_cast<std::size_t>(n)] > 0)
    for (int r = t.first[static_cast<std::size_t>(n)]; r <= t.count && t.entry[static_cast<std::size_t>(r)].symbol == n;
         ++r)
      layers = std::max(layers, static_cast<int>(t.entry[static_cast<std::size_t>(r)].layer));
  const int layer = f.layer > 0 ? f.layer : layers + 1;
  vp::ShadeRecord rec;
  rec.w[vp::kShType] = f.type;
  rec.w[vp::kShPattern] = f.pattern;
  vp::shade_set_colour_words(rec, vp::kShColour, f.colour);
  rec.w[vp::kShInt1] = f.dash;
  rec.w[vp::kShInt2] = f.marker;
  vp::shade_set_real(rec, vp::kShReal1, f.angle);
  vp::shade_set_real(rec, vp::kShDist1, f.size[0]);
  vp::shade_set_real(rec, vp::kShDist1 + 1, f.size[1]);
  vp::shade_set_real(rec, vp::kShDist1 + 2, f.gap[0]);
  vp::shade_set_real(rec, vp::kShDist1 + 3, f.gap[1]);
  vp::shade_set_real(rec, vp::kShDist1 + 4, f.offset[0]);
  vp::shade_set_real(rec, vp::kShDist1 + 5, f.offset[1]);
  vp::shade_set_real(rec, vp::kShReal2, f.marker_value);
  vp::shade_set_real(rec, vp::kShPen, f.pen);
  rec.w[vp::kShInt3] = f.cap;
  rec.w[vp::kShInt4] = f.join;
  vp::shade_set_colour_words(rec, vp::kShColour2, f.second);
  vp::shade_set_tile(rec, f.tile.empty() ? std::string_view("NONE") : std::string_view(f.tile));
  int status = 0;
  vp::CSHPUT(n, layer, rec, status);
  return status == 0 ? std::string() : "shade table refused the row (" + std::to_string(status) + ")";
}

// ---- line rows: the symbol is defined again with one layer more ----

std::string define_line(int n, std::string_view fields) {
  static const std::map<std::string_view, Setter<vp::LayerRecord>> setters = {
      {"marker-offset-pair", pair_field(&vp::LayerRecord::marker_offset)},
      {"width", real_field(&vp::LayerRecord::width)},
      {"second-width", real_field(&vp::LayerRecord::inner)},
      {"offset", real_field(&vp::LayerRecord::offset)},
      {"pen-width", real_field(&vp::LayerRecord::pen)},
      {"interval", real_field(&vp::LayerRecord::interval)},
      {"type", int_field(&vp::LayerRecord::type)},
      {"pattern-number", int_field(&vp::LayerRecord::parameter)},
      {"colour", colour_field(&vp::LayerRecord::colour)},
      {"line-cap", int_field(&vp::LayerRecord::cap)},
      {"line-join", int_field(&vp::LayerRecord::join)},
      {"angle", real_field(&vp::LayerRecord::corner_angle)},
      {"offset-generator-value", real_field(&vp::LayerRecord::offset_style)},
      {"interval-adjustment-tolerance", real_field(&vp::LayerRecord::tolerance)},
      {"template",
       [](vp::LayerRecord& r, const Value& v) {
         if (v.text.size() > r.pattern.size()) return false;
         r.pattern.fill(' ');
         std::copy(v.text.begin(), v.text.end(), r.pattern.begin());
         return true;
       }},
  };
  vp::LayerRecord rec;
  rec.type = 8;
  std::string error = apply(setters, rec, fields);
  if (!error.empty()) return error;
  vp::Clncmn& t = vp::clncmn;
  std::vector<vp::LayerRecord> layers;
  if (t.first(n) > 0)
    for (int r = t.first(n); r <= t.row_count && t.row(r).symbol == n; ++r) layers.push_back(t.row(r).record);
  layers.push_back(rec);
  return vp::define_line_symbol(n, layers) == 0 ? std::string() : "line table has no room for the row";
}

// ---- marker rows: inserted after the symbol's last row ----

std::string define_marker(int n, std::string_view fields) {
  static const std::map<std::string_view, Setter<MarkerRow>> setters = {
      {"offset-pair", pair_field(&MarkerRow::offset)},  {"size-pair", pair_field(&MarkerRow::size)},
      {"angle", real_field(&MarkerRow::angle)},         {"pen-width", real_field(&MarkerRow::pen)},
      {"colour", colour_field(&MarkerRow::colour)},     {"font-number", int_field(&MarkerRow::font)},
      {"line-cap", int_field(&MarkerRow::cap)},         {"line-join", int_field(&MarkerRow::join)},
      {"character", int_field(&MarkerRow::character)},  {"mask-type", int_field(&MarkerRow::mask_type)},
      {"mask-size", real_field(&MarkerRow::mask_size)}, {"mask-colour", colour_field(&MarkerRow::mask_colour)},
  };
  MarkerRow row;
  std::string error = apply(setters, row, fields);
  if (!error.empty()) return error;
  CmkCmn& t = cmkcmn;
  if (t.row_count >= kSymbolSlots) return "marker table has no room for the row";
  const auto sn = static_cast<std::size_t>(n);
  int at = t.row_count + 1;
  if (t.first[sn] > 0) {
    at = t.first[sn];
    while (at <= t.row_count && t.owner[static_cast<std::size_t>(at)] == n) ++at;
  }
  for (int r = t.row_count; r >= at; --r) {
    t.rows[static_cast<std::size_t>(r + 1)] = t.rows[static_cast<std::size_t>(r)];
    t.owner[static_cast<std::size_t>(r + 1)] = t.owner[static_cast<std::size_t>(r)];
  }
  for (int s = 1; s <= kSymbolSlots; ++s)
    if (s != n && t.first[static_cast<std::size_t>(s)] >= at) ++t.first[static_cast<std::size_t>(s)];
  t.rows[static_cast<std::size_t>(at)] = row;
  t.owner[static_cast<std::size_t>(at)] = n;
  if (t.first[sn] <= 0) t.first[sn] = at;
  ++t.row_count;
  return {};
}

}  // namespace

std::string symbol_define(std::string_view kind, int n, std::string_view fields) {
  if (n < 1 || n > kSymbolSlots) return "symbol number outside 1..1060: " + std::to_string(n);
  const std::string k = vm::base::upper(kind);
  if (k == "TEXT") return define_text(n, fields);
  if (k == "SHADE") return define_shade(n, fields);
  if (k == "LINE") return define_line(n, fields);
  if (k == "MARKER") return define_marker(n, fields);
  return "unknown symbol kind: " + std::string(kind);
}

}  // namespace mc
