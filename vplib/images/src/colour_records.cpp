// Colour map and remap records of the image context.
#include <cstring>

#include "vplib/images.hpp"

namespace vp {

namespace {

void set_name(char (&field)[128], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name) std::strncpy(field, name, sizeof field - 1);
}

ImgMemory bytes(std::size_t n) { return vok::img_calloc(n ? n : 1, 1); }

bool in_map(const ColourMap& c, int entry) { return c.red && entry >= 0 && entry < c.count; }

void put(ColourMap& c, int entry, int r, int g, int b) {
  if (!in_map(c, entry)) return;
  c.red[entry] = static_cast<unsigned char>(r);
  c.green[entry] = static_cast<unsigned char>(g);
  c.blue[entry] = static_cast<unsigned char>(b);
}

void get(const ColourMap& c, int entry, int& r, int& g, int& b) {
  if (!in_map(c, entry)) {
    r = g = b = 0;
    return;
  }
  r = c.red[entry];
  g = c.green[entry];
  b = c.blue[entry];
}

std::unique_ptr<std::int32_t[]> copy_table(const std::int32_t* table, int min, int max) {
  if (!table || max < min) return nullptr;
  const std::size_t n = static_cast<std::size_t>(std::int64_t(max) - min + 1);
  auto t = std::make_unique<std::int32_t[]>(n);
  std::memcpy(t.get(), table, n * sizeof(std::int32_t));
  return t;
}

int resolve(const char* name, std::string& out) {
  out = " ";
  if (!name) return 0;
  if (std::strcmp(name, "EXTERNAL") == 0) return 1;
  out = name;
  return 0;
}

}  // namespace

int cmap_init(ColourMap& c) {
  set_name(c.name, "DEFAULT");
  c.colour_class = 2;
  c.reserved_index = c.outside_index = c.index_base = 0;
  c.count = c.first = c.last = 0;
  c.has_fixed_colours = 0;
  c.stretch_min = c.stretch_max = 0;
  c.stretch_scale = 0;
  c.band_min = {};
  c.band_max = {};
  c.band_scale = {};
  return 1;
}

void cmap_finish(ColourMap& c) {
  if (c.reserved_index == 0 && c.outside_index == 0 && c.index_base == 0) c.last = c.first + c.count - 1;
}

std::unique_ptr<ColourMap> cmap_new(const char* name, int n, int first, int reserved_index, int outside_index,
                                    int index_base) {
  auto c = std::make_unique<ColourMap>();
  cmap_init(*c);
  set_name(c->name, name);
  c->reserved_index = reserved_index;
  c->outside_index = outside_index;
  c->index_base = index_base;
  c->count = n + index_base;
  c->first = first;
  c->last = first + n - 1;
  if (c->count < 0) return nullptr;
  const auto m = static_cast<std::size_t>(c->count);
  c->red = bytes(m);
  c->green = bytes(m);
  c->blue = bytes(m);
  if (!c->red || !c->green || !c->blue) return nullptr;
  return c;
}

int cmap_copy(const ColourMap& s, ColourMap& t) {
  std::memcpy(t.name, s.name, sizeof t.name);
  t.colour_class = s.colour_class;
  t.reserved_index = s.reserved_index;
  t.outside_index = s.outside_index;
  t.index_base = s.index_base;
  t.count = s.count;
  t.first = s.first;
  t.last = s.last;
  t.has_fixed_colours = s.has_fixed_colours;
  t.stretch_min = s.stretch_min;
  t.stretch_max = s.stretch_max;
  t.stretch_scale = s.stretch_scale;
  t.band_min = s.band_min;
  t.band_max = s.band_max;
  t.band_scale = s.band_scale;
  const std::size_t n = s.count > 0 ? static_cast<std::size_t>(s.count) : 0;
  for (auto [from, to] : {std::pair{&s.red, &t.red}, std::pair{&s.green, &t.green}, std::pair{&s.blue, &t.blue}}) {
    *to = bytes(n);
    if (!*to) return -1;
    if (*from && n) std::memcpy(to->get(), from->get(), n);
  }
  t.fixed_colour.reset();
  if (s.has_fixed_colours && n) {
    t.fixed_colour = std::make_unique<std::int32_t[]>(n);
    if (s.fixed_colour) std::memcpy(t.fixed_colour.get(), s.fixed_colour.get(), n * sizeof(std::int32_t));
  }
  return 1;
}

int cmap_assign(ImageContext& ctx, const ColourMap& source) {
  cmap_free_maps(ctx.cmap);
  return cmap_copy(source, ctx.cmap);
}

void cmap_free_maps(ColourMap& c) {
  if (c.count == 0) return;
  c.red.reset();
  c.green.reset();
  c.blue.reset();
  c.fixed_colour.reset();
  c.count = 0;
}

void cmap_delete(std::unique_ptr<ColourMap>& c) {
  if (!c) return;
  cmap_free_maps(*c);
  c.reset();
}

void cmap_set_colour(ColourMap& c, int v, int r, int g, int b) { put(c, c.index_base + v, r, g, b); }
void cmap_get_colour(const ColourMap& c, int v, int& r, int& g, int& b) { get(c, c.index_base + v, r, g, b); }
void cmap_set_reserved_colour(ColourMap& c, int r, int g, int b) { put(c, c.reserved_index, r, g, b); }
void cmap_get_reserved_colour(const ColourMap& c, int& r, int& g, int& b) { get(c, c.reserved_index, r, g, b); }
void cmap_set_outside_colour(ColourMap& c, int r, int g, int b) { put(c, c.outside_index, r, g, b); }
void cmap_get_outside_colour(const ColourMap& c, int& r, int& g, int& b) { get(c, c.outside_index, r, g, b); }
int cmap_value_count(const ColourMap& c) { return c.count - c.index_base; }

int cmap_make_default(ColourMap& c, int n, int first, int last, int reserved_index, int outside_index, int index_base) {
  if (n < 0) return -1;
  c.count = n;
  c.first = first;
  c.last = last;
  c.reserved_index = reserved_index;
  c.outside_index = outside_index;
  c.index_base = index_base;
  c.has_fixed_colours = 0;
  c.stretch_min = c.stretch_max = 0;
  c.stretch_scale = 0;
  c.band_min = {};
  c.band_max = {};
  c.band_scale = {};
  c.red = bytes(static_cast<std::size_t>(n));
  c.green = bytes(static_cast<std::size_t>(n));
  c.blue = bytes(static_cast<std::size_t>(n));
  if (!c.red || !c.green || !c.blue) return -1;
  c.fixed_colour.reset();
  put(c, reserved_index, 0, 0, 0);
  put(c, outside_index, 0, 0, 0);
  for (std::int64_t i = index_base; i <= std::int64_t(last) - first + index_base; ++i) {
    if (i < 0 || i >= n) continue;  // entries past the maps are not there to colour
    put(c, static_cast<int>(i), static_cast<int>((i % 10) * 25), static_cast<int>(((i * i) % 5) * 60),
        static_cast<int>((4 - (i % 4)) * 60));
  }
  set_name(c.name, "DEFAULT");
  return 1;
}

int cmap_is_external(const char* name) { return name && std::strcmp(name, "EXTERNAL") == 0 ? 1 : 0; }
int cmap_resolve_name(const char* name, std::string& out) { return resolve(name, out); }

void remap_init(Remap& r) {
  set_name(r.name, "DEFAULT");
  r.kind = 1;
  for (auto& e : r.entry) e = RemapEntry{};
}

void remap_free_tables(Remap& r) {
  for (auto& e : r.entry) e.table.reset();
}

int remap_set_entry(Remap& r, int k, int count, int min, int max, float real_a, float real_b,
                    const std::int32_t* table) {
  if (k < 0 || k > 2) return -1;
  RemapEntry& e = r.entry[static_cast<std::size_t>(k)];
  e.count = count;
  e.min = min;
  e.max = max;
  e.real_a = real_a;
  e.real_b = real_b;
  e.table = count ? copy_table(table, min, max) : nullptr;
  return 1;
}

std::unique_ptr<Remap> remap_new(const char* name, int count, int min, int max, float real_a, float real_b,
                                 const std::int32_t* table) {
  auto r = std::make_unique<Remap>();
  remap_init(*r);
  r->kind = 1;
  set_name(r->name, name);
  remap_set_entry(*r, 0, count, min, max, real_a, real_b, table);
  return r;
}

std::unique_ptr<Remap> remap_new_rgb(const char* name) {
  auto r = std::make_unique<Remap>();
  remap_init(*r);
  r->kind = 0;
  set_name(r->name, name);
  return r;
}

std::int32_t* remap_set_table(Remap& r, int k, std::unique_ptr<std::int32_t[]> table) {
  if (k < 0 || k > 2) return nullptr;
  r.entry[static_cast<std::size_t>(k)].table = std::move(table);
  return r.entry[static_cast<std::size_t>(k)].table.get();
}

std::int32_t* remap_get_table(Remap& r, int k) {
  if (k < 0 || k > 2) return nullptr;
  return r.entry[static_cast<std::size_t>(k)].table.get();
}

int remap_assign(ImageContext& ctx, const Remap& s) {
  Remap& t = ctx.remap;
  remap_free_tables(t);
  std::memcpy(t.name, s.name, sizeof t.name);
  t.kind = s.kind;
  for (std::size_t k = 0; k < 3; ++k) {
    const RemapEntry& from = s.entry[k];
    RemapEntry& to = t.entry[k];
    to.count = from.count;
    to.min = from.min;
    to.max = from.max;
    to.real_a = from.real_a;
    to.real_b = from.real_b;
  }
  if (s.kind == 1) {
    if (s.entry[0].count) t.entry[0].table = copy_table(s.entry[0].table.get(), s.entry[0].min, s.entry[0].max);
  } else {
    cmap_free_maps(ctx.cmap);
    cmap_init(ctx.cmap);
    for (std::size_t k = 0; k < 3; ++k)
      if (s.entry[k].count) t.entry[k].table = copy_table(s.entry[k].table.get(), s.entry[k].min, s.entry[k].max);
  }
  return 1;
}

void remap_delete(std::unique_ptr<Remap>& r) {
  if (!r) return;
  remap_free_tables(*r);
  r.reset();
}

int remap_is_external(const char* name) { return cmap_is_external(name); }
int remap_resolve_name(const char* name, std::string& out) { return resolve(name, out); }

}  // namespace vp
