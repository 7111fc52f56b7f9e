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
//       or a routine by its name with its arguments in order:
//         CTXTRU C1 C2 C3 | CTXGCL ("colour C1 C2 C3") | CTXANG A | CTXGAP C L
//         CTXSPA M | CTXALN O | CTXDEL N | CTXCPY F T | CTXSCR | CTXFIX
//         CTXPRE P | CTXNUM V | CTEXT COUNT "TEXT" | CNUMBR V | CTXSYM N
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

// A routine by its name; false for another word or a line it cannot read.
bool run_routine(const std::string& op, std::istringstream& words) {
  int i = 0, j = 0, status = 0;
  float f = 0, g = 0;
  double d = 0;
  if (op == "CTXTRU" && words >> i >> j >> status) {
    vp::CTXTRU(vp::TextColour{i, j, status});
  } else if (op == "CTXGCL") {
    vp::TextColour c{};
    vp::CTXGCL(c);
    std::printf("colour %d %d %d\n", c[0], c[1], c[2]);
  } else if (op == "CTXANG" && words >> f) {
    vp::CTXANG(f);
  } else if (op == "CTXGAP" && words >> f >> g) {
    vp::CTXGAP(f, g);
  } else if (op == "CTXSPA" && words >> i) {
    vp::CTXSPA(i);
  } else if (op == "CTXALN" && words >> i) {
    vp::CTXALN(i);
  } else if (op == "CTXDEL" && words >> i) {
    vp::CTXDEL(i);
  } else if (op == "CTXCPY" && words >> i >> j) {
    vp::CTXCPY(i, j, status);
    std::printf("status %d\n", status);
  } else if (op == "CTXSCR") {
    vp::CTXSCR(i, status);
    std::printf("status %d number %d\n", status, status == 0 ? i : 0);
  } else if (op == "CTXFIX") {
    vp::CTXFIX();
  } else if (op == "CTXPRE" && words >> i) {
    vp::CTXPRE(i);
  } else if (op == "CTXNUM" && words >> d) {
    char text[32];
    vp::CTXNUM(d, text);
    std::printf("text \"%s\"\n", vm::FStr(text).str().c_str());
  } else if (op == "CTEXT" && words >> i) {
    // the text in quotes; COUNT no more than its characters
    std::string rest;
    std::getline(words, rest);
    const std::size_t open = rest.find('"'), close = rest.rfind('"');
    if (open == std::string::npos || close == open || i < 0) return false;
    const std::string text = rest.substr(open + 1, close - open - 1);
    if (static_cast<std::size_t>(i) > text.size()) return false;
    vp::CTEXT(i, vm::CFStr(text.c_str(), static_cast<int>(text.size())));
  } else if (op == "CNUMBR" && words >> i) {
    vp::CNUMBR(i);
  } else if (op == "CTXSYM" && words >> i) {
    vp::CTXSYM(i);
  } else {
    return false;
  }
  return true;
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
    if (run_routine(op, words)) {
      continue;
    } else if (op == "define" && words >> i) {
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
