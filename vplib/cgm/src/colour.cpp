// The colour table, the resolution of metafile colours into device colour
// slots, and the pattern table.
#include <algorithm>
#include <cmath>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

double distance(const Rgb& a, const Rgb& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

Rgb nudge(const CgmContext& ctx, Rgb c) {
  const Rgb& bg = ctx.background_converted;
  for (int k = 0; k < 16 && c == bg; ++k) {
    c.r = clamp01(c.r + (bg.r < 0.5 ? ctx.half_tolerance : -ctx.half_tolerance));
    c.g = clamp01(c.g + (bg.g < 0.5 ? ctx.half_tolerance : -ctx.half_tolerance));
    c.b = clamp01(c.b + (bg.b < 0.5 ? ctx.half_tolerance : -ctx.half_tolerance));
  }
  return c;
}

// Nearest loaded device slot, or a new one while slots are left.
int match(CgmContext& ctx, const Rgb& rgb, bool background_equal) {
  Rgb c = background_equal ? rgb : nudge(ctx, rgb);
  double best = 3;
  int slot = background_equal ? 0 : 1;
  const int used = std::min<int>(ctx.device_colours_used, static_cast<int>(ctx.device_colours.size()));
  for (int s = 1; s < used && best > 0; ++s) {
    const double dist = distance(ctx.device_colours[static_cast<std::size_t>(s)], c);
    if (dist < best) best = dist, slot = s;
  }
  if (best < ctx.tolerance || ctx.device_colours_used >= ctx.usable_colours ||
      ctx.device_colours_used >= static_cast<int>(ctx.device_colours.size()))
    return slot;
  slot = ctx.device_colours_used++;
  (void)cgx_set_colour(ctx, -1, slot, c, 1);
  return slot;
}

}  // namespace

Rgb cgx_normalise(const CgmContext& ctx, const float* cd) {
  double out[3];
  for (int k = 0; k < 3; ++k) {
    const double span = ctx.cve_max[k] - ctx.cve_min[k];
    out[k] = span != 0 ? clamp01((cd[k] - ctx.cve_min[k]) / span) : 0.0;
  }
  return {out[0], out[1], out[2]};
}

int cgx_set_colour(CgmContext& ctx, int index, int slot, const Rgb& rgb, int kind) {
  if (kind == 0 || kind == 2) {
    const std::size_t count = ctx.colour_table.size();
    std::size_t pos = (index >= 0 && static_cast<std::size_t>(index) < count) ? static_cast<std::size_t>(index) : count;
    const bool fresh = pos == count;
    if (fresh) {
      if (count >= 1u << 20) return -8;
      ctx.colour_table.push_back(ColourEntry{});
      ctx.colour_changed.push_back(0);
    }
    ColourEntry& e = ctx.colour_table[pos];
    if (fresh || !(e.rgb == rgb)) ctx.colour_changed[pos] = 1;
    e.index = index;
    e.rgb = rgb;
    ctx.colour_table_changed = true;
    if (ctx.in_mdr) {
      if (ctx.defaults.colours.size() <= pos) ctx.defaults.colours.resize(pos + 1);
      ctx.defaults.colours[pos].index = index;
      ctx.defaults.colours[pos].rgb = rgb;
    }
    if (kind == 0) return 0;
    e.device = slot;
  }
  CgmCell args[4] = {CgmCell::of_int(slot), CgmCell::of_real(rgb.r), CgmCell::of_real(rgb.g), CgmCell::of_real(rgb.b)};
  const int st = cgx_call(ctx, 14, args);
  if (slot >= 0 && static_cast<std::size_t>(slot) < ctx.device_colours.size())
    ctx.device_colours[static_cast<std::size_t>(slot)] = rgb;
  return st;
}

int cgx_lookup_colour(const CgmContext& ctx, int index, Rgb& rgb) {
  std::size_t pos =
      (index >= 0 && static_cast<std::size_t>(index) < ctx.colour_table.size()) ? static_cast<std::size_t>(index) : 1;
  if (pos >= ctx.colour_table.size()) {
    rgb = Rgb{};
    return -1;
  }
  rgb = ctx.colour_table[pos].rgb;
  return static_cast<int>(pos);
}

int cgx_resolve_index(CgmContext& ctx, int index) {
  Rgb rgb;
  const int pos = cgx_lookup_colour(ctx, index, rgb);
  if (pos < 0) return -1;
  ColourEntry& e = ctx.colour_table[static_cast<std::size_t>(pos)];
  if (e.device >= 0) return e.device;
  const Rgb bg = ctx.colour_table[0].rgb;
  const bool bg_equal = rgb == bg;
  int device = 1;
  if (ctx.colour_matching == 0) {
    device = pos;
    if (ctx.colour_output) (void)cgx_set_colour(ctx, -1, device, rgb, 1);
  } else if (ctx.colour_matching == 2 && !bg_equal) {
    device = 1;
  } else {
    device = match(ctx, rgb, bg_equal);
  }
  ctx.colour_table[static_cast<std::size_t>(pos)].device = device;
  if (bg_equal) ctx.colour_table[0].device = device;
  return device;
}

int cgx_resolve_rgb(CgmContext& ctx, const Rgb& rgb) {
  if (rgb.r < 0) return -1;
  if (!ctx.colour_table.empty() && rgb == ctx.colour_table[0].rgb) return ctx.colour_table[0].device;
  if (ctx.colour_matching == 2) return 1;
  if (!ctx.rgb_cache_valid || ctx.device_colours_used <= 1) {
    ctx.rgb_cache_key.fill(-1);
    ctx.rgb_cache_valid = true;
  }
  const int key = static_cast<int>(rgb.g * 256 + rgb.b * 4096 + rgb.r * 16);
  const int slot = key % 513;
  if (ctx.rgb_cache_key[static_cast<std::size_t>(slot)] == key)
    return ctx.rgb_cache_device[static_cast<std::size_t>(slot)];
  const int device = match(ctx, rgb, false);
  ctx.rgb_cache_key[static_cast<std::size_t>(slot)] = key;
  ctx.rgb_cache_device[static_cast<std::size_t>(slot)] = device;
  return device;
}

int cgx_colour_table(CgmContext& ctx) {
  float start = 0;
  int got = read_parameters(ctx, kColourIndex, 1, &start);
  if (got != 1) return got < 0 ? got : -35;
  const int saved_mode = ctx.colour_mode;
  ctx.colour_mode = 1;
  ctx.colour_list_start = 1;
  ctx.cell_width = ctx.prec.width[kColourComp];
  const bool runs = ctx.cell_runs;
  ctx.cell_runs = false;
  std::int64_t index = static_cast<std::int64_t>(start);
  int status = 0;
  for (;;) {
    float v[4];
    got = read_parameters(ctx, kCellList, 4, v);
    if (got < 0) {
      status = got;
      break;
    }
    if (got < 4) break;
    const Rgb rgb = cgx_normalise(ctx, v + 1);
    // Each repeat is an entry; indexes past what a table can hold end it.
    for (std::int64_t r = 0; r < static_cast<std::int64_t>(v[0]) && status == 0; ++r, ++index) {
      if (index > 0x7fffffff) {
        status = -8;
        break;
      }
      const int kind = (ctx.colour_loading == 0 || (index == 0 && ctx.colour_loading == 1)) ? 2 : 0;
      status = cgx_set_colour(ctx, static_cast<int>(index), static_cast<int>(index), rgb, kind);
    }
    if (status) break;
  }
  ctx.colour_mode = saved_mode;
  ctx.cell_runs = runs;
  return status;
}

int cgx_pattern_table(CgmContext& ctx) {
  ctx.fill_changed = true;
  float idx = 0, n[2] = {0, 0}, local = 0;
  if (read_parameters(ctx, kIndex, 1, &idx) != 1) return -35;
  if (read_parameters(ctx, kInteger, 2, n) != 2) return -35;
  if (read_parameters(ctx, kInteger, 1, &local) != 1) return -35;
  const std::int64_t nx = static_cast<std::int64_t>(n[0]), ny = static_cast<std::int64_t>(n[1]);
  if (nx <= 0 || ny <= 0) return -51;
  const bool direct = ctx.colour_mode == 1;
  const std::int64_t comps = direct ? 3 : 1;
  const std::int64_t cells = nx * ny;
  int width = cgx_int(local);
  if (width <= 0) width = direct ? ctx.prec.width[kColourComp] : ctx.prec.width[kColourIndex];
  if (width > 32) return -51;
  if (cells > static_cast<std::int64_t>(ctx.point_buffer.size())) return -21;
  // The cells must be in the element.
  if (!ctx.more_partitions && ctx.encoding == 1 && cells * comps * width > binary_bits_left(ctx)) return -21;
  PatternEntry entry;
  entry.index = cgx_int(idx);
  entry.nx = static_cast<int>(nx);
  entry.ny = static_cast<int>(ny);
  entry.mode = ctx.colour_mode;
  entry.cells.reserve(static_cast<std::size_t>(cells * comps));
  ctx.cell_width = width;
  ctx.colour_list_start = 1;
  const bool runs = ctx.cell_runs;
  ctx.cell_runs = false;
  int status = 0;
  for (std::int64_t k = 0; k < cells; ++k) {
    float v[4];
    const int got = read_parameters(ctx, kCellList, static_cast<int>(comps + 1), v);
    if (got < 0) {
      status = got;
      break;
    }
    if (got < comps + 1) {
      status = -35;
      break;
    }
    if (direct) {
      const Rgb c = cgx_normalise(ctx, v + 1);
      entry.cells.insert(entry.cells.end(), {c.r, c.g, c.b});
    } else {
      entry.cells.push_back(v[1]);
    }
  }
  ctx.cell_runs = runs;
  if (status) return status;
  // More cells in the element than the pattern has.
  if (ctx.encoding == 1 && binary_bits_left(ctx) >= comps * width) return -21;
  if (ctx.encoding != 1) {
    float extra[4];
    if (read_parameters(ctx, kCellList, static_cast<int>(comps + 1), extra) > 0) return -21;
  }
  std::vector<PatternEntry>& table = ctx.in_mdr ? ctx.defaults.patterns : ctx.patterns;
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const PatternEntry& p) { return p.used() && p.index == entry.index; });
  if (it == table.end()) it = std::find_if(table.begin(), table.end(), [](const PatternEntry& p) { return !p.used(); });
  PatternEntry* slot = nullptr;
  if (it == table.end()) {
    table.push_back(std::move(entry));
    slot = &table.back();
  } else {
    *it = std::move(entry);
    slot = &*it;
  }
  // The cells as the host takes colours (its colour capability): direct
  // colours as RGB or as device indices, indices as device indices or as
  // their RGB; the mode handed says which (1 RGB, 0 indices).
  std::vector<double> host;
  int host_mode = slot->mode;
  if (direct && ctx.colour_cap.flag_b == 0) {
    host_mode = 0;
    for (std::size_t k = 0; k + 2 < slot->cells.size(); k += 3)
      host.push_back(cgx_resolve_rgb(ctx, {slot->cells[k], slot->cells[k + 1], slot->cells[k + 2]}));
  } else if (!direct && ctx.colour_cap.flag_a != 0) {
    for (const double c : slot->cells) host.push_back(cgx_resolve_index(ctx, cgx_int(c)));
  } else if (!direct) {
    host_mode = 1;
    for (const double c : slot->cells) {
      Rgb rgb;
      (void)cgx_lookup_colour(ctx, cgx_int(c), rgb);
      host.insert(host.end(), {rgb.r, rgb.g, rgb.b});
    }
  } else {
    host = slot->cells;
  }
  CgmCell args[5] = {CgmCell::of_int(slot->index), CgmCell::of_int(slot->nx), CgmCell::of_int(slot->ny),
                     CgmCell::of_addr(host.data()), CgmCell::of_int(host_mode)};
  slot->sent = true;
  return cgx_call(ctx, 59, args);
}

void cgx_release_patterns(CgmContext& ctx, int mode) {
  for (PatternEntry& p : ctx.patterns) {
    if (mode == 0) p.cells.clear();
    p.sent = false;
  }
}

void cgx_colour_setup(CgmContext& ctx) {
  int usable = ctx.primary_workstation ? ctx.colour_cap.device_colours : 256;
  if (!ctx.colour_output) usable = 2;
  if (ctx.host_colour_map && usable > ctx.host_colour_map_size) usable = ctx.host_colour_map_size;
  ctx.usable_colours = usable;
  if (usable > 255 || ctx.true_colour) {
    ctx.colour_loading = ctx.colour_matching = 0;
    ctx.tolerance = 0.000001;
  } else if (usable >= 3) {
    ctx.colour_loading = ctx.colour_matching = 1;
    ctx.tolerance = 1.0 / std::sqrt(static_cast<double>(usable));
  } else {
    ctx.colour_loading = ctx.colour_matching = 2;
    ctx.tolerance = 0.000001;
  }
  if (ctx.host_colour_map) {
    ctx.colour_loading = 2;
    if (ctx.colour_matching != 2) ctx.colour_matching = 1;
  }
  ctx.half_tolerance = ctx.tolerance * 0.5;
  ctx.picture_id.clear();
  ctx.metafile_description.clear();
}

}  // namespace vp::cgm
