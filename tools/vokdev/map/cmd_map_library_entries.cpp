// More map-library routines of "vokdev map run": the layer-reference and
// library questions, the tile-scan pre-selections and their entries by
// value, the cross-tile index channels by reference, and the key-list
// readers and tests. Texts come back without trailing blanks; the entries by
// value print their pointer outputs, then their result.
#include <algorithm>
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

void box_of(Call& c, double (&b)[4]) {
  const std::vector<double> v = c.numbers(4);
  std::copy(v.begin(), v.end(), b);
}

}  // namespace

const gkscript::Table& library_entry_routines() {
  // clang-format off
  static const gkscript::Table table = {
      // layer references and libraries
      {"LIBPRL", [](Call& c) {
         char layer[129];
         int slot = 0, st = 0;
         sel::LIBPRL(c.text(), slot, vm::FStr(layer, 128), st);
         c.out(slot);
         c.out_text(field(layer, 128));
         c.out(st);
       }},
      {"LIBPRQ", [](Call& c) {
         char lib[129], layer[129];
         int slot = 0, st = 0;
         sel::LIBPRQ(c.text(), slot, vm::FStr(lib, 128), vm::FStr(layer, 128), st);
         c.out(slot);
         c.out_text(field(lib, 128));
         c.out_text(field(layer, 128));
         c.out(st);
       }},
      {"LIBSLT", [](Call& c) {
         char db[33], lib[33];
         int slot = 0;
         sel::LIBSLT(c.text(), vm::FStr(db, 32), vm::FStr(lib, 32), slot);
         c.out_text(field(db, 32));
         c.out_text(field(lib, 32));
         c.out(slot);
       }},
      {"LIBLOC", [](Call& c) {
         char loc[129];
         int st = 0;
         sel::LIBLOC(c.text(), vm::FStr(loc, 128), st);
         c.out_text(field(loc, 128));
         c.out(st);
       }},
      {"LIBSNM", [](Call& c) {
         char name[256];
         int kind = 0;
         sel::LIBSNM(c.text(), vm::FStr(name, 255), kind);
         c.out_text(field(name, 255));
         c.out(kind);
       }},
      {"LIBLCN", [](Call& c) {
         char loc[256];
         sel::LIBLCN(c.text(), vm::FStr(loc, 255));
         c.out_text(field(loc, 255));
       }},
      {"LIBFUL", [](Call& c) {
         char full[256];
         int st = 0;
         sel::LIBFUL(c.text(), vm::FStr(full, 255), st);
         c.out_text(field(full, 255));
         c.out(st);
       }},
      {"LIBLNM", [](Call& c) {
         char path[256];
         int st = 0;
         sel::LIBLNM(c.text(), vm::FStr(path, 255), st);
         c.out_text(field(path, 255));
         c.out(st);
       }},
      {"LIBKIND", [](Call& c) { int kind = 0; sel::LIBKIND(c.text(), kind); c.out(kind); }},
      {"LFCEXI", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         int st = 0;
         sel::LFCEXI(ref, cls, c.text(), st);
         c.out(st);
       }},
      {"LIBVL2", [](Call& c) {
         const int kinfo = c.integer(), slot = c.integer();
         char text[256];
         vm::FStr(text, 255).blank();
         int value = 0;
         sel::LIBVL2(kinfo, slot, c.text(), value, vm::FStr(text, 255));
         c.out(value);
         c.out_text(field(text, 255));
       }},
      {"lfcexiC", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         c.out(sel::lfcexiC(ref.c_str(), cls, c.text().c_str()));
       }},
      {"libvl2C", [](Call& c) {
         const int kinfo = c.integer(), slot = c.integer();
         char text[256] = {};
         int value = 0;
         sel::libvl2C(kinfo, slot, c.text().c_str(), &value, text);
         c.out(value);
         c.out_text(text);
       }},
      {"libkindC", [](Call& c) { c.out(sel::libkindC(c.text().c_str())); }},
      // tile scans
      {"LIBNXS", [](Call& c) {
         char name[256];
         int st = 0;
         sel::LIBNXS(vm::FStr(name, 256), st);
         c.out_text(field(name, 256));
         c.out(st);
       }},
      {"LIBKYS", [](Call& c) {
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         const int table_no = c.integer();
         const std::string key_item = c.text();
         int st = 0;
         sel::LIBKYS(cls, sub, item, table_no, key_item, c.integer(), st);
         c.out(st);
       }},
      {"LIBUBM", [](Call& c) { sel::LIBUBM(c.integer()); }},
      {"LIBT2I", [](Call& c) { int out = 0; sel::LIBT2I(c.integer(), out); c.out(out); }},
      {"LIBMAPE", [](Call&) { sel::LIBMAPE(); }},
      {"libnxsC", [](Call& c) {
         char name[256] = {};
         const int st = sel::libnxsC(name);
         c.out_text(name);
         c.out(st);
       }},
      {"libeqsC", [](Call& c) {
         const std::string e = c.text();
         const int cls = c.integer();
         c.out(sel::libeqsC(e.c_str(), cls, c.text().c_str()));
       }},
      {"libkysC", [](Call& c) {
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         const int table_no = c.integer();
         const std::string key_item = c.text();
         c.out(sel::libkysC(cls, sub.c_str(), item.c_str(), table_no, key_item.c_str(), c.integer()));
       }},
      {"libbxsC", [](Call& c) { double b[4]; box_of(c, b); sel::libbxsC(b); }},
      {"libubmC", [](Call& c) { sel::libubmC(c.integer()); }},
      {"libt2iC", [](Call& c) { c.out(sel::libt2iC(c.integer())); }},
      {"libmapeC", [](Call&) { sel::libmapeC(); }},
      // cross-tile index channels by reference, and the entries the older
      // table lacks
      {"CTIINI", [](Call&) { sel::CTIINI(); }},
      {"CTIFIN", [](Call&) { sel::CTIFIN(); }},
      {"CTIEXI", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         int st = 0;
         sel::CTIEXI(ref, cls, sub, c.text(), st);
         c.out(st);
       }},
      {"CTITIM", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         long long t = 0;
         sel::CTITIM(ref, cls, sub, c.text(), t);
         c.out(static_cast<double>(t));
       }},
      {"CTIOPN", [](Call& c) {
         const std::string ref = c.text();
         const int cls = c.integer();
         const std::string sub = c.text(), item = c.text();
         const int access = c.integer();
         int ch = 0, st = 0;
         sel::CTIOPN(ref, cls, sub, item, access, c.integer(), ch, st);
         c.out(ch);
         c.out(st);
       }},
      {"CTICLS", [](Call& c) { sel::CTICLS(c.integer()); }},
      {"CTITOP", [](Call& c) { int st = 0; sel::CTITOP(c.integer(), st); c.out(st); }},
      {"CTITOPMS", [](Call& c) { int st = 0; sel::CTITOPMS(c.integer(), st); c.out(st); }},
      {"CTISEEK", [](Call& c) {
         const int ch = c.integer();
         const double v = c.num();
         const std::string t = c.text();
         int st = 0;
         sel::CTISEEK(ch, v, t, c.integer(), st);
         c.out(st);
       }},
      {"CTISEEKMS", [](Call& c) {
         const int ch = c.integer();
         const double v = c.num();
         const std::string t = c.text();
         int st = 0;
         sel::CTISEEKMS(ch, v, t, c.integer(), st);
         c.out(st);
       }},
      {"CTINEXT", [](Call& c) {
         double v = 0;
         char text[129];
         int rec = 0, st = 0;
         sel::CTINEXT(c.integer(), v, vm::FStr(text, 128), rec, st);
         c.out(v);
         c.out_text(field(text, 128));
         c.out(rec);
         c.out(st);
       }},
      {"CTINEXTMS", [](Call& c) {
         double v = 0;
         char text[129];
         int rec = 0, st = 0;
         sel::CTINEXTMS(c.integer(), v, vm::FStr(text, 128), rec, st);
         c.out(v);
         c.out_text(field(text, 128));
         c.out(rec);
         c.out(st);
       }},
      {"CTIFORCEMS", [](Call& c) {
         const int ch = c.integer();
         int st = 0;
         sel::CTIFORCEMS(ch, c.text(), st);
         c.out(st);
       }},
      {"CTINRECSMS", [](Call& c) { int n = 0; sel::CTINRECSMS(c.integer(), n); c.out(n); }},
      {"S_CTICHECKMS", [](Call& c) { int st = 0; sel::S_CTICHECKMS(c.integer(), st); c.out(st); }},
      {"ctiiniC", [](Call&) { sel::ctiiniC(); }},
      {"ctifinC", [](Call&) { sel::ctifinC(); }},
      {"ctiexiC", [](Call& c) {
         const std::string layer = c.text();
         const int cls = c.integer();
         const std::string sub = c.text();
         c.out(sel::ctiexiC(layer.c_str(), cls, sub.c_str(), c.text().c_str()));
       }},
      {"ctitopC", [](Call& c) { c.out(sel::ctitopC(c.integer())); }},
      {"ctitopmsC", [](Call& c) { c.out(sel::ctitopmsC(c.integer())); }},
      {"ctiseekmsC", [](Call& c) {
         const int ch = c.integer();
         const double v = c.num();
         const std::string t = c.text();
         c.out(sel::ctiseekmsC(ch, v, t.c_str(), c.integer()));
       }},
      {"ctinextmsC", [](Call& c) {
         double v = 0;
         char text[129] = {};
         int rec = 0;
         const int r = sel::ctinextmsC(c.integer(), &v, text, &rec);
         c.out(v);
         c.out_text(text);
         c.out(rec);
         c.out(r);
       }},
      {"ctiforcemsC", [](Call& c) { const int ch = c.integer(); c.out(sel::ctiforcemsC(ch, c.text().c_str())); }},
      {"ctinrecsmsC", [](Call& c) { c.out(sel::ctinrecsmsC(c.integer())); }},
      // key lists: the readers and tests
      {"KEYLIST_Clone", [](Call& c) { c.out(sel::KEYLIST_Clone(c.integer())); }},
      {"KEYLIST_Empty", [](Call& c) { c.out(sel::KEYLIST_Empty(c.integer())); }},
      {"KEYLIST_IsInverse", [](Call& c) { c.out(sel::KEYLIST_IsInverse(c.integer())); }},
      {"KEYLIST_IsUniverse", [](Call& c) { c.out(sel::KEYLIST_IsUniverse(c.integer())); }},
      {"KEYLIST_IsEmpty", [](Call& c) { c.out(sel::KEYLIST_IsEmpty(c.integer())); }},
      {"KEYLIST_IsSorted", [](Call& c) { c.out(sel::KEYLIST_IsSorted(c.integer())); }},
      {"KEYLIST_ContainsKey", [](Call& c) { const int ch = c.integer(); c.out(sel::KEYLIST_ContainsKey(ch, c.integer())); }},
      {"KEYLIST_Purge", [](Call& c) { c.out(sel::KEYLIST_Purge(c.integer())); }},
      {"KEYLIST_Open", [](Call& c) { c.out(sel::KEYLIST_Open(c.integer())); }},
      {"KEYLIST_Next", [](Call& c) {
         int key = 0;
         const int r = sel::KEYLIST_Next(c.integer(), key);
         c.out(key);
         c.out(r);
       }},
      {"KEYLIST_Close", [](Call& c) { c.out(sel::KEYLIST_Close(c.integer())); }},
      {"KEYLIST_Sort", [](Call& c) { c.out(sel::KEYLIST_Sort(c.integer())); }},
      {"KEYLIST_ReadR", [](Call& c) { const std::string f = c.text(); c.out(sel::KEYLIST_ReadR(f, c.integer())); }},
      {"KEYLIST_WriteR", [](Call& c) {
         const std::string f = c.text();
         const int rec = c.integer();
         c.out(sel::KEYLIST_WriteR(f, rec, c.integer()));
       }},
      {"KEYLIST_ReadRecord", [](Call& c) { const int f = c.integer(); c.out(sel::KEYLIST_ReadRecord(f, c.integer())); }},
      {"KEYLIST_WriteRecord", [](Call& c) {
         const int f = c.integer(), rec = c.integer();
         c.out(sel::KEYLIST_WriteRecord(f, rec, c.integer()));
       }},
  };
  // clang-format on
  return table;
}
