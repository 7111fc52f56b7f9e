// The symbol routines that "vokdev map run" scripts call: the current
// symbols, their queries, drawing with them and SYMDEF, which fills the
// symbol tables:
//   SYMDEF KIND N FIELD=VALUE...
// (KIND TEXT, SHADE, MARKER or LINE; each line adds a row to symbol N).
// Every call the drawing routines make to the kernel and the line
// generators prints as "CALL NAME" and its arguments.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vmbase/text.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/line_symbols.hpp"

namespace {

using gkscript::Call;

// Runs a drawing routine with its calls recorded and prints them.
template <class F>
void recorded(F draw) {
  mc::record_calls(true);
  draw();
  for (const std::string& line : mc::recorded_calls()) std::printf("CALL %s\n", line.c_str());
  mc::record_calls(false);
}

std::vector<double> points(Call& c, int n) {
  std::vector<double> xy = c.array();
  if (xy.size() < 2 * static_cast<std::size_t>(std::abs(n))) throw std::runtime_error("fewer coordinates than points");
  return xy;
}

void extent(Call& c, void (*f)(const int&, std::array<float, 2>&, int&)) {
  std::array<float, 2> e{};
  int st = 0;
  f(c.integer(), e, st);
  c.out_array(e);
  c.out(st);
}

void exists(Call& c, void (*f)(const int&, int&)) {
  int e = 0;
  f(c.integer(), e);
  c.out(e);
}

}  // namespace

const gkscript::Table& symbol_routines() {
  // clang-format off
  static const gkscript::Table table = {
      {"SYMDEF", [](Call& c) {
         const std::string kind = c.text();
         const int n = c.integer();
         const std::string error = mc::symbol_define(kind, n, c.text());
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
      {"FNTCHK", [](Call& c) { int ok = 0; mc::FNTCHK(c.integer(), ok); c.out(ok); }},
      // drawing
      {"CPOLY", [](Call& c) {
         const std::vector<double> x = c.array(), y = c.array();
         if (x.size() != y.size()) throw std::runtime_error("x and y differ in length");
         recorded([&] { mc::CPOLY(static_cast<int>(x.size()), x.data(), y.data()); });
       }},
      {"CMARK", [](Call& c) {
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
  };
  // clang-format on
  return table;
}

// Rewrites "SYMDEF KIND N FIELD=VALUE..." into the script's own words, a
// text, a number and a text, so that the script reader takes it.
std::string symdef_words(const std::string& line) {
  std::istringstream in(line);
  std::string name, kind, n;
  if (!(in >> name) || vm::base::upper(name) != "SYMDEF" || !(in >> kind >> n)) return line;
  if (!kind.empty() && kind.front() == '"') return line;
  std::string rest, word;
  while (in >> word) rest += (rest.empty() ? "" : " ") + word;
  return "SYMDEF \"" + kind + "\" " + n + " \"" + rest + "\"";
}
