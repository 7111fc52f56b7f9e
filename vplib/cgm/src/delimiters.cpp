// Delimiter elements (class 0), metafile descriptor elements (class 1), the
// picture defaults and the METAFILE DEFAULTS REPLACEMENT loop.
#include <algorithm>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Reads a whole string of at most keep characters; the rest of a longer
// string is skipped. Returns the read status (1 or 2 when one was present).
int read_text(CgmContext& ctx, std::size_t keep, std::string& out, bool& cut) {
  out.clear();
  cut = false;
  std::vector<std::int32_t> cells(1024);
  int status = 0;
  bool first = true;
  for (;;) {
    int len = 0;
    read_string(ctx, 1024, len, cells.data(), status);
    if (status <= 0) return first ? status : status;
    for (int k = 0; k < len; ++k) {
      if (out.size() < keep) out.push_back(static_cast<char>(cells[static_cast<std::size_t>(k)]));
      else cut = true;
    }
    first = false;
    if (status == 1) return 1;
  }
}

int notice(CgmContext& ctx, int slot, std::vector<CgmCell> values) {
  if (values.empty() || !cgx_has(ctx, slot)) return 0;
  std::vector<CgmCell> args;
  args.push_back(CgmCell::of_int(ctx.cdopid));
  args.insert(args.end(), values.begin(), values.end());
  return cgx_call(ctx, slot, args);
}

const Rgb kCycle[8] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 0}, {1, 1, 1}};

int end_metafile(CgmContext& ctx) {
  if (!(ctx.metafile_state & (2 | 8))) return -34;
  ctx.metafile_state = 1;
  return 0;
}

int begin_metafile(CgmContext& ctx) {
  if (ctx.metafile_state != 1) return -34;
  ctx.metafile_state = 2;
  bool cut = false;
  const int st = read_text(ctx, 1023, ctx.metafile_name, cut);
  if (st <= 0) return st;
  CgmCell args[2] = {CgmCell::of_int(1), CgmCell::of_text(ctx.metafile_name.c_str())};
  return cgx_call(ctx, 70, args);
}

int begin_picture_body(CgmContext& ctx) {
  if (ctx.metafile_state != 16) return -34;
  ctx.metafile_state = 32;
  CgmCell n[4] = {CgmCell::of_int(ctx.element_count), CgmCell::of_int(1), CgmCell::of_int(0), CgmCell::of_int(1)};
  int st = cgx_call(ctx, 20, n);
  if (st) return st;
  return cgx_picture_body_start(ctx);
}

int end_picture(CgmContext& ctx) {
  if (ctx.metafile_state != 32) {
    ctx.metafile_state = 8;
    return -34;
  }
  ctx.metafile_state = 8;
  int status = 0;
  if (ctx.picture_empty) status = -41;
  if (ctx.picture_run) {
    int pause = 0;
    cgx_end_pause(ctx, pause);
    if (pause) return pause;
  }
  ctx.picture_empty = true;
  CgmCell n[4] = {CgmCell::of_int(ctx.element_count), CgmCell::of_int(2), CgmCell::of_int(0), CgmCell::of_int(1)};
  const int st = cgx_call(ctx, 20, n);
  return st ? st : status;
}

int begin_segment(CgmContext& ctx) {
  const int kind = ctx.metafile_state == 2 ? 0 : (ctx.metafile_state == 16 ? 1 : 2);
  if (ctx.segment_depth == 0) {
    ctx.segment_saved_state = ctx.metafile_state;
    ctx.segment_depth = 1;
    ctx.metafile_state = 128;
  }
  // The picture body start and the picture set-up run as for a picture
  // body; their statuses are not kept.
  (void)cgx_picture_body_start(ctx);
  (void)cgx_picture_setup(ctx);
  // A segment is drawn with the identity transform; the picture's own comes
  // back at END SEGMENT. A nested BEGIN SEGMENT keeps the picture's, not the
  // identity of the segment around it.
  if (!ctx.segment_saved_xf) ctx.segment_saved_xf = ctx.xf;
  ctx.xf = VdcTransform{};
  float id = 0;
  const int got = read_parameters(ctx, kName, 1, &id);
  if (got != 1) return got < 0 ? got : 0;
  // The host gets the attributes in force before the segment's contents.
  const std::pair<bool, int (*)(CgmContext&)> groups[] = {{ctx.line_changed, cgx_deliver_line},
                                                          {ctx.marker_changed, cgx_deliver_marker},
                                                          {ctx.text_changed, cgx_deliver_text},
                                                          {ctx.fill_changed, cgx_deliver_fill},
                                                          {ctx.edge_changed, cgx_deliver_edge}};
  for (const auto& [changed, deliver] : groups) {
    if (!changed) continue;
    const int st = deliver(ctx);
    if (st) return st;
  }
  CgmCell args[2] = {CgmCell::of_int(kind), CgmCell::of_int(static_cast<std::int64_t>(id))};
  return cgx_call(ctx, 73, args);
}

int end_segment(CgmContext& ctx) {
  if (ctx.segment_depth == 1 && ctx.metafile_state == 128) {
    ctx.segment_depth = 0;
    ctx.metafile_state = ctx.segment_saved_state;
  }
  if (ctx.segment_saved_xf) {
    ctx.xf = *ctx.segment_saved_xf;
    ctx.segment_saved_xf.reset();
  }
  return cgx_call(ctx, 74, {});
}

int metafile_defaults_replacement(CgmContext& ctx) {
  if (ctx.encoding == 1) {
    if (ctx.more_partitions) return -26;
    if (ctx.element_bits == 0) return 0;
  }
  ctx.in_mdr = true;
  ctx.metafile_state = 4;
  ctx.mdr_bits = ctx.element_bits;
  ctx.element_bits = 0;  // the embedded elements are read as elements
  const int st = cgx_defaults_loop(ctx);
  ctx.in_mdr = false;
  ctx.metafile_state = 2;
  ctx.cdopcl = 1;
  ctx.cdopid = 12;
  ctx.more_partitions = false;
  // Whatever the loop left of the element is skipped by the element end.
  ctx.element_bits = ctx.mdr_bits > 0 ? ctx.mdr_bits : 0;
  return st;
}

}  // namespace

void cgx_set_picture_defaults(CgmContext& ctx) {
  PictureDefaults& d = ctx.defaults;
  d = PictureDefaults{};
  binary_default_precisions(d.prec);
  ctx.prec = d.prec;
  ctx.vdc_is_real = false;
  ctx.cve_min[0] = ctx.cve_min[1] = ctx.cve_min[2] = 0;
  ctx.cve_max[0] = ctx.cve_max[1] = ctx.cve_max[2] = 255;
  d.colours.assign(256, ColourEntry{});
  Rgb c0{0, 0, 0}, c1{1, 1, 1};
  if (ctx.host_colour_map && ctx.device_colours.size() >= 2) {
    c0 = ctx.device_colours[0];
    c1 = ctx.device_colours[1];
  } else if (ctx.primary_workstation) {
    c0 = {ctx.colour_cap.min_rgb[0], ctx.colour_cap.min_rgb[1], ctx.colour_cap.min_rgb[2]};
    c1 = {ctx.colour_cap.max_rgb[0], ctx.colour_cap.max_rgb[1], ctx.colour_cap.max_rgb[2]};
  }
  for (int i = 0; i < 256; ++i) {
    d.colours[static_cast<std::size_t>(i)].index = i;
    d.colours[static_cast<std::size_t>(i)].rgb = i == 0 ? c0 : (i == 1 ? c1 : kCycle[(i - 2) % 8]);
  }
  d.background = c0;
  d.aux_rgb = c1;
  for (int b = 0; b < 5; ++b) {
    d.bundles.line[b][0] = b + 1, d.bundles.line[b][1] = 1, d.bundles.line[b][2] = 1;
    d.bundles.marker[b][0] = b + 1, d.bundles.marker[b][1] = 1, d.bundles.marker[b][2] = 1;
    d.bundles.fill[b][0] = 3, d.bundles.fill[b][1] = 1, d.bundles.fill[b][2] = b + 1, d.bundles.fill[b][3] = 1;
    d.bundles.edge[b][0] = b + 1, d.bundles.edge[b][1] = 1, d.bundles.edge[b][2] = 1;
  }
  for (int b = 0; b < 2; ++b) {
    d.bundles.text[b][0] = 1, d.bundles.text[b][1] = 2, d.bundles.text[b][2] = b == 0 ? 1.0 : 0.7;
    d.bundles.text[b][3] = 0, d.bundles.text[b][4] = 1;
  }
  cgx_defaults_from_extent(ctx);
  PatternEntry p1;
  p1.index = 1;
  p1.nx = p1.ny = 1;
  p1.cells = {1.0};
  d.patterns.push_back(std::move(p1));
  ctx.font_names.clear();
  ctx.char_coding = 0;
  if (ctx.primary_workstation && !ctx.host_colour_map && ctx.send_colour_table) {
    for (int i = 0; i < 2; ++i) {
      const Rgb& c = d.colours[static_cast<std::size_t>(i)].rgb;
      CgmCell args[4] = {CgmCell::of_int(i), CgmCell::of_real(c.r), CgmCell::of_real(c.g), CgmCell::of_real(c.b)};
      (void)cgx_call(ctx, 14, args);
    }
  }
}

int cgx_begin_picture(CgmContext& ctx) {
  if (!ctx.listing_mode && !(ctx.metafile_state & (2 | 8))) return -34;
  ++ctx.picture_count;
  ctx.metafile_state = 16;
  if (ctx.metafile_version == 0) return -4;
  bool cut = false;
  const int st = read_text(ctx, 1023, ctx.picture_id, cut);
  if (st < 0) return st;
  if (st == 0) return -12;
  CgmCell args[2] = {CgmCell::of_int(3), CgmCell::of_text(ctx.picture_id.c_str())};
  return cgx_call(ctx, 70, args);
}

int cgx_picture_body_start(CgmContext& ctx) {
  CgmCell args[4] = {CgmCell::of_int(ctx.colour_mode), CgmCell::of_int(ctx.line_width_mode),
                     CgmCell::of_int(ctx.edge_width_mode), CgmCell::of_int(ctx.marker_size_mode)};
  int st = cgx_call(ctx, 16, args);
  if (st) return st;
  if (ctx.colour_loading == 2 || (ctx.colour_mode == 0 && ctx.colour_loading != 1))
    ctx.device_colours_used = ctx.usable_colours;
  else ctx.device_colours_used = 1;
  if ((ctx.background_changed && ctx.colour_output) || ctx.background_given) {
    CgmCell bg[4] = {CgmCell::of_real(ctx.background.r), CgmCell::of_real(ctx.background.g),
                     CgmCell::of_real(ctx.background.b), CgmCell::of_int(0)};
    st = cgx_call(ctx, 11, bg);
    if (st) return st;
    st = cgx_set_colour(ctx, 0, 0, ctx.background, 2);
    if (st) return st;
    ctx.background_changed = false;
  }
  ctx.background_converted = ctx.background;
  return 0;
}

int cgx_delimiter(CgmContext& ctx) {
  if (ctx.metafile_state == 1 && ctx.cdopid != 1) return 0;
  switch (ctx.cdopid) {
    case 0: {
      if (ctx.encoding != 1) return -2;
      std::uint32_t v;
      while (binary_read_fields(ctx, 8, 1, &v) == 1) {
      }
      return 0;
    }
    case 1: return begin_metafile(ctx);
    case 2: return end_metafile(ctx);
    case 3: return cgx_begin_picture(ctx);
    case 4: return begin_picture_body(ctx);
    case 5: return end_picture(ctx);
    case 6: return begin_segment(ctx);
    case 7: return end_segment(ctx);
    default: return -2;
  }
}

int cgx_descriptor(CgmContext& ctx) {
  if (ctx.metafile_state != 2) return -34;
  float v[6];
  int got = 0;
  switch (ctx.cdopid) {
    case 1:
      got = read_parameters(ctx, kInteger, 1, v);
      if (got != 1) return got;
      ctx.metafile_version = cgx_int(v[0]);
      if (v[0] < 0 || v[0] > 3) return -4;
      return notice(ctx, 68, {CgmCell::of_real(v[0])});
    case 2: {
      bool cut = false;
      std::string text;
      const int st = read_text(ctx, 1023, text, cut);
      if (st <= 0) return st;
      ctx.metafile_description = text;
      return notice(ctx, 68, {CgmCell::of_text(ctx.metafile_description.c_str())});
    }
    case 3:
      got = read_parameters(ctx, kEnum, 1, v);
      if (got != 1) return got;
      ctx.vdc_is_real = (v[0] == 1);
      {
        const double e = ctx.vdc_is_real ? 1.0 : 32767.0;
        double ext[4] = {0, 0, e, e};
        std::memcpy(ctx.defaults.vdc, ext, sizeof ext);
        std::memcpy(ctx.vdc, ext, sizeof ext);
        cgx_defaults_from_extent(ctx);
      }
      return notice(ctx, 68, {CgmCell::of_int(static_cast<std::int64_t>(v[0]))});
    case 4:
    case 6:
    case 16:
      // Clear text gives the range of the values, which is not kept.
      if (ctx.encoding == 3) {
        got = read_parameters(ctx, kInteger, 2, v);
        if (got != 2) return got < 0 ? got : -35;
        if (ctx.cdopid == 16) return 0;
        return notice(ctx, 68, {CgmCell::of_int(cgx_int(v[0])), CgmCell::of_int(cgx_int(v[1]))});
      }
      [[fallthrough]];
    case 7:
    case 8: {
      got = read_parameters(ctx, kInteger, 1, v);
      if (got != 1) return got;
      // Clear text gives the largest value; it does not decode anything.
      if (ctx.encoding == 3) return notice(ctx, 68, {CgmCell::of_int(cgx_int(v[0]))});
      if (got != 1) return got;
      const int w = cgx_int(v[0]);
      // Field widths are taken from 1 to 32 bits.
      if (w < 1 || w > 32) return -51;
      const int code = ctx.cdopid == 4   ? kInteger
                       : ctx.cdopid == 6 ? kIndex
                       : ctx.cdopid == 7 ? kColourComp
                       : ctx.cdopid == 8 ? kColourIndex
                                         : kName;
      ctx.prec.width[static_cast<std::size_t>(code)] = w;
      if (ctx.cdopid == 16) return 0;
      return notice(ctx, 68, {CgmCell::of_int(w)});
    }
    case 5: {
      if (ctx.encoding == 3) {
        // The range and the significant digits, not kept.
        got = read_parameters(ctx, kReal, 2, v);
        if (got != 2) return got < 0 ? got : -35;
        got = read_parameters(ctx, kInteger, 1, v + 2);
        return got < 0 ? got : (got == 1 ? 0 : -35);
      }
      if (ctx.encoding == 2) {
        // Largest and smallest real code, default exponent, exponent form.
        got = read_parameters(ctx, kInteger, 3, v);
        if (got != 3) return got < 0 ? got : -35;
        got = read_parameters(ctx, kEnum, 1, v + 3);
        if (got != 1) return got < 0 ? got : -35;
        ctx.real_limits[0] = cgx_int(v[0]);
        ctx.real_limits[1] = cgx_int(v[1]);
        ctx.real_default_exp = std::clamp(cgx_int(v[2]), -1024, 1024);
        ctx.real_exp_flag = cgx_int(v[3]);
        return 0;
      }
      got = read_parameters(ctx, kEnum, 1, v);
      if (got != 1) return got;
      float w[2];
      const int g2 = read_parameters(ctx, kInteger, 2, w);
      if (g2 != 2) return g2;
      if (v[0] != 1) {
        // IEEE widths only: 9/23 single or 12/52 double.
        if (!((w[0] == 9 && w[1] == 23) || (w[0] == 12 && w[1] == 52))) return -51;
        ctx.prec.real_is_floating = true;
        ctx.prec.real_exp = cgx_int(w[0]);
        ctx.prec.real_frac = cgx_int(w[1]);
      } else {
        if (!((w[0] == 16 && w[1] == 16) || (w[0] == 32 && w[1] == 32))) return -51;
        ctx.prec.real_is_floating = false;
        ctx.prec.real_whole = cgx_int(w[0]);
      }
      return 0;
    }
    case 9:
      got = read_parameters(ctx, kColourIndex, 1, v);
      if (got != 1) return got;
      ctx.max_colour_index = static_cast<std::int64_t>(v[0]);
      return notice(ctx, 68, {CgmCell::of_int(ctx.max_colour_index)});
    case 10:
      got = read_parameters(ctx, kColourComp, 6, v);
      if (got != 6) return got < 0 ? got : -35;
      for (int k = 0; k < 3; ++k)
        if (!(v[k] < v[k + 3])) return -51;
      for (int k = 0; k < 3; ++k) {
        ctx.cve_min[k] = v[k];
        ctx.cve_max[k] = v[k + 3];
      }
      return notice(ctx, 68,
                    {CgmCell::of_real(v[0]), CgmCell::of_real(v[1]), CgmCell::of_real(v[2]), CgmCell::of_real(v[3]),
                     CgmCell::of_real(v[4]), CgmCell::of_real(v[5])});
    case 11: {
      // The list is passed over; the element end skips it in the other
      // encodings.
      int st = 0;
      if (ctx.encoding == 1) binary_skip_element(ctx, st);
      return st;
    }
    case 12: return metafile_defaults_replacement(ctx);
    case 13: {
      ctx.font_names.clear();
      for (;;) {
        std::string name;
        bool cut = false;
        const int st = read_text(ctx, 256, name, cut);
        if (st < 0) return st;
        if (st == 0) break;
        if (ctx.font_names.size() < 128) ctx.font_names.push_back(name);
      }
      std::vector<CgmCell> cells;
      for (const std::string& n : ctx.font_names) cells.push_back(CgmCell::of_text(n.c_str()));
      return notice(ctx, 68, cells);
    }
    case 14: {
      ctx.charset_count = 0;
      for (;;) {
        got = read_parameters(ctx, kEnum, 1, v);
        if (got != 1) return got < 0 ? got : 0;
        std::string name;
        bool cut = false;
        const int st = read_text(ctx, 25, name, cut);
        if (st < 0) return st;
        if (st == 0) return -35;
        if (cut) return -21;
        if (ctx.charset_count < 2) {
          ctx.charset_types[ctx.charset_count] = cgx_int(v[0]);
          ctx.charset_names[ctx.charset_count] = name;
          ++ctx.charset_count;
        }
      }
    }
    case 15:
      got = read_parameters(ctx, kEnum, 1, v);
      if (got != 1) return got;
      ctx.char_coding = cgx_int(v[0]);
      return notice(ctx, 68, {CgmCell::of_int(ctx.char_coding)});
    case 18: return 0;
    default: return -2;
  }
}

int cgx_defaults_loop(CgmContext& ctx) {
  int status = 0;
  const bool binary = ctx.encoding == 1;
  // The binary replacement ends with its length; the other encodings with
  // the end marker (class 1 id 255).
  while (!binary || ctx.mdr_bits >= 16) {
    cgx_read_header(ctx, status);
    if (status) break;
    // An embedded element longer than what is left of the replacement.
    if (ctx.mdr_bits < 0) {
      status = -51;
      break;
    }
    int st = 0;
    if (ctx.cdopcl > 7) {
      st = -2;
    } else if (ctx.cdopcl == 2) {
      st = cgx_picture_descriptor(ctx);
    } else if (ctx.cdopcl == 3) {
      st = cgx_control_element(ctx);
    } else if (ctx.cdopcl == 5) {
      st = cgx_attribute(ctx);
    } else if (ctx.cdopcl == 6) {
      st = cgx_escape(ctx);
    } else if (ctx.cdopcl == 1 && ctx.cdopid == 255) {
      break;
    }
    if (st > 0) st = -35;
    if (st && cgx_severity(ctx, st) > 1) {
      status = st;
      break;
    }
    if (st) cgx_report(ctx, st);
    // The embedded element's rest is skipped; its length was counted off
    // the budget with its header.
    int skip = 0;
    cgx_skip_element(ctx, skip);
    if (skip) {
      status = skip;
      break;
    }
    if (binary && ctx.more_partitions) {
      status = -26;
      break;
    }
  }
  if (status == -2) cgx_msg(ctx, 2, ctx.cdopcl);
  return status;
}

}  // namespace vp::cgm
