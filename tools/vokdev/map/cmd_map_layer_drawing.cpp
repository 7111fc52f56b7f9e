// The routines of "vokdev map run" that draw and list the selected features
// of library layers, list and highlight groups, and keep grouped text, with
// the group-by rules' remaining entries and the sorted-listing switch. Every
// call the drawers, listers and text routines are given prints as
// "CALL NAME" and its arguments:
//   LDWPNT "LIB1.ROADS" 0
//   GBYLST "LIB1.ROADS" 1 "" "/path/t01/roads" "CODE" 1 0 [1 3]
// (the last argument of GBYLST: the feature numbers of its bit map).
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "seldraw/group_drawing.hpp"
#include "seldraw/layer_drawing.hpp"
#include "selsys/group_by.hpp"
#include "selsys/sorted_ids.hpp"
#include "vmbase/bitmap.hpp"

namespace {

using gkscript::Call;

template <class F>
void recorded(F run) {
  mc::record_calls(true);
  run();
  for (const std::string& line : mc::recorded_calls()) std::printf("CALL %s\n", line.c_str());
  mc::record_calls(false);
}

// Route and section lines: cover, route system, then the four item names.
template <class F>
void route_lines(Call& c, F drawer) {
  const std::string cov = c.text(), rs = c.text();
  const std::string a = c.text(), b = c.text(), d = c.text(), e = c.text();
  int st = 0;
  recorded([&] { drawer(cov, rs, a, b, d, e, st); });
  c.out(st);
}

// The same through the workers, which hand back the drawer's colour flag
// and colour.
template <class F>
void route_line_worker(Call& c, F drawer) {
  const std::string cov = c.text(), rs = c.text();
  const std::string a = c.text(), b = c.text(), d = c.text(), e = c.text();
  int flag = 0, st = 0;
  std::array<std::int32_t, 3> colour{};
  recorded([&] { drawer(cov, rs, a, b, d, e, flag, colour, st); });
  c.out(flag);
  c.out_array(std::vector<int>(colour.begin(), colour.end()));
  c.out(st);
}

}  // namespace

const gkscript::Table& layer_drawing_routines() {
  // clang-format off
  static const gkscript::Table table = {
      {"LDWPNT", [](Call& c) {
         const std::string cov = c.text();
         const int opt = c.integer();
         int st = 0;
         recorded([&] { sel::LDWPNT(cov, opt, st); });
         c.out(st);
       }},
      {"LDWARC", [](Call& c) {
         const std::string cov = c.text();
         const int opt = c.integer();
         int st = 0;
         recorded([&] { sel::LDWARC(cov, opt, st); });
         c.out(st);
       }},
      {"LDWPOL", [](Call& c) {
         const std::string cov = c.text();
         int st = 0;
         recorded([&] { sel::LDWPOL(cov, st); });
         c.out(st);
       }},
      {"LDWNOD", [](Call& c) {
         const std::string cov = c.text();
         const int opt = c.integer();
         const std::string item = c.text();
         int st = 0;
         recorded([&] { sel::LDWNOD(cov, opt, item, st); });
         c.out(st);
       }},
      {"LDWREG", [](Call& c) {
         const std::string cov = c.text(), sub = c.text();
         int st = 0;
         recorded([&] { sel::LDWREG(cov, sub, st); });
         c.out(st);
       }},
      {"LDWSLN", [](Call& c) {
         route_lines(c, [](auto&&... a) { sel::LDWSLN(a...); });
       }},
      {"LDWRLN", [](Call& c) {
         route_lines(c, [](auto&&... a) { sel::LDWRLN(a...); });
       }},
      {"LANTXT", [](Call& c) {
         // cover, subclass, then text item, level count, plot choice,
         // reading angle, symbol and colour flag.
         const std::string cov = c.text(), sub = c.text();
         sel::TextValues v;
         std::snprintf(v.item.data(), v.item.size(), "%s", c.text().c_str());
         v.levels = c.integer();
         v.choice = c.integer();
         v.angle = c.real();
         v.symbol = c.integer();
         v.colour_flag = c.integer();
         int st = 0;
         recorded([&] { sel::LANTXT(cov, sub, v, st); });
         c.out(st);
       }},
      // The workers: the front ends' arguments, then out the colour flag and
      // colour the drawer leaves (the front ends drop them), and the status.
      {"LDWSLN2", [](Call& c) { route_line_worker(c, [](auto&&... a) { sel::LDWSLN2(a...); }); }},
      {"LDWRLN2", [](Call& c) { route_line_worker(c, [](auto&&... a) { sel::LDWRLN2(a...); }); }},
      {"LANTXT2", [](Call& c) {
         const std::string cov = c.text(), sub = c.text();
         sel::TextValues v;
         std::snprintf(v.item.data(), v.item.size(), "%s", c.text().c_str());
         v.levels = c.integer();
         v.choice = c.integer();
         v.angle = c.real();
         v.symbol = c.integer();
         v.colour_flag = c.integer();
         int out1 = 0, out2 = 0, st = 0;
         recorded([&] { sel::LANTXT2(cov, sub, v, out1, out2, st); });
         c.out(out1);
         c.out(out2);
         c.out(st);
       }},
      {"LLISTI", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), items = c.text();
         const int count = c.integer(), choice = c.integer();
         int listed = 0, wrote = 0, st = 0;
         recorded([&] { sel::LLISTI(cov, cls, sub, items, count, choice, listed, wrote, st); });
         c.out(listed);
         c.out(wrote);
         c.out(st);
       }},
      {"APSLST", [](Call& c) { sel::APSLST(c.integer()); }},
      {"apssekC", [](Call& c) {
         const std::string cov = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int count = 0;
         const int r = sel::apssekC(cov.c_str(), cls, sub.c_str(), &count);
         c.out(count);
         c.out(r);
       }},
      {"apsgetC", [](Call& c) {
         int f = 0;
         const int end = sel::apsgetC(&f);
         c.out(f);
         c.out(end);
       }},
      {"GBYLST", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), dataset = c.text(), items = c.text();
         const int count = c.integer(), choice = c.integer();
         int map = 0;
         vm::BITCRE(map);
         for (std::int32_t f : c.ints())
           if (f > 0) vm::BITSET(f, 1, map);
         int st = 0;
         recorded([&] { sel::GBYLST(name, cls, sub, dataset, items, count, choice, map, st); });
         vm::BITCLS(map);
         c.out(st);
       }},
      {"GBYTXT", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int st = 0;
         sel::GBYTXT(name, cls, sub, st);
         c.out(st);
       }},
      {"GBYTXA", [](Call& c) { sel::GBYTXA(c.text()); }},
      {"GBYTXQ", [](Call& c) { c.out(sel::GBYTXQ(c.integer())); }},
      {"GBYTXS", [](Call& c) {
         const int f = c.integer();
         const double x = c.num(), y = c.num();
         const std::string text = c.text();
         int st = 0;
         sel::GBYTXS(f, x, y, static_cast<int>(text.size()), text, st);
         c.out(st);
       }},
      {"GBYTXD", [](Call& c) { sel::GBYTXD(c.integer()); }},
      {"GBYTXE", [](Call&) { recorded([] { sel::GBYTXE(); }); }},
      {"GBYINI", [](Call&) { sel::GBYINI(); }},
      {"GBYCLR", [](Call&) { sel::GBYCLR(); }},
      {"gbyiniC", [](Call&) { sel::gbyiniC(); }},
      {"gbyclrC", [](Call& c) { c.out(sel::gbyclrC()); }},
      {"gbyaddC", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         c.out(sel::gbyaddC(name.c_str(), cls, sub.c_str(), item.c_str(), c.integer()));
       }},
      {"gbydelC", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         c.out(sel::gbydelC(name.c_str(), cls, c.text().c_str()));
       }},
      {"GBYGET", [](Call& c) {
         const int rule = c.integer();
         std::string name = c.text();
         int cls = c.integer();
         std::string sub = c.text();
         char nb[129], sb[129], ib[129];
         vm::FStr nf(nb, 128), sf(sb, 128), itf(ib, 128);
         nf.assign(name);
         sf.assign(sub);
         int st = 0;
         sel::GBYGET(rule, nf, cls, sf, itf, st);
         c.out_text(nf.str());
         c.out(cls);
         c.out_text(sf.str());
         c.out_text(itf.str());
         c.out(st);
       }},
      {"GBYFMT", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         char a[200], b[200], d[200];
         sel::GBYFMT(name, cls, sub, item, vm::FStr(a), vm::FStr(b), vm::FStr(d));
         c.out_text(vm::FStr(a).str());
         c.out_text(vm::FStr(b).str());
         c.out_text(vm::FStr(d).str());
       }},
      {"GBYSEL", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int mode = c.integer();
         int nsel = c.integer(), ntot = 0, st = 0;
         sel::GBYSEL(name, cls, sub, mode, nsel, ntot, st);
         c.out(nsel);
         c.out(ntot);
         c.out(st);
       }},
  };
  // clang-format on
  return table;
}
