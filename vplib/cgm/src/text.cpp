// Text primitives: TEXT, RESTRICTED TEXT and APPEND TEXT collected piece by
// piece, the text extent and alignment, the stroke text loop, the text
// output to the host or the stroke fonts, restricted text fitted to its box
// and the save area of the text attributes.
//
// Host slots and their cells (points in device coordinates):
//   27 text: text record, x, y, text, final (1) or not, answer (0: drawn)
//   35 append text: text record, text, final, answer (0: taken)
//   37 restricted text: text record, x, y, box width, box height, text,
//      final, answer (0: drawn)
//   41 text extent: text record, text, width, height (out), answer (0: given)
#include <algorithm>
#include <cmath>
#include <string>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Characters past this count are read and dropped by read_text_string, so the text buffer cannot
// grow beyond it.
constexpr std::size_t kTextLimit = 280000;

// The alignments a NORMAL alignment stands for, by text path.
constexpr int kNormalH[4] = {1, 3, 2, 2}, kNormalV[4] = {4, 4, 4, 1};

// Whether the host, drawing the text itself, is given the metafile's
// alignment in the text record; when it is not (LEFT and BASE in its place)
// the start point is aligned before the text goes to the host.
bool host_aligns(const CgmContext& ctx) {
  // The record agrees with the metafile when the values are equal, or when the metafile says
  // NORMAL (0) and the record already holds what NORMAL means for this path. With path 0, halign 0
  // matches a record value of 1 and valign 0 matches 4. The path is clamped because it indexes the
  // two tables.
  const TextAttributes& rec = ctx.text_rec;
  const Attributes& a = ctx.attr;
  const int path = std::clamp(rec.path, 0, 3);
  const bool h = rec.halign == a.halign || (a.halign == 0 && rec.halign == kNormalH[path]);
  const bool v = rec.valign == a.valign || (a.valign == 0 && rec.valign == kNormalV[path]);
  return h && v;
}

// Narrows each cell to one char. A zero or negative count gives an empty string.
std::string to_text(const std::int32_t* cells, int n) {
  std::string s;
  s.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) s += static_cast<char>(cells[k]);
  return s;
}

// The font record and glyph transform for the current text record.
int ensure_font(CgmContext& ctx) {
  // The three steps build on each other: the font comes first, then the glyph inputs for the
  // record, then the transform in ctx.glyph. The first non-zero status ends the chain, so callers
  // may read ctx.current_font and ctx.glyph only after a zero result.
  int st = 0;
  if (ctx.font_kind == 2) select_stroke_font(ctx, st);
  else host_font_record(ctx, ctx.text_rec, st);  // kept while font and height stay
  if (st) return st;
  update_glyph_inputs(ctx, ctx.text_rec, st);
  if (st) return st;
  glyph_transform(ctx, st);
  return st;
}

int deliver(CgmContext& ctx) {
  if (!ctx.text_changed) return 0;
  return cgx_deliver_text(ctx);
}

// Reads the string of a text element and appends it to the text buffer.
int read_text_string(CgmContext& ctx, bool& present) {
  // The status of read_string steers the loop: negative is an error, 0 means nothing more came, 1
  // marks the last chunk, and other positive values ask for another round. An empty string that
  // ends with 1 still counts as present.
  present = false;
  std::int32_t chunk[1024];
  for (;;) {
    int length = 0, st = 0;
    read_string(ctx, 1024, length, chunk, st);
    if (st < 0) return st;
    if (st == 0) return 0;
    present = true;
    // The limit stops the storing but not the reading, so an overlong string is still consumed to
    // its end.
    for (int k = 0; k < length && ctx.text_cells.size() < kTextLimit; ++k) ctx.text_cells.push_back(chunk[k]);
    if (st == 1) return 0;
  }
}

// Records the 23 text attributes in force now, with the index in text_cells where the piece
// begins. No length is kept: draw_accumulated takes the end of a piece from the offset of the next
// one.
void snapshot(CgmContext& ctx, std::size_t offset) {
  std::array<double, 23> v{};
  int n = 0;
  text_state(ctx, "GET", v.data(), &n);
  ctx.text_pieces.emplace_back(static_cast<int>(offset), v);
}

void reset_pieces(CgmContext& ctx) {
  ctx.text_cells.clear();
  // Clearing alone keeps the capacity; this asks for the memory of a long text to be given back.
  ctx.text_cells.shrink_to_fit();
  ctx.text_pieces.clear();
}

// Draws the accumulated text, each piece in the attributes it was read
// with, each continuing where the one before ended.
int draw_accumulated(CgmContext& ctx, bool final_piece) {
  int st = 0;
  const int n = static_cast<int>(ctx.text_cells.size());
  // A single piece needs no switching of attributes, so it is drawn with the current ones. This is
  // also the way into draw_text, which fits restricted text to its box.
  if (ctx.text_pieces.size() <= 1) {
    draw_text(ctx, ctx.text_cells.data(), n, final_piece, st);
    return st;
  }
  text_state(ctx, "STACK", nullptr, nullptr);
  // The loop below uses text_saved to feed each piece's attributes to RESTOR, which overwrites
  // what STACK has just put there. The caller's attributes survive only in this local copy.
  const std::array<double, 23> saved = ctx.text_saved;
  // Alignment has to measure the whole text, not just its first piece; text_out prefers this
  // string whenever it is not empty.
  ctx.text_all = to_text(ctx.text_cells.data(), n);
  ctx.text_prev_right = 0;
  for (std::size_t p = 0; p < ctx.text_pieces.size() && st == 0; ++p) {
    const int from = ctx.text_pieces[p].first;
    // With pieces at offsets 0 and 5 and 9 cells in all, the first covers cells 0 to 4 and the
    // second 5 to 8.
    const int to = p + 1 < ctx.text_pieces.size() ? ctx.text_pieces[p + 1].first : n;
    ctx.text_saved = ctx.text_pieces[p].second;
    text_state(ctx, "RESTOR", nullptr, nullptr);
    // RESTOR changes only ctx.attr. Without this mark deliver would do nothing and the piece would
    // be drawn in the attributes of the one before.
    ctx.text_changed = true;
    st = deliver(ctx);
    if (st) break;
    const std::string piece = to_text(ctx.text_cells.data() + from, std::max(0, to - from));
    if (p == 0) {
      text_out(ctx, piece.c_str(), ctx.text_start, false, st);
    } else {
      // Setting this bit takes the state away from 1, the only value at which text_out aligns, so
      // later pieces are not shifted a second time.
      ctx.align_state |= 2;  // aligned with the first piece
      const double pen[2] = {ctx.text_pen[0], ctx.text_pen[1]};
      // Only the last piece may carry the final flag, and only if the caller's text is complete.
      text_out(ctx, piece.c_str(), pen, final_piece && p + 1 == ctx.text_pieces.size(), st);
    }
  }
  // A piece that fails leaves the loop and still comes through here, so the caller's attributes
  // return in either case.
  ctx.text_saved = saved;
  text_state(ctx, "RESTOR", nullptr, nullptr);
  ctx.text_changed = true;
  // A string left here would be measured in place of the next text when that one is aligned.
  ctx.text_all.clear();
  return st;
}

// Offers a piece to a host text slot, from the text's start point or the
// given one: 1 when the host took it.
int offer(CgmContext& ctx, int slot, const std::string& text, bool final_piece, int& status,
          const double* start = nullptr) {
  // The attributes go out before the text that depends on them. A result of 0 has two meanings,
  // refusal and error, so the caller must look at status to tell them apart.
  status = deliver(ctx);
  if (status) return 0;
  const double x = start ? start[0] : ctx.text_start[0], y = start ? start[1] : ctx.text_start[1];
  // Appended text carries no position, so the start point is not used for this slot. The answer
  // cell starts at 1 for each slot, so a host that leaves it untouched counts as having refused.
  if (slot == 35) {
    CgmCell a[4] = {CgmCell::of_addr(&ctx.text_rec), CgmCell::of_text(text.c_str()), CgmCell::of_int(final_piece),
                    CgmCell::of_int(1)};
    status = cgx_call(ctx, 35, a);
    return status == 0 && a[3].i == 0;
  }
  if (slot == 37) {
    CgmCell a[8] = {CgmCell::of_addr(&ctx.text_rec),
                    CgmCell::of_real(x),
                    CgmCell::of_real(y),
                    CgmCell::of_real(ctx.restricted_box[0]),
                    CgmCell::of_real(ctx.restricted_box[1]),
                    CgmCell::of_text(text.c_str()),
                    CgmCell::of_int(final_piece),
                    CgmCell::of_int(1)};
    status = cgx_call(ctx, 37, a);
    return status == 0 && a[7].i == 0;
  }
  CgmCell a[6] = {CgmCell::of_addr(&ctx.text_rec), CgmCell::of_real(x),          CgmCell::of_real(y),
                  CgmCell::of_text(text.c_str()),  CgmCell::of_int(final_piece), CgmCell::of_int(1)};
  status = cgx_call(ctx, 27, a);
  return status == 0 && a[5].i == 0;
}

}  // namespace

// Copies the text attributes out of or into ctx.attr, chosen by the first letter of the operation:
// S writes them to ctx.text_saved, G to the caller's array, R reads them back from ctx.text_saved.
// There is one save area and no real stack, so a second S replaces the first. Other operations do
// nothing.
void text_state(CgmContext& ctx, std::string_view operation, double* values, int* count) {
  if (operation.empty()) return;
  Attributes& a = ctx.attr;
  const char op = operation[0];
  if (op == 'S' || op == 'G') {
    // The order of these 23 values is a contract with the R branch below and with the arrays in
    // text_pieces; a value added or moved here must be added or moved there too.
    double v[23] = {static_cast<double>(a.text_bundle),
                    static_cast<double>(a.text_font),
                    static_cast<double>(a.text_precision),
                    a.char_expansion,
                    a.char_spacing,
                    static_cast<double>(a.text_colour),
                    static_cast<double>(a.text_path),
                    static_cast<double>(a.char_set),
                    static_cast<double>(a.alt_char_set),
                    static_cast<double>(a.asf[6]),
                    static_cast<double>(a.asf[7]),
                    static_cast<double>(a.asf[8]),
                    static_cast<double>(a.asf[9]),
                    static_cast<double>(a.asf[10]),
                    a.char_height,
                    static_cast<double>(a.halign),
                    a.cont_halign,
                    a.orientation[0],
                    static_cast<double>(a.valign),
                    a.cont_valign,
                    a.orientation[1],
                    a.orientation[2],
                    a.orientation[3]};
    double* out = op == 'S' ? ctx.text_saved.data() : values;
    // Callers using G must supply room for 23 values, unless they pass null and want only the
    // count.
    if (out) std::copy(v, v + 23, out);
    if (op == 'G' && count) *count = 23;
  } else if (op == 'R') {
    const double* v = ctx.text_saved.data();
    a.text_bundle = cgx_int(v[0]);
    a.text_font = cgx_int(v[1]);
    a.text_precision = cgx_int(v[2]);
    a.char_expansion = v[3];
    a.char_spacing = v[4];
    a.text_colour = cgx_int(v[5]);
    a.text_path = cgx_int(v[6]);
    a.char_set = cgx_int(v[7]);
    a.alt_char_set = cgx_int(v[8]);
    // The five flags sit together in v[9] to v[13] and go back to asf[6] to asf[10].
    for (int k = 0; k < 5; ++k) a.asf[static_cast<std::size_t>(6 + k)] = cgx_int(v[9 + k]);
    a.char_height = v[14];
    a.halign = cgx_int(v[15]);
    a.cont_halign = v[16];
    // The orientation is not contiguous: its first element is v[17], the other three are v[20] to
    // v[22], with the vertical alignment between them.
    a.orientation[0] = v[17];
    a.valign = cgx_int(v[18]);
    a.cont_valign = v[19];
    a.orientation[1] = v[20];
    a.orientation[2] = v[21];
    a.orientation[3] = v[22];
  }
}

// Measures a text, first by asking the host where it can answer and otherwise from the font's own
// metrics. An empty text has the extent 0 by 0. Width runs along the base vector and height along
// the up vector, for vertical paths too.
void text_extent(CgmContext& ctx, const char* text, int n, double& width, double& height, int& status) {
  status = 0;
  width = height = 0;
  if (n <= 0) return;
  const TextAttributes& rec = ctx.text_rec;
  const int path = std::clamp(rec.path, 0, 3);
  // A host font (kind 0) may always be asked; kind 1 only if the capability flag for this path is
  // set.
  if ((ctx.font_kind == 0 || (ctx.font_kind == 1 && ctx.text_cap.flags[path])) && cgx_has(ctx, 41)) {
    if (ctx.font_kind == 0) {
      host_font_record(ctx, ctx.text_rec, status);
      if (status) return;
    }
    const std::string s(text, static_cast<std::size_t>(n));
    CgmCell a[5] = {CgmCell::of_addr(&rec), CgmCell::of_text(s.c_str()), CgmCell::of_real(0), CgmCell::of_real(0),
                    CgmCell::of_int(1)};
    status = cgx_call(ctx, 41, a);
    if (status) return;
    // A non-zero answer means the host gave no extent, and the calculation below takes over.
    if (a[4].i == 0) {
      width = a[2].r;
      height = a[3].r;
      return;
    }
  }
  status = ensure_font(ctx);
  if (status) return;
  const StrokeFont* f = ctx.current_font;
  const GlyphTransform& g = ctx.glyph;
  const double k = g.k, x = g.e, s = g.s, h = g.h;
  if (path <= 1) {
    height = h;
    // This flag marks a font whose characters differ in width, so the widths are added one by one.
    // Otherwise one width serves for all.
    if (f->flags & 1) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += char_width(ctx, static_cast<unsigned char>(text[i]));
      width = sum * k * x + (n - 1) * s * h;
    } else {
      // Spacing lies between characters, hence n - 1 gaps. Three characters of width 10 with k
      // 0.5, x 1, s 0.1 and h 8 give 15 + 1.6 = 16.6.
      width = n * f->width * k * x + (n - 1) * s * h;
    }
  } else {
    // On a vertical path the characters are stacked: n heights from base to cap, and between
    // neighbours the room above the cap, the room below the base and the spacing. With k 1, top 9,
    // cap 7, base 0, bottom -2 and no spacing, two characters take 14 + 4 = 18.
    height = n * k * (f->cap - f->base) + (n - 1) * (k * (f->top - f->cap) + k * (f->base - f->bottom) + s * h);
    width = f->width * k * x;
  }
  // A base vector longer or shorter than the up vector stretches the characters sideways.
  // fit_restricted_text relies on this ratio when it scales the base vector to reach a given
  // width.
  const double up = std::hypot(rec.orientation[0], rec.orientation[1]);
  const double base = std::hypot(rec.orientation[2], rec.orientation[3]);
  if (up > 0) width *= base / up;
}

// Moves pos, in place, from the alignment point to the point where drawing starts. It does not
// touch align_state, so the caller has to see that it is applied once per text.
void text_align_offset(CgmContext& ctx, const char* text, int n, double pos[2], int& status) {
  status = ensure_font(ctx);
  if (status) return;
  // The alignment is the metafile's: the record may carry LEFT and BASE in
  // its place for a host that cannot draw it.
  const Attributes& attr = ctx.attr;
  const StrokeFont* f = ctx.current_font;
  const double k = ctx.glyph.k, x = ctx.glyph.e;
  const double L = f->left, Y = f->body, W = f->width;
  const int path = std::clamp(ctx.text_rec.path, 0, 3);
  const int ha = attr.halign == 0 ? kNormalH[path] : attr.halign;
  const int va = attr.valign == 0 ? kNormalV[path] : attr.valign;
  // The shift has two parts: h and v are fractions of the measured width and height, while a and b
  // are fixed distances taken from the font's metrics.
  double h = 0, a = 0, v = 0, b = 0;
  switch (ha) {
    // The distances in a count only on vertical paths, where characters sit above one another.
    // With L 0, Y 10 and W 8 the left, centre and right lines are at 1, 5 and 9 before scaling by
    // k and x.
    case 1: a = ((L + Y) / 2 - W / 2) * k * x; break;
    case 2:
      h = 0.5;
      a = ((L + Y) / 2) * k * x;
      break;
    case 3:
      h = 1;
      a = ((L + Y) / 2 + W / 2) * k * x;
      break;
    case 4: h = attr.cont_halign; break;
    default: break;
  }
  switch (va) {
    case 1:
      v = 1;
      // Top lies above the cap line by this much, so the text moves down by its height and this
      // extra.
      b = (f->top - f->cap) * k;
      break;
    case 2: v = 1; break;
    case 3: v = 0.5; break;
    // The font's bottom is below its base, which makes b negative and moves the text up. BASE (4)
    // falls to the default and leaves v and b at zero.
    case 5: b = (f->bottom - f->base) * k; break;
    case 6: v = attr.cont_valign; break;
    default: break;
  }
  double width = 0, height = 0;
  // Measuring may cost a host call, so it is skipped when no fraction needs it. Restricted text
  // uses its box, since that is the size it will be fitted to.
  if (h != 0 || v != 0) {
    if (ctx.restricted) {
      width = ctx.restricted_box[0];
      height = ctx.restricted_box[1];
    } else {
      text_extent(ctx, text, n, width, height, status);
      if (status) return;
    }
  }
  const GlyphTransform& g = ctx.glyph;
  const double base = std::hypot(g.bx, g.by);
  // Only the direction of the base vector is wanted, since the width already includes its length.
  // A zero vector falls back to the x axis.
  const double ubx = base > 0 ? g.bx / base : 1, uby = base > 0 ? g.by / base : 0;
  // A height of 10 with HALF (0.5) and an up vector of (0, 1) lowers the start point by 5.
  pos[0] -= (height * v + b) * g.ux;
  pos[1] -= (height * v + b) * g.uy;
  const double along = path <= 1 ? width * h : a;
  pos[0] -= along * ubx;
  pos[1] -= along * uby;
}

// Draws a text glyph by glyph from an already aligned start: kind 1 sends each character to the
// host as a text of its own, other kinds draw the font's strokes.
void stroke_text(CgmContext& ctx, const char* text, int n, const double start[2], int& status) {
  status = ensure_font(ctx);
  if (status) return;
  if (ctx.font_kind == 2) {
    // Glyphs of fonts with this flag are filled in the text colour, the others are drawn with the
    // outline record; either is set once for the whole string.
    if (ctx.current_font->flags & 2) status = cgx_solid_fill(ctx, ctx.text_rec.colour_index, ctx.text_rec.rgb);
    else status = cgx_outline_record(ctx, 2);
    if (status) return;
  }
  const int path = std::clamp(ctx.text_rec.path, 0, 3);
  // On paths 1 and 3 the string is taken from its end, so ABC is drawn as C, B, A.
  const bool forward = path == 0 || path == 2;
  double pen[2] = {start[0], start[1]};
  // A continued text goes on from the last glyph of the piece before.
  int previous = ctx.text_prev_right;
  for (int i = 0; i < n; ++i) {
    const int code = static_cast<unsigned char>(text[forward ? i : n - 1 - i]);
    int left = 0, right = 0, strokes = 0, first = 0;
    char_metrics(ctx, code, left, right, strokes, first);
    // The pen moves before a glyph is drawn, using the right side of the last glyph and the left
    // side of this one. After the loop it therefore still stands at the last glyph, not behind it.
    glyph_advance(ctx, previous, left, pen);
    if (ctx.font_kind == 1) {
      const char one[2] = {static_cast<char>(code), '\0'};
      CgmCell a[6] = {CgmCell::of_addr(&ctx.text_rec), CgmCell::of_real(pen[0]), CgmCell::of_real(pen[1]),
                      CgmCell::of_text(one),           CgmCell::of_int(1),       CgmCell::of_int(1)};
      status = cgx_call(ctx, 27, a);
    } else {
      draw_glyph_strokes(ctx, strokes, first, pen, status);
    }
    if (status) return;
    previous = right;
  }
  // Pen and right side belong together: the next piece needs both to go on without a gap or
  // overlap.
  ctx.text_pen[0] = pen[0];
  ctx.text_pen[1] = pen[1];
  ctx.text_prev_right = previous;
}

// Draws one string at a start point, through the host if it takes the text and otherwise with
// stroke fonts.
void text_out(CgmContext& ctx, const char* text, const double start[2], bool final_piece, int& status) {
  status = 0;
  double pos[2] = {start[0], start[1]};
  const int n = static_cast<int>(std::char_traits<char>::length(text));
  // Works only while align_state is 1 and then sets a second bit, so a text is shifted once even
  // if the host refuses it and the strokes take over.
  auto align = [&]() {
    if (ctx.align_state != 1) return;
    const std::string& all = ctx.text_all.empty() ? std::string(text) : ctx.text_all;
    text_align_offset(ctx, all.c_str(), static_cast<int>(all.size()), pos, status);
    ctx.align_state |= 2;
  };
  if (ctx.font_kind == 0) {
    // The host aligns the text it draws itself, unless its record carries
    // LEFT and BASE in place of the metafile's alignment.
    if (cgx_has(ctx, 27)) {
      if (!host_aligns(ctx)) align();
      if (status) return;
      CgmCell a[6] = {CgmCell::of_addr(&ctx.text_rec), CgmCell::of_real(pos[0]),     CgmCell::of_real(pos[1]),
                      CgmCell::of_text(text),          CgmCell::of_int(final_piece), CgmCell::of_int(1)};
      status = cgx_call(ctx, 27, a);
      // An error and a drawn text both end here; only a refusal goes on.
      if (status || a[5].i == 0) return;
    }
    // The switch to stroke fonts stays in the context for later texts. The glyph transform and the
    // font name are those of the host font, so both are dropped before ensure_font builds the new
    // ones.
    ctx.font_kind = 2;
    ctx.glyph.valid = false;
    ctx.loaded_font_name.clear();
    ctx.stroke_text |= 1;
    status = ensure_font(ctx);
    if (status) return;
  }
  // If the point was already aligned for the host, this does nothing and pos keeps that shift.
  align();
  if (status) return;
  stroke_text(ctx, text, n, pos, status);
}

// Sends restricted text to the box fitting and other text straight out; an empty text draws
// nothing.
void draw_text(CgmContext& ctx, std::int32_t* cells, int length, bool final_piece, int& status) {
  status = 0;
  if (length <= 0) return;
  if (ctx.restricted) {
    fit_restricted_text(ctx, cells, length, final_piece, status);
    return;
  }
  status = deliver(ctx);
  if (status) return;
  const std::string s = to_text(cells, std::min(length, 279999));
  text_out(ctx, s.c_str(), ctx.text_start, final_piece, status);
}

// Offers the text with its box to the host first. If the host does not take it, the character
// height and then the base vector are scaled until the text's extent matches the box.
void fit_restricted_text(CgmContext& ctx, std::int32_t* cells, int length, bool final_piece, int& status) {
  const std::string text = to_text(cells, std::min(length, 1999));
  const int n = static_cast<int>(text.size());
  status = deliver(ctx);
  if (status == 0 && ctx.font_kind == 0 && cgx_has(ctx, 37)) {
    double start[2] = {ctx.text_start[0], ctx.text_start[1]};
    // The point is aligned for the host only: a text the host leaves to the
    // interpreter is aligned again once it is fitted.
    if (ctx.align_state == 1 && !host_aligns(ctx)) text_align_offset(ctx, text.c_str(), n, start, status);
    int st = 0;
    if (status == 0 && offer(ctx, 37, text, final_piece, st, start)) return;
    if (status == 0) status = st;
  }
  if (status == 0) {
    // The height and base vector changed below are for this text only, so the attributes are saved
    // first.
    text_state(ctx, "STACK", nullptr, nullptr);
    double w = 0, h = 0;
    text_extent(ctx, text.c_str(), n, w, h, status);
    // A text without height or width cannot be scaled into the box; it is
    // drawn as it is.
    if (status == 0 && h > 0 && ctx.restricted_box[1] > 0) {
      // A text 40 high in a box 20 high has its character height halved, say from 10 to 5.
      ctx.attr.char_height = ctx.restricted_box[1] * ctx.attr.char_height / h;
      ctx.text_changed = true;
      status = deliver(ctx);
    }
    // The new height changes the width as well, so the width has to be measured again before it is
    // fitted.
    if (status == 0) text_extent(ctx, text.c_str(), n, w, h, status);
    if (status == 0 && w > 0 && ctx.restricted_box[0] > 0) {
      // Scaling both components keeps the direction of the base line. A width of 80 in a box of
      // 100 gives a factor of 1.25, while the height stays as fitted.
      ctx.attr.orientation[2] *= ctx.restricted_box[0] / w;
      ctx.attr.orientation[3] *= ctx.restricted_box[0] / w;
      ctx.text_changed = true;
      status = deliver(ctx);
    }
    if (status == 0) text_extent(ctx, text.c_str(), n, w, h, status);
    if (status == 0) status = deliver(ctx);
    if (status == 0) text_out(ctx, text.c_str(), ctx.text_start, final_piece, status);
  }
  text_state(ctx, "RESTOR", nullptr, nullptr);
  ctx.text_changed = true;
}

// Handles TEXT and RESTRICTED TEXT, told apart by the element id. A final text is drawn at once;
// any other is offered to the host or kept for cgx_append_text. Missing parameters give -35,
// reading errors their own negative code.
int cgx_text(CgmContext& ctx) {
  const bool restricted = ctx.cdopid == 5;
  ctx.stroke_text &= static_cast<unsigned char>(~2u);
  // State 1 means that the alignment is still to be done.
  ctx.align_state = 1;
  ctx.text_prev_right = 0;
  reset_pieces(ctx);
  float v[2];
  int got = 0;
  if (restricted) {
    got = read_parameters(ctx, kVdc, 2, v);
    if (got != 2) return got < 0 ? got : -35;
    // cgx_device_length keeps the sign of its argument, but the box needs plain sizes.
    ctx.restricted_box[0] = std::fabs(cgx_device_length(ctx, v[0]));
    ctx.restricted_box[1] = std::fabs(cgx_device_length(ctx, v[1]));
  }
  ctx.restricted = restricted;
  got = read_parameters(ctx, kPoint, 2, v);
  if (got != 2) return got < 0 ? got : -35;
  double p[2] = {v[0], v[1]};
  cgx_transform_points(ctx, p, 1);
  ctx.text_start[0] = ctx.text_pen[0] = p[0];
  ctx.text_start[1] = ctx.text_pen[1] = p[1];
  float e = 0;
  got = read_parameters(ctx, kEnum, 1, &e);
  if (got != 1) return got < 0 ? got : -35;
  const bool final_piece = cgx_int(e) == 1;
  bool present = false;
  int st = read_text_string(ctx, present);
  if (st || !present) return st;
  if (!final_piece) {
    ctx.metafile_state = 64;
    ctx.text_is_open = true;
    const int slot = restricted ? 37 : 27;
    if (cgx_has(ctx, slot) && (restricted || ctx.stroke_text != 1)) {
      st = deliver(ctx);
      if (st) return st;
      if (ctx.font_kind == 0 &&
          offer(ctx, slot, to_text(ctx.text_cells.data(), static_cast<int>(ctx.text_cells.size())), false, st)) {
        // An empty list of pieces tells cgx_append_text that the host holds the text so far.
        reset_pieces(ctx);
        return 0;
      }
      if (st) return st;
    }
    // Nobody has drawn the text yet, so it waits in the buffer together with its attributes.
    snapshot(ctx, 0);
    return 0;
  }
  if (ctx.metafile_state == 64) ctx.metafile_state = 32;
  ctx.text_is_open = false;
  snapshot(ctx, 0);
  st = draw_accumulated(ctx, true);
  reset_pieces(ctx);
  return st;
}

// Adds a piece to the open text. It goes to the host if the earlier pieces did and the host takes
// it; otherwise it joins the buffer, which is drawn and emptied when the final piece arrives.
int cgx_append_text(CgmContext& ctx) {
  float e = 0;
  int got = read_parameters(ctx, kEnum, 1, &e);
  if (got != 1) return got < 0 ? got : -35;
  const bool final_piece = cgx_int(e) == 1;
  const std::size_t offset = ctx.text_cells.size();
  bool present = false;
  int st = read_text_string(ctx, present);
  if (st) return st;
  if (cgx_has(ctx, 35) && ctx.text_pieces.empty()) {
    // The earlier pieces went to the host.
    const std::string piece = to_text(ctx.text_cells.data() + offset, static_cast<int>(ctx.text_cells.size() - offset));
    if (offer(ctx, 35, piece, final_piece, st)) {
      // The host has drawn these characters, so they must not stay to be drawn again.
      ctx.text_cells.resize(offset);
      if (final_piece) {
        ctx.metafile_state = 32;
        reset_pieces(ctx);
      }
      return 0;
    }
    if (st) return st;
  }
  // The attributes may have changed since the piece before, so each piece gets its own snapshot.
  snapshot(ctx, offset);
  if (final_piece || cgx_has(ctx, 35)) st = draw_accumulated(ctx, final_piece);
  if (final_piece) {
    ctx.metafile_state = 32;
    ctx.text_is_open = false;
    reset_pieces(ctx);
  }
  return st;
}

}  // namespace vp::cgm
