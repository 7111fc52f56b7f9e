// The map-library routines that "vokdev map run" scripts call: libraries,
// layer references, tile scans, key lists and cross-tile index channels.
// Routines by reference keep their upper-case names; the entries by value
// their own (liballC, libstaC, ...). VOKHOME names the installation whose
// "maplibs" workspace holds the catalog LIBRARIES.
#include <string>
#include <vector>

#include "gk_script.hpp"
#include "selsys/cross_tile.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/tile_scans.hpp"

namespace {

using gkscript::Call;

std::string field(const char* p, int n) { return vm::CFStr(p, n).str(); }

}  // namespace

const gkscript::Table& library_routines() {
  // clang-format off
  static const gkscript::Table table = {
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
         for (double& v : b) v = c.num();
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
  };
  // clang-format on
  return table;
}
