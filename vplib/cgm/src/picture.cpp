// Picture descriptor elements (class 2) and control elements (class 3).
#include <algorithm>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

int notice(CgmContext& ctx, std::vector<CgmCell> values) {
  if (!cgx_has(ctx, 69)) return 0;
  std::vector<CgmCell> args;
  args.push_back(CgmCell::of_int(ctx.cdopid));
  args.insert(args.end(), values.begin(), values.end());
  return cgx_call(ctx, 69, args);
}

int read_enum(CgmContext& ctx, int& out) {
  float v = 0;
  const int got = read_parameters(ctx, kEnum, 1, &v);
  if (got == 1) out = cgx_int(v);
  return got;
}

int line_and_edge_type(CgmContext& ctx) {
  float idx = 0, rep = 0;
  if (read_parameters(ctx, kIndex, 1, &idx) != 1) return -35;
  if (read_parameters(ctx, ctx.line_width_mode == 1 ? kReal : kVdc, 1, &rep) != 1) return -35;
  const int chunk = static_cast<int>(ctx.point_buffer.size());
  std::vector<float> values(static_cast<std::size_t>(chunk));
  int type = cgx_int(idx);
  for (;;) {
    const int got = read_parameters(ctx, kInteger, chunk, values.data());
    if (got < 0) return got;
    if (got > 0 && cgx_has(ctx, 15)) {
      std::vector<std::int32_t> ints(static_cast<std::size_t>(got));
      for (int k = 0; k < got; ++k) ints[static_cast<std::size_t>(k)] = cgx_int(values[static_cast<std::size_t>(k)]);
      CgmCell args[4] = {CgmCell::of_int(type), CgmCell::of_real(rep), CgmCell::of_int(got),
                         CgmCell::of_addr(ints.data())};
      const int st = cgx_call(ctx, 15, args);
      if (st) return st;
    }
    if (got < chunk) return 0;
    type = 0;
  }
}

}  // namespace

int cgx_picture_descriptor(CgmContext& ctx) {
  if (!(ctx.metafile_state & (4 | 16 | 128))) return -34;
  const bool mdr = ctx.in_mdr;
  PictureDefaults& d = ctx.defaults;
  int e = 0, got = 0;
  switch (ctx.cdopid) {
    case 1: {
      got = read_enum(ctx, e);
      if (got != 1) return got;
      float f = 0;
      got = read_parameters(ctx, kFloat, 1, &f);
      if (got == -25 && e == 0) {
        f = 0;
      } else if (got < 0) {
        return got;
      } else if (got == 0) {
        f = 0;
      }
      if (e == 1 && !(f > 0)) return -51;
      ctx.scaling_mode = e;
      ctx.metric_scale = f;
      if (mdr) d.scaling_mode = e, d.metric_scale = f;
      return notice(ctx, {CgmCell::of_int(e), CgmCell::of_real(f)});
    }
    case 2:
    case 3:
    case 4:
    case 5: {
      got = read_enum(ctx, e);
      if (got != 1) return got;
      int* cur = ctx.cdopid == 2   ? &ctx.colour_mode
                 : ctx.cdopid == 3 ? &ctx.line_width_mode
                 : ctx.cdopid == 4 ? &ctx.marker_size_mode
                                   : &ctx.edge_width_mode;
      int* def = ctx.cdopid == 2   ? &d.colour_mode
                 : ctx.cdopid == 3 ? &d.line_width_mode
                 : ctx.cdopid == 4 ? &d.marker_size_mode
                                   : &d.edge_width_mode;
      *cur = e;
      if (mdr) *def = e;
      return notice(ctx, {CgmCell::of_int(e)});
    }
    case 6: {
      float v[4];
      got = read_parameters(ctx, kPoint, 4, v);
      if (got != 4) return got < 0 ? got : -35;
      for (int k = 0; k < 4; ++k) ctx.vdc[k] = v[k];
      if (mdr) {
        std::memcpy(d.vdc, ctx.vdc, sizeof d.vdc);
        d.vdc_given = true;
        cgx_defaults_from_extent(ctx);
      }
      if (v[0] == v[2] || v[1] == v[3]) return -29;
      return notice(ctx,
                    {CgmCell::of_real(v[0]), CgmCell::of_real(v[1]), CgmCell::of_real(v[2]), CgmCell::of_real(v[3])});
    }
    case 7: {
      float v[3];
      got = read_parameters(ctx, kColourComp, 3, v);
      if (got != 3) return got < 0 ? got : -35;
      ctx.background = cgx_normalise(ctx, v);
      ctx.background_changed = ctx.background_given = ctx.colour_table_changed = true;
      if (mdr) d.background = ctx.background, d.background_given = true;
      return notice(ctx, {CgmCell::of_real(ctx.background.r), CgmCell::of_real(ctx.background.g),
                          CgmCell::of_real(ctx.background.b)});
    }
    case 17: return line_and_edge_type(ctx);
    default: return -2;
  }
}

int cgx_control_element(CgmContext& ctx) {
  if (!(ctx.metafile_state & (4 | 32 | 128))) return -34;
  const bool mdr = ctx.in_mdr;
  PictureDefaults& d = ctx.defaults;
  float v[4];
  int got = 0, e = 0;
  switch (ctx.cdopid) {
    case 1: {
      if (ctx.encoding == 3) {
        // The range of VDC integers: its minimum and its maximum less 1.
        got = read_parameters(ctx, kInteger, 2, v);
        if (got != 2) return got < 0 ? got : -35;
        ctx.ct_int_min = cgx_int(v[0]);
        ctx.ct_int_max = cgx_int(v[1]) - (v[1] > -2147483647.0f ? 1 : 0);
        if (mdr) d.ct_int_min = ctx.ct_int_min, d.ct_int_max = ctx.ct_int_max;
        return 0;
      }
      got = read_parameters(ctx, kInteger, 1, v);
      if (got != 1) return got;
      const int w = cgx_int(v[0]);
      if (w < 1 || w > 32) return -51;
      ctx.prec.vdc_int = w;
      if (mdr) d.prec.vdc_int = w;
      return 0;
    }
    case 2: {
      if (ctx.encoding == 3) {
        // The range and the significant digits; the digits are kept.
        got = read_parameters(ctx, kReal, 2, v);
        if (got != 2) return got < 0 ? got : -35;
        got = read_parameters(ctx, kInteger, 1, v + 2);
        if (got != 1) return got < 0 ? got : -35;
        ctx.vdc_digits = cgx_int(v[2]);
        return 0;
      }
      if (ctx.encoding == 2) {
        // Largest and smallest real code, default exponent, exponent form.
        got = read_parameters(ctx, kInteger, 3, v);
        if (got != 3) return got < 0 ? got : -35;
        got = read_enum(ctx, e);
        if (got != 1) return got < 0 ? got : -35;
        ctx.vdc_limits[0] = cgx_int(v[0]);
        ctx.vdc_limits[1] = cgx_int(v[1]);
        ctx.vdc_default_exp = std::clamp(cgx_int(v[2]), -1024, 1024);
        ctx.vdc_exp_flag = e;
        if (mdr) d.vdc_exp_flag = e, d.vdc_default_exp = ctx.vdc_default_exp;
        return 0;
      }
      got = read_enum(ctx, e);
      if (got != 1) return got;
      got = read_parameters(ctx, kInteger, 2, v);
      if (got != 2) return got < 0 ? got : -35;
      if (e == 0) {
        if (!((v[0] == 9 && v[1] == 23) || (v[0] == 12 && v[1] == 52))) return -51;
        ctx.prec.vdc_real_is_floating = true;
        ctx.prec.vdc_exp = cgx_int(v[0]);
        ctx.prec.vdc_frac = cgx_int(v[1]);
      } else {
        if (!((v[0] == 16 && v[1] == 16) || (v[0] == 32 && v[1] == 32))) return -51;
        ctx.prec.vdc_real_is_floating = false;
        ctx.prec.vdc_whole = cgx_int(v[0]);
      }
      if (mdr) {
        d.prec.vdc_real_is_floating = ctx.prec.vdc_real_is_floating;
        d.prec.vdc_exp = ctx.prec.vdc_exp;
        d.prec.vdc_frac = ctx.prec.vdc_frac;
        d.prec.vdc_whole = ctx.prec.vdc_whole;
      }
      return 0;
    }
    case 3:
      if (ctx.colour_mode == 1) {
        got = read_parameters(ctx, kColourComp, 3, v);
        if (got != 3) return got < 0 ? got : -35;
        ctx.aux_rgb = cgx_normalise(ctx, v);
        if (mdr) d.aux_rgb = ctx.aux_rgb;
      } else {
        got = read_parameters(ctx, kColourIndex, 1, v);
        if (got != 1) return got;
        ctx.aux_index = cgx_int(v[0]);
        if (mdr) d.aux_index = ctx.aux_index;
      }
      return 0;
    case 4:
      got = read_enum(ctx, e);
      if (got != 1) return got;
      ctx.transparency = e == 1;
      if (mdr) d.transparency = ctx.transparency;
      return 0;
    case 5:
      got = read_parameters(ctx, kPoint, 4, v);
      if (got != 4) return got < 0 ? got : -35;
      for (int k = 0; k < 4; ++k) ctx.clip[k] = v[k];
      ctx.clip_given_in_picture = true;
      if (mdr) std::memcpy(d.clip, ctx.clip, sizeof d.clip), d.clip_given = true;
      if (!ctx.picture_empty) return cgx_send_clip(ctx);
      return 0;
    case 6:
      got = read_enum(ctx, e);
      if (got != 1) return got;
      ctx.clip_indicator = e == 1;
      if (mdr) d.clip_indicator = ctx.clip_indicator;
      if (ctx.metafile_state == 32) return cgx_send_clip(ctx);
      return 0;
    default: return -2;
  }
}

}  // namespace vp::cgm
