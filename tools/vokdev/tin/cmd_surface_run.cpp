// "vokdev surface run SCRIPT": the surface session's routines by their
// names, one a line, their inputs in order as in "gk run" (numbers,
// "texts", [boxes]); results and outputs are printed after the name.
#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "vmbase/ftext.hpp"
#include "voklib/surface_session.hpp"

namespace vokdev::surface_script {
namespace {

using gkscript::Call;
using gkscript::Table;

// NAME X Y: a value at a point.
template <class F>
gkscript::Routine at_point(F f) {
  return [f](Call& c) {
    const double x = c.num(), y = c.num();
    c.out(f(x, y));
  };
}
// NAME SURFACE METHOD: STATUS
template <class F>
gkscript::Routine loader(F f) {
  return [f](Call& c) {
    const std::string surface = c.text();
    const int method = c.integer();
    int st = 0;
    f(vm::CFStr(surface), method, st);
    c.out(st);
  };
}

const Table& routines() {
  // clang-format off
  static const Table table{
      {"ZRESET", [](Call&) { vok::ZRESET(); }},
      // ZINI SURFACE STYPE METHOD ZFACTOR: ZFACTOR STATUS
      {"ZINI", [](Call& c) {
         const std::string surface = c.text();
         const int kind = c.integer(), method = c.integer();
         float z = c.real();
         int st = 0;
         vok::ZINI(vm::CFStr(surface), kind, method, z, st);
         c.out(z);
         c.out(st);
       }},
      {"ZCHANG", [](Call& c) {
         const std::string surface = c.text();
         const int kind = c.integer(), method = c.integer();
         float z = c.real();
         c.out(vok::ZCHANG(vm::CFStr(surface), kind, method, z) ? 1 : 0);
       }},
      {"ZRDTIN", loader(vok::ZRDTIN)},
      {"ZOPTIN", [](Call& c) {
         int st = 0;
         vok::ZOPTIN(vm::CFStr(c.text()), st);
         c.out(st);
       }},
      {"ZRDLAT", loader(vok::ZRDLAT)},
      {"ZPRJUN", [](Call&) { vok::ZPRJUN(); }},
      {"ZEXTNT", [](Call& c) {
         const std::vector<double> b = c.numbers(4);
         const double box[4] = {b[0], b[1], b[2], b[3]};
         vok::ZEXTNT(box);
       }},
      {"ZFULEX", [](Call&) { vok::ZFULEX(); }},
      {"ZNBRON", [](Call& c) { vok::ZNBRON(c.num()); }},
      {"ZNBROF", [](Call&) { vok::ZNBROF(); }},
      {"ZSETIN", [](Call& c) {
         int st = 0;
         vok::ZSETIN(c.integer(), st);
         c.out(st);
       }},
      {"ZINT", at_point(vok::ZINT)},
      {"ZINTNB", at_point(vok::ZINTNB)},
      {"ZINTR", [](Call& c) {
         const double x = c.num(), y = c.num();
         float z = 0;
         vok::ZINTR(x, y, z);
         c.out(z);
       }},
      {"ZNEAR", at_point(vok::ZNEAR)},
      {"ZINFO", [](Call& c) { c.out(vok::ZINFO(c.integer())); }},
      {"ZVALDP", [](Call& c) {
         double v = 0;
         vok::ZVALDP(c.integer(), v);
         c.out(v);
       }},
      {"ZSURF", [](Call& c) { c.out_text(std::string(vm::CFStr(vok::ZSURF()).trimmed())); }},
      {"ZINTMP", [](Call& c) { c.out_text(std::string(vm::CFStr(vok::ZINTMP()).trimmed())); }},
      {"ZGEINI", [](Call& c) {
         int st = 0;
         vok::ZGEINI(c.num(), st);
         c.out(st);
       }},
      {"ZGEEND", [](Call&) { vok::ZGEEND(); }},
      {"ZGEDEL", [](Call&) { vok::ZGEDEL(); }},
      {"ZEND", [](Call&) { vok::ZEND(); }},
  };
  // clang-format on
  return table;
}

}  // namespace

int run(const std::string& path) { return gkscript::run_file(path, "surface run", {&routines()}); }

}  // namespace vokdev::surface_script
