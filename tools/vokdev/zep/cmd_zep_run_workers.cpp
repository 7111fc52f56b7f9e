// "vokdev zep run --routines SCRIPT": the function library's workers, the
// option parsers of the dataset, item and listing functions and their
// workers by their names (zep_run.hpp). Every worker prints its result
// text and its status.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "zep/choosers.hpp"
#include "zep/functions.hpp"
#include "zep/services.hpp"
#include "zep/workers.hpp"
#include "zep_run.hpp"

namespace vokdev::zep_script {
namespace {

constexpr int kResult = 1025;

// A worker's result field: its text, then its status.
void out_result(Call& c, const std::string& r, int len, int st) {
  c.out_text(r.substr(0, static_cast<std::size_t>(std::clamp(len, 0, kResult))));
  c.out(st);
}

using One = void (*)(vm::CFStr, vm::FStr, int&, int&);
using Two = void (*)(vm::CFStr, vm::CFStr, vm::FStr, int&, int&);

// NAME "TEXT": RESULT STATUS
Routine one_text_worker(One f) {
  return [f](Call& c) {
    const std::string a = c.text();
    std::string r = field(kResult);
    int len = 0, st = 0;
    f(a, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
}
// An optional word of a worker: one blank when left out.
std::string optional_text(Call& c) { return c.next_is_text() ? c.text() : std::string(" "); }

void add_workers(Table& t) {
  for (auto [n, f] : std::initializer_list<std::pair<const char*, One>>{{"FUNRND", zep::FUNRND},
                                                                        {"FUNTRU", zep::FUNTRU},
                                                                        {"FUNANR", zep::FUNANR},
                                                                        {"FUNTYP", zep::FUNTYP},
                                                                        {"FUNLOC", zep::FUNLOC},
                                                                        {"FUNUPC", zep::FUNUPC},
                                                                        {"FUNDIR", zep::FUNDIR}})
    t[n] = one_text_worker(f);
  t["FUNCLC"] = one_text_worker([](vm::CFStr e, vm::FStr r, int& l, int& s) { zep::FUNCLC(e, r, l, s); });
  t["FUNMOD"] = [](Call& c) {
    const std::string a = c.text(), b = c.text();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNMOD(a, b, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // FUNMT2 KIND "FIRST" "SECOND"
  t["FUNMT2"] = [](Call& c) {
    const int kind = c.integer();
    const std::string a = c.text(), b = c.text();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNMT2(kind, a, b, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // FUNXY2 KIND "X1" "Y1" "X2" "Y2"
  t["FUNXY2"] = [](Call& c) {
    const int kind = c.integer();
    const std::vector<std::string> args = rest_texts(c);
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNXY2(kind, args, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // FUNTRM "TEXT" SIDE "CHARACTER"
  t["FUNTRM"] = [](Call& c) {
    const std::string text = c.text();
    const int side = c.integer();
    const std::string ch = optional_text(c);
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNTRM(text, side, ch, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  t["FUNDAT"] = [](Call& c) {
    const int form = c.integer();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNDAT(form, vm::FStr(r, kResult), kResult, len, st);
    out_result(c, r, len, st);
  };
  // FUNRSP "PROMPT" "DEFAULT" ECHO
  t["FUNRSP"] = [](Call& c) {
    const std::string p = c.text(), d = c.text();
    const int echo = c.integer();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNRSP(p, d, echo, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  t["FUNGCH"] = [](Call& c) {
    const std::string p = c.text(), d = c.text();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNGCH(p, d, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // FUNUNQ "TEXT" LIMIT: RESULT STATUS
  t["FUNUNQ"] = [](Call& c) {
    const std::string text = c.text();
    const int limit = std::clamp(c.integer(), 0, kResult);
    std::string r = field(kResult);
    int len = limit, st = 0;
    zep::FUNUNQ(text, static_cast<int>(text.size()), vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // zep_quote "TEXT": RESULT STATUS
  t["zep_quote"] = [](Call& c) {
    int st = 0;
    const std::string r = zep::zep_quote(c.text(), kResult, st);
    c.out_text(r);
    c.out(st);
  };
  // ZEPREX KIND: EXTENSION LENGTH
  t["ZEPREX"] = [](Call& c) {
    std::string e = field(8);
    int len = 0;
    zep::ZEPREX(vm::FStr(e, 8), len, c.integer());
    c.out_text(trimmed(e));
    c.out(len);
  };
  // ZEPUOP "FILE" MODE: RESULT STATUS
  t["ZEPUOP"] = [](Call& c) {
    const std::string file = c.text();
    const int mode = c.integer();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::ZEPUOP(file, mode, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  t["ZEPUFL"] = plain(zep::ZEPUFL);
  // zep_unit_reopen UNIT: STATUS
  t["zep_unit_reopen"] = int_in_out(zep::zep_unit_reopen);
  // FUNENT COUNT "NAME" ["OPTION1" ["OPTION2"]], COUNT the number of
  // arguments given
  t["FUNENT"] = [](Call& c) {
    const int count = c.integer();
    const std::string name = c.text();
    const std::string o1 = optional_text(c), o2 = optional_text(c);
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNENT(name, count, o1, o2, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  t["FUNPTH"] = [](Call& c) {
    const int count = c.integer();
    const std::string name = c.text();
    const std::string o = optional_text(c);
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNPTH(name, count, o, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // FUNCOP COUNT "FROM" "TO" ["OPTION"] (FUNJOIN, FUNREN the same)
  using Pair = void (*)(vm::CFStr, vm::CFStr, const int&, vm::CFStr, vm::FStr, int&, int&);
  for (auto [n, f] : std::initializer_list<std::pair<const char*, Pair>>{
           {"FUNCOP", zep::FUNCOP}, {"FUNJOIN", zep::FUNJOIN}, {"FUNREN", zep::FUNREN}})
    t[n] = [f](Call& c) {
      const int count = c.integer();
      const std::string a = c.text(), b = c.text();
      const std::string o = optional_text(c);
      std::string r = field(kResult);
      int len = 0, st = 0;
      f(a, b, count, o, vm::FStr(r, kResult), len, st);
      out_result(c, r, len, st);
    };
  t["FUNSCR"] = [](Call& c) {
    const std::vector<std::string> args = rest_texts(c);
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNSCR(args, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  t["FUNSOR"] = [](Call& c) {
    const std::vector<std::string> args = rest_texts(c);
    std::string r;
    int st = 0;
    zep::FUNSOR(args, r, st);
    c.out_text(r);
    c.out(st);
  };
  t["FUNSORTLIST"] = status_only(zep::FUNSORTLIST);
  t["FUNTSK"] = [](Call& c) {
    const std::string p = c.text(), a = c.text();
    std::string r = field(kResult);
    int len = 0, st = 0;
    zep::FUNTSK(p, a, vm::FStr(r, kResult), len, st);
    out_result(c, r, len, st);
  };
  // EXISTS: FUNAEX "ARG"...: STATUS NAME SECOND KIND SUB, then FUNEXI
  // "NAME" "SECOND" KIND SUB: FOUND
  t["FUNAEX"] = [](Call& c) {
    const std::vector<std::string> args = rest_texts(c);
    std::string name, second;
    int kind = 0, sub = 0, st = 0;
    zep::FUNAEX(args, name, second, kind, sub, st);
    c.out(st);
    c.out_text(name);
    c.out_text(second);
    c.out(kind);
    c.out(sub);
  };
  t["FUNEXI"] = [](Call& c) {
    const std::string name = c.text(), second = c.text();
    const int kind = c.integer(), sub = c.integer();
    int found = 0;
    zep::FUNEXI(name, second, kind, sub, found);
    c.out(found);
  };
}

// The option parsers of the dataset, item, listing and ITEMINFO functions
// keep what they parsed for the worker or chooser on a later line.
template <class O, void (*P)(std::span<const std::string>, O&, int&)>
Routine parse_into() {
  return [](Call& c) {
    const std::vector<std::string> args = rest_texts(c);
    O o;
    int st = 0;
    P(args, o, st);
    kept_options<O>() = o;
    c.out(st);
  };
}
template <class O, void (*W)(const O&, std::string&, int&)>
Routine work_on() {
  return [](Call& c) {
    std::string r;
    int st = 0;
    W(kept_options<O>(), r, st);
    c.out_text(r);
    c.out(st);
  };
}

void add_parsers(Table& t) {
  t["FUNACV"] = parse_into<zep::DatasetOptions, zep::FUNACV>();
  t["FUNATN"] = parse_into<zep::DatasetOptions, zep::FUNATN>();
  t["FUNAGR"] = parse_into<zep::DatasetOptions, zep::FUNAGR>();
  t["FUNASK"] = parse_into<zep::DatasetOptions, zep::FUNASK>();
  t["FUNAIM"] = parse_into<zep::DatasetOptions, zep::FUNAIM>();
  t["FUNCOV"] = work_on<zep::DatasetOptions, zep::FUNCOV>();
  t["FUNAIT"] = parse_into<zep::ItemOptions, zep::FUNAIT>();
  t["FUNITM"] = work_on<zep::ItemOptions, zep::FUNITM>();
  // FUNITL "FILE": the items of the options parsed last
  t["FUNITL"] = [](Call& c) {
    const std::string file = c.text();
    std::string r;
    int st = 0;
    zep::FUNITL(kept_options<zep::ItemOptions>(), file, r, st);
    c.out_text(r);
    c.out(st);
  };
  t["FUNAFS"] = parse_into<zep::ListArgs, zep::FUNAFS>();
  t["FUNFLS"] = work_on<zep::ListArgs, zep::FUNFLS>();
  t["FUNALF"] = parse_into<zep::ListArgs, zep::FUNALF>();
  t["FUNLSF"] = work_on<zep::ListArgs, zep::FUNLSF>();
  t["FUNAII"] = parse_into<zep::ItemInfoArgs, zep::FUNAII>();
  t["FUNITI"] = work_on<zep::ItemInfoArgs, zep::FUNITI>();
  // FUNLUN "FILE": LISTUNIQUE over the GETUNIQUE options parsed last (FUNAUN)
  t["FUNLUN"] = [](Call& c) {
    const std::string file = c.text();
    std::string r;
    int st = 0;
    zep::FUNLUN(kept_options<zep::UniqueOptions>(), file, r, st);
    c.out_text(r);
    c.out(st);
  };
}

}  // namespace

void add_worker_routines(Table& t) {
  add_workers(t);
  add_parsers(t);
}

}  // namespace vokdev::zep_script
