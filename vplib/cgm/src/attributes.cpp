// Attribute elements (class 5) and the aspect source flags.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

struct Ctx {
  CgmContext& c;
  Attributes& a;
  Attributes& d;
  bool mdr;
};

int read1(CgmContext& ctx, int type, float& out) {
  float v = 0;
  const int got = read_parameters(ctx, type, 1, &v);
  if (got == 1) out = v;
  return got;
}

template <typename T>
int set_value(Ctx& x, int type, T Attributes::*member) {
  float v = 0;
  const int got = read1(x.c, type, v);
  if (got != 1) return got;
  T value;
  if constexpr (std::is_same_v<T, int>) value = cgx_int(v);
  else value = static_cast<T>(v);
  x.a.*member = value;
  if (x.mdr) x.d.*member = value;
  return 0;
}

int set_width(Ctx& x, int mode, double Attributes::*scale, double Attributes::*vdc) {
  return mode == 1 ? set_value(x, kReal, scale) : set_value(x, kVdc, vdc);
}

int set_colour(Ctx& x, int Attributes::*index, Rgb Attributes::*rgb) {
  if (x.c.colour_mode == 1) {
    float v[3];
    const int got = read_parameters(x.c, kColourComp, 3, v);
    if (got != 3) return got < 0 ? got : -35;
    x.a.*rgb = cgx_normalise(x.c, v);
    if (x.mdr) x.d.*rgb = x.a.*rgb;
    return 0;
  }
  return set_value(x, kColourIndex, index);
}

int aspect_source_flags(Ctx& x) {
  for (;;) {
    float v[2];
    const int got = read_parameters(x.c, kEnum, 2, v);
    if (got < 0) return got;
    if (got == 1) return -35;
    if (got == 0) return 0;
    const int type = cgx_int(v[0]);
    const int source = cgx_int(v[1]);
    int first = 0, last = -1;
    if (type >= 0 && type <= 17) first = last = type;
    else if (type == 511) first = 0, last = 17;
    else if (type == 510) first = 0, last = 2;
    else if (type == 509) first = 3, last = 5;
    else if (type == 508) first = 6, last = 10;
    else if (type == 507) first = 11, last = 14;
    else if (type == 506) first = 15, last = 17;
    else return -9;
    for (int k = first; k <= last; ++k) {
      x.a.asf[static_cast<std::size_t>(k)] = source;
      if (x.mdr) x.d.asf[static_cast<std::size_t>(k)] = source;
    }
  }
}

int character_orientation(Ctx& x) {
  float v[4];
  const int got = read_parameters(x.c, kVdc, 4, v);
  if (got != 4) return got < 0 ? got : 0;
  const double up = std::hypot(v[0], v[1]), base = std::hypot(v[2], v[3]);
  if (!(up > 0) || !(base > 0)) return 0;
  const double unit = 0.01 * std::max(std::fabs(x.c.vdc[2] - x.c.vdc[0]), std::fabs(x.c.vdc[3] - x.c.vdc[1]));
  if (!(unit > 0)) return 0;
  const double div = std::max(up, base) / unit;
  for (int k = 0; k < 4; ++k) {
    x.a.orientation[k] = v[k] / div;
    if (x.mdr) x.d.orientation[k] = x.a.orientation[k];
  }
  return 0;
}

int text_alignment(Ctx& x) {
  float e[2];
  int got = read_parameters(x.c, kEnum, 2, e);
  if (got != 2) return got < 0 ? got : (got == 0 ? 0 : -35);
  x.a.halign = cgx_int(e[0]);
  x.a.valign = cgx_int(e[1]);
  if (x.mdr) x.d.halign = x.a.halign, x.d.valign = x.a.valign;
  float r[2];
  got = read_parameters(x.c, kReal, 2, r);
  if (got == 2) {
    x.a.cont_halign = r[0];
    x.a.cont_valign = r[1];
    return 0;
  }
  // Without continuous alignment the two reals may be missing or unreadable;
  // with it they are needed.
  const bool continuous = x.a.halign == 4 || x.a.valign == 6;
  if ((got == -25 || got == 0) && !continuous) return 0;
  return got < 0 && got != -25 ? got : -35;
}

}  // namespace

int cgx_attribute(CgmContext& ctx) {
  const int id = ctx.cdopid;
  const bool text_group = id >= 9 && id <= 20;
  const int states = 4 | 32 | 128 | (text_group ? 64 : 0);
  if (!(ctx.metafile_state & states)) return -34;
  // The group is marked changed before any operand is read.
  if (id <= 4 || id == 38) ctx.line_changed = true;
  else if (id <= 8) ctx.marker_changed = true;
  else if (id <= 20) ctx.text_changed = true;
  else if (id <= 25 || id == 31 || id == 32 || id == 33) ctx.fill_changed = true;
  else if (id <= 30 || id == 45) ctx.edge_changed = true;
  Ctx x{ctx, ctx.attr, ctx.defaults.attr, ctx.in_mdr};
  switch (id) {
    case 1: return set_value(x, kIndex, &Attributes::line_bundle);
    case 2: return set_value(x, kIndex, &Attributes::line_type);
    case 3: return set_width(x, ctx.line_width_mode, &Attributes::line_width_scale, &Attributes::line_width_vdc);
    case 4: return set_colour(x, &Attributes::line_colour, &Attributes::line_rgb);
    case 38: {
      Ctx y{ctx, ctx.attr, ctx.attr, false};
      return set_value(y, kIndex, &Attributes::line_join);
    }
    case 5: return set_value(x, kIndex, &Attributes::marker_bundle);
    case 6: return set_value(x, kIndex, &Attributes::marker_type);
    case 7: return set_width(x, ctx.marker_size_mode, &Attributes::marker_size_scale, &Attributes::marker_size_vdc);
    case 8: return set_colour(x, &Attributes::marker_colour, &Attributes::marker_rgb);
    case 9: return set_value(x, kIndex, &Attributes::text_bundle);
    case 10: return set_value(x, kIndex, &Attributes::text_font);
    case 11: return set_value(x, kEnum, &Attributes::text_precision);
    case 12: return set_value(x, kReal, &Attributes::char_expansion);
    case 13: return set_value(x, kReal, &Attributes::char_spacing);
    case 14: return set_colour(x, &Attributes::text_colour, &Attributes::text_rgb);
    case 15: return set_value(x, kVdc, &Attributes::char_height);
    case 16: return character_orientation(x);
    case 17: return set_value(x, kEnum, &Attributes::text_path);
    case 18: return text_alignment(x);
    case 19: return set_value(x, kIndex, &Attributes::char_set);
    case 20: return set_value(x, kIndex, &Attributes::alt_char_set);
    case 21: return set_value(x, kIndex, &Attributes::fill_bundle);
    case 22: return set_value(x, kEnum, &Attributes::interior_style);
    case 23: return set_colour(x, &Attributes::fill_colour, &Attributes::fill_rgb);
    case 24: return set_value(x, kIndex, &Attributes::hatch);
    case 25: return set_value(x, kIndex, &Attributes::pattern);
    case 26: return set_value(x, kIndex, &Attributes::edge_bundle);
    case 27: return set_value(x, kIndex, &Attributes::edge_type);
    case 28: return set_width(x, ctx.edge_width_mode, &Attributes::edge_width_scale, &Attributes::edge_width_vdc);
    case 29: return set_colour(x, &Attributes::edge_colour, &Attributes::edge_rgb);
    case 30: return set_value(x, kEnum, &Attributes::edge_visibility);
    case 45: {
      Ctx y{ctx, ctx.attr, ctx.attr, false};
      return set_value(y, kIndex, &Attributes::edge_join);
    }
    case 31: {
      float v[2];
      const int got = read_parameters(ctx, kPoint, 2, v);
      if (got != 2) return got < 0 ? got : -35;
      for (int k = 0; k < 2; ++k) {
        ctx.attr.fill_ref[k] = v[k];
        if (ctx.in_mdr) ctx.defaults.attr.fill_ref[k] = v[k];
      }
      return 0;
    }
    case 33: {
      float v[4];
      const int got = read_parameters(ctx, kVdc, 4, v);
      if (got != 4) return got < 0 ? got : -35;
      for (int k = 0; k < 4; ++k) {
        ctx.attr.pattern_size[k] = v[k];
        if (ctx.in_mdr) ctx.defaults.attr.pattern_size[k] = v[k];
      }
      return 0;
    }
    case 32: return cgx_pattern_table(ctx);
    case 34: return cgx_colour_table(ctx);
    case 35:
      ctx.line_changed = ctx.marker_changed = ctx.text_changed = ctx.fill_changed = ctx.edge_changed = true;
      return aspect_source_flags(x);
    default: return -2;
  }
}

}  // namespace vp::cgm
