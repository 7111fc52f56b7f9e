// The PostScript driver's text and fonts: a font of the font index is
// written as filled outline paths (kind 0), image masks (kind 1), a Type 3
// font built once per document from the engine's outlines (kind 2) or the
// printer's own font re-encoded to ISO Latin-1 (kind 3), with kerning
// arrays from the engine's widths.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pstcmn.hpp"
#include "vmbase/baseops.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/page_state.hpp"
#include "vplib/fontidx/fontidx.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/hardcopy/postscript.hpp"
#include "vplib/oftext/oftext.hpp"

namespace vp {

namespace {

constexpr int kTextLimit = 320;     // the kernel's text buffer
constexpr int kLineLimit = 512;     // an escaped text and a text line
constexpr int kWidthTable = 256;    // widths of a kerning array at a time
// 1000 points are 4166.67 units at 300 an inch; cut to 4166 they come to 999.84 points.
constexpr int kMeasureSize = 4166;  // 1000 points at 300 units an inch
constexpr int kFirstCode = 32, kLastCode = 255;

std::string real(double v, int decimals = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Replaces the first occurrence of %1%, %2% and so on, one argument after the other. A value used
// twice therefore needs two keys, as in write_encoding. Inserted text is searched again for the
// later keys, so text that may hold percent signs belongs in the last argument, where PSTTXT puts
// its string.
std::string subst(std::string t, std::initializer_list<std::string> args) {
  int i = 1;
  for (const std::string& a : args) {
    std::string key(1, '%');
    key.append(std::to_string(i++)).push_back('%');
    const std::size_t at = t.find(key);
    if (at != std::string::npos) t.replace(at, key.size(), a);
  }
  return t;
}

void line(const std::string& s) { PSTWRT(0, s); }

// A point of an outline piece: device units to points, with the margins
// outside a font definition and the glyph offsets inside one. A font being
// downloaded is measured in its own coordinates too, so that each cache box
// holds the path its character procedure draws.
bool own_coordinates() { return pstcmn.in_font_def || pstcmn.measuring_font; }
// At stepr 300 and margin 10, unit 300 becomes 72 + 10 = 82 points on the page, but 72 inside a
// font definition.
double glyph_x(std::int32_t v) {
  const auto& d = pstcmn;
  return v / d.stepr * 72.0 + (own_coordinates() ? 0 : d.margin_x) + d.glyph_dx;
}
double glyph_y(std::int32_t v) {
  const auto& d = pstcmn;
  return v / d.stepr * 72.0 + (own_coordinates() ? 0 : d.margin_y) + d.glyph_dy;
}

// A number with two decimals, as "%.2f" writes it (outline pieces are
// most of a text page, and the general formatter most of their time).
void put_real2(std::string& out, double v) {
  // Up to 1e15 the value times 100 still fits a long long; larger values, infinities and NaN go to
  // the general formatter.
  if (!std::isfinite(v) || std::fabs(v) > 1e15) {
    out += real(v);
    return;
  }
  // Works in whole hundredths: -3.07 gives -307, written as a minus, 307 / 100 = 3, a point, then
  // the digits 0 and 7. The sign is taken after rounding, so -0.001 is written as 0.00.
  const long long h = std::llround(v * 100);
  const unsigned long long a = static_cast<unsigned long long>(h < 0 ? -h : h);
  if (h < 0) out += '-';
  out += std::to_string(a / 100);
  out += '.';
  out += static_cast<char>('0' + a % 100 / 10);
  out += static_cast<char>('0' + a % 10);
}

// One line of numbers with two decimals and an operator.
void number_line(std::initializer_list<double> values, const char* op) {
  std::string l;
  for (double v : values) {
    put_real2(l, v);
    l += ' ';
  }
  l += op;
  PSTWRT(0, l);
}

void point_line(double x, double y, const char* op) { number_line({x, y}, op); }

// Hardware text boxes come in tenths of a step, or in hundredths of a
// millimetre from the plot program on a millimetre page.
bool ps_htx_inches() {
  // True makes PSTHTX divide by 25.4 instead of 10.
  if (vok::VALPGE(6) != 2) return false;
  char who[64] = {};
  vm::meswhoC(who, sizeof who);
  return vm::base::upper(who) == "VOKPLOT";
}

// Turns the text into the codes the outline engine takes. A negative length counts as zero, and
// neither the text's own size nor kTextLimit is passed. The result is as long as the count FIXMAP
// reports, which need not be the number of characters given.
std::vector<std::int32_t> map_text(std::string_view text, int length) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(kTextLimit), 0);
  int count = 0;
  const int n = std::clamp(length, 0, std::min(static_cast<int>(text.size()), kTextLimit));
  FIXMAP(n, vm::CFStr(text.substr(0, static_cast<std::size_t>(n))), count, values);
  values.resize(static_cast<std::size_t>(std::max(count, 0)));
  return values;
}

bool in_list(int font) {
  const auto& l = pstcmn.font_list;
  return std::find(l.begin(), l.end(), font) != l.end();
}

// The engine's outlines go through these while a document is open.
void hook_glyph(int n, std::span<const std::int32_t> xy, int q, std::span<const std::int16_t> codes) {
  std::vector<std::int32_t> pts(xy.begin(), xy.end());
  std::vector<std::int16_t> cs(codes.begin(), codes.end());
  PSTGLY(n, pts, q, cs);
}
// Where hook_glyph writes path operators, this one writes nothing: PSTBBX just widens running_box,
// which download_font reads after each code.
void hook_box(int n, std::span<const std::int32_t> xy, int q, std::span<const std::int16_t> codes) {
  std::vector<std::int32_t> pts(xy.begin(), xy.end());
  std::vector<std::int16_t> cs(codes.begin(), codes.end());
  PSTBBX(n, pts, q, cs);
}
void hook_pattern(const std::uint16_t* bits, int words, int rows, const Colour& colour, int x, int y) {
  PSTPFL(bits, words, rows, colour, x, y);
}
void hook_polygon(int n, std::span<const std::int32_t> xy) { UPDPLG(n, xy); }
// The initialisers are matched by position, so their order must follow the members of
// OfDriverHooks. The fifth hook is left null.
const OfDriverHooks ps_hooks{hook_polygon, hook_glyph, hook_box, hook_pattern, nullptr};

// The re-encoding of a printer font to ISO Latin-1 (codes 144 to 255).
void write_encoding(const std::string& name) {
  static const char* const names[] = {"dotlessi",
                                      "grave",
                                      "acute",
                                      "circumflex",
                                      "tilde",
                                      "macron",
                                      "breve",
                                      "dotaccent",
                                      "dieresis",
                                      "space",
                                      "ring",
                                      "cedilla",
                                      "space",
                                      "hungarumlaut",
                                      "ogonek",
                                      "caron",
                                      "space",
                                      "exclamdown",
                                      "cent",
                                      "sterling",
                                      "currency",
                                      "yen",
                                      "brokenbar",
                                      "section",
                                      "dieresis",
                                      "copyright",
                                      "ordfeminine",
                                      "guillemotleft",
                                      "logicalnot",
                                      "hyphen",
                                      "registered",
                                      "macron",
                                      "degree",
                                      "plusminus",
                                      "twosuperior",
                                      "threesuperior",
                                      "acute",
                                      "mu",
                                      "paragraph",
                                      "periodcentered",
                                      "cedilla",
                                      "onesuperior",
                                      "ordmasculine",
                                      "guillemotright",
                                      "onequarter",
                                      "onehalf",
                                      "threequarters",
                                      "questiondown",
                                      "Agrave",
                                      "Aacute",
                                      "Acircumflex",
                                      "Atilde",
                                      "Adieresis",
                                      "Aring",
                                      "AE",
                                      "Ccedilla",
                                      "Egrave",
                                      "Eacute",
                                      "Ecircumflex",
                                      "Edieresis",
                                      "Igrave",
                                      "Iacute",
                                      "Icircumflex",
                                      "Idieresis",
                                      "Eth",
                                      "Ntilde",
                                      "Ograve",
                                      "Oacute",
                                      "Ocircumflex",
                                      "Otilde",
                                      "Odieresis",
                                      "multiply",
                                      "Oslash",
                                      "Ugrave",
                                      "Uacute",
                                      "Ucircumflex",
                                      "Udieresis",
                                      "Yacute",
                                      "Thorn",
                                      "germandbls",
                                      "agrave",
                                      "aacute",
                                      "acircumflex",
                                      "atilde",
                                      "adieresis",
                                      "aring",
                                      "ae",
                                      "ccedilla",
                                      "egrave",
                                      "eacute",
                                      "ecircumflex",
                                      "edieresis",
                                      "igrave",
                                      "iacute",
                                      "icircumflex",
                                      "idieresis",
                                      "eth",
                                      "ntilde",
                                      "ograve",
                                      "oacute",
                                      "ocircumflex",
                                      "otilde",
                                      "odieresis",
                                      "divide",
                                      "oslash",
                                      "ugrave",
                                      "uacute",
                                      "ucircumflex",
                                      "udieresis",
                                      "yacute",
                                      "thorn",
                                      "ydieresis"};
  // Codes 144 to 255 are 112 places. A name added or lost would shift all the codes after it.
  static_assert(sizeof names / sizeof names[0] == 112);
  // Names a line: the first line holds 5, the last 2.
  static const int per_line[] = {5, 5, 5, 5, 5, 3, 4, 3, 4, 3, 3, 3, 4, 5, 4, 5, 4, 5, 4, 4, 5, 4, 5, 4, 5, 4, 2};
  line(subst("%%BeginEncoding: _%1% %2%", {name, name}));
  std::size_t at = 0;
  for (std::size_t l = 0; l < sizeof per_line / sizeof per_line[0]; ++l) {
    // The number in front of the first name gives the code it belongs to; the names after it take
    // 145, 146 and so on.
    std::string s = l == 0 ? "[144" : "";
    for (int k = 0; k < per_line[l] && at < 112; ++k) s.append("/").append(names[at++]);
    if (l + 1 == sizeof per_line / sizeof per_line[0]) s += "]";
    line(s);
  }
  // The re-encoded font gets the printer font's name with an underscore in front, the name PSTTXT
  // selects by when type is not 2.
  line(subst("/_%1% /%2% 0 Z", {name, name}));
  line("%%EndEncoding");
}

// Builds the current font as a Type 3 font of the document.
void download_font(const std::string& name) {
  // Works in two passes over codes 32 to 255: the first measures the boxes, the second writes the
  // character procedures, since each procedure must state its box before it draws. The engine must
  // already have the font selected, which PSTFNT does through OFFNTS before the call.
  auto& d = pstcmn;
  int st = 0;
  const int step = d.step;
  const double stepr = d.stepr;
  // The engine's resolution and stepr change together because glyph_x and glyph_y divide by stepr.
  // Left at the device's value, it would put boxes and paths at the wrong scale.
  const auto at_design = [&]() {
    OFSRES(100, 100, st);
    d.stepr = 300;
  };
  const auto at_device = [&]() {
    d.stepr = stepr;
    OFSRES(step, step, st);
  };
  // Measuring: the box of each code at 1000 points.
  at_design();
  // From here glyph_x and glyph_y leave the page margins out, as they will when the procedures are
  // written.
  d.measuring_font = true;
  for (int c = kFirstCode; c <= kLastCode; ++c) {
    // The box starts inside out, so the first point sets all four sides. A code without an
    // outline, such as a blank, keeps -999999 on the right side, and both later loops take that as
    // the mark of an empty box.
    d.running_box = {999999, 999999, -999999, -999999};
    const std::int32_t v[1] = {c};
    OFPSGL(v, 1, 1, kMeasureSize, kMeasureSize, 0.0f, 0.0f, 1.0f, 0, 0, 0, st);
    d.char_boxes[static_cast<std::size_t>(c - kFirstCode)] = d.running_box;
  }
  d.measuring_font = false;
  at_device();
  std::array<double, 4> fb{999999, 999999, -999999, -999999};
  bool any = false;
  for (const auto& b : d.char_boxes) {
    if (b[2] == -999999) continue;
    if (!any) fb = {0, 0, -1e300, -1e300};
    any = true;
    // The last two values are the greatest width and height found, not edges: a box from 50 to 650
    // across and -200 to 700 up counts as 600 by 900.
    fb[2] = std::max(fb[2], b[2] - b[0]);
    fb[3] = std::max(fb[3], b[3] - b[1]);
  }
  // Until this is cleared, PSTGLY ends its paths with "fill", adds nothing to the page's bounding
  // box and gets coordinates without margins.
  d.in_font_def = true;
  // The list grows by one after each font built, so the number differs from font to font in a
  // document: the first gets fontdic0 if nothing was listed before it.
  const std::string dict = "fontdic" + std::to_string(d.font_list.size());
  line(subst("/%1% 10 dict def", {dict}));
  line(dict + " begin");
  line("  /FontType 3 def");
  // A thousand glyph units make one unit of type size. As the outlines are taken at about 1000
  // points, their coordinates in points can serve as glyph units unchanged.
  line("/FontMatrix [.001 0 0 .001 0 0] def");
  line(subst("  /FontBBox [%1% %2% %3% %4%] def", {real(fb[0]), real(fb[1]), real(fb[2]), real(fb[3])}));
  line("  /Encoding 256 array def");
  line("  0 1 31 { Encoding exch /.notdef put } for");
  line("  /str 5 string def");
  // Each code is named by its own decimal digits, so code 65 looks up the procedure /65 written
  // below. Five characters are enough for the three digits.
  line("  32 1 255 { dup str cvs cvn Encoding 3 1 roll put } for");
  // 224 codes and .notdef make 225 entries.
  line("  /CharProcs 225 dict def");
  line("  CharProcs begin");
  line("    /.notdef {} def");
  at_design();
  for (int c = kFirstCode; c <= kLastCode; ++c) {
    line(subst("    /%1% {", {std::to_string(c)}));
    float w = 0;
    OFCWID(c, 0, 2, static_cast<float>(kMeasureSize), static_cast<float>(kMeasureSize), 0.0f, 0.0f, w, st);
    // Device units at 300 an inch to points, a factor of 0.24: a width of 2083 gives 499.92.
    const double width = w * 1000.0 / 300.0 * 72.0 / 1000.0;
    const auto& b = d.char_boxes[static_cast<std::size_t>(c - kFirstCode)];
    if (b[2] != -999999) {
      // The box is measured without the page margins, so the character
      // keeps its own left side bearing (taking the box's left edge off
      // would move every character left by it).
      const double s = 0;
      // The operands are the advance in x and y, then the lower left and upper right corners. What
      // is drawn outside that box may be clipped, so it has to be the one measured for this same
      // path.
      line(subst("%1% 0 %2% %3% %4% %5% setcachedevice",
                 {real(width), real(b[0] - s), real(b[1]), real(b[2] - s), real(b[3])}));
      d.glyph_dx = -s;
      const std::int32_t v[1] = {c};
      // The outline comes back through hook_glyph, and PSTGLY writes its lines between the braces
      // opened above. The last argument before the status is 1 here and 0 while measuring.
      OFPSGL(v, 1, 1, kMeasureSize, kMeasureSize, 0.0f, 0.0f, 1.0f, 0, 0, 1, st);
      d.glyph_dx = 0;
    } else {
      // A code without an outline still needs its advance; a blank would otherwise have no width.
      line(subst("%1% 0 0 0 0 0 setcachedevice", {real(width)}));
    }
    line("    } def");
  }
  at_device();
  // BuildChar receives the font dictionary and a code. It opens the dictionary, turns the code
  // into its name through Encoding, fetches the procedure from CharProcs, closes the dictionary
  // and runs the procedure.
  for (const char* s : {"  end", "  /BuildChar", "    {", "      exch begin", "      Encoding exch get",
                        "      CharProcs exch get", "      end", "      exec", "    } def", "end"})
    line(s);
  // Defined under the plain font name, which is the one PSTTXT writes for type 2.
  line(subst("/%1% %2% definefont pop", {name, dict}));
  d.in_font_def = false;
}

}  // namespace

void ps_text_reset() {
  auto& d = pstcmn;
  d.font = 0;
  d.font_kind = -1;
  // Re-encoded and built fonts belong to the document they were written in, so a new one must
  // write them again.
  d.font_list.clear();
  // With no name remembered, the first hardware text of the document writes its font line.
  d.last_font_name.clear();
  d.last_font_size = -1;
  d.in_font_def = false;
  d.measuring_font = false;
  d.glyph_dx = d.glyph_dy = 0;
  for (auto& b : d.char_boxes) b = {999999, 999999, -999999, -999999};
  d.running_box = {999999, 999999, -999999, -999999};
  // From here the engine's outlines, boxes and bitmaps reach this driver's writers.
  of_set_driver_hooks(&ps_hooks);
  OFSDEV(1);
}

std::string psout_octal(unsigned char c) {
  char buf[8];
  // Always a backslash and three digits: 233 becomes \351. PSTTXT relies on the four characters
  // when it splits a long string.
  std::snprintf(buf, sizeof buf, "\\%03o", c);
  return buf;
}

// Points are row vectors, so the product applies a first and b after it. Scaling by 2 and then
// moving by 10 takes x = 3 to 16; the other order would give 26.
void ps_matrix_mul(const PsMatrix& a, const PsMatrix& b, PsMatrix& p) {
  p = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],        a[2] * b[0] + a[3] * b[2],
       a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

// Stretches along x, then turns by rotation in radians, then moves, so the stretch follows the
// text line and the position is not turned. A quarter turn with ratio 2 at (100, 200) gives about
// 0 2 -1 0 100 200.
void ps_text_matrix(double rotation, double x, double y, double ratio, PsMatrix& m) {
  const PsMatrix scale{ratio, 0, 0, 1, 0, 0};
  const PsMatrix turn{std::cos(rotation), std::sin(rotation), -std::sin(rotation), std::cos(rotation), 0, 0};
  const PsMatrix move{1, 0, 0, 1, x, y};
  PsMatrix t;
  ps_matrix_mul(scale, turn, t);
  ps_matrix_mul(t, move, m);
}

void PSTFNM(int font, std::string& name, int& status) {
  status = 0;
  if (font == 0) {
    name = "Times-Roman";
    return;
  }
  char buf[80];
  vm::FStr field(buf);
  FIXPSN(font, field, status);
  if (status != 0) return;
  name = field.str();
  // A blank would end a PostScript name, so "Some Font" becomes "Some-Font". When FIXPSN fails,
  // name keeps what the caller put there.
  std::replace(name.begin(), name.end(), ' ', '-');
}

// Status 0 means the printer has the font. Times-Roman counts as present without a look at the
// model's *FONT section; with no model set, other names are reported missing.
void PSTFRS(const std::string& name, int& status) {
  status = -1;
  if (name == "Times-Roman") {
    status = 0;
    return;
  }
  if (pstcmn.model.empty()) return;
  long cursor = 0;
  std::string l;
  // Both sides are cut to 80 characters before they are compared, so a longer name still matches
  // its line.
  const std::string want = name.substr(0, 80);
  while (lay_section_line("*FONT", cursor, l) == 0) {
    std::string t = l.substr(0, 80);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    if (t == want) {
      status = 0;
      return;
    }
  }
}

void PSTFIN(int font, int& status) { status = in_list(font) ? 0 : -1; }

void PSTFNT(int font, int& status) {
  auto& d = pstcmn;
  // An open path has to be finished before encoding or font definition lines are written, or they
  // would land in the middle of it.
  ps_end_stroke();
  std::string name;
  PSTFNM(font, name, status);
  if (status != 0) {
    status = -1;
    return;
  }
  d.font = font;
  // For type 3 the font is re-encoded on its first use in the document and just marked as chosen
  // afterwards, whatever kind the font options give.
  if (d.type == 3 && !name.empty()) {
    if (!in_list(font)) {
      write_encoding(name);
      d.font_list.push_back(font);
    }
    d.font_kind = 3;
    status = 0;
    return;
  }
  // A negative kind means the options don't decide. A font the printer holds is then used directly
  // as kind 3, and another is drawn as outlines, kind 0.
  int kind = opt_get_font_kind(font);
  if (kind < 0) {
    int resident = -1;
    PSTFRS(name, resident);
    kind = resident == 0 ? 3 : 0;
  }
  if (d.type == 3 && (kind == 1 || kind == 2)) kind = 3;
  status = 0;
  // Font 0 has no kind of its own: PSTTXT then takes the font name from the pen of the text's
  // colour.
  if (font == 0) kind = -1;
  d.font_kind = kind;
  if (kind != 2 || in_list(font)) return;
  int st = 0;
  // The engine must hold this font before it is measured. If it can't be selected, the text falls
  // back to the printer's font, and the font is not listed, so the next call tries again.
  OFFNTS(font, st);
  if (st != 0) {
    d.font_kind = 3;
    return;
  }
  download_font(name);
  d.font_list.push_back(font);
}

// Writes no text; it just passes two opposite corners to PSTBPT, in points. With stepr 300 and
// divisor 10, the value 3000 is 72 points plus the margin. The result is 0 in every case.
int PSTHTX(int x1, int y1, int x2, int y2) {
  auto& d = pstcmn;
  double f = 10;
  if (ps_htx_inches()) f = 25.4;
  PSTBPT(x1 / (d.stepr * f) * 72 + d.margin_x, y1 / (d.stepr * f) * 72 + d.margin_y);
  PSTBPT(x2 / (d.stepr * f) * 72 + d.margin_x, y2 / (d.stepr * f) * 72 + d.margin_y);
  return 0;
}

// Each code takes points in turn: 1 a line with one point, 2 a curve with two, 3 a curve with
// three, and other values start a contour with one. When the points run out, the path ends with
// the pieces written so far.
void PSTGLY(int n, std::span<const std::int32_t> points, int q, std::span<const std::int16_t> codes) {
  auto& d = pstcmn;
  n = std::min(n, static_cast<int>(points.size() / 2));
  q = std::min(q, static_cast<int>(codes.size()));
  if (q <= 0 || n <= 0) return;
  const bool t3 = d.type == 3;
  // More than one contour start makes the glyph compound. Type 3 fills contours one by one and
  // needs the *u and *U around them to keep them together.
  const bool compound = std::count(codes.begin(), codes.begin() + q, std::int16_t{0}) > 1;
  if (t3 && compound) line("*u");
  int cursor = 0;
  bool first = true;
  auto pt = [&](int i, double& x, double& y) {
    x = glyph_x(points[2 * static_cast<std::size_t>(i)]);
    y = glyph_y(points[2 * static_cast<std::size_t>(i) + 1]);
    // Coordinates inside a font definition are not places on the page and must not widen its
    // bounding box.
    if (!d.in_font_def) PSTBPT(x, y);
  };
  for (int k = 0; k < q; ++k) {
    const int c = codes[static_cast<std::size_t>(k)];
    double x = 0, y = 0;
    if (c == 1) {
      if (cursor >= n) break;
      pt(cursor++, x, y);
      point_line(x, y, "l");
    } else if (c == 2) {
      if (cursor + 2 > n) break;
      double x2 = 0, y2 = 0;
      pt(cursor, x, y);
      pt(cursor + 1, x2, y2);
      cursor += 2;
      // The single control point is written twice, because the curve operator takes two control
      // points and an end point.
      number_line({x, y, x, y, x2, y2}, "c");
    } else if (c == 3) {
      if (cursor + 3 > n) break;
      double xs[3], ys[3];
      for (int i = 0; i < 3; ++i) pt(cursor + i, xs[i], ys[i]);
      cursor += 3;
      number_line({xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]}, "c");
    } else {
      // In type 3 a contour start as the last code has nothing to draw and is dropped. An earlier
      // one first fills the contour before it: codes 0 1 1 0 1 1 give m l l F m l l F.
      if (t3 && k == q - 1) break;
      if (cursor >= n) break;
      if (t3 && !first) line("F");
      pt(cursor++, x, y);
      point_line(x, y, "m");
      first = false;
    }
  }
  if (!t3) {
    // The contours are filled together in one path, so inner ones can leave holes. A character
    // procedure uses the full operator name.
    line(d.in_font_def ? "fill" : "F");
  } else {
    line("F");
    if (compound) line("*U");
  }
}

// Control points count as well as end points. A curve lies within the hull of its points, so the
// box may be larger than the shape but does not cut it.
void PSTBBX(int n, std::span<const std::int32_t> points, int, std::span<const std::int16_t>) {
  auto& b = pstcmn.running_box;
  n = std::min(n, static_cast<int>(points.size() / 2));
  for (int i = 0; i < n; ++i) {
    const double x = glyph_x(points[2 * static_cast<std::size_t>(i)]);
    const double y = glyph_y(points[2 * static_cast<std::size_t>(i) + 1]);
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
  }
}

void PSTPFL(const std::uint16_t* bits, int words, int rows, const Colour& colour, int x, int y) {
  auto& d = pstcmn;
  if (!bits || words <= 0 || rows <= 0) return;
  PSTFCL(colour);
  if (d.fill_suppressed) return;
  // Placed and sized in points with two decimals: whole points would
  // squeeze a character's mask by up to a point and move it by as much.
  const double X = ps_pt_x(x), Y = ps_pt_y(y);
  // A word holds 16 pixels across: 2 words and 50 rows at stepr 300 make 7.68 by 12 points.
  const double W = 16.0 * words / d.stepr * 72, H = rows / d.stepr * 72;
  const auto bytes = static_cast<std::size_t>(words) * 2 * static_cast<std::size_t>(rows);
  // (X, Y) is the bitmap's top left corner; the mask is placed by its
  // lower one.
  psimg_mask_real(X, Y - H, W, H, 16 * words, rows,
                  std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bits), bytes), 0);
  // The bounding box gets the top left and lower right corners; y grows upwards, so the lower one
  // is Y - H.
  PSTBPT(X, Y);
  PSTBPT(X + W, Y - H);
}

// Lines are gathered and written at the end, once all the widths are known. A failing width
// returns before anything is written, so no save is left without the restore that PSTTXT adds on
// success.
void PSTKRN(std::string_view text, int length, int, int spacing, float size, float height, float slant, float ratio,
            int& status) {
  auto& d = pstcmn;
  status = 0;
  const auto values = map_text(text, length);
  const int n = static_cast<int>(values.size());
  std::vector<std::string> lines;
  std::string l = "save /krnary [";
  // The width table holds 256 widths: the array is built in pieces of that.
  for (int from = 0; from < n - 1; from += kWidthTable) {
    const int to = std::min(n - 1, from + kWidthTable);
    std::vector<double> widths;
    for (int i = from; i < to; ++i) {
      float w = 0;
      int st = 0;
      OFCWID(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i + 1)], spacing, std::trunc(size),
             std::trunc(height), slant, ratio, w, st);
      if (st != 0) {
        status = st;
        return;
      }
      double pts = w * 1000.0 / d.step * 72.0 / 1000.0;
      // PSTTXT's matrix stretches x by height / size, so the advance is multiplied by the inverse
      // here. With size 20 and height 40 a width of 36 is written as 18 and comes out as 36 again.
      if (height != 0) pts *= size / height;
      widths.push_back(pts);
    }
    for (double w : widths) {
      l = subst("%1% %2%", {l, real(w, 4)});
      // A line is ended once it passes 70 characters, and the next begins with a blank. Breaks
      // fall between numbers, never inside one.
      if (l.size() > 70) {
        lines.push_back(std::move(l));
        l.assign(1, ' ');
      }
    }
  }
  l = subst("%1% %2%", {l, "] def"});
  lines.push_back(l);
  for (const auto& s : lines) line(s);
}

void PSTTXT(std::string_view text, int count, int spacing, float size, float height, float rotation, float slant,
            float ratio, const Colour& colour, int x, int y) {
  auto& d = pstcmn;
  PSTFCL(colour);
  if (d.fill_suppressed) return;
  ps_end_stroke();
  PSTCLA();
  // The characters counted, not the whole field the kernel hands over.
  const int length = std::clamp(count, 0, std::min(static_cast<int>(text.size()), kTextLimit));
  const auto values = map_text(text, length);
  const int nv = static_cast<int>(values.size());
  // Stays -1 for font 0, which later rules out a kerning array, as its widths need the font
  // selected in the engine.
  int selected = -1;
  if (d.font > 0) OFFNTS(d.font, selected);
  // Sizes and position are divided by stepr, so they go over in inches.
  OFOUTL(values, nv, spacing, static_cast<float>(size / d.stepr), static_cast<float>(height / d.stepr), rotation, slant,
         ratio, static_cast<float>(x / d.stepr), static_cast<float>(y / d.stepr));
  d.fill_colour = {-1, -1, -1};
  PSTFCL(colour);
  int st = 0;
  const int isize = static_cast<int>(std::trunc(size)), iheight = static_cast<int>(std::trunc(height));
  // Outlines and bitmaps are finished inside the switch; the code after it serves kinds 2, 3 and
  // -1, where the printer sets the text.
  switch (d.font_kind) {
    case 0:
      OFSRES(100, 100, st);
      OFPSGL(values, nv, spacing, isize, iheight, rotation, slant, ratio, x, y, 1, st);
      // The resolution set for this one call has to be put back, since later calls expect the
      // device's step.
      OFSRES(d.step, d.step, st);
      return;
    case 1: OFBMPS(values, nv, spacing, isize, iheight, rotation, slant, ratio, colour, x, y, 1, st); return;
    default: break;
  }
  std::string name;
  if (d.font_kind == -1) {
    PsColour pc;
    PSTCOL(colour, pc, st);
    name = pc.pen_name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) name = "Times-Roman";
  } else {
    PSTFNM(d.font, name, st);
  }
  const double points = size / d.stepr * 72.0;
  // The font line is written only when name or size changes. It must stay ahead of PSTKRN's save:
  // after it, the restore at the end would undo the selection while last_font_name still claimed
  // it.
  if (name != d.last_font_name || points != d.last_font_size) {
    line(subst(d.type == 2 ? "/%1% %2% 0 0 0 z" : "/_%1% %2% 0 0 0 z", {name, real(points)}));
    d.last_font_name = name;
    d.last_font_size = points;
  }
  bool kerned = false;
  // Kerning arrays go with the pair-kerned spacing modes; other texts take
  // the font's own widths.
  if (d.type == 2 && length > 1 && d.font_kind != -1 && spacing > 2 && selected == 0) {
    int kst = 0;
    PSTKRN(text, length, length, spacing, size, height, slant, ratio, kst);
    kerned = kst == 0;
  }
  const double X = ps_pt_x(x), Y = ps_pt_y(y);
  PSTBPT(X, Y);
  PsMatrix m;
  // A size of zero would divide by zero, so the text is then left unstretched.
  ps_text_matrix(rotation, X, Y, size != 0 ? height / size : 1.0, m);
  std::string escaped;
  for (int i = 0; i < length; ++i) {
    // Parentheses and backslash would break the string, and codes outside blank to tilde may not
    // pass as plain text, so they are written in octal. Every backslash in escaped thus starts
    // exactly four characters.
    const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if (c == '(') escaped += "\\050";
    else if (c == ')') escaped += "\\051";
    else if (c == '\\') escaped += "\\134";
    else if (c < ' ' || c > '~') escaped += psout_octal(c);
    else escaped += static_cast<char>(c);
  }
  std::string head = "[";
  for (double v : m) head.append(" ").append(real(v, 4));
  head += " ] e";
  std::string start = head;
  // The count is that of the characters shown, not of their escaped form: "a(b" counts 3 though it
  // is written with 6.
  start.append(" ").append(std::to_string(length)).append(" (");
  // The closing ") t T" takes five characters and one is spare. PSTWRT cuts lines at 512, so a
  // longer one would lose its end and leave the string open.
  if (start.size() + escaped.size() + 6 <= static_cast<std::size_t>(kLineLimit)) {
    line(subst("%1% %2% (%3%) t T", {head, std::to_string(length), escaped}));
  } else {
    // A long text goes on in continued lines of the one string (a
    // backslash before the line end joins them), never cutting an escape.
    std::string l = start;
    std::size_t i = 0;
    while (i < escaped.size()) {
      const std::size_t step = escaped[i] == '\\' ? 4 : 1;
      // Room for the joining backslash is kept: at 508 characters a plain one still fits, while an
      // escape would need 513 and opens a new line. The backslash also keeps PSTWRT from trimming
      // a blank at the break.
      if (l.size() + step + 1 > static_cast<std::size_t>(kLineLimit)) {
        line(l + "\\");
        l.clear();
      }
      l += escaped.substr(i, step);
      i += step;
    }
    // The close needs its own check, as the last piece may fill the line.
    if (l.size() + 6 > static_cast<std::size_t>(kLineLimit)) {
      line(l + "\\");
      l.clear();
    }
    line(l + ") t T");
  }
  // Ends the save that PSTKRN opened and drops krnary with it.
  if (kerned) line("restore");
}

}  // namespace vp
