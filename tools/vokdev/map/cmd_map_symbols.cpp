// The symbol routines that "vokdev map run" scripts call: the current
// symbols, their queries, drawing with them and SYMDEF, which fills the
// symbol tables:
//   SYMDEF KIND N FIELD=VALUE...
// (KIND TEXT, SHADE, MARKER or LINE; each line adds a row to symbol N),
// the shade tiles, coverage polygon shading, the overposting state,
// overposted text and overflow text, and the symbol windows.
// Every call the drawing routines make to the kernel and the line
// generators prints as "CALL NAME" and its arguments.
#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "mapcomp/symbol_windows.hpp"
#include "vmfeat/coverage.hpp"
#include "vmbase/text.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/ovpsys/ovptxt.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace {

using gkscript::Call;

// Runs a drawing routine with its calls recorded and prints them.
template <class F>
void recorded(F draw) {
  // The callers pass lambdas that capture by reference, so whatever draw writes to a status or a
  // result is in the caller's own variables once this returns. They read their script arguments
  // first and output results afterwards, which leaves only the drawing inside the recorded span.
  mc::record_calls(true);
  draw();
  // The calls print together once draw has returned, not as they happen. The list is read before
  // recording is switched off, so nothing here depends on it outliving the switch.
  for (const std::string& line : mc::recorded_calls()) std::printf("CALL %s\n", line.c_str());
  mc::record_calls(false);
}

std::vector<double> points(Call& c, int n) {
  std::vector<double> xy = c.array();
  // The count may be negative, and its magnitude then sets how many points are needed: N of -3
  // asks for 6 values, as 3 does. The sign is left for the line routines to see. Extra values are
  // accepted and stay in the returned array.
  if (xy.size() < 2 * static_cast<std::size_t>(std::abs(n))) throw std::runtime_error("fewer coordinates than points");
  return xy;
}

// A text polygon of COUNT points through the overposting: the polygon as
// it comes back and the status. The arrays must hold the points the routine
// reads (at most five).
void overposted_text(Call& c, void (*f)(const int&, double*, double*, int&)) {
  const int n = c.integer();
  std::vector<double> x = c.array(), y = c.array();
  // Only the size check uses the clamped count; the routine still gets n as the script wrote it.
  // With COUNT 7 each array needs 5 values, and with COUNT -2 or 0 even empty arrays pass.
  const std::size_t read = static_cast<std::size_t>(std::clamp(n, 0, 5));
  if (x.size() < read || y.size() < read) throw std::runtime_error("fewer coordinates than points");
  // An empty vector may give a null data pointer, so each array is given at least one element. An
  // empty array in the script therefore comes back with one value, 0 unless the routine changes
  // it.
  x.resize(std::max<std::size_t>(x.size(), 1));
  y.resize(std::max<std::size_t>(y.size(), 1));
  int st = 0;
  // The same two arrays carry the polygon in and out, which is why they are local copies that can
  // be written to.
  f(n, x.data(), y.data(), st);
  c.out_array(x);
  c.out_array(y);
  c.out(st);
}

void extent(Call& c, void (*f)(const int&, std::array<float, 2>&, int&)) {
  // The extent and the status start at zero, so a routine that leaves either alone prints zeros
  // and not leftover memory.
  std::array<float, 2> e{};
  int st = 0;
  f(c.integer(), e, st);
  c.out_array(e);
  c.out(st);
}

void exists(Call& c, void (*f)(const int&, int&)) {
  // Starts at 0, the value printed if the routine does not set it.
  int e = 0;
  f(c.integer(), e);
  c.out(e);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its lambdas capture nothing; what they need comes from the Call or from the map
// library's own state, which is how a symbol set by one script line can affect a later one.
const gkscript::Table& symbol_routines() {
  // clang-format off
  static const gkscript::Table table = {
      {"SYMDEF", [](Call& c) {
         // The kind and the number are read into variables before the call below, because C++ does
         // not fix the order in which function arguments are evaluated. The fields arrive as a
         // single text, the form symdef_words produces.
         const std::string kind = c.text();
         const int n = c.integer();
         const std::string error = mc::symbol_define(kind, n, c.text());
         // An empty text from symbol_define means success; any other text becomes the exception's
         // message.
         if (!error.empty()) throw std::runtime_error(error);
       }},
      // current symbols and scales
      {"CTXSYM", [](Call& c) { vp::CTXSYM(c.integer()); }},
      {"CSHSYM", [](Call& c) { vp::CSHSYM(c.integer()); }},
      {"CMKSYM", [](Call& c) { mc::CMKSYM(c.integer()); }},
      {"CLNSYM", [](Call& c) { vp::CLNSYM(c.integer()); }},
      {"CSHLAY", [](Call& c) { vp::CSHLAY(c.integer()); }},
      {"CTXEXI", [](Call& c) { exists(c, &vp::CTXEXI); }},
      {"CSHEXI", [](Call& c) { exists(c, &vp::CSHEXI); }},
      {"CMKEXI", [](Call& c) { exists(c, &mc::CMKEXI); }},
      {"CLNEXI", [](Call& c) { exists(c, &mc::CLNEXI); }},
      {"CTXGSZ", [](Call& c) { extent(c, &mc::CTXGSZ); }},
      {"CSHGSZ", [](Call& c) { extent(c, &mc::CSHGSZ); }},
      {"CMKGSZ", [](Call& c) { extent(c, &mc::CMKGSZ); }},
      {"CLNGSZ", [](Call& c) { extent(c, &mc::CLNGSZ); }},
      {"CTXSCL", [](Call& c) { vp::CTXSCL(c.real()); }},
      {"CSHSCL", [](Call& c) { vp::CSHSCL(c.real()); }},
      {"CLNSCL", [](Call& c) { mc::CLNSCL(c.real()); }},
      {"CMKSCL", [](Call& c) { mc::CMKSCL(c.real()); }},
      {"CMKROT", [](Call& c) { mc::CMKROT(c.real()); }},
      // queries
      {"VALCTX", [](Call& c) { c.out(vp::VALCTX(c.integer())); }},
      {"VALCSH", [](Call& c) { c.out(vp::VALCSH(c.integer())); }},
      {"VALCLN", [](Call& c) { c.out(vp::VALCLN(c.integer())); }},
      {"VALCMK", [](Call& c) { c.out(mc::VALCMK(c.integer())); }},
      {"VALCTS", [](Call& c) { float v = 0; mc::VALCTS(c.integer(), v); c.out(v); }},
      {"VALCSS", [](Call& c) { float v = 0; vp::VALCSS(c.integer(), v); c.out(v); }},
      {"VALCNS", [](Call& c) { float v = 0; mc::VALCNS(c.integer(), v); c.out(v); }},
      {"VALCKS", [](Call& c) { float v = 0; mc::VALCKS(c.integer(), v); c.out(v); }},
      // text
      {"CTXIGL", [](Call&) { mc::CTXIGL(); }},
      {"CTXPOS", [](Call& c) { vp::CTXPOS(c.integer()); }},
      {"CTXSIZ", [](Call& c) { const float w = c.real(); vp::CTXSIZ({w, c.real()}); }},
      {"CTXFNT", [](Call& c) { mc::CTXFNT(c.integer()); }},
      {"CTXCLR", [](Call& c) { mc::CTXCLR(c.integer()); }},
      {"CTEXT3", [](Call& c) {
         const int n = c.integer();
         const std::string t = c.text();
         recorded([&] { mc::CTEXT3(n, t); });
       }},
      {"PENGET", [](Call& c) { c.out(vp::PENGET()); }},
      {"CSHTCL", [](Call&) { mc::CSHTCL(); }},
      {"CSHINI", [](Call&) { vp::CSHINI(); }},
      {"FNTCHK", [](Call& c) { int ok = 0; mc::FNTCHK(c.integer(), ok); c.out(ok); }},
      // drawing
      {"CPOLY", [](Call& c) {
         const int n = c.integer();
         const std::vector<double> x = c.array(), y = c.array();
         // Unlike points(), this refuses a negative count. Zero passes with empty arrays, and
         // COUNT 3 with only two x values throws before recording begins.
         if (n < 0 || x.size() < static_cast<std::size_t>(n) || y.size() < static_cast<std::size_t>(n))
           throw std::runtime_error("fewer x or y values than the count");
         recorded([&] { mc::CPOLY(n, x.data(), y.data()); });
       }},
      {"CMARK", [](Call& c) {
         // Declarators in one declaration are initialised from left to right, so x takes the first
         // script value and y the second. Two reads inside one argument list would have no such
         // guarantee.
         const double x = c.num(), y = c.num();
         const int k = c.integer();
         recorded([&] { mc::CMARK(x, y, k); });
       }},
      {"CMARK2", [](Call& c) {
         const double x = c.num(), y = c.num();
         const int k = c.integer();
         recorded([&] { mc::CMARK2(x, y, k); });
       }},
      {"CLINE", [](Call& c) {
         const int n = c.integer();
         const std::vector<double> xy = points(c, n);
         int st = 0;
         // The status is output after this, so the CALL lines have been printed by the time it is
         // handed over.
         recorded([&] { mc::CLINE(n, xy, st); });
         c.out(st);
       }},
      {"CLINE2", [](Call& c) {
         const int n = c.integer();
         const std::vector<double> xy = points(c, n);
         int st = 0;
         recorded([&] { mc::CLINE2(n, xy, st); });
         c.out(st);
       }},
      {"CLNBAT", [](Call& c) { mc::CLNBAT(c.integer()); }},
      {"BATDRW", [](Call& c) { const int on = c.integer(); recorded([&] { mc::BATDRW(on); }); }},
      // shade tiles and coverage polygons
      {"CSHTLD", [](Call& c) {
         const std::string name = c.text();
         std::array<char, 16> field;
         // The name field has a fixed width of 16, padded with blanks and without a terminating
         // zero: a three-letter name is followed by 13 blanks.
         field.fill(' ');
         // The smaller of the two lengths keeps a long name from running past the field;
         // characters after the sixteenth are dropped.
         std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16), field.begin());
         int tile = 0;
         recorded([&] { mc::CSHTLD(field, tile); });
         c.out(tile);
       }},
      {"CSHPAL", [](Call& c) {
         const std::string cover = c.text();
         const int poly = c.integer(), row = c.integer();
         int pal = 0, arc = 0, st = 0;
         // Each step runs only if the status is still 0, so st ends up holding the first failure.
         // If the polygon table opens and the arc file does not, nothing is drawn, the polygon
         // table is still closed below and the arc status is output.
         vm::PALOPN(pal, vm::CFStr(cover), 1, 1, st);
         if (st == 0) vm::ARCOPN(arc, vm::CFStr(cover), 1, 1, st);
         if (st == 0) recorded([&] { mc::CSHPAL(pal, arc, poly, 0.0f, row, st); });
         // Closing depends on the channel number and not on the status, so a file that was opened
         // is closed after a failed draw too. The close calls do not receive st and cannot
         // overwrite it.
         if (pal > 0) vm::PALCLS(pal);
         if (arc > 0) vm::ARCCLS(arc);
         c.out(st);
       }},
      // overposting and overflow text
      {"OVPINI", [](Call&) { mc::OVPINI(); }},
      {"OVPRST", [](Call& c) {
         const int option = c.integer();
         const std::string name = c.text();
         int st = 0;
         mc::OVPRST(option, name, st);
         c.out(st);
       }},
      {"OVPTMP", [](Call& c) { int st = 0; mc::OVPTMP(st); c.out(st); }},
      {"QOVPST", [](Call& c) { c.out(mc::QOVPST()); }},
      {"OVPMRK", [](Call& c) {
         // The position is not const because it is output again after the call, so that any shift
         // the routine makes to it shows in the results.
         double x = c.num(), y = c.num();
         const float w = c.real(), h = c.real(), a = c.real();
         int st = 0;
         recorded([&] { mc::OVPMRK(x, y, w, h, a, st); });
         c.out(x);
         c.out(y);
         c.out(st);
       }},
      // OVPTXT|OVPTX2 COUNT [X] [Y]: [X] [Y] STATUS (a text polygon of 1..5
      // points in map units, moved when it is placed)
      {"OVPTXT", [](Call& c) { overposted_text(c, vp::OVPTXT); }},
      {"OVPTX2", [](Call& c) { overposted_text(c, vp::OVPTX2); }},
      {"VALOVF", [](Call& c) { c.out(mc::VALOVF(c.integer())); }},
      {"OVFTXT", [](Call& c) {
         const int id = c.integer();
         const double x = c.num(), y = c.num();
         const std::string t = c.text();
         recorded([&] { mc::OVFTXT(id, x, y, vm::CFStr(t), static_cast<int>(t.size())); });
       }},
      // symbol windows
      {"SYWOPN", [](Call& c) {
         const int kind = c.integer();
         const std::string list = c.text();
         const int mode = c.integer(), numbering = c.integer(), id = c.integer();
         int st = 0;
         // Runs without recording, so it prints no CALL lines, whereas SYWSET takes the same five
         // arguments and is recorded.
         mc::SYWOPN(kind, list, mode, numbering, id, st);
         c.out(st);
       }},
      {"SYWSET", [](Call& c) {
         const int kind = c.integer();
         const std::string list = c.text();
         const int mode = c.integer(), numbering = c.integer(), id = c.integer();
         int st = 0;
         recorded([&] { mc::SYWSET(kind, list, mode, numbering, id, st); });
         c.out(st);
       }},
      {"SYWCLS", [](Call& c) { int st = 0; mc::SYWCLS(c.integer(), st); c.out(st); }},
      {"SYWDRW", [](Call& c) { const int id = c.integer(); recorded([&] { mc::SYWDRW(id); }); }},
      {"SYWDRP", [](Call& c) {
         const double lo = c.num(), hi = c.num();
         const int id = c.integer();
         recorded([&] { mc::SYWDRP(lo, hi, id); });
       }},
      {"SYWRDR", [](Call& c) { const int kind = c.integer(); recorded([&] { mc::SYWRDR(kind); }); }},
      {"SYWMRK", [](Call& c) { const int kind = c.integer(); mc::SYWMRK(kind, c.integer()); }},
      {"SYWKUR", [](Call& c) { int n = 0; mc::SYWKUR(c.integer(), n); c.out(n); }},
      {"SYWSEL", [](Call& c) {
         const int id = c.integer(), n = c.integer();
         int st = 0;
         recorded([&] { mc::SYWSEL(id, n, st); });
         c.out(st);
       }},
      {"SYWBOX", [](Call& c) {
         const int id = c.integer(), n = c.integer();
         int st = 0;
         recorded([&] { mc::SYWBOX(id, n, st); });
         c.out(st);
       }},
      {"SYWPCK", [](Call& c) {
         const int id = c.integer();
         const double x = c.num(), y = c.num();
         // Starts at -1 and not 0, so a pick that leaves it untouched can be told apart from a
         // result of 0.
         int n = -1;
         recorded([&] { mc::SYWPCK(id, x, y, n); });
         c.out(n);
       }},
      {"SYWEXI", [](Call& c) { const int kind = c.integer(); int e = 0; mc::SYWEXI(kind, c.integer(), e); c.out(e); }},
  };
  // clang-format on
  return table;
}

// Rewrites "SYMDEF KIND N FIELD=VALUE..." into the script's own words, a
// text, a number and a text, so that the script reader takes it.
std::string symdef_words(const std::string& line) {
  std::istringstream in(line);
  std::string name, kind, n;
  // The command name matches in any letter case. A line for another command, or one without both a
  // kind and a number, is returned unchanged for the script reader to deal with.
  if (!(in >> name) || vm::base::upper(name) != "SYMDEF" || !(in >> kind >> n)) return line;
  // A kind that already begins with a quote marks a line in the reader's own form. Such a line
  // passes through as it is, so applying this function twice gives the same result as applying it
  // once.
  if (!kind.empty() && kind.front() == '"') return line;
  std::string rest, word;
  while (in >> word) rest += (rest.empty() ? "" : " ") + word;
  return "SYMDEF \"" + kind + "\" " + n + " \"" + rest + "\"";
}
