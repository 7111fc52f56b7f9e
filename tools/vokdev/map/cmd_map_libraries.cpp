// The map-library routines that "vokdev map run" scripts call: libraries,
// layer references, tile scans, key lists, cross-tile index channels, layer
// scans with their selection sets, key scans and feature-id scans, layer
// selection commands and files, library-wide selection and group-by rules.
// Routines by reference keep their upper-case names; the entries by value
// their own (liballC, libstaC, ...). VOKHOME names the installation whose
// "maplibs" workspace holds the catalog LIBRARIES.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "selsys/cross_tile.hpp"
#include "selsys/group_by.hpp"
#include "selsys/key_file_selection.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/layer_commands.hpp"
#include "selsys/layer_entries.hpp"
#include "selsys/layer_files.hpp"
#include "selsys/layer_keys.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/layer_sets.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/tile_scans.hpp"

namespace {

using gkscript::Call;

std::string field(const char* p, int n) { return vm::CFStr(p, n).str(); }

}  // namespace

void routines_from_libini(gkscript::Table& into) {
  // clang-format off
  into.insert({
      {"LIBINI", [](Call&) { sel::LIBINI(); }},
      {"LIBFIN", [](Call&) { sel::LIBFIN(); }},
      {"libiniC", [](Call&) { sel::libiniC(); }},
      {"libfinC", [](Call&) { sel::libfinC(); }},
      {"LIBALL", [](Call& c) {
         const std::string name = c.text();
         const vm::CFStr names[1] = {vm::CFStr(name)};
         int st = 0;
         sel::LIBALL(names, 1, st);
         c.out(st);
       }},
      {"liballC", [](Call& c) { c.out(sel::liballC(c.text().c_str())); }},
      {"LIBCLS", [](Call& c) {
         const std::string name = c.text();
         const vm::CFStr names[1] = {vm::CFStr(name)};
         int st = 0;
         sel::LIBCLS(names, name.empty() ? 0 : 1, st);
         c.out(st);
       }},
      {"libclsC", [](Call& c) { c.out(sel::libclsC(c.text().c_str())); }},
      {"LIBPRS", [](Call& c) {
         const std::string ref = c.text();
         char db[32], lib[32], layer[32];
         int slot = 0, st = 0;
         sel::LIBPRS(ref, slot, db, lib, layer, c.integer(), st);
         c.out(slot);
         c.out_text(field(db, 32));
         c.out_text(field(lib, 32));
         c.out_text(field(layer, 32));
         c.out(st);
       }},
      {"libprsC", [](Call& c) {
         const std::string ref = c.text();
         char db[33], lib[33], layer[33];
         int slot = 0;
         const int st = sel::libprsC(ref.c_str(), &slot, db, lib, layer, c.integer());
         c.out(slot);
         c.out_text(db);
         c.out_text(lib);
         c.out_text(layer);
         c.out(st);
       }},
      {"LIBVAL", [](Call& c) {
         char text[256] = {};
         int value = 0;
         vm::FStr(text, 255).blank();
         sel::LIBVAL(c.integer(), value, vm::FStr(text, 255));
         c.out(value);
         c.out_text(field(text, 255));
       }},
      {"libvalC", [](Call& c) {
         char text[256];
         int value = 0;
         sel::libvalC(c.integer(), &value, text);
         c.out(value);
       }},
      {"LIBSTA", [](Call& c) {
         int st = 0;
         sel::LIBSTA(c.text(), st);
         c.out(st);
       }},
      {"libstaC", [](Call& c) { c.out(sel::libstaC(c.text().c_str())); }},
      {"LIBNXT", [](Call& c) {
         const int all = c.integer();
         const int any = c.integer();
         char name[256];
         int st = 0;
         sel::LIBNXT(all, any, vm::FStr(name, 256), st);
         c.out_text(field(name, 256));
         c.out(st);
       }},
      {"libnxtC", [](Call& c) {
         const int all = c.integer();
         const int any = c.integer();
         char name[256];
         const int st = sel::libnxtC(all, any, name);
         c.out_text(name);
         c.out(st);
       }},
      {"LIBEND", [](Call&) { sel::LIBEND(); }},
      {"libendC", [](Call&) { sel::libendC(); }},
      {"LIBEQS", [](Call& c) {
         const std::string expr = c.text();
         const int cls = c.integer();
         int st = 0;
         sel::LIBEQS(expr, cls, c.text(), st);
         c.out(st);
       }},
      {"LIBBXS", [](Call& c) {
         double b[4];
         const std::vector<double> v = c.numbers(4);
         std::copy(v.begin(), v.end(), b);
         sel::LIBBXS(b);
       }},
      {"QLIBSL", [](Call& c) { c.out(sel::QLIBSL() ? 1 : 0); }},
      {"qlibslC", [](Call& c) { c.out(sel::qlibslC()); }},
      {"KEYLIST_Create", [](Call& c) { c.out(sel::KEYLIST_Create()); }},
      {"KEYLIST_Destroy", [](Call& c) { c.out(sel::KEYLIST_Destroy(c.integer())); }},
      {"KEYLIST_DestroyAll", [](Call&) { sel::KEYLIST_DestroyAll(); }},
      {"KEYLIST_AddKey", [](Call& c) { const int ch = c.integer(); c.out(sel::KEYLIST_AddKey(ch, c.integer())); }},
      {"KEYLIST_DeleteKey", [](Call& c) { const int ch = c.integer(); c.out(sel::KEYLIST_DeleteKey(ch, c.integer())); }},
      {"KEYLIST_Inverse", [](Call& c) { c.out(sel::KEYLIST_Inverse(c.integer())); }},
      {"KEYLIST_Universe", [](Call& c) { c.out(sel::KEYLIST_Universe(c.integer())); }},
      {"KEYLIST_Count", [](Call& c) { c.out(sel::KEYLIST_Count(c.integer())); }},
      {"KEYLIST_Union", [](Call& c) { const int a = c.integer(); c.out(sel::KEYLIST_Union(a, c.integer())); }},
      {"KEYLIST_Intersect", [](Call& c) { const int a = c.integer(); c.out(sel::KEYLIST_Intersect(a, c.integer())); }},
      {"KEYLIST_Diff", [](Call& c) { const int a = c.integer(); c.out(sel::KEYLIST_Diff(a, c.integer())); }},
      {"KEYLIST_SymDiff", [](Call& c) { const int a = c.integer(); c.out(sel::KEYLIST_SymDiff(a, c.integer())); }},
      // The keys of a list in ascending order (complemented: negated).
      {"KEYLIST_Keys", [](Call& c) {
         const int ch = c.integer();
         std::vector<int> keys;
         if (!sel::KEYLIST_IsUniverse(ch)) {
           sel::KEYLIST_Open(ch);
           for (int k = 0; sel::KEYLIST_Next(ch, k) == 0;) keys.push_back(k);
           sel::KEYLIST_Close(ch);
         }
         c.out(sel::KEYLIST_IsUniverse(ch));
         c.out_array(keys);
       }},
      {"ctiopnC", [](Call& c) {
         const std::string layer = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const std::string item = c.text();
         const int access = c.integer();
         c.out(sel::ctiopnC(layer.c_str(), cls, sub.c_str(), item.c_str(), access, c.integer()));
       }},
      {"ctiseekC", [](Call& c) {
         const int ch = c.integer();
         const double v = c.num();
         const std::string t = c.text();
         c.out(sel::ctiseekC(ch, v, t.c_str(), c.integer()));
       }},
      {"ctinextC", [](Call& c) {
         double v = 0;
         char text[129];
         int rec = 0;
         const int r = sel::ctinextC(c.integer(), &v, text, &rec);
         c.out(r);
         c.out(v);
         c.out(rec);
       }},
      {"cticlsC", [](Call& c) { sel::cticlsC(c.integer()); }},
      {"lsliniC", [](Call&) { sel::lsliniC(); }},
      {"lslfinC", [](Call&) { sel::lslfinC(); }},
      {"lslsta1C", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         c.out(sel::lslsta1C(ref.c_str(), cls, c.text().c_str()));
       }},
      {"lslstaC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::lslstaC(ref.c_str(), cls, sub.c_str(), c.integer()));
       }},
      {"lslsta_addC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         c.out(sel::lslsta_addC(ref.c_str(), cls, c.text().c_str()));
       }},
      {"lslnxtC", [](Call& c) {
         char name[256];
         const int st = sel::lslnxtC(name);
         c.out_text(name);
         c.out(st);
       }},
      {"lslnxt_optC", [](Call& c) {
         const int all = c.integer();
         const int any = c.integer();
         const int build = c.integer();
         char name[256];
         const int st = sel::lslnxt_optC(all, any, build, name);
         c.out_text(name);
         c.out(st);
       }},
      {"lslendC", [](Call&) { sel::lslendC(); }},
      {"lslctlC", [](Call& c) { const int op = c.integer(); sel::lslctlC(op, c.integer(), ""); }},
      {"lsltypeC", [](Call& c) { sel::lsltypeC(c.integer()); }},
      {"lslboxC", [](Call& c) {
         double box[4];
         const std::vector<double> v = c.numbers(4);
         std::copy(v.begin(), v.end(), box);
         sel::lslboxC(box, c.integer());
       }},
      {"lsleqsC", [](Call& c) {
         const std::string e = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::lsleqsC(e.c_str(), cls, sub.c_str(), c.integer()));
       }},
      {"lslqselC", [](Call& c) { c.out(sel::lslqselC()); }},
      {"lslsetoptC", [](Call& c) { c.out(sel::lslsetoptC(c.integer())); }},
      {"lsllockreqC", [](Call&) { sel::lsllockreqC(); }},
      {"lslsetlockmodeC", [](Call& c) { const std::string r = c.text(); c.out(sel::lslsetlockmodeC(r.c_str(), c.integer())); }},
      {"lslqlockmodeC", [](Call& c) { c.out(sel::lslqlockmodeC(c.text().c_str())); }},
      {"lslsetkeysC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int option = c.integer();
         const int keys = c.integer();
         c.out(sel::lslsetkeysC(ref.c_str(), cls, sub.c_str(), option, keys, c.integer()));
       }},
  });
  // clang-format on
}

void routines_from_s_lsl_find(gkscript::Table& into) {
  // clang-format off
  into.insert({
      // The set of a name, class, subclass and option: its index, count and
      // stored keys (a complement's negated).
      {"S_LSL_Find", [](Call& c) {
         const std::string name = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int ix = sel::S_LSL_Find(name.c_str(), cls, sub.c_str(), c.integer());
         const sel::LayerSelection* s = sel::layer_set(ix);
         std::vector<int> keys;
         if (s && s->count != -1 && !s->key_scan) {
           sel::KEYLIST_Open(s->keys);
           for (int k = 0; sel::KEYLIST_Next(s->keys, k) == 0 && k != 0;) keys.push_back(k);
           sel::KEYLIST_Close(s->keys);
         }
         c.out(ix);
         c.out(s ? s->count : 0);
         c.out_array(keys);
       }},
      {"lslkeyopnC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::lslkeyopnC(ref.c_str(), cls, sub.c_str(), c.integer()));
       }},
      {"lslkeyfirstC", [](Call& c) { int k = 0; const int st = sel::lslkeyfirstC(c.integer(), &k); c.out(k); c.out(st); }},
      {"lslkeynxtC", [](Call& c) { int k = 0; const int st = sel::lslkeynxtC(c.integer(), &k); c.out(k); c.out(st); }},
      {"lslkeyaddC", [](Call& c) { const int ch = c.integer(); c.out(sel::lslkeyaddC(ch, c.integer())); }},
      {"lslkeydelC", [](Call& c) { const int ch = c.integer(); c.out(sel::lslkeydelC(ch, c.integer())); }},
      {"lslkeyexiC", [](Call& c) { const int ch = c.integer(); c.out(sel::lslkeyexiC(ch, c.integer())); }},
      {"lslkeyclsC", [](Call& c) { c.out(sel::lslkeyclsC(c.integer())); }},
      {"lslfidstaC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int option = c.integer();
         c.out(sel::lslfidstaC(ref.c_str(), cls, sub.c_str(), option, c.integer()));
       }},
      {"lslfidnxtC", [](Call& c) {
         int fid = 0, key = 0, fresh = 0;
         char name[256];
         const int st = sel::lslfidnxtC(c.integer(), &fid, &key, &fresh, name);
         c.out(fid);
         c.out(key);
         c.out(fresh);
         c.out_text(name);
         c.out(st);
       }},
      {"lslfidendC", [](Call& c) { sel::lslfidendC(c.integer()); }},
      {"LSLSTA", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int st = 0;
         sel::LSLSTA(ref, cls, sub, st);
         c.out(st);
       }},
      {"LSLNXT", [](Call& c) {
         char name[256];
         int st = 0;
         sel::LSLNXT(vm::FStr(name, 255), st);
         c.out_text(field(name, 255));
         c.out(st);
       }},
      {"LSLEND", [](Call&) { sel::LSLEND(); }},
      {"LEQSEL", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int mode = c.integer();
         const std::string expr = c.text();
         int st = 0;
         sel::LEQSEL(ref, cls, sub, mode, expr, st);
         c.out(st);
       }},
      {"GBYADD", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const std::string item = c.text();
         const int apply = c.integer();
         int st = 0;
         sel::GBYADD(ref, cls, sub, item, apply, st);
         c.out(st);
       }},
      {"GBYDEL", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int st = 0;
         sel::GBYDEL(ref, cls, sub, st);
         c.out(st);
       }},
      {"gbygetC", [](Call& c) {
         const int rule = c.integer();
         char name[129], sub[129], item[129];
         std::snprintf(name, sizeof name, "%s", c.text().c_str());
         int cls = c.integer();
         std::snprintf(sub, sizeof sub, "%s", c.text().c_str());
         const int st = sel::gbygetC(rule, name, &cls, sub, item);
         c.out_text(name);
         c.out(cls);
         c.out_text(item);
         c.out(st);
       }},
      {"gbyselC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         const int mode = c.integer();
         int nsel = c.integer(), ntot = 0;
         const int st = sel::gbyselC(ref.c_str(), cls, sub.c_str(), mode, &nsel, &ntot);
         c.out(nsel);
         c.out(ntot);
         c.out(st);
       }},
      {"lslselwtfC", [](Call& c) {
         const std::string file = c.text();
         const int scope = c.integer();
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::lslselwtfC(file.c_str(), scope, ref.c_str(), cls, sub.c_str(), c.integer()));
       }},
      {"lslselrdfC", [](Call& c) { const std::string f = c.text(); c.out(sel::lslselrdfC(f.c_str(), c.integer())); }},
      {"lslsellstC", [](Call& c) { c.out(sel::lslsellstC(c.text().c_str())); }},
      {"lslselcntC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int n = 0, t = 0;
         const int r = sel::lslselcntC(ref.c_str(), cls, sub.c_str(), &n, &t);
         c.out(n);
         c.out(t);
         c.out(r);
       }},
      {"lslselcpyC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::lslselcpyC(ref.c_str(), cls, sub.c_str(), c.integer()));
       }},
      {"lslselclrC", [](Call& c) {
         const int mode = c.integer();
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::lslselclrC(mode, ref.c_str(), cls, sub.c_str(), c.integer()));
       }},
  });
  // clang-format on
}

const gkscript::Table& library_routines() {
  static const gkscript::Table table = [] {
    gkscript::Table all;
    routines_from_libini(all);
    routines_from_s_lsl_find(all);
    return all;
  }();
  return table;
}
