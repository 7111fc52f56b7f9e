// The layer-scan routines of "vokdev map run" that the library table lacks:
// the by-reference layer scans, sets, keys, feature-id scans, set
// operations and selection files, the layer-set records (S_LSL_...), the
// remaining entries by value, and the drawing-state and selection-file
// odds (PLTQD2, SELWTF2, SELWTS2, gbywrtC). Texts come back without
// trailing blanks; entries by value print their pointer outputs, then their
// result.
#include <algorithm>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "map_script.hpp"
#include "mapcomp/mapcomp.hpp"
#include "selsys/group_by.hpp"
#include "selsys/layer_commands.hpp"
#include "selsys/layer_entries.hpp"
#include "selsys/layer_files.hpp"
#include "selsys/layer_keys.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/layer_sets.hpp"
#include "selsys/selection_files.hpp"

namespace {

using gkscript::Call;

std::string field(const char* p, int n) { return vm::CFStr(p, n).str(); }

// The identity of a layer's set: reference, class and subclass.
using Layer = mapscript::ClassRef;

// A by-reference routine of a layer identity and a status.
template <class F>
void layer_status(Call& c, F routine) {
  const Layer l(c);
  int st = 0;
  routine(l, st);
  c.out(st);
}

// A by-reference count of a layer identity: selected, total, status.
template <class F>
void layer_count(Call& c, F routine) {
  const Layer l(c);
  int n = 0, t = 0, st = 0;
  routine(vm::CFStr(l.name), l.cls, vm::CFStr(l.sub), n, t, st);
  c.out(n);
  c.out(t);
  c.out(st);
}

// An entry by value of a layer identity with selected and total outputs.
template <class F>
void entry_count(Call& c, F routine) {
  const Layer l(c);
  int n = 0, t = 0;
  const int r = routine(l.name.c_str(), l.cls, l.sub.c_str(), &n, &t);
  c.out(n);
  c.out(t);
  c.out(r);
}

// A by-reference set operation: layer, option value B, target, status.
template <class F>
void set_operation(Call& c, F routine) {
  const Layer l(c);
  const int b = c.integer(), target = c.integer();
  int st = 0;
  routine(vm::CFStr(l.name), l.cls, vm::CFStr(l.sub), b, target, st);
  c.out(st);
}

template <class F>
void entry_operation(Call& c, F routine) {
  const Layer l(c);
  const int b = c.integer();
  c.out(routine(l.name.c_str(), l.cls, l.sub.c_str(), b, c.integer()));
}

}  // namespace

const gkscript::Table& layer_entry_routines() {
  // clang-format off
  static const gkscript::Table table = {
      // layer scans by reference
      {"LSLINI", [](Call&) { sel::LSLINI(); }},
      {"LSLFIN", [](Call&) { sel::LSLFIN(); }},
      {"LSLSETOPT", [](Call& c) { c.out(sel::LSLSETOPT(c.integer())); }},
      {"LSLBOX", [](Call& c) {
         const std::vector<double> v = c.numbers(4);
         const double b[4] = {v[0], v[1], v[2], v[3]};
         sel::LSLBOX(b, c.integer());
       }},
      {"LSLMAPE", [](Call&) { sel::LSLMAPE(); }},
      {"LSLADD", [](Call& c) { layer_status(c, [](const Layer& l, int& st) { sel::LSLADD(l.name, l.cls, l.sub, st); }); }},
      {"LSLNXT2", [](Call& c) {
         const int all = c.integer(), any = c.integer(), build = c.integer();
         char name[256];
         int st = 0;
         sel::LSLNXT2(all, any, build, vm::FStr(name, 255), st);
         c.out_text(field(name, 255));
         c.out(st);
       }},
      {"LSLSELCPY", [](Call& c) {
         const Layer l(c);
         int st = 0;
         sel::LSLSELCPY(l.name, l.cls, l.sub, c.integer(), st);
         c.out(st);
       }},
      {"LSLSELGET", [](Call& c) {
         const Layer l(c);
         int st = 0;
         sel::LSLSELGET(l.name, l.cls, l.sub, c.integer(), st);
         c.out(st);
       }},
      {"LSLSELCLR", [](Call& c) {
         const int mode = c.integer();
         const Layer l(c);
         int st = 0;
         sel::LSLSELCLR(mode, l.name, l.cls, l.sub, c.integer(), st);
         c.out(st);
       }},
      {"LSLSELOR", [](Call& c) { set_operation(c, [](auto&&... a) { sel::LSLSELOR(a...); }); }},
      {"LSLSELAND", [](Call& c) { set_operation(c, [](auto&&... a) { sel::LSLSELAND(a...); }); }},
      {"LSLSELDIF", [](Call& c) { set_operation(c, [](auto&&... a) { sel::LSLSELDIF(a...); }); }},
      {"LSLSELXOR", [](Call& c) { set_operation(c, [](auto&&... a) { sel::LSLSELXOR(a...); }); }},
      {"LSLSELCNT", [](Call& c) { layer_count(c, [](auto&&... a) { sel::LSLSELCNT(a...); }); }},
      {"LSLSELCNTU", [](Call& c) { layer_count(c, [](auto&&... a) { sel::LSLSELCNTU(a...); }); }},
      {"LSLSELCNT2", [](Call& c) { layer_count(c, [](auto&&... a) { sel::LSLSELCNT2(a...); }); }},
      {"LSLSUBCNT", [](Call& c) { layer_count(c, [](auto&&... a) { sel::LSLSUBCNT(a...); }); }},
      {"LSLSELWTF", [](Call& c) {
         const std::string file = c.text();
         const int scope = c.integer();
         const Layer l(c);
         int st = 0;
         sel::LSLSELWTF(file, scope, l.name, l.cls, l.sub, c.integer(), st);
         c.out(st);
       }},
      {"LSLSELRDF", [](Call& c) {
         const std::string file = c.text();
         int st = 0;
         sel::LSLSELRDF(file, c.integer(), st);
         c.out(st);
       }},
      {"LSLSELRDFM", [](Call& c) {
         const std::string file = c.text();
         const int mode = c.integer(), from = c.integer();
         int st = 0;
         sel::LSLSELRDFM(file, mode, from, c.integer(), st);
         c.out(st);
       }},
      {"LSLWTLOPN", [](Call& c) { int st = 0; sel::LSLWTLOPN(c.text(), st); c.out(st); }},
      {"LSLWTLWRT", [](Call& c) {
         const Layer l(c);
         int st = 0;
         sel::LSLWTLWRT(l.name, l.cls, l.sub, c.integer(), st);
         c.out(st);
       }},
      {"LSLWTLCLS", [](Call& c) { int st = 0; sel::LSLWTLCLS(st); c.out(st); }},
      {"LSLKYS", [](Call& c) {
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         const int table_no = c.integer();
         const std::string key_item = c.text();
         const int key_set = c.integer();
         int st = 0;
         sel::LSLKYS(cls, sub, item, table_no, key_item, key_set, c.integer(), st);
         c.out(st);
       }},
      {"LSLEQS", [](Call& c) {
         const std::string e = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int st = 0;
         sel::LSLEQS(e, cls, sub, c.integer(), st);
         c.out(st);
       }},
      {"LSLTYPE", [](Call& c) { sel::LSLTYPE(c.integer()); }},
      {"LSLQSEL", [](Call& c) { c.out(sel::LSLQSEL()); }},
      {"LSLGETTILES", [](Call& c) {
         const int op = c.integer();
         const Layer l(c);
         int map = 0, st = 0;
         sel::LSLGETTILES(op, l.name, l.cls, l.sub, c.integer(), map, st);
         c.out(map);
         c.out(st);
       }},
      {"LSLCTL", [](Call& c) {
         const int op = c.integer(), value = c.integer();
         sel::LSLCTL(op, value, c.text());
       }},
      {"LSLSUBSAV", [](Call& c) { layer_status(c, [](const Layer& l, int& st) { sel::LSLSUBSAV(l.name, l.cls, l.sub, st); }); }},
      {"LSLSUBDEL", [](Call& c) { layer_status(c, [](const Layer& l, int& st) { sel::LSLSUBDEL(l.name, l.cls, l.sub, st); }); }},
      {"LSLKEYOPN", [](Call& c) {
         const Layer l(c);
         int ch = 0, st = 0;
         sel::LSLKEYOPN(l.name, l.cls, l.sub, c.integer(), ch, st);
         c.out(ch);
         c.out(st);
       }},
      {"LSLKEY", [](Call& c) {
         // reference, class, subclass, key item, take-unselected flag: the
         // scratch key table's name and the status.
         const Layer l(c);
         const std::string item = c.text();
         const int unselected = c.integer();
         char scratch[256];
         int st = 0;
         sel::LSLKEY(l.name, l.cls, l.sub, item, unselected, vm::FStr(scratch, 255), st);
         c.out_text(field(scratch, 255));
         c.out(st);
       }},
      {"LSLKEYNXT", [](Call& c) { int k = 0, st = 0; sel::LSLKEYNXT(c.integer(), k, st); c.out(k); c.out(st); }},
      {"LSLKEYADD", [](Call& c) { const int ch = c.integer(); int st = 0; sel::LSLKEYADD(ch, c.integer(), st); c.out(st); }},
      {"LSLKEYDEL", [](Call& c) { const int ch = c.integer(); int st = 0; sel::LSLKEYDEL(ch, c.integer(), st); c.out(st); }},
      {"LSLKEYEXI", [](Call& c) { const int ch = c.integer(); c.out(sel::LSLKEYEXI(ch, c.integer())); }},
      {"LSLKEYCLS", [](Call& c) { int st = 0; sel::LSLKEYCLS(c.integer(), st); c.out(st); }},
      {"LSLFIDSTA", [](Call& c) {
         const Layer l(c);
         const int option = c.integer();
         int ch = 0, st = 0;
         sel::LSLFIDSTA(l.name, l.cls, l.sub, option, c.integer(), ch, st);
         c.out(ch);
         c.out(st);
       }},
      {"LSLFIDNXT", [](Call& c) {
         int f = 0, key = 0, fresh = 0, st = 0;
         char name[256];
         sel::LSLFIDNXT(c.integer(), f, key, fresh, vm::FStr(name, 255), st);
         c.out(f);
         c.out(key);
         c.out(fresh);
         c.out_text(field(name, 255));
         c.out(st);
       }},
      {"LSLFIDEND", [](Call& c) { sel::LSLFIDEND(c.integer()); }},
      {"LSLSELLST", [](Call& c) { int st = 0; sel::LSLSELLST(c.text(), st); c.out(st); }},
      {"LSLLOCKREQ", [](Call&) { sel::LSLLOCKREQ(); }},
      {"VSREADLOCKS", [](Call& c) { int st = 0; sel::VSREADLOCKS(c.text(), st); c.out(st); }},
      // layer-set records
      {"S_LSL_Create", [](Call& c) {
         const Layer l(c);
         const int option = c.integer();
         c.out(sel::S_LSL_Create(l.name.c_str(), l.cls, l.sub.c_str(), option, c.integer()));
       }},
      {"S_LSL_Destroy", [](Call& c) { c.out(sel::S_LSL_Destroy(c.integer())); }},
      {"S_LSL_Clone", [](Call& c) { const int ix = c.integer(); c.out(sel::S_LSL_Clone(ix, c.integer())); }},
      {"S_LSL_GetUniverseSet", [](Call& c) { const int ix = c.integer(); c.out(sel::S_LSL_GetUniverseSet(ix, c.integer())); }},
      {"S_LSL_GetInverseSet", [](Call& c) { const int ix = c.integer(); c.out(sel::S_LSL_GetInverseSet(ix, c.integer())); }},
      {"S_LSL_CountUniverseSet", [](Call& c) { const int ix = c.integer(); c.out(sel::S_LSL_CountUniverseSet(ix, c.integer())); }},
      {"S_LSL_Keys2FID", [](Call& c) {
         const int ix = c.integer(), ch = c.integer(), map = c.integer();
         c.out(sel::S_LSL_Keys2FID(ix, ch, map, c.integer()));
       }},
      {"S_LSL_FID2Keys", [](Call& c) {
         const int ix = c.integer(), ch = c.integer(), map = c.integer(), bits = c.integer(), count = c.integer();
         c.out(sel::S_LSL_FID2Keys(ix, ch, map, bits, count, c.integer()));
       }},
      {"S_LSL_GetTiles", [](Call& c) {
         const int ix = c.integer(), ch = c.integer(), count = c.integer();
         c.out(sel::S_LSL_GetTiles(ix, ch, count, c.integer()));
       }},
      {"S_LSL_GetAllKeysInTile", [](Call& c) {
         const int ix = c.integer(), ch = c.integer(), keys = c.integer();
         c.out(sel::S_LSL_GetAllKeysInTile(ix, ch, keys, c.integer()));
       }},
      {"lsltabopnC", [](Call& c) {
         const std::string name = c.text();
         int lock = 0;
         const int r = sel::lsltabopnC(name.c_str(), c.integer(), &lock);
         c.out(lock);
         c.out(r);
       }},
      {"lsltabclsC", [](Call& c) { const int ix = c.integer(); sel::lsltabclsC(ix, c.integer()); }},
      // the remaining entries by value
      {"lslmapeC", [](Call&) { sel::lslmapeC(); }},
      {"lslkysC", [](Call& c) {
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         const int table_no = c.integer();
         const std::string key_item = c.text();
         const int key_set = c.integer();
         c.out(sel::lslkysC(cls, sub.c_str(), item.c_str(), table_no, key_item.c_str(), key_set, c.integer()));
       }},
      {"lslfidfinC", [](Call&) { sel::lslfidfinC(); }},
      {"lslwtl_openC", [](Call& c) { c.out(sel::lslwtl_openC(c.text().c_str())); }},
      {"lslwtl_writeC", [](Call& c) {
         const Layer l(c);
         c.out(sel::lslwtl_writeC(l.name.c_str(), l.cls, l.sub.c_str(), c.integer()));
       }},
      {"lslwtl_closeC", [](Call& c) { c.out(sel::lslwtl_closeC()); }},
      {"lslselrdfmC", [](Call& c) {
         const std::string file = c.text();
         const int mode = c.integer(), from = c.integer();
         c.out(sel::lslselrdfmC(file.c_str(), mode, from, c.integer()));
       }},
      {"S_LSL_ReadR", [](Call& c) {
         const int ch = c.integer(), rec = c.integer(), mode = c.integer(), filter = c.integer(), from = c.integer();
         c.out(sel::S_LSL_ReadR(ch, rec, mode, filter, from, c.integer()));
       }},
      {"lslentwrC", [](Call& c) {
         const int ch = c.integer(), rec = c.integer();
         c.out(sel::lslentwrC(ch, rec, c.integer()));
       }},
      {"lslselgetC", [](Call& c) {
         const Layer l(c);
         c.out(sel::lslselgetC(l.name.c_str(), l.cls, l.sub.c_str(), c.integer()));
       }},
      {"lslselorC", [](Call& c) { entry_operation(c, [](auto&&... a) { return sel::lslselorC(a...); }); }},
      {"lslselandC", [](Call& c) { entry_operation(c, [](auto&&... a) { return sel::lslselandC(a...); }); }},
      {"lslseldifC", [](Call& c) { entry_operation(c, [](auto&&... a) { return sel::lslseldifC(a...); }); }},
      {"lslselxorC", [](Call& c) { entry_operation(c, [](auto&&... a) { return sel::lslselxorC(a...); }); }},
      {"lslselcntvC", [](Call& c) {
         const Layer l(c);
         int n = 0, t = 0;
         sel::lslselcntvC(l.name.c_str(), l.cls, l.sub.c_str(), &n, &t);
         c.out(n);
         c.out(t);
       }},
      {"lslselcntuC", [](Call& c) { entry_count(c, [](auto&&... a) { return sel::lslselcntuC(a...); }); }},
      {"lslsubcntC", [](Call& c) { entry_count(c, [](auto&&... a) { return sel::lslsubcntC(a...); }); }},
      {"lslsubsavC", [](Call& c) { const Layer l(c); c.out(sel::lslsubsavC(l.name.c_str(), l.cls, l.sub.c_str())); }},
      {"lslsubdelC", [](Call& c) { const Layer l(c); c.out(sel::lslsubdelC(l.name.c_str(), l.cls, l.sub.c_str())); }},
      {"lslgettilesC", [](Call& c) {
         const int op = c.integer();
         const Layer l(c);
         c.out(sel::lslgettilesC(op, l.name.c_str(), l.cls, l.sub.c_str(), c.integer()));
       }},
      // drawing state and selection files
      {"PLTQD2", [](Call& c) { int d = 0; mc::PLTQD2(d); c.out(d); }},
      {"SELWTF2", [](Call& c) {
         const std::string file = c.text();
         const Layer l(c);
         sel::SELWTF2(file, l.name, l.cls, l.sub);
       }},
      {"SELWTS2", [](Call& c) {
         const std::string file = c.text();
         const Layer l(c);
         sel::SELWTS2(file, l.name, l.cls, l.sub);
       }},
      {"gbywrtC", [](Call& c) { sel::gbywrtC(c.integer()); }},
  };
  // clang-format on
  return table;
}
