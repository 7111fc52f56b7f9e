// The text symbol table:
//   vokdev ctx SCRIPT
//       runs a script of text symbol calls, one a line:
//         define N          symbol N as a copy of a template symbol of font 0
//         copy F T          "status S"
//         del N | fix | sym N | aln N | pre P
//         scratch           "status S number N"
//         set angle V | set gap C L | set spacing M
//         num V             "text "T"" (the number at the precision)
//         get CODE          "value V" (the query by code, %g)
//         slots             "count C", then "sym N slot S" per defined symbol
//       Blank lines and lines starting with "#" are skipped.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vokdev.hpp"
#include "vplib/ctxsys/ctxsys.hpp"

namespace {

int bad(int line, const std::string& text) {
  std::fprintf(stderr, "vokdev ctx: line %d: cannot read \"%s\"\n", line, text.c_str());
  return 1;
}

int ctx(const std::vector<std::string>& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vokdev ctx SCRIPT\n");
    return 2;
  }
  std::ifstream in(a[0]);
  if (!in) {
    std::fprintf(stderr, "vokdev ctx: cannot open %s\n", a[0].c_str());
    return 1;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string op;
    if (!(words >> op) || op[0] == '#') continue;
    int i = 0, j = 0, status = 0;
    float f = 0, g = 0;
    double d = 0;
    if (op == "define" && words >> i) {
      vp::ctx_define_template(i, status);
    } else if (op == "copy" && words >> i >> j) {
      vp::CTXCPY(i, j, status);
      std::printf("status %d\n", status);
    } else if (op == "del" && words >> i) {
      vp::CTXDEL(i);
    } else if (op == "fix") {
      vp::CTXFIX();
    } else if (op == "scratch") {
      vp::CTXSCR(i, status);
      std::printf("status %d number %d\n", status, status == 0 ? i : 0);
    } else if (op == "sym" && words >> i) {
      vp::CTXSYM(i);
    } else if (op == "aln" && words >> i) {
      vp::CTXALN(i);
    } else if (op == "pre" && words >> i) {
      vp::CTXPRE(i);
    } else if (op == "set") {
      std::string what;
      words >> what;
      if (what == "angle" && words >> f) vp::CTXANG(f);
      else if (what == "gap" && words >> f >> g) vp::CTXGAP(f, g);
      else if (what == "spacing" && words >> i) vp::CTXSPA(i);
      else return bad(number, line);
    } else if (op == "num" && words >> d) {
      char text[32];
      vp::CTXNUM(d, text);
      std::printf("text \"%s\"\n", vm::FStr(text).str().c_str());
    } else if (op == "get" && words >> i) {
      std::printf("value %g\n", vp::VALCTX(i));
    } else if (op == "slots") {
      const vp::CtxCmn& t = vp::ctxcmn;
      std::printf("count %d\n", t.slots);
      for (int n = 1; n <= vp::kTextSymbols; ++n)
        if (t.slot_of[static_cast<std::size_t>(n)] > 0)
          std::printf("sym %d slot %d\n", n, t.slot_of[static_cast<std::size_t>(n)]);
    } else {
      return bad(number, line);
    }
  }
  return 0;
}

}  // namespace

VOKDEV_COMMAND("ctx", ctx, "SCRIPT");
