// The attribute records handed to the host: bundles resolved by the aspect
// source flags, sizes in device units held to the workstation's limits,
// colours resolved to device colours, and the host's attribute callbacks.
#include <cmath>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Aspect source flags by attribute (ISO 8632-1, ASPECT SOURCE FLAGS).
enum Asf {
  // These values index attr.asf, an array of 18 flags, so their order is fixed: kEdgeColour must
  // stay 17.
  kLineType = 0,
  kLineWidth,
  kLineColour,
  kMarkerType,
  kMarkerSize,
  kMarkerColour,
  kTextFont,
  kTextPrecision,
  kCharExpansion,
  kCharSpacing,
  kTextColour,
  kInteriorStyle,
  kFillColour,
  kHatchIndex,
  kPatternIndex,
  kEdgeType,
  kEdgeWidth,
  kEdgeColour
};

// A nonzero flag takes the aspect from the bundle, zero from the individual attribute.
bool bundled(const CgmContext& ctx, int asf) { return ctx.attr.asf[static_cast<std::size_t>(asf)] != 0; }
// Turns a bundle index counted from 1 into a table row. With a count of 5, index 3 gives row 2,
// while 0 or 6 falls back to row 0.
int bundle_of(int index, int count) { return (index >= 1 && index <= count) ? index - 1 : 0; }

template <typename R>
void set_int(R& rec, int& field, int value, std::uint32_t bit) {
  // Bits are only ever added here, so changes gather in changed_bits over several calls, even when
  // a later step fails.
  if (field != value) rec.changed_bits |= bit;
  field = value;
}
template <typename R>
void set_real(R& rec, double& field, double value, std::uint32_t bit) {
  // The comparison is exact: the smallest difference in the computed value counts as a change.
  if (field != value) rec.changed_bits |= bit;
  field = value;
}

// A colour given to the host as RGB: the host's colour hook may change it.
int host_rgb(CgmContext& ctx, Rgb& rgb) {
  // Without a hook in slot 51 the colour stays as it is and the result is success.
  if (!cgx_has(ctx, 51)) return 0;
  CgmCell args[3] = {CgmCell::of_real(rgb.r), CgmCell::of_real(rgb.g), CgmCell::of_real(rgb.b)};
  const int st = cgx_call(ctx, 51, args);
  rgb = {args[0].r, args[1].r, args[2].r};
  return st;
}

}  // namespace

// Gives the host either a device index or an RGB value, as its colour capability asks. When RGB is
// what counts, device stays at the 1 set here; when an index is resolved, value keeps the RGB
// passed in. A nonzero result is the colour hook's status.
int cgx_host_colour(CgmContext& ctx, int index, const Rgb& rgb, int& device, Rgb& value) {
  value = rgb;
  device = 1;
  // Any mode but 1 takes the colour from index: flag_a set means the host wants an index,
  // otherwise the index is looked up in the colour table and goes through the hook as RGB.
  if (ctx.colour_mode != 1) {
    if (ctx.colour_cap.flag_a != 0) {
      device = cgx_resolve_index(ctx, index);
      return 0;
    }
    (void)cgx_lookup_colour(ctx, index, value);
    return host_rgb(ctx, value);
  }
  // In mode 1 the RGB itself is the source; it goes out directly if flag_b is set, and is
  // otherwise turned into a device index.
  if (ctx.colour_cap.flag_b != 0) return host_rgb(ctx, value);
  device = cgx_resolve_rgb(ctx, rgb);
  return 0;
}

namespace {

// The colour of a record: the bundle's colour index with its RGB from the
// colour table, or the attribute's own index and RGB.
template <typename R>
int set_colour(CgmContext& ctx, R& rec, std::uint32_t bit, bool from_bundle, int index, Rgb rgb) {
  // A bundle holds only a colour index, so the RGB passed in by the caller is replaced from the
  // table.
  if (from_bundle) (void)cgx_lookup_colour(ctx, index, rgb);
  int device = -1;
  Rgb value;
  if (const int st = cgx_host_colour(ctx, index, rgb, device, value)) return st;
  // A negative device index leaves the record's old colour standing and is not reported as an
  // error.
  if (device < 0) return 0;
  if (rec.colour_index != device || !(rec.rgb == value)) rec.changed_bits |= bit;
  rec.colour_index = device;
  rec.rgb = value;
  return 0;
}

// Does for the auxiliary colour what set_colour does for the main one, and also stores the
// transparency. The two bits are parameters because each record type numbers them differently.
template <typename R>
int set_aux(CgmContext& ctx, R& rec, std::uint32_t aux_bit, std::uint32_t transparency_bit) {
  int device = -1;
  Rgb aux;
  if (const int st = cgx_host_colour(ctx, ctx.aux_index, ctx.aux_rgb, device, aux)) return st;
  if (device >= 0) {
    if (rec.aux_index != device || !(rec.aux_rgb == aux)) rec.changed_bits |= aux_bit;
    rec.aux_index = device;
    rec.aux_rgb = aux;
  }
  // Transparency is updated even when the auxiliary colour did not resolve.
  const unsigned char t = ctx.transparency ? 1 : 0;
  if (rec.transparency != t) rec.changed_bits |= transparency_bit;
  rec.transparency = t;
  return 0;
}

// The common steps of line width, edge width and marker size.
template <typename R>
void set_size(const CgmContext& ctx, R& rec, double& scale_field, double& size_field, std::uint32_t bit,
              bool from_bundle, double bundle_scale, int mode, double scale_value, double vdc_value,
              const DeviceSizes& dev) {
  // Scale and size describe the same width, so both are worked out together, whichever of them was
  // given. A bundle or mode 1 gives a scale of the nominal size; any other mode gives a length in
  // VDC.
  double scale = 1.0, size = 0.0;
  const double nominal = dev.nominal;
  if (from_bundle) {
    scale = bundle_scale;
    size = nominal * scale;
  } else if (mode == 1) {
    scale = scale_value;
    size = nominal * scale;
  } else {
    size = cgx_device_length(ctx, vdc_value);
    // A nominal size of zero cannot be divided by, so the scale is then taken as 1.
    scale = nominal != 0 ? size / nominal : 1.0;
  }
  // Holding the size to the limits recomputes the scale to match. With a nominal of 0.5 and a
  // scale of 3 the size is 1.5; a maximum of 1.0 cuts it to 1.0 and the scale to 2. A maximum of
  // zero or less sets no upper limit.
  if (size < dev.minimum) {
    size = dev.minimum;
    scale = nominal != 0 ? dev.minimum / nominal : scale;
  } else if (size > dev.maximum && dev.maximum > 0) {
    size = dev.maximum;
    scale = nominal != 0 ? dev.maximum / nominal : scale;
  }
  if (scale_field != scale || size_field != size) rec.changed_bits |= bit;
  scale_field = scale;
  size_field = size;
}

// Lets the host replace one integer. The value is written back even when the hook fails, so
// callers must check the status before they store it, as all of them here do.
int hook(CgmContext& ctx, int slot, int& value) {
  if (!cgx_has(ctx, slot)) return 0;
  CgmCell args[1] = {CgmCell::of_int(value)};
  const int st = cgx_call(ctx, slot, args);
  value = static_cast<int>(args[0].i);
  return st;
}

// The host is handed the address of the context's own record, not a copy.
int record_callback(CgmContext& ctx, int slot, const void* rec) {
  CgmCell args[1] = {CgmCell::of_addr(rec)};
  return cgx_call(ctx, slot, args);
}

}  // namespace

// Rebuilds the line record from the current attributes and passes it to the host. A bundle row
// holds type, width scale and colour index. Any failure returns at once with line_changed as it
// was, but fields already stored keep their new values and their bits.
int cgx_deliver_line(CgmContext& ctx) {
  LineAttributes& r = ctx.line_rec;
  const Attributes& a = ctx.attr;
  const double* b = ctx.defaults.bundles.line[bundle_of(a.line_bundle, 5)];
  const bool bc = bundled(ctx, kLineColour);
  if (const int cst = set_colour(ctx, r, 0x1, bc, bc ? static_cast<int>(b[2]) : a.line_colour, a.line_rgb)) return cst;
  int type = bundled(ctx, kLineType) ? static_cast<int>(b[0]) : a.line_type;
  int st = hook(ctx, 62, type);
  if (st) return st;
  set_int(r, r.type, type, 0x2);
  set_size(ctx, r, r.width_scale, r.width, 0x4, bundled(ctx, kLineWidth), b[1], ctx.line_width_mode, a.line_width_scale,
           a.line_width_vdc, ctx.line_dev);
  set_int(r, r.join, a.line_join, 0x10);
  if (const int cst = set_aux(ctx, r, 0x20, 0x8)) return cst;
  // The callback is made even if no bit is set; the fill record differs in this.
  st = record_callback(ctx, 57, &r);
  if (st) return st;
  ctx.line_changed = false;
  return 0;
}

// Follows the same steps as cgx_deliver_line with the marker's own hook slot 65 and callback slot
// 58. There is no join, so the auxiliary colour takes bit 0x10 instead of 0x20.
int cgx_deliver_marker(CgmContext& ctx) {
  MarkerAttributes& r = ctx.marker_rec;
  const Attributes& a = ctx.attr;
  const double* b = ctx.defaults.bundles.marker[bundle_of(a.marker_bundle, 5)];
  const bool bc = bundled(ctx, kMarkerColour);
  if (const int cst = set_colour(ctx, r, 0x1, bc, bc ? static_cast<int>(b[2]) : a.marker_colour, a.marker_rgb))
    return cst;
  int type = bundled(ctx, kMarkerType) ? static_cast<int>(b[0]) : a.marker_type;
  int st = hook(ctx, 65, type);
  if (st) return st;
  set_int(r, r.type, type, 0x2);
  set_size(ctx, r, r.size_scale, r.size, 0x4, bundled(ctx, kMarkerSize), b[1], ctx.marker_size_mode,
           a.marker_size_scale, a.marker_size_vdc, ctx.marker_dev);
  if (const int cst = set_aux(ctx, r, 0x10, 0x8)) return cst;
  st = record_callback(ctx, 58, &r);
  if (st) return st;
  ctx.marker_changed = false;
  return 0;
}

// Visibility takes bit 0x1 here, so colour, type and width sit one bit higher than in the line
// record: 0x2, 0x4 and 0x8. The masks of the two records cannot be exchanged.
int cgx_deliver_edge(CgmContext& ctx) {
  EdgeAttributes& r = ctx.edge_rec;
  const Attributes& a = ctx.attr;
  // Reduced to 0 or 1 so that the comparison sees only a real change of state.
  const unsigned char vis = a.edge_visibility ? 1 : 0;
  if (r.visibility != vis) r.changed_bits |= 0x1;
  r.visibility = vis;
  const double* b = ctx.defaults.bundles.edge[bundle_of(a.edge_bundle, 5)];
  const bool bc = bundled(ctx, kEdgeColour);
  if (const int cst = set_colour(ctx, r, 0x2, bc, bc ? static_cast<int>(b[2]) : a.edge_colour, a.edge_rgb)) return cst;
  int type = bundled(ctx, kEdgeType) ? static_cast<int>(b[0]) : a.edge_type;
  int st = hook(ctx, 63, type);
  if (st) return st;
  set_int(r, r.type, type, 0x4);
  set_size(ctx, r, r.width_scale, r.width, 0x8, bundled(ctx, kEdgeWidth), b[1], ctx.edge_width_mode, a.edge_width_scale,
           a.edge_width_vdc, ctx.edge_dev);
  set_int(r, r.join, a.edge_join, 0x20);
  if (const int cst = set_aux(ctx, r, 0x40, 0x10)) return cst;
  st = record_callback(ctx, 55, &r);
  if (st) return st;
  ctx.edge_changed = false;
  return 0;
}

// The fill bundle's columns run in their own order: style, colour index, hatch, pattern. Colour is
// thus column 1, not column 2 as for lines, markers and edges.
int cgx_deliver_fill(CgmContext& ctx) {
  FillAttributes& r = ctx.fill_rec;
  const Attributes& a = ctx.attr;
  const double* b = ctx.defaults.bundles.fill[bundle_of(a.fill_bundle, 5)];
  const bool bc = bundled(ctx, kFillColour);
  if (const int cst = set_colour(ctx, r, 0x1, bc, bc ? static_cast<int>(b[1]) : a.fill_colour, a.fill_rgb)) return cst;
  int style = bundled(ctx, kInteriorStyle) ? static_cast<int>(b[0]) : a.interior_style;
  int hatch = bundled(ctx, kHatchIndex) ? static_cast<int>(b[2]) : a.hatch;
  int pattern = bundled(ctx, kPatternIndex) ? static_cast<int>(b[3]) : a.pattern;
  // Index 0 is replaced for hatches but negative hatch indexes pass through, while patterns must
  // be at least 1. This is done before the hook, so the host is offered the corrected values and
  // its answer is stored unchecked.
  if (hatch == 0) hatch = 1;
  if (pattern < 1) pattern = 1;
  if (cgx_has(ctx, 64)) {
    CgmCell args[3] = {CgmCell::of_int(style), CgmCell::of_int(hatch), CgmCell::of_int(pattern)};
    const int st = cgx_call(ctx, 64, args);
    if (st) return st;
    style = static_cast<int>(args[0].i);
    hatch = static_cast<int>(args[1].i);
    pattern = static_cast<int>(args[2].i);
  }
  set_int(r, r.interior_style, style, 0x2);
  set_int(r, r.hatch, hatch, 0x4);
  set_int(r, r.pattern, pattern, 0x8);
  // The transforms work in place, so they are given local copies; transforming the attributes
  // themselves would apply the mapping again at each delivery.
  double ref[2] = {a.fill_ref[0], a.fill_ref[1]};
  cgx_transform_points(ctx, ref, 1);
  if (ref[0] != r.reference[0] || ref[1] != r.reference[1]) r.changed_bits |= 0x20;
  r.reference[0] = ref[0];
  r.reference[1] = ref[1];
  double ps[4] = {a.pattern_size[0], a.pattern_size[1], a.pattern_size[2], a.pattern_size[3]};
  cgx_transform_vector(ctx, ps[0], ps[1]);
  cgx_transform_vector(ctx, ps[2], ps[3]);
  for (int k = 0; k < 4; ++k) set_real(r, r.pattern_size[k], ps[k], 0x10);
  if (const int cst = set_aux(ctx, r, 0x80, 0x40)) return cst;
  // The host is called only if something has changed, now or in an earlier delivery whose bits are
  // still set.
  if (r.changed_bits != 0) {
    const int st = record_callback(ctx, 56, &r);
    if (st) return st;
  }
  ctx.fill_changed = false;
  return 0;
}

// There are only 2 text bundles, with the columns font, precision, expansion, spacing and colour
// index. Besides filling the record, this decides whether the text must be drawn as strokes.
int cgx_deliver_text(CgmContext& ctx) {
  TextAttributes& r = ctx.text_rec;
  const Attributes& a = ctx.attr;
  const double* b = ctx.defaults.bundles.text[bundle_of(a.text_bundle, 2)];
  const bool bc = bundled(ctx, kTextColour);
  if (const int cst = set_colour(ctx, r, 0x1, bc, bc ? static_cast<int>(b[4]) : a.text_colour, a.text_rgb)) return cst;
  int font = bundled(ctx, kTextFont) ? static_cast<int>(b[0]) : a.text_font;
  int precision = bundled(ctx, kTextPrecision) ? static_cast<int>(b[1]) : a.text_precision;
  // The host font and its size factors from the font configuration.
  double wf = 1.0, hf = 1.0;
  std::string name = cgx_resolve_font(ctx, font, wf, hf);
  // The host may change the font index, name and precision.
  if (cgx_has(ctx, 66)) {
    CgmCell args[3] = {CgmCell::of_int(font), CgmCell::of_text(name.c_str()), CgmCell::of_int(precision)};
    const int st = cgx_call(ctx, 66, args);
    if (st) return st;
    font = static_cast<int>(args[0].i);
    // The host may answer with its own string, which is copied here so that the record does not
    // depend on the host's memory. A null pointer becomes an empty name.
    if (args[1].p != name.c_str()) name = args[1].p ? static_cast<const char*>(args[1].p) : "";
    precision = static_cast<int>(args[2].i);
  }
  // Index and name share one bit, since either can change without the other.
  if (r.font != font || r.font_name != name) r.changed_bits |= 0x2;
  r.font = font;
  r.font_name = name;
  set_int(r, r.precision, precision, 0x10);
  set_real(r, r.expansion, bundled(ctx, kCharExpansion) ? b[2] : a.char_expansion, 0x4);
  set_real(r, r.spacing, bundled(ctx, kCharSpacing) ? b[3] : a.char_spacing, 0x8);
  // The height factor of the font configuration applies to the height alone; the width factor goes
  // into the second orientation vector below, before it is transformed.
  set_real(r, r.height, cgx_device_length(ctx, a.char_height) * hf, 0x40);
  double o[4] = {a.orientation[0], a.orientation[1], a.orientation[2] * wf, a.orientation[3] * wf};
  cgx_transform_vector(ctx, o[0], o[1]);
  cgx_transform_vector(ctx, o[2], o[3]);
  for (int k = 0; k < 4; ++k) set_real(r, r.orientation[k], o[k], 0x80);
  // The text capability's flags: the four text paths, then the horizontal
  // alignments NORMAL to CONTINUOUS (5), then the vertical ones (7). What
  // the host cannot draw the interpreter draws as stroke text.
  const auto can = [&](int flag) { return flag >= 0 && flag < 16 && ctx.text_cap.flags[flag] != 0; };
  const int path = (a.text_path >= 0 && a.text_path <= 3) ? a.text_path : 0;
  // An invalid path asks for flag -1 and so always ends in stroke text, while the alignment tables
  // below use path 0 for it. Bit 0 of stroke_text is only set in this function, not cleared.
  if (!can(a.text_path >= 0 && a.text_path <= 3 ? a.text_path : -1)) ctx.stroke_text |= 1;
  set_int(r, r.path, a.text_path, 0x20);
  // A NORMAL alignment the host cannot draw itself becomes the path's.
  static constexpr int kNormalH[4] = {1, 3, 2, 2}, kNormalV[4] = {4, 4, 4, 1};
  // With path 1 and both alignments NORMAL, for example, h becomes 3 and v becomes 4 if flags 4
  // and 9 are clear. The replacements are then checked like any other alignment.
  int h = a.halign == 0 && !can(4) ? kNormalH[path] : a.halign;
  int v = a.valign == 0 && !can(9) ? kNormalV[path] : a.valign;
  // Horizontal values 0 to 4 use flags 4 to 8 and vertical values 0 to 6 use flags 9 to 15. If
  // either one is not supported both are replaced, as the pair 1 and 4 is what the record carries
  // for stroke text.
  if (!(h >= 0 && h <= 4 && can(4 + h)) || !(v >= 0 && v <= 6 && can(9 + v))) {
    ctx.stroke_text |= 1;
    h = 1;
    v = 4;
  }
  set_int(r, r.halign, h, 0x100);
  set_int(r, r.valign, v, 0x100);
  set_real(r, r.cont_halign, a.cont_halign, 0x100);
  set_real(r, r.cont_valign, a.cont_valign, 0x100);
  set_int(r, r.char_set, a.char_set, 0x200);
  set_int(r, r.alt_char_set, a.alt_char_set, 0x200);
  if (const int cst = set_aux(ctx, r, 0x800, 0x400)) return cst;
  // The host sees the finished record before the font kind is chosen; a failure there or in the
  // glyph inputs leaves text_changed as it was.
  int st = record_callback(ctx, 60, &r);
  if (st) return st;
  // The font for the record: the host's, or the interpreter's stroke fonts.
  choose_font_kind(ctx, r, st);
  if (st) return st;
  // Kind 2 forces stroke text, and every kind from 1 up needs its glyph inputs brought up to date.
  if (ctx.font_kind == 2) ctx.stroke_text |= 1;
  if (ctx.font_kind >= 1) {
    update_glyph_inputs(ctx, r, st);
    if (st) return st;
  }
  ctx.text_changed = false;
  return 0;
}

// Copies the edge's look into the line record. Colours and widths are taken as already resolved
// and limited by cgx_deliver_edge, so that has to run first.
int cgx_edge_into_line(CgmContext& ctx) {
  LineAttributes& l = ctx.line_rec;
  const EdgeAttributes& e = ctx.edge_rec;
  // Bits still pending from earlier are kept apart, so that line_changed reflects this copy alone
  // while the host still hears of both.
  const std::uint32_t before = l.changed_bits;
  std::uint32_t bits = 0;
  int type = e.type;
  // The edge type has been through the edge hook in slot 63; drawn as a line it must also pass the
  // line hook in slot 62.
  const int st = hook(ctx, 62, type);
  if (st) return st;
  if (l.type != type) bits |= 0x2;
  l.type = type;
  if (l.colour_index != e.colour_index || !(l.rgb == e.rgb)) bits |= 0x1;
  l.colour_index = e.colour_index;
  l.rgb = e.rgb;
  if (l.width_scale != e.width_scale || l.width != e.width) bits |= 0x4;
  l.width_scale = e.width_scale;
  l.width = e.width;
  if (l.aux_index != e.aux_index || !(l.aux_rgb == e.aux_rgb)) bits |= 0x20;
  l.aux_index = e.aux_index;
  l.aux_rgb = e.aux_rgb;
  l.changed_bits = before | bits;
  ctx.line_changed = bits != 0;
  if (l.changed_bits != 0) return record_callback(ctx, 57, &l);
  return 0;
}

// Sets up the line record to outline something in the colours of another record: group 0 takes
// those of the fill, 1 the marker, 2 the text, and any other value the edge. The source record
// must already hold resolved colours.
int cgx_outline_record(CgmContext& ctx, int group) {
  LineAttributes& l = ctx.line_rec;
  int type = 1;
  int st = hook(ctx, 62, type);
  if (st) return st;
  set_int(l, l.type, type, 0x2);
  // Marker and text outlines are half the nominal width: a nominal of 0.5 gives 0.25. The limits
  // in line_dev are not applied here.
  const double scale = (group == 1 || group == 2) ? 0.5 : 1.0;
  set_real(l, l.width_scale, scale, 0x4);
  set_real(l, l.width, scale * ctx.line_dev.nominal, 0x4);
  int index = -1;
  Rgb rgb, aux;
  int aux_index = -1;
  unsigned char t = 1;
  switch (group) {
    case 0:
      index = ctx.fill_rec.colour_index, rgb = ctx.fill_rec.rgb, aux = ctx.fill_rec.aux_rgb;
      aux_index = ctx.fill_rec.aux_index, t = ctx.fill_rec.transparency;
      break;
    case 1:
      index = ctx.marker_rec.colour_index, rgb = ctx.marker_rec.rgb, aux = ctx.marker_rec.aux_rgb;
      aux_index = ctx.marker_rec.aux_index, t = ctx.marker_rec.transparency;
      break;
    case 2:
      index = ctx.text_rec.colour_index, rgb = ctx.text_rec.rgb, aux = ctx.text_rec.aux_rgb;
      aux_index = ctx.text_rec.aux_index, t = ctx.text_rec.transparency;
      break;
    default:
      index = ctx.edge_rec.colour_index, rgb = ctx.edge_rec.rgb, aux = ctx.edge_rec.aux_rgb;
      aux_index = ctx.edge_rec.aux_index, t = ctx.edge_rec.transparency;
      break;
  }
  if (l.colour_index != index || !(l.rgb == rgb)) l.changed_bits |= 0x1;
  l.colour_index = index;
  l.rgb = rgb;
  if (l.aux_index != aux_index || !(l.aux_rgb == aux)) l.changed_bits |= 0x20;
  l.aux_index = aux_index;
  l.aux_rgb = aux;
  if (l.transparency != t) l.changed_bits |= 0x8;
  l.transparency = t;
  if (l.changed_bits != 0) {
    st = record_callback(ctx, 57, &l);
    if (st) return st;
  }
  // The record no longer matches the line attributes; the flag marks this until cgx_deliver_line
  // has rebuilt it.
  ctx.line_changed = true;
  return 0;
}

// Puts a plain solid interior in the fill record, with the edge off. The colour is stored as
// given, so index and rgb must already be device values as cgx_host_colour yields them.
int cgx_solid_fill(CgmContext& ctx, int index, const Rgb& rgb) {
  FillAttributes& f = ctx.fill_rec;
  int style = 1, hatch = 1, pattern = 1;
  if (cgx_has(ctx, 64)) {
    CgmCell args[3] = {CgmCell::of_int(style), CgmCell::of_int(hatch), CgmCell::of_int(pattern)};
    const int st = cgx_call(ctx, 64, args);
    if (st) return st;
    style = static_cast<int>(args[0].i);
    hatch = static_cast<int>(args[1].i);
    pattern = static_cast<int>(args[2].i);
  }
  set_int(f, f.interior_style, style, 0x2);
  set_int(f, f.hatch, hatch, 0x4);
  set_int(f, f.pattern, pattern, 0x8);
  // Only the edge record is altered; its callback is not made here, so the bit stays set for a
  // later delivery.
  if (ctx.edge_rec.visibility != 0) ctx.edge_rec.changed_bits |= 0x1;
  ctx.edge_rec.visibility = 0;
  if (f.colour_index != index || !(f.rgb == rgb)) f.changed_bits |= 0x1;
  f.colour_index = index;
  f.rgb = rgb;
  if (f.changed_bits != 0) {
    const int st = record_callback(ctx, 56, &f);
    if (st) return st;
  }
  // Both records now differ from the attributes, and the flags say that they have to be delivered
  // again.
  ctx.fill_changed = true;
  ctx.edge_changed = true;
  return 0;
}

// Draws a polyline with the edge's look by lending the edge attributes to the line ones for a
// single call. There must be no return between the swap and the restoring, or the line attributes
// would be lost.
int cgx_draw_with_edge(CgmContext& ctx, const double* xy, int points) {
  Attributes& a = ctx.attr;
  const int bundle = a.line_bundle, colour = a.line_colour, type = a.line_type, mode = ctx.line_width_mode;
  const Rgb rgb = a.line_rgb;
  const double width = a.line_width_vdc, scale = a.line_width_scale;
  // The whole flag array is saved, though only the three line flags are overwritten, so that one
  // assignment restores it.
  const std::array<int, 18> asf = a.asf;
  a.line_bundle = a.edge_bundle;
  a.line_colour = a.edge_colour;
  a.line_rgb = a.edge_rgb;
  a.line_type = a.edge_type;
  a.line_width_vdc = a.edge_width_vdc;
  a.line_width_scale = a.edge_width_scale;
  // The flags move with the values, so an edge aspect that comes from a bundle is still looked up
  // through the bundle index, now in the line bundle table.
  a.asf[kLineType] = a.asf[kEdgeType];
  a.asf[kLineWidth] = a.asf[kEdgeWidth];
  a.asf[kLineColour] = a.asf[kEdgeColour];
  ctx.line_width_mode = ctx.edge_width_mode;
  ctx.line_changed = true;
  const int st = cgx_polyline(ctx, xy, points);
  a.line_bundle = bundle;
  a.line_colour = colour;
  a.line_rgb = rgb;
  a.line_type = type;
  a.line_width_vdc = width;
  a.line_width_scale = scale;
  a.asf = asf;
  ctx.line_width_mode = mode;
  // The record still holds the edge's look, so it is marked for rebuilding even if the drawing
  // failed.
  ctx.line_changed = true;
  return st;
}

// Tells whether the host can fill the current interior style itself. The style is the one before
// the hook in slot 64, which is not called here.
bool cgx_interior_drawable(const CgmContext& ctx) {
  const Attributes& a = ctx.attr;
  int style = a.interior_style;
  if (a.asf[kInteriorStyle] != 0) style = static_cast<int>(ctx.defaults.bundles.fill[bundle_of(a.fill_bundle, 5)][0]);
  const int* f = ctx.fill_cap.styles;
  // The capability flags are not in the order of the styles: style 1 asks flag 2, style 4 asks
  // flag 1, and style 2 is content with either flag 4 or 5. An unknown style is never drawable.
  switch (style) {
    case 0: return f[0] != 0;
    case 1: return f[2] != 0;
    case 2: return f[4] != 0 || f[5] != 0;
    case 3: return f[3] != 0;
    case 4: return f[1] != 0;
    default: return false;
  }
}

}  // namespace vp::cgm
