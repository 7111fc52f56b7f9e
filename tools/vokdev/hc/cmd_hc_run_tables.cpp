// "vokdev hc run"'s routines of the option and layout files, the colour
// tables, the CGM and metafile drivers' entries, the storage-tube terminal
// drivers and the plot-file workstation colours.
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "vplib/hardcopy/cgm_driver.hpp"
#include "vplib/hardcopy/wmf_driver.hpp"
#include "hc_script.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/ftext.hpp"
#include "vplib/hardcopy/devopt.hpp"
#include "vplib/kernel.hpp"
#include "vplib/tektronix.hpp"

namespace vokdev::hc_script {

namespace {

// Removes trailing blanks only; leading blanks and other white space stay. For "RED  " the last
// non-blank is at 2 and three characters are kept. An empty or all-blank string gives an empty
// one.
std::string trimmed(const std::string& s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
// A blank-padded field of WIDTH characters.
struct Field {
  // The text starts out all blank, so a routine that writes nothing into the field yields an empty
  // value. The width must not be negative, as the cast would turn it into a huge size.
  explicit Field(int width) : text(static_cast<std::size_t>(width), ' ') {}
  // The result points into text and owns nothing: it is usable only while this Field exists, stays
  // where it is and keeps its length.
  vm::FStr f() { return {text.data(), static_cast<int>(text.size())}; }
  std::string value() const { return trimmed(text); }
  std::string text;
};

// Prints the status first, then pen, the four colour parts, tint and name. OPTPEN has its status
// last and therefore prints its values itself.
void out_pen(Call& c, int st, int pen, int cy, int m, int y, int k, float tint, const std::string& name) {
  c.out(st);
  for (int v : {pen, cy, m, y, k}) c.out(v);
  c.out(tint);
  c.out_text(trimmed(name));
}

// Prints a pass for both opt_get_pass and OPTPAS. It trims the names here, so callers may hand
// over blank-padded text as it is.
void out_pass(Call& c, int pass, const std::string& spot, const std::array<float, 8>& angles,
              const std::array<std::string, 8>& includes) {
  c.out(pass);
  c.out_text(trimmed(spot));
  c.out_array(angles);
  std::string inc;
  // Empty names keep their place, so there are always seven commas: "a", "", "b" and five empty
  // names give "a,,b,,,,,".
  for (std::size_t i = 0; i < includes.size(); ++i) inc += (i ? "," : "") + trimmed(includes[i]);
  c.out_text(inc);
}

// Curve points as one array of x, y pairs after their count.
std::vector<vp::CurvePoint> curve(Call& c, int& n) {
  // The count goes back through n as well, because CALCRV passes it on next to the points.
  n = c.integer();
  const std::vector<double> a = c.array();
  // The sign is tested before the cast, which would make a large size of a negative N. N = 2 needs
  // four values; values beyond 2 x N are ignored, and N = 0 gives an empty curve.
  if (n < 0 || a.size() < 2 * static_cast<std::size_t>(n)) throw std::runtime_error("fewer curve points than N");
  std::vector<vp::CurvePoint> p(static_cast<std::size_t>(n));
  // Values 2i and 2i + 1 form point i: [0 0 1 0.5] becomes (0, 0) and (1, 0.5).
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = {static_cast<float>(a[2 * i]), static_cast<float>(a[2 * i + 1])};
  return p;
}

// The callbacks of pen_send: pen, R, G, B of each colour sent, then the
// entries' pens.
struct PenCalls {
  // Both lists grow in the order of the calls. Colours are stored flat, four numbers a call, so
  // pen 3 in pure red adds 3 255 0 0.
  std::vector<int> colours, entries;
  // Static, so that it can be passed as a plain function pointer. The object arrives through self,
  // which must be the address of a PenCalls that outlives the sending call.
  static void colour(int pen, int r, int g, int b, void* self) {
    auto& v = static_cast<PenCalls*>(self)->colours;
    v.insert(v.end(), {pen, r, g, b});
  }
  static void entry(int pen, void* self) { static_cast<PenCalls*>(self)->entries.push_back(pen); }
};

template <class F>
gkscript::Routine pen_def(F f) {
  // Kind and pen are read first, then the three reals, all ahead of the call so that their order
  // is certain. The third real is named d because c is the call itself.
  return [f](Call& c) {
    const int kind = c.integer(), pen = c.integer();
    const float a = c.real(), b = c.real(), d = c.real();
    c.out(f(kind, pen, a, b, d));
  };
}
template <class F>
gkscript::Routine pen_map(F f) {
  return [f](Call& c) {
    const int sign = c.integer();
    // Starts zeroed, so a mapping that leaves the result alone prints zeros instead of leftover
    // memory.
    vp::Colour out{};
    f(sign, c.colour(), out);
    c.out_array(out);
  };
}
template <class F>
gkscript::Routine colour_text(F f) {
  return [f](Call& c) {
    // The field and the status are set before the call and printed after it, text first. Blank
    // padding up to the 256 characters is dropped by value().
    Field t(256);
    int st = 0;
    f(c.colour(), t.f(), st);
    c.out_text(t.value());
    c.out(st);
  };
}
// X Y W H COLUMNS ROWS [PIXELS]
template <class F>
gkscript::Routine image(F f) {
  return [f](Call& c) {
    int a[6];
    // The position, size, columns and rows must be known before the pixel list is read, as a[4]
    // and a[5] tell pixels how much to expect.
    for (int& v : a) v = c.integer();
    f(a[0], a[1], a[2], a[3], a[4], a[5], pixels(c, a[4], a[5]));
  };
}

// Kernel words of the terminal entries: N values of an array.
std::vector<double> words(Call& c, int n) { return counted<double>(c, n, "values"); }
// The values stay 32-bit integers, one for each byte, which is the form the terminal routines take
// them in.
std::vector<std::int32_t> codes(Call& c, int n) { return counted<std::int32_t>(c, n, "byte values"); }

// TYPE COUNT [BYTES] [REALS]
template <class F>
gkscript::Routine terminal_output(F f) {
  return [f](Call& c) {
    const int type = c.integer(), n = c.integer();
    // COUNT applies to the byte list alone; the list of reals that follows is read without a
    // count.
    const auto b = codes(c, n);
    const auto r = c.reals();
    f(type, n, b, r);
  };
}
// X Y MOVE
template <class F>
gkscript::Routine terminal_point(F f) {
  return [f](Call& c) {
    // The coordinates are read before the call; MOVE, the last value, can then be read inside it.
    const float x = c.real(), y = c.real();
    f(x, y, c.integer());
  };
}
// TYPE COUNT: READ [CHARACTERS] [POINTS] MOVED
template <class F>
gkscript::Routine terminal_input(F f) {
  return [f](Call& c) {
    const int type = c.integer(), n = c.integer();
    // Limits the memory a script can ask for, since the buffers below are sized from this count.
    if (n > 100000) throw std::runtime_error("a count above 100000");
    // A zero or negative count still gets room for one item, so the buffers are never empty. The
    // routine itself receives n unchanged.
    const std::size_t room = static_cast<std::size_t>(std::clamp(n, 1, 100000));
    // At least five characters are provided however small the count is, and two reals for each
    // point. A count of 2 gives 5 characters and 4 reals; a count of 10 gives 10 and 20.
    std::vector<std::int32_t> chars(std::max<std::size_t>(room, 5), 0);
    std::vector<float> pts(2 * room, 0.0f);
    int read = 0, moved = 0;
    f(type, n, read, chars, pts, moved);
    c.out(read);
    // Both buffers are printed in full, not cut to the number read, so places the routine did not
    // write show as 0.
    c.out_array(chars);
    c.out_array(pts);
    c.out(moved);
  };
}
// The kernel's control and graphics entries: CODE N [VALUES]
template <class F>
gkscript::Routine kernel_entry(F f) {
  return [f](Call& c) {
    // N is read before the values because it sizes the list, and both are then passed on.
    const int code = c.integer(), n = c.integer();
    f(code, n, words(c, n));
  };
}

}  // namespace

// Holds two families. The lower-case functions return their result, which is printed first; most
// upper-case entries hand results back through arguments, with a status, where there is one,
// printed last. The two print the same facts in different order, so a script must follow the
// family it calls. The table is built once, at first use.
const Table& option_routines() {
  // clang-format off
  static const Table table{
      {"opt_read_stdin", [](Call& c) { c.out(vp::opt_read_stdin()); }},
      {"opt_read_file", [](Call& c) { c.out(vp::opt_read_file(c.text().c_str())); }},
      {"opt_clear", none(vp::opt_clear)},
      {"opt_add_line", [](Call& c) { c.out(vp::opt_add_line(c.text().c_str())); }},
      // opt_get "KEYWORD" OCCURRENCE VALUE KIND: STATUS OCCURRENCE VALUE KIND "TEXT" INT REAL
      {"opt_get", [](Call& c) {
         const std::string key = c.text();
         // These three come from the script, go into the call and are printed again after it, so a
         // change made by opt_get is visible to the script.
         int occurrence = c.integer(), value = c.integer(), kind = c.integer(), iv = 0;
         std::string text;
         float rv = 0;
         // The printing of the other results has to wait until this statement is complete, as the
         // call fills them.
         c.out(vp::opt_get(key.c_str(), occurrence, value, kind, text, iv, rv));
         for (int v : {occurrence, value, kind}) c.out(v);
         c.out_text(text);
         c.out(iv);
         c.out(rv);
       }},
      {"opt_get_text", [](Call& c) {
         std::string text;
         // The temporary string made by c.text() lasts until the end of the statement, so the
         // pointer is good for the whole call.
         c.out(vp::opt_get_text(c.text().c_str(), text));
         c.out_text(text);
       }},
      {"opt_get_int", [](Call& c) {
         // Set to 0 beforehand, so a lookup that stores nothing prints 0 after its status.
         int v = 0;
         c.out(vp::opt_get_int(c.text().c_str(), v));
         c.out(v);
       }},
      {"opt_get_real", [](Call& c) {
         float v = 0;
         c.out(vp::opt_get_real(c.text().c_str(), v));
         c.out(v);
       }},
      // opt_get_pen PEN: STATUS PEN C M Y K TINT "NAME"
      {"opt_get_pen", [](Call& c) {
         int pen = c.integer(), cy = 0, m = 0, y = 0, k = 0;
         float tint = 0;
         std::string name;
         // The status is kept in a variable instead of calling from within out_pen's argument
         // list. There the pen values could be copied before the call had filled them.
         const int st = vp::opt_get_pen(pen, cy, m, y, k, tint, name);
         out_pen(c, st, pen, cy, m, y, k, tint, name);
       }},
      {"opt_get_pass", [](Call& c) {
         int pass = 0;
         std::string spot;
         // Eight angles and eight include names, the sizes out_pass expects; angles start at zero
         // and names empty.
         std::array<float, 8> angles{};
         std::array<std::string, 8> includes;
         vp::opt_get_pass(pass, spot, angles, includes);
         out_pass(c, pass, spot, angles, includes);
       }},
      {"opt_get_font_kind", [](Call& c) { c.out(vp::opt_get_font_kind(c.integer())); }},
      {"opt_ask_int", [](Call& c) { c.out(vp::opt_ask_int()); }},
      {"lay_open", [](Call& c) {
         // The results start as 0 and an empty word, so something defined is printed even if the
         // file cannot be opened.
         int res = 0, second = 0, third = 0;
         std::string word;
         c.out(vp::lay_open(c.text().c_str(), res, second, word, third));
         c.out(res);
         c.out(second);
         c.out_text(word);
         c.out(third);
       }},
      {"lay_close", none(vp::lay_close)},
      // lay_section_line "HEADER" CURSOR: STATUS CURSOR "LINE"
      {"lay_section_line", [](Call& c) {
         const std::string header = c.text();
         // The cursor is a long, so it is read as a number, passed through whole and converted,
         // rather than read as an int. It is printed again after the call and can be given to the
         // next one.
         long cursor = static_cast<long>(whole(c.num()));
         std::string line;
         c.out(vp::lay_section_line(header.c_str(), cursor, line));
         c.out(static_cast<double>(cursor));
         c.out_text(line);
       }},
      {"lay_paper", [](Call& c) {
         int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
         // The status is printed by this statement and the four corner values after it; LAYPAP
         // below puts its status at the end.
         c.out(vp::lay_paper(c.text().c_str(), x1, y1, x2, y2));
         for (int v : {x1, y1, x2, y2}) c.out(v);
       }},
      {"lay_screen", [](Call& c) {
         const int res = c.integer(), screen = c.integer();
         // Five reals for each of the two lists, zeroed so that a failing lookup still prints ten
         // defined values.
         std::array<float, 5> a{}, b{};
         c.out(vp::lay_screen(res, screen, a, b));
         c.out_array(a);
         c.out_array(b);
       }},
      {"OPTSTD", [](Call& c) {
         int st = 0;
         vp::OPTSTD(st);
         c.out(st);
       }},
      {"OPTFIL", [](Call& c) {
         int st = 0;
         // The temporary string behind the CFStr exists until the statement ends, which covers the
         // whole call.
         vp::OPTFIL(vm::CFStr(c.text()), st);
         c.out(st);
       }},
      {"OPTCLR", none(vp::OPTCLR)},
      {"OPTLIN", [](Call& c) {
         int st = 0;
         vp::OPTLIN(vm::CFStr(c.text()), st);
         c.out(st);
       }},
      // OPTGET "KEYWORD" OCCURRENCE VALUE KIND: OCCURRENCE VALUE KIND "TEXT" INT REAL STATUS
      {"OPTGET", [](Call& c) {
         const std::string key = c.text();
         int occurrence = c.integer(), value = c.integer(), kind = c.integer(), iv = 0, st = 0;
         // A text result needs its storage beforehand here: the entry gets a fixed field of 128
         // characters to write into, where opt_get fills a std::string.
         Field text(128);
         float rv = 0;
         // The key is held in a variable because occurrence, value and kind have to be read after
         // it and before the call.
         vp::OPTGET(vm::CFStr(key), occurrence, value, kind, text.f(), iv, rv, st);
         for (int v : {occurrence, value, kind}) c.out(v);
         c.out_text(text.value());
         c.out(iv);
         c.out(rv);
         c.out(st);
       }},
      {"OPTCHR", [](Call& c) {
         Field text(128);
         int st = 0;
         // The keyword is the only value read, so it can be taken inside the call. The text is
         // printed ahead of the status.
         vp::OPTCHR(vm::CFStr(c.text()), text.f(), st);
         c.out_text(text.value());
         c.out(st);
       }},
      {"OPTINT", [](Call& c) {
         int v = 0, st = 0;
         vp::OPTINT(vm::CFStr(c.text()), v, st);
         c.out(v);
         c.out(st);
       }},
      {"OPTREL", [](Call& c) {
         float v = 0;
         int st = 0;
         vp::OPTREL(vm::CFStr(c.text()), v, st);
         c.out(v);
         c.out(st);
       }},
      // OPTPEN PEN: PEN C M Y K TINT "NAME" STATUS
      {"OPTPEN", [](Call& c) {
         // Only the pen number comes from the script; the rest starts at 0 and is filled by the
         // entry.
         int pen = c.integer(), cy = 0, m = 0, y = 0, k = 0, st = 0;
         float tint = 0;
         Field name(80);
         vp::OPTPEN(pen, cy, m, y, k, tint, name.f(), st);
         for (int v : {pen, cy, m, y, k}) c.out(v);
         c.out(tint);
         c.out_text(name.value());
         c.out(st);
       }},
      {"OPTPAS", [](Call& c) {
         int pass = 0;
         Field spot(80);
         std::array<float, 8> angles{};
         // Each element is written out because Field has no default constructor and needs its
         // width.
         std::array<Field, 8> inc{Field(128), Field(128), Field(128), Field(128),
                                  Field(128), Field(128), Field(128), Field(128)};
         std::array<vm::FStr, 8> f;
         // The handles point into the strings of inc, so they are made once the array is in place,
         // and inc must not be changed or moved until OPTPAS has returned.
         for (std::size_t i = 0; i < 8; ++i) f[i] = inc[i].f();
         vp::OPTPAS(pass, spot.f(), angles, f);
         std::array<std::string, 8> includes;
         // The raw padded text is copied, as out_pass does the trimming.
         for (std::size_t i = 0; i < 8; ++i) includes[i] = inc[i].text;
         out_pass(c, pass, spot.text, angles, includes);
       }},
      {"OPTFNT", [](Call& c) {
         int kind = 0;
         vp::OPTFNT(c.integer(), kind);
         c.out(kind);
       }},
      {"OPTASK", [](Call& c) {
         int v = 0;
         vp::OPTASK(v);
         c.out(v);
       }},
      // LAYOPN "PATH": RESOLUTION SECOND "WORD" THIRD STATUS
      {"LAYOPN", [](Call& c) {
         int res = 0, second = 0, third = 0, st = 0;
         Field word(80);
         // The path is read here, and the results, the word among them, are printed afterwards in
         // the order given above with the status last.
         vp::LAYOPN(vm::CFStr(c.text()), res, second, word.f(), third, st);
         c.out(res);
         c.out(second);
         c.out_text(word.value());
         c.out(third);
         c.out(st);
       }},
      {"LAYCLS", none(vp::LAYCLS)},
      {"LAYLIN", [](Call& c) {
         const std::string header = c.text();
         long cursor = static_cast<long>(whole(c.num()));
         // Lines come back in a field of 256 characters; blanks at the end of a line do not
         // survive the trimming.
         Field line(256);
         int st = 0;
         vp::LAYLIN(vm::CFStr(header), cursor, line.f(), st);
         c.out(static_cast<double>(cursor));
         c.out_text(line.value());
         c.out(st);
       }},
      {"LAYPAP", [](Call& c) {
         int x1 = 0, y1 = 0, x2 = 0, y2 = 0, st = 0;
         vp::LAYPAP(vm::CFStr(c.text()), x1, y1, x2, y2, st);
         for (int v : {x1, y1, x2, y2, st}) c.out(v);
       }},
      {"LAYSCR", [](Call& c) {
         // Resolution and screen are read as separate declarators, which keeps them in script
         // order.
         const int res = c.integer(), screen = c.integer();
         std::array<float, 5> a{}, b{};
         int st = 0;
         vp::LAYSCR(res, screen, a, b, st);
         c.out_array(a);
         c.out_array(b);
         c.out(st);
       }},
      // ---- colour tables ----
      {"cal_read_file", [](Call& c) { c.out(vp::cal_read_file(c.text().c_str())); }},
      {"cal_apply_cmyk", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real(), e = c.real();
         // The four results start at 0 and are printed in index order, one number each.
         float o[4] = {0, 0, 0, 0};
         vp::cal_apply_cmyk(a, b, d, e, o[0], o[1], o[2], o[3]);
         for (float v : o) c.out(v);
       }},
      // cal_curve_value N [X Y ...] VALUE
      {"cal_curve_value", [](Call& c) {
         int n = 0;
         // The curve is read in a statement of its own because VALUE follows it in the script. The
         // count is not needed afterwards, as the vector knows its size.
         const auto p = curve(c, n);
         c.out(vp::cal_curve_value(p, c.real()));
       }},
      {"pen_read_table", [](Call& c) { vp::pen_read_table(c.text().c_str()); }},
      {"pen_read_file", [](Call& c) { vp::pen_read_file(vm::CFStr(c.text())); }},
      {"pen_define", pen_def(vp::pen_define)},
      {"pen_define_once", pen_def(vp::pen_define_once)},
      // pen_send PEN: [PEN R G B of a colour sent] [PENS of the entries]
      {"pen_send", [](Call& c) {
         PenCalls calls;
         // Both callbacks add to calls while pen_send runs. It is a local that lives past the
         // call, and its lists are printed only when sending is over.
         vp::pen_send(c.integer(), PenCalls::colour, PenCalls::entry, &calls);
         c.out_array(calls.colours);
         c.out_array(calls.entries);
       }},
      // pen_send_list COUNT [PENS]: [PEN R G B ...]
      {"pen_send_list", [](Call& c) {
         const int n = c.integer();
         const auto list = counted<int>(c, n, "pens");
         PenCalls calls;
         // Only the colour callback is passed, so entries stays empty and is not printed.
         vp::pen_send_list(list, PenCalls::colour, &calls);
         c.out_array(calls.colours);
       }},
      {"pen_map_colour", pen_map(vp::pen_map_colour)},
      {"pen_map_colour_low", pen_map(vp::pen_map_colour_low)},
      {"cgm_rgb_of_colour", [](Call& c) {
         int r = 0, g = 0, b = 0;
         // The returned value is printed first, then the three components, which are 0 unless the
         // call sets them.
         c.out(vp::cgm_rgb_of_colour(c.colour(), r, g, b));
         for (int v : {r, g, b}) c.out(v);
       }},
      {"CALRDF", [](Call& c) {
         int st = 0;
         vp::CALRDF(vm::CFStr(c.text()), st);
         c.out(st);
       }},
      {"CALCMY", [](Call& c) {
         const float a = c.real(), b = c.real(), d = c.real(), e = c.real();
         float o[4] = {0, 0, 0, 0};
         vp::CALCMY(a, b, d, e, o[0], o[1], o[2], o[3]);
         for (float v : o) c.out(v);
       }},
      // CALCRV N [X Y ...] VALUE: RESULT
      {"CALCRV", [](Call& c) {
         int n = 0;
         const auto p = curve(c, n);
         float r = 0;
         // Takes N beside the points, unlike cal_curve_value, and returns the result through r.
         vp::CALCRV(p, n, c.real(), r);
         c.out(r);
       }},
      {"CFLCMY", [](Call& c) {
         const std::string name = c.text();
         // Name and tint are both read ahead of the call to keep their order; the tint stays a
         // double here.
         const double tint = c.num();
         vp::Colour word{};
         int st = 0;
         vp::CFLCMY(vm::CFStr(name), tint, word, st);
         c.out_array(word);
         c.out(st);
       }},
      {"CFLNAM", [](Call& c) {
         Field name(80);
         float tint = 0;
         int st = 0;
         // The reverse direction of CFLCMY: a colour goes in, and a name and a tint come out.
         vp::CFLNAM(c.colour(), name.f(), tint, st);
         c.out_text(name.value());
         c.out(tint);
         c.out(st);
       }},
      {"CFLSPC", colour_text(vp::CFLSPC)},
      {"CFLDSC", colour_text(vp::CFLDSC)},
      {"CFLNRM", [](Call& c) {
         Field out(80);
         // The result is written to a blank field of 80 characters and printed without its
         // padding.
         vp::CFLNRM(vm::CFStr(c.text()), out.f());
         c.out_text(out.value());
       }},
      {"CFLCHK", [](Call& c) {
         int st = 0;
         vp::CFLCHK(st);
         c.out(st);
       }},
  };
  // clang-format on
  return table;
}

// Gathers the drivers' entries. Calls of the same argument shape share one helper, so a line for
// cgm_polyline has the layout of one for WMFLIN or wmf_polyline. Where an entry has a lambda, it
// reads all but its last script value in earlier statements, because arguments of a single call
// have no fixed order of evaluation.
const Table& driver_routines() {
  // clang-format off
  static const Table table{
      // ---- CGM driver ----
      {"cgm_open", [](Call& c) {
         // The type stands before the name in the script and must be read first.
         const int type = c.integer();
         vp::cgm_open(type, vm::CFStr(c.text()));
       }},
      {"cgm_begin", begin(vp::cgm_begin)},
      {"cgm_end", none(vp::cgm_end)},
      {"cgm_colour_table", [](Call& c) {
         const int index = c.integer();
         vp::cgm_colour_table(index, c.colour());
       }},
      {"cgm_polyline", polyline(vp::cgm_polyline)},
      {"cgm_line_colour", colour_of(vp::cgm_line_colour)},
      {"cgm_line_width", one_int(vp::cgm_line_width)},
      {"cgm_polygon", polyline(vp::cgm_polygon)},
      {"cgm_panel_begin", one_int(vp::cgm_panel_begin)},
      {"cgm_fill_colour", colour_of(vp::cgm_fill_colour)},
      {"cgm_fill_pattern", one_int(vp::cgm_fill_pattern)},
      {"cgm_load_tile", tile_load(vp::cgm_load_tile)},
      {"cgm_select_tile", tile_select(vp::cgm_select_tile)},
      // cgm_text "TEXT" LENGTH COUNT SPACING SIZE HEIGHT ROTATION SLANT RATIO COLOUR X Y
      {"cgm_text", [](Call& c) {
         // sized_text takes both the text and its LENGTH, so the next value read is COUNT.
         const std::string t = sized_text(c);
         const int count = c.integer(), spacing = c.integer();
         // Five reals between two groups of integers; a value missing or added here would shift
         // everything after it.
         const float size = c.real(), height = c.real(), rotation = c.real(), slant = c.real(), ratio = c.real();
         const vp::Colour colour = c.colour();
         const int x = c.integer(), y = c.integer();
         vp::cgm_text(t, count, spacing, size, height, rotation, slant, ratio, colour, x, y);
       }},
      {"cgm_font", [](Call& c) { c.out(vp::cgm_font(c.integer())); }},
      {"cgm_marker", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         vp::cgm_marker(x, y, c.integer());
       }},
      {"cgm_marker_colour", colour_of(vp::cgm_marker_colour)},
      {"cgm_clip_rect", [](Call& c) {
         // The two corners are read in full before the call, x ahead of y in each.
         const int x1 = c.integer(), y1 = c.integer(), x2 = c.integer(), y2 = c.integer();
         vp::cgm_clip_rect(x1, y1, x2, y2);
       }},
      {"cgm_clip_indicator", one_int(vp::cgm_clip_indicator)},
      {"cgm_image", image(vp::cgm_image)},
      {"cgm_escape", [](Call& c) {
         const int id = c.integer();
         vp::cgm_escape(id, c.text());
       }},
      {"cgm_ensure_open", none(vp::cgm_ensure_open)},
      {"cgm_prologue", none(vp::cgm_prologue)},
      // ---- metafile driver ----
      {"WMFOPN", [](Call& c) {
         const int type = c.integer();
         vp::WMFOPN(type, vm::CFStr(c.text()));
       }},
      {"WMFBGN", begin(vp::WMFBGN)},
      {"WMFEND", none(vp::WMFEND)},
      {"WMFLIN", polyline(vp::WMFLIN)},
      {"WMFLCL", colour_of(vp::WMFLCL)},
      {"WMFLWD", one_int(vp::WMFLWD)},
      {"WMFCAP", one_int(vp::WMFCAP)},
      {"WMFJON", one_int(vp::WMFJON)},
      {"WMFPLG", polyline(vp::WMFPLG)},
      {"WMFFCL", colour_of(vp::WMFFCL)},
      {"WMFSFP", one_int(vp::WMFSFP)},
      {"WMFLTL", tile_load(vp::WMFLTL)},
      {"WMFSTL", tile_select(vp::WMFSTL)},
      {"WMFDOT", [](Call& c) {
         // Three integers are read first, and the colour, last in the script, is read in the call.
         const int x = c.integer(), y = c.integer(), d = c.integer();
         vp::WMFDOT(x, y, d, c.colour());
       }},
      // WMFTXT "TEXT" COUNT
      {"WMFTXT", [](Call& c) {
         const std::string t = c.text();
         const int n = c.integer();
         // The count may be smaller than the text but not larger, so that WMFTXT is never told to
         // use characters that are not there. For "abc", 0 to 3 pass while -1 and 4 are refused.
         if (n < 0 || static_cast<std::size_t>(n) > t.size()) throw std::runtime_error("a count beyond the text");
         vp::WMFTXT(t, n);
       }},
      {"WMFFNT", [](Call& c) { c.out(vp::WMFFNT(c.integer())); }},
      {"WMFIMG", image(vp::WMFIMG)},
      {"WMFEXT", [](Call& c) {
         const int x = c.integer();
         vp::WMFEXT(x, c.integer());
       }},
      // WMFPFL [BYTES] WORDS ROWS COLOUR X Y: rows of 2 x WORDS bytes
      {"WMFPFL", [](Call& c) {
         // The bytes precede the numbers that size them, so the list is read whole first and
         // checked against the needed length later.
         const std::vector<double> a = c.array();
         const int w = c.integer(), rows = c.integer();
         const vp::Colour colour = c.colour();
         const int x = c.integer(), y = c.integer();
         // Each word is two bytes: 3 words and 4 rows need 24 values. A width or row count of zero
         // or less needs none, which avoids a negative length.
         const long need = w > 0 && rows > 0 ? 2L * w * rows : 0;
         const auto bits = take<std::uint8_t>(a, need, "bytes");
         vp::WMFPFL(bits, w, rows, colour, x, y);
       }},
      {"wmf_colorref", [](Call& c) { c.out(vp::wmf_colorref(c.colour())); }},
      // ---- the metafile writer ----
      {"wmf_create", [](Call& c) { vp::wmf_create(c.text()); }},
      {"wmf_close", none(vp::wmf_close)},
      {"wmf_make_pen", none(vp::wmf_make_pen)},
      {"wmf_make_brush", none(vp::wmf_make_brush)},
      // wmf_make_pattern_brush W H [BYTES]: rows padded to 2 bytes
      {"wmf_make_pattern_brush", [](Call& c) {
         const int w = c.integer(), h = c.integer();
         // Rows are rounded up to whole 16-bit words. A width of 20 takes (20 + 15) / 16 = 2
         // words, or 4 bytes, so 8 rows need 32; a width of 16 takes just 2 bytes a row.
         const long need = w > 0 && h > 0 ? (w + 15L) / 16 * 2 * h : 0;
         vp::wmf_make_pattern_brush(w, h, counted<std::uint8_t>(c, need, "tile bytes"));
       }},
      {"wmf_polyline", polyline(vp::wmf_polyline)},
      {"wmf_polygon", polyline(vp::wmf_polygon)},
      {"wmf_dot", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         vp::wmf_dot(x, y, c.integer());
       }},
      {"wmf_image", image(vp::wmf_image)},
      // wmf_bitmap_lines [BYTES] WORDS ROWS COLORREF X Y
      {"wmf_bitmap_lines", [](Call& c) {
         const std::vector<double> a = c.array();
         const int w = c.integer(), rows = c.integer();
         // Read as a number and not with c.integer(), because a 32-bit unsigned value can exceed
         // the range of int.
         const auto colour = static_cast<std::uint32_t>(whole(c.num()));
         const int x = c.integer(), y = c.integer();
         const long need = w > 0 && rows > 0 ? 2L * w * rows : 0;
         // The length is worked out as for WMFPFL, from words and rows, before the list is cut to
         // it.
         vp::wmf_bitmap_lines(take<std::uint8_t>(a, need, "bytes"), w, rows, colour, x, y);
       }},
      {"wmf_set_extent", [](Call& c) {
         const int x = c.integer();
         vp::wmf_set_extent(x, c.integer());
       }},
      {"wmf_clip", [](Call& c) {
         // Three sides are read here and the fourth in the call, so the order of reading stays
         // left, top, right, bottom.
         const int l = c.integer(), t = c.integer(), r = c.integer();
         vp::wmf_clip(l, t, r, c.integer());
       }},
      // graext_c "NAME": STATUS XMIN YMIN XMAX YMAX [SCALE]
      {"graext_c", [](Call& c) {
         float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
         // Two scale values, printed as an array after the four extents; they are zero if the call
         // does not set them.
         std::array<float, 2> scale{};
         c.out(vp::graext_c(c.text().c_str(), x1, y1, x2, y2, scale));
         for (float v : {x1, y1, x2, y2}) c.out(v);
         c.out_array(scale);
       }},
      {"graexi_c", [](Call& c) {
         int kind = 0;
         c.out(vp::graexi_c(c.text().c_str(), kind));
       }},
      {"graplt_c", [](Call& c) {
         const std::string name = c.text();
         // The name and the first two reals are read beforehand, leaving one read for the call.
         const float scale = c.real(), x = c.real();
         c.out(vp::graplt_c(name.c_str(), scale, x, c.real()));
       }},
      // ---- storage-tube terminals ----
      // DDBUFF N [BYTES] FLUSH
      {"DDBUFF", [](Call& c) {
         const int n = c.integer();
         // N governs the byte list only; FLUSH comes after the list and is read last.
         const auto b = codes(c, n);
         vp::DDBUFF(n, b, c.integer());
       }},
      {"DS014", none(vp::DS014)},
      {"DS010", none(vp::DS010)},
      // DO014 TYPE COUNT [BYTES] [REALS]
      {"DO014", terminal_output(vp::DO014)},
      {"DO010", terminal_output(vp::DO010)},
      {"XY014", terminal_point(vp::XY014)},
      {"XY010", terminal_point(vp::XY010)},
      // DI014 TYPE COUNT: READ [CHARACTERS] [POINTS] MOVED
      {"DI014", terminal_input(vp::DI014)},
      {"DI010", terminal_input(vp::DI010)},
      // COMMIN COUNT: [BYTES] READ
      {"COMMIN", [](Call& c) {
         const int n = c.integer();
         if (n > 100000) throw std::runtime_error("a count above 100000");
         // The buffer holds exactly N places, or none for a negative N, while COMMIN is given N
         // itself.
         std::vector<std::int32_t> b(static_cast<std::size_t>(std::clamp(n, 0, 100000)), 0);
         int read = 0;
         vp::COMMIN(n, b, read);
         // The list is cut to what was read, limited to the range 0 to the buffer's size. With N =
         // 10 and 3 read, three values are printed; a negative result prints an empty list, and
         // the number itself still follows unchanged.
         b.resize(static_cast<std::size_t>(std::clamp(read, 0, static_cast<int>(b.size()))));
         c.out_array(b);
         c.out(read);
       }},
      {"DDELAY", [](Call& c) {
         const float s = c.real();
         // The real is already read at this point, which leaves the integer as the last value.
         vp::DDELAY(s, c.integer());
       }},
      // The kernel's control and graphics entries of the terminals: CODE N [VALUES]
      {"DC014", kernel_entry(vp::DC014)},
      {"DC010", kernel_entry(vp::DC010)},
      {"DG014", kernel_entry(vp::DG014)},
      {"DG010", kernel_entry(vp::DG010)},
      // ---- plot-file workstation colours ----
      {"DEVCLI", [](Call& c) {
         int st = 0;
         mc::DEVCLI(st);
         c.out(st);
       }},
      {"DEVCLD", [](Call& c) {
         const int index = c.integer();
         // The index comes before the colour in the script, hence the separate statement above.
         mc::DEVCLD(index, c.colour());
       }},
      {"DEVCLX", [](Call& c) {
         vp::Colour w = c.colour();
         // Receives the result through an argument, like the status of the neighbouring entries,
         // and prints 0 if it is not set.
         int r = 0;
         mc::DEVCLX(w, r);
         c.out(r);
       }},
      {"devcl_disable", [](Call& c) {
         int st = 0;
         mc::devcl_disable(st);
         c.out(st);
       }},
      {"devcl_bytes_on", none(mc::devcl_bytes_on)},
      {"devcl_bytes_off", none(mc::devcl_bytes_off)},
  };
  // clang-format on
  return table;
}

namespace {

void line_write(std::span<const std::int32_t> bytes, void*) {
  std::string s = "LINE";
  for (std::int32_t b : bytes) s += ' ' + std::to_string(b & 0xff);
  std::printf("%s\n", s.c_str());
}
// Reports nothing read and leaves the buffer alone, so input routines run without a terminal and
// never wait for one.
int line_read(std::span<std::int32_t>, void*) { return 0; }
// Lives as long as the program because its address is handed out below. The null pointer will do,
// since neither function uses its last argument.
const vp::TerminalLine kLine{line_write, line_read, nullptr};

}  // namespace

// Switches the printing line in with its address, or passes null to take it out again. The setting
// is global, so it holds for all terminal routines until the next call.
void terminal_line(bool on) { vp::set_terminal_line(on ? &kLine : nullptr); }

}  // namespace vokdev::hc_script
