// vokdev ann draw COVERAGE SUB OUT SETUP [--levels L,...] [--reading A]
//   the selected annotation of subclass SUB ("-" for none, "*" for every
//   one) drawn onto a type-2 PostScript page OUT (ANNTXT); text symbols 1
//   to 10 are made from SETUP as "vokdev text box" reads it; line symbol
//   1001 draws the leaders. --levels draws the given levels only; --reading
//   plots with the reading angle A (SANPLT), else ANNPLT is used. Map units
//   are page inches. Prints "status S".
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ann_draw.hpp"
#include "ann_page.hpp"
#include "mapcomp/current_symbols.hpp"
#include "mapcomp/mapcomp.hpp"
#include "selsys/selected_sets.hpp"
#include "text_box.hpp"
#include "vplib/anndraw/coverage_annotation.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/kernel.hpp"

namespace {

bool number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

}  // namespace

int ann_draw(const std::vector<std::string>& a) {
  if (a.size() < 5) return -2;
  std::vector<int> levels;
  double reading = 0;
  bool sanplt = false;
  for (std::size_t i = 5; i < a.size(); ++i) {
    if (a[i] == "--levels" && i + 1 < a.size()) {
      std::istringstream in(a[++i]);
      for (std::string f; std::getline(in, f, ',');) {
        double v = 0;
        if (!number(f, v)) return -2;
        levels.push_back(static_cast<int>(v));
      }
      if (levels.empty()) return -2;
    } else if (a[i] == "--reading" && i + 1 < a.size() && number(a[i + 1], reading)) {
      sanplt = true;
      ++i;
    } else {
      return -2;
    }
  }
  if (!vokdev_ann::open_postscript_page(a[3])) return 1;
  for (int n = 1; n <= 10; ++n) {
    if (!vokdev_text::symbol_from(a[4], n)) {
      std::fprintf(stderr, "vokdev ann: cannot read the set-up \"%s\"\n", a[4].c_str());
      vokdev_ann::close_postscript_page();
      return 2;
    }
  }
  vp::CTXSYM(1);
  vp::CTXSCL(1.0f);
  if (const std::string e = mc::symbol_define("LINE", 1001, "type=8 pattern-number=0"); !e.empty()) {
    std::fprintf(stderr, "vokdev ann: %s\n", e.c_str());
    vokdev_ann::close_postscript_page();
    return 1;
  }
  sel::SELINI();
  const std::string sub = a[2] == "-" ? std::string() : a[2];
  int status = 0;
  vp::ANNTXT(vm::CFStr(a[1]), vm::CFStr(sub), vm::CFStr(""), levels, sanplt ? 1 : 0, static_cast<float>(reading), 0, 0,
             {0, 0, 0}, status);
  vokdev_ann::close_postscript_page();
  std::printf("status %d\n", status);
  return status == 0 ? 0 : 1;
}
