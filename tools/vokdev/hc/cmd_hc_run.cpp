// "vokdev hc run SCRIPT": the hardcopy drivers' routines by their names, one
// a line, their inputs in order as in "gk run" (numbers, "texts", [arrays],
// @names of kept outputs); results and outputs are printed after the name.
// Vertices are one array of x, y pairs after their count; a colour word is
// its three 32-bit words ([W1 W2 W3] or three numbers); bit rows, bytes and
// pixels are arrays of their values. A count larger than its array is an
// argument error. The terminal drivers' line is the script's: bytes sent
// print as "LINE b1 b2 ...", and nothing is ever read from it. The graphics
// kernel's routines of "gk run" follow the drivers' (NEWDEV selects a
// terminal).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "hc_script.hpp"
#include "vmbase/ftext.hpp"
#include "vplib/hardcopy/metafile.hpp"
#include "vplib/hardcopy/postscript.hpp"

namespace vokdev::hc_script {

// The text words of an EPS line: given as a "text" (packed 4 characters a
// word) or as an array of words after their count.
std::vector<std::int32_t> eps_text(Call& c, int& words) {
  if (c.next_is_text()) {
    std::vector<std::int32_t> w = vp::eps_words(c.text());
    words = static_cast<int>(w.size());
    return w;
  }
  words = c.integer();
  return counted<std::int32_t>(c, words, "words");
}

// TXT's arguments after the text: the character count, spacing mode, size,
// height, rotation, slant, spacing ratio, colour, x and y.
struct TextArgs {
  std::string text;
  int count = 0, spacing = 0;
  float size = 0, height = 0, rotation = 0, slant = 0, ratio = 0;
  vp::Colour colour{};
  int x = 0, y = 0;
};
TextArgs text_args(Call& c) {
  TextArgs t;
  t.text = sized_text(c);
  t.count = c.integer();
  t.spacing = c.integer();
  t.size = c.real();
  t.height = c.real();
  t.rotation = c.real();
  t.slant = c.real();
  t.ratio = c.real();
  t.colour = c.colour();
  t.x = c.integer();
  t.y = c.integer();
  return t;
}

template <class F>
gkscript::Routine box_result(F f) {
  return [f](Call& c) {
    const int x1 = c.integer(), y1 = c.integer(), x2 = c.integer(), y2 = c.integer();
    c.out(f(x1, y1, x2, y2));
  };
}
template <class F>
gkscript::Routine text_out(F f) {
  return [f](Call& c) {
    const TextArgs t = text_args(c);
    f(t.text, t.count, t.spacing, t.size, t.height, t.rotation, t.slant, t.ratio, t.colour, t.x, t.y);
  };
}
template <class F>
gkscript::Routine dot(F f) {
  return [f](Call& c) {
    const int x = c.integer(), y = c.integer(), d = c.integer();
    f(x, y, d, c.colour());
  };
}
template <class F>
gkscript::Routine font_status(F f) {
  return [f](Call& c) {
    int st = 0;
    f(c.integer(), st);
    c.out(st);
  };
}
// (mode,) columns, rows, width, height, x, y of an image's placing.
template <class F>
gkscript::Routine image_begin(F f) {
  return [f](Call& c) {
    int a[7];
    for (int& v : a) v = c.integer();
    f(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  };
}
template <class F>
gkscript::Routine eps_line(F f) {
  return [f](Call& c) {
    int n = 0;
    const auto w = eps_text(c, n);
    f(n, w);
  };
}

const Table& switch_routines() {
  // clang-format off
  static const Table table{
      // UPDOPN TYPE "NAME": STATUS
      {"UPDOPN", [](Call& c) {
         const int type = c.integer();
         const std::string name = c.text();
         int st = 0;
         vp::UPDOPN(type, vm::CFStr(name), st);
         c.out(st);
       }},
      {"UPDBGN", begin(vp::UPDBGN)},
      {"UPDEND", none(vp::UPDEND)},
      {"UPDFLS", none(vp::UPDFLS)},
      {"UPDCLR", none(vp::UPDCLR)},
      {"UPDCLT", [](Call& c) {
         const int index = c.integer();
         vp::UPDCLT(index, c.colour());
       }},
      {"UPDGRB", none(vp::UPDGRB)},
      {"UPDGRE", none(vp::UPDGRE)},
      {"UPDLIN", polyline(vp::UPDLIN)},
      {"UPDLCL", colour_of(vp::UPDLCL)},
      {"UPDDSH", one_int(vp::UPDDSH)},
      {"UPDLWD", one_int(vp::UPDLWD)},
      {"UPDCAP", one_int(vp::UPDCAP)},
      {"UPDJON", one_int(vp::UPDJON)},
      {"UPDFCL", colour_of(vp::UPDFCL)},
      {"UPDFPT", one_int(vp::UPDFPT)},
      {"UPDSTL", tile_select(vp::UPDSTL)},
      {"UPDPNB", one_int(vp::UPDPNB)},
      {"UPDPLG", polyline(vp::UPDPLG)},
      {"UPDTLD", tile_load(vp::UPDTLD)},
      // UPDTXT "TEXT" LENGTH COUNT SPACING SIZE HEIGHT ROTATION SLANT RATIO COLOUR X Y
      {"UPDTXT", text_out(vp::UPDTXT)},
      {"UPDFNT", font_status(vp::UPDFNT)},
      {"UPDMRK", [](Call& c) {
         int a[5];
         for (int& v : a) v = c.integer();
         vp::UPDMRK(a[0], a[1], a[2], a[3], a[4]);
       }},
      {"UPDCLP", box_result(vp::UPDCLP)},
      {"UPDHTX", box_result(vp::UPDHTX)},
      {"UPDINQ", [](Call& c) {
         int x = 0, y = 0;
         vp::UPDINQ(c.integer(), x, y);
         c.out(x);
         c.out(y);
       }},
      {"UPDIMB", image_begin(vp::UPDIMB)},
      // UPDIMG A1 A2 A3 A4 COLUMNS ROWS [PIXELS]
      {"UPDIMG", [](Call& c) {
         int a[6];
         for (int& v : a) v = c.integer();
         vp::UPDIMG(a[0], a[1], a[2], a[3], a[4], a[5], pixels(c, a[4], a[5]));
       }},
      {"UPDDOT", dot(vp::UPDDOT)},
      {"UPDEPB", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         const float scale = c.real();
         vp::UPDEPB(x, y, scale, c.integer());
       }},
      // UPDEPD WORDS [TEXT WORDS] or UPDEPD "LINE"
      {"UPDEPD", eps_line(vp::UPDEPD)},
      {"UPDEPE", none(vp::UPDEPE)},
      {"UPDESC", [](Call& c) {
         const int code = c.integer();
         vp::UPDESC(code, c.text());
       }},
      {"UPDFLG", one_int(vp::UPDFLG)},
      {"UPDBOX", one_int(vp::UPDBOX)},
      {"UPDPAG", [](Call& c) {
         float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
         vp::UPDPAG(x1, y1, x2, y2);
         for (float v : {x1, y1, x2, y2}) c.out(v);
       }},
      {"UPDNOP", none(vp::UPDNOP)},
      {"UPDINT", one_int(vp::UPDINT)},
      {"UPDCWD", colour_of(vp::UPDCWD)},
      {"UPDCIN", one_int(vp::UPDCIN)},
      {"UPDANY", [](Call& c) {
         int st = 0;
         vp::UPDANY(st);
         c.out(st);
       }},
  };
  // clang-format on
  return table;
}

const Table& postscript_routines() {
  // clang-format off
  static const Table table{
      {"PSTOPN", [](Call& c) {
         const int type = c.integer();
         vp::PSTOPN(type, vm::CFStr(c.text()));
       }},
      {"PSTBGN", begin(vp::PSTBGN)},
      {"PSTEND", none(vp::PSTEND)},
      {"PSTBOX", one_int(vp::PSTBOX)},
      {"PSTHDR", [](Call& c) {
         int st = 0;
         vp::PSTHDR(st);
         c.out(st);
       }},
      // PSTWRT SELECTOR "TEXT" LENGTH
      {"PSTWRT", [](Call& c) {
         const int selector = c.integer();
         vp::PSTWRT(selector, sized_text(c));
       }},
      {"PSTINC", [](Call& c) {
         const std::string name = c.text();
         int st = 0;
         vp::PSTINC(vm::CFStr(name), c.integer(), st);
         c.out(st);
       }},
      {"PSTBPT", [](Call& c) {
         const double x = c.num();
         vp::PSTBPT(x, c.num());
       }},
      {"PSTGRB", none(vp::PSTGRB)},
      {"PSTGRE", none(vp::PSTGRE)},
      {"PSTLIN", polyline(vp::PSTLIN)},
      {"PSTLWD", one_int(vp::PSTLWD)},
      {"PSTCAP", one_int(vp::PSTCAP)},
      {"PSTJON", one_int(vp::PSTJON)},
      {"PSTLCL", colour_of(vp::PSTLCL)},
      {"PSTFCL", colour_of(vp::PSTFCL)},
      {"PSTFPT", one_int(vp::PSTFPT)},
      {"PSTPNB", one_int(vp::PSTPNB)},
      {"PSTPLG", polyline(vp::PSTPLG)},
      // PSTRNG N [X] [Y]
      {"PSTRNG", [](Call& c) {
         const int n = c.integer();
         const auto x = counted<std::int32_t>(c, n, "x values");
         const auto y = counted<std::int32_t>(c, n, "y values");
         vp::PSTRNG(n, x, y);
       }},
      {"PSTTLD", tile_load(vp::PSTTLD)},
      {"PSTSTL", tile_select(vp::PSTSTL)},
      {"PSTCLP", box_result(vp::PSTCLP)},
      {"PSTCLA", none(vp::PSTCLA)},
      {"PSTDOT", dot(vp::PSTDOT)},
      // PSTCOL COLOUR: C M Y K TINT "SPOT" MASK PENWIDTH "PENNAME" STATUS
      {"PSTCOL", [](Call& c) {
         vp::PsColour pc;
         int st = 0;
         vp::PSTCOL(c.colour(), pc, st);
         for (float v : {pc.c, pc.m, pc.y, pc.k, pc.tint}) c.out(v);
         c.out_text(pc.spot);
         c.out(pc.mask);
         c.out(pc.pen_width);
         c.out_text(pc.pen_name);
         c.out(st);
       }},
      {"PSTCEQ", [](Call& c) {
         const vp::Colour a = c.colour(), b = c.colour();
         int r = 0;
         vp::PSTCEQ(a, b, r);
         c.out(r);
       }},
      {"PSTTXT", text_out(vp::PSTTXT)},
      {"PSTFNT", font_status(vp::PSTFNT)},
      {"PSTHTX", box_result(vp::PSTHTX)},
      // PSTGLY N [POINTS] Q [CODES] (PSTBBX the same)
      {"PSTGLY", [](Call& c) {
         int n = 0;
         const auto p = vertices(c, n);
         const int q = c.integer();
         vp::PSTGLY(n, p, q, counted<std::int16_t>(c, q, "codes"));
       }},
      {"PSTBBX", [](Call& c) {
         int n = 0;
         const auto p = vertices(c, n);
         const int q = c.integer();
         vp::PSTBBX(n, p, q, counted<std::int16_t>(c, q, "codes"));
       }},
      // PSTPFL [BITS] WORDS ROWS COLOUR X Y: 16-bit words, WORDS a row
      {"PSTPFL", [](Call& c) {
         const std::vector<double> a = c.array();
         const int words = c.integer(), rows = c.integer();
         const vp::Colour colour = c.colour();
         const int x = c.integer(), y = c.integer();
         const long need = words > 0 && rows > 0 ? static_cast<long>(words) * rows : 0;
         const auto bits = take<std::uint16_t>(a, need, "bit words");
         vp::PSTPFL(bits.empty() ? nullptr : bits.data(), words, rows, colour, x, y);
       }},
      {"PSTFNM", [](Call& c) {
         std::string name;
         int st = 0;
         vp::PSTFNM(c.integer(), name, st);
         c.out_text(name);
         c.out(st);
       }},
      {"PSTFRS", [](Call& c) {
         int st = 0;
         vp::PSTFRS(c.text(), st);
         c.out(st);
       }},
      {"PSTFIN", font_status(vp::PSTFIN)},
      // PSTKRN "TEXT" LENGTH COUNT SPACING SIZE HEIGHT SLANT RATIO: STATUS
      {"PSTKRN", [](Call& c) {
         const std::string text = sized_text(c);
         const int count = c.integer(), spacing = c.integer();
         const float size = c.real(), height = c.real(), slant = c.real(), ratio = c.real();
         int st = 0;
         vp::PSTKRN(text, static_cast<int>(text.size()), count, spacing, size, height, slant, ratio, st);
         c.out(st);
       }},
      {"psout_octal", [](Call& c) {
         const int ch = c.integer();
         if (ch < 0 || ch > 255) throw std::runtime_error("a character code 0 to 255 was expected");
         c.out_text(vp::psout_octal(static_cast<unsigned char>(ch)));
       }},
      {"ps_text_matrix", [](Call& c) {
         const double r = c.num(), x = c.num(), y = c.num(), ratio = c.num();
         vp::PsMatrix m{};
         vp::ps_text_matrix(r, x, y, ratio, m);
         c.out_array(m);
       }},
      {"ps_matrix_mul", [](Call& c) {
         const std::vector<double> a = c.numbers(6), b = c.numbers(6);
         vp::PsMatrix ma{}, mb{}, p{};
         std::copy(a.begin(), a.end(), ma.begin());
         std::copy(b.begin(), b.end(), mb.begin());
         vp::ps_matrix_mul(ma, mb, p);
         c.out_array(p);
       }},
      {"PSTIMB", image_begin(vp::PSTIMB)},
      // PSTIMG COLUMNS ROWS [PIXELS]
      {"PSTIMG", [](Call& c) {
         const int columns = c.integer(), rows = c.integer();
         vp::PSTIMG(columns, rows, pixels(c, columns, rows));
       }},
      {"PSTEPB", [](Call& c) {
         const int x = c.integer(), y = c.integer();
         vp::PSTEPB(x, y, c.real());
       }},
      {"PSTEPD", eps_line(vp::PSTEPD)},
      {"PSTEPE", none(vp::PSTEPE)},
  };
  // clang-format on
  return table;
}

const Table& output_routines() {
  // clang-format off
  static const Table table{
      // psimg_channels [CHANNELS]
      {"psimg_channels", [](Call& c) {
         const std::vector<std::int32_t> ch = c.ints();
         const std::vector<int> v(ch.begin(), ch.end());
         vp::psimg_channels(v);
       }},
      // psimg_begin X Y W H COLUMNS ROWS MODE TRANSPARENT THRESHOLD COMPRESSION BITS
      {"psimg_begin", [](Call& c) {
         const double x = c.num(), y = c.num(), w = c.num(), h = c.num();
         int a[7];
         for (int& v : a) v = c.integer();
         vp::psimg_begin(x, y, w, h, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
       }},
      {"psimg_rows", [](Call& c) {
         const int columns = c.integer(), rows = c.integer();
         vp::psimg_rows(columns, rows, pixels(c, columns, rows));
       }},
      // psimg_packbits [BYTES]: COUNT [CODED]
      {"psimg_packbits", [](Call& c) {
         const auto in = all_of<std::uint8_t>(c, "bytes");
         std::vector<std::uint8_t> out(in.size() + in.size() / 128 + 2);
         const int n = vp::psimg_packbits(in, out.data());
         out.resize(static_cast<std::size_t>(std::clamp<int>(n, 0, static_cast<int>(out.size()))));
         c.out(n);
         c.out_array(out);
       }},
      // psimg_mask X Y W H PER_ROW ROWS [BITS] TRANSPARENT
      {"psimg_mask", [](Call& c) {
         int a[6];
         for (int& v : a) v = c.integer();
         const long per = a[4] > 0 ? (a[4] + 7L) / 8 : 0;
         const auto bits = counted<std::uint8_t>(c, a[5] > 0 ? per * a[5] : 0, "mask bytes");
         vp::psimg_mask(a[0], a[1], a[2], a[3], a[4], a[5], bits, c.integer());
       }},
      {"psimg_tile", tile_load(vp::psimg_tile)},
      {"psimg_side_open", [](Call& c) {
         std::string path;
         int st = 0;
         vp::psimg_side_open(path, st);
         c.out_text(path);
         c.out(st);
       }},
      {"psimg_side_begin", [](Call& c) {
         const double x = c.num(), y = c.num(), w = c.num(), h = c.num();
         const int columns = c.integer(), rows = c.integer();
         vp::psimg_side_begin(x, y, w, h, columns, rows, c.integer());
       }},
      {"psimg_side_rows", [](Call& c) {
         const int columns = c.integer(), rows = c.integer();
         vp::psimg_side_rows(columns, rows, pixels(c, columns, rows));
       }},
      {"psimg_side_close", none(vp::psimg_side_close)},
      // psimg_put TRANSPARENT [BYTES]
      {"psimg_put", [](Call& c) {
         const int transparent = c.integer();
         vp::psimg_put(transparent, all_of<std::uint8_t>(c, "bytes"));
       }},
      {"imgres_value", [](Call& c) { c.out(vp::imgres_value(c.integer())); }},
      {"imgres_set", one_int(vp::imgres_set)},
      // psout_open "NAME": CHANNEL
      {"psout_open", [](Call& c) {
         int ch = -1;
         vp::psout_open(vm::CFStr(c.text()), ch);
         c.out(ch);
       }},
      {"psout_close", one_int(vp::psout_close)},
      {"psout_tell", [](Call& c) {
         long at = 0;
         vp::psout_tell(c.integer(), at);
         c.out(static_cast<double>(at));
       }},
      {"psout_seek", [](Call& c) {
         const int ch = c.integer();
         const long at = static_cast<long>(whole(c.num()));
         vp::psout_seek(ch, at, c.integer());
       }},
      // psout_write CHANNEL "BYTES" COUNT (or [BYTES] COUNT): WRITTEN
      {"psout_write", [](Call& c) {
         const int ch = c.integer();
         std::string bytes;
         if (c.next_is_text()) {
           bytes = c.text();
         } else {
           for (std::uint8_t b : all_of<std::uint8_t>(c, "bytes")) bytes.push_back(static_cast<char>(b));
         }
         const int n = c.integer();
         if (n < 0 || static_cast<std::size_t>(n) > bytes.size()) throw std::runtime_error("a count beyond the bytes");
         int written = 0;
         vp::psout_write(ch, bytes.data(), n, written);
         c.out(written);
       }},
      {"psout_write_line", [](Call& c) {
         const int ch = c.integer();
         const std::string t = c.text();
         const int n = c.integer();
         if (n < 0 || static_cast<std::size_t>(n) > t.size()) throw std::runtime_error("a length beyond the text");
         int written = 0;
         vp::psout_write_line(ch, t, n, written);
         c.out(written);
       }},
      {"psout_line_all", [](Call& c) { vp::psout_line_all(c.text().c_str()); }},
      {"psout_line_chan", [](Call& c) {
         const int ch = c.integer();
         const std::string t = c.text();
         const int n = c.integer();
         if (n < 0 || static_cast<std::size_t>(n) > t.size()) throw std::runtime_error("a length beyond the text");
         vp::psout_line_chan(ch, t.c_str(), n);
       }},
      {"psline_reset", none(vp::psline_reset)},
      {"psline_real", [](Call& c) {
         const double v = c.num();
         vp::psline_real(v, c.integer());
       }},
      {"psline_int", one_int(vp::psline_int)},
      {"psline_token", [](Call& c) { vp::psline_token(c.text()); }},
      {"psline_get", [](Call& c) { c.out_text(vp::psline_get()); }},
  };
  // clang-format on
  return table;
}

// Puts the terminal line of the script in place, and takes it away.
void terminal_line(bool on);

int run(const std::string& path) {
  terminal_line(true);
  // The kernel's own routines come last: NEWDEV makes a terminal the
  // kernel's device for the terminal drivers' entries.
  const int rc = gkscript::run_file(path, "hc run",
                                    {&switch_routines(), &postscript_routines(), &output_routines(), &option_routines(),
                                     &driver_routines(), &kit_routines(), &gkscript::kernel_routines()});
  terminal_line(false);
  std::fflush(stdout);
  return rc;
}

}  // namespace vokdev::hc_script
