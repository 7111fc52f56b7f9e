// Group-by listing and highlighting, and grouped annotation text.
#include "seldraw/group_drawing.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mapcomp/mapcomp.hpp"
#include "mapcomp/overposting.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "seldraw/layer_drawing.hpp"
#include "selsys/group_by.hpp"
#include "selsys/key_file_selection.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/selection_files.hpp"
#include "selsys/sorted_ids.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/unitfile.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "vplib/kernel.hpp"
#include "voklib/selection_queries.hpp"

namespace sel {

namespace {

GroupedText gtext;

std::string fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Draws the selected features of NAME with the drawer of its class.
void draw_class(vm::CFStr name, int cls, vm::CFStr subclass) {
  int st = 0;
  const vm::CFStr blank(" ");
  switch (cls) {
    case 1: LDWPNT(name, 0, st); break;
    case 2: LDWARC(name, 0, st); break;
    case 3: LDWPOL(name, st); break;
    case 4: LDWNOD(name, 0, blank, st); break;
    case 6: LANTXT(name, subclass, TextValues{}, st); break;
    case 7: LDWSLN(name, subclass, blank, blank, blank, blank, st); break;
    case 8: LDWRLN(name, subclass, blank, blank, blank, blank, st); break;
    case 11: LDWREG(name, subclass, st); break;
    default: break;
  }
}

// Gives the swapped-out temporary selection file back and deletes the
// scratch file that the swap returns.
void swap_back(const std::string& saved) {
  char returned[256];
  int st = 0;
  SELSWP(vm::CFStr(saved), vm::FStr(returned, 255), st);
  const std::string scratch(vm::CFStr(returned, 255).trimmed());
  if (!scratch.empty()) vm::VDELET(vm::CFStr(scratch), st);
}

void close_table() {
  if (gtext.table > 0) vm::MERCLS(gtext.table);
  gtext.table = -1;
}

void end_grouped_text() {
  close_table();
  int st = 0;
  if (gtext.file > 0) vm::VCLOSE(gtext.file, st);
  if (!gtext.file_name.empty()) vm::VDELET(vm::CFStr(gtext.file_name), st);
  if (gtext.index > 0) vm::MTCLS(gtext.index);
  if (!gtext.index_name.empty()) vm::MDELET(vm::CFStr(gtext.index_name), st);
  gtext = GroupedText{};
}

// The group value of a feature as the index keeps it; false when the
// record cannot be read.
bool group_value(int feature, double& value, std::string& text) {
  std::vector<char> buf(static_cast<std::size_t>(std::max(gtext.reclen, 1)) + 1);
  int st = 0;
  vm::MERGET(gtext.table, feature, buf.data(), st);
  if (st != 0) return false;
  char t[321];
  vm::MERDEC(buf.data(), gtext.reclen, gtext.def[0], gtext.def[1], gtext.def[2], gtext.def[3], value, vm::FStr(t, 320),
             st);
  if (st != 0) return false;
  text = std::string(vm::CFStr(t, 320).trimmed());
  return true;
}

// The record number the index holds for a value: 1 found, 0 not found.
int seek(double value, const std::string& text, int& record) {
  int st = 0;
  vm::MTSEEK(gtext.index, value, vm::CFStr(text), 1, st);
  if (st != 0) return 0;
  double v = 0;
  char t[321];
  vm::MTNEXT(gtext.index, v, vm::FStr(t, 320), record, st);
  return st == 1 ? 1 : 0;
}

void reset_grouped_text() {
  int st = 0;
  GBYTXT(vm::CFStr(" "), 0, vm::CFStr(" "), st);
}

struct Install {
  Install() { set_grouped_text_reset(&reset_grouped_text); }
} const install;

}  // namespace

const GroupedText& grouped_text() { return gtext; }

void MERLST2(const int& table, vm::CFStr items, const int& count, const int& choice, const int& bitmap, int& listed) {
  const int nrec = table > 0 ? vm::MERINF(table, 6) : 0;
  std::string line = "MERLST2 " + std::to_string(table) + " " + std::string(items.trimmed()) + " " +
                     std::to_string(count) + " " + std::to_string(choice) + " :";
  listed = 0;
  for (int f = 0;;) {
    APSNXT(1, nrec, f, bitmap);
    if (f <= 0) break;
    line += " " + std::to_string(f);
    ++listed;
  }
  mc::record_call(line);
}

void GBYLST(vm::CFStr name, const int& cls, vm::CFStr subclass, vm::CFStr dataset, vm::CFStr items, const int& count,
            const int& choice, const int& bitmap, int& status) {
  char nbuf[256], sbuf[129], ibuf[129];
  vm::FStr nf(nbuf, 255), sf(sbuf, 128), itf(ibuf, 128);
  nf.assign(name.trimmed());
  sf.assign(subclass.trimmed());
  int c = cls, st = 0;
  GBYGET(0, nf, c, sf, itf, st);
  if (st == -4) {
    int ch = 0, nrec = 0, reclen = 0;
    vm::MEROAT(dataset, cls, subclass, 1, ch, nrec, reclen);
    if (ch <= 0) {
      vm::NONFTL("Error opening feature attribute table");
      status = -4;
      return;
    }
    int n = 0, found = 0;
    APSSEK(dataset, cls, subclass, n, found, st);
    if (found == 1) APSLST(1);
    int listed = 0;
    MERLST2(ch, items, count, choice, bitmap, listed);
    vm::MERCLS(ch);
    APSLST(0);
    status = 0;
    return;
  }
  if (st != 0) {
    status = st;
    return;
  }
  const std::string item = itf.str();
  SELGAG(1);
  char saved_buf[256];
  SELSWP(vm::CFStr(" "), vm::FStr(saved_buf, 255), st);
  const std::string saved(vm::CFStr(saved_buf, 255).trimmed());
  LEQSEL(name, cls, subclass, 2, vm::CFStr(" "), st);
  const int opt4 = vok::VALSEL(4);
  const int opt13 = vok::VALSEL(13);
  vm::SELSTA(opt13);
  SELSTW(dataset, cls, subclass, 0, bitmap);
  std::string key;
  if (group_key(name, key) < 0) {
    vm::SELSTA(opt4);
    swap_back(saved);
    SELGAG(0);
    status = 0;
    return;
  }
  int nsel = 0, ntot = 0;
  SELKYL(name, cls, subclass, 1, dataset, cls, subclass, vm::CFStr(item), vm::CFStr(item), nsel, ntot, st);
  if (group_database_layer(name) && vm::base::upper(item) != "OBJECT__ID") {
    const vm::CFStr id("OBJECT__ID");
    SELKYL(name, cls, subclass, 1, dataset, cls, subclass, id, id, nsel, ntot, st);
  }
  vp::PLTHLD(1);
  vp::REMOVE();
  for (int pass = 0; pass < 2; ++pass) {
    draw_class(name, cls, subclass);
    vp::APPEAR();
  }
  vp::PLTHLD(0);
  int listed = 0, wrote = 0;
  LLISTI(name, cls, subclass, items, count, choice, listed, wrote, st);
  vm::SELSTA(opt4);
  swap_back(saved);
  SELGAG(0);
  status = 0;
}

void GBYTXT(vm::CFStr name, const int& cls, vm::CFStr subclass, int& status) {
  end_grouped_text();
  status = 0;
  if (cls == 0 || cls == 8) return;
  char nbuf[256], sbuf[129], ibuf[129];
  vm::FStr nf(nbuf, 255), sf(sbuf, 128), itf(ibuf, 128);
  nf.assign(name.trimmed());
  sf.assign(subclass.trimmed());
  int c = cls, st = 0;
  GBYGET(0, nf, c, sf, itf, st);
  std::string item = st == 0 ? itf.str() : std::string();
  if (st == -4) {
    int kind = 0;
    LIBKIND(name, kind);
    if (kind == 2) {
      char db[33], lib[33], layer[33];
      int slot = 0, ps = 0;
      LIBPRS(name, slot, vm::FStr(db, 32), vm::FStr(lib, 32), vm::FStr(layer, 32), 0, ps);
      if (vm::FStr(layer, 32).str() != "INDEX") item = "object__id";
    }
  }
  if (item.empty()) {
    status = st == -4 ? 0 : -1;
    return;
  }
  const std::string file = vm::base::scratch_file();
  int ch = 0, vs = file.empty() ? -1 : 0;
  if (vs == 0) vm::VCREAT(vm::CFStr(file), -9999, 2, 2, 2, 0, ch, vs);
  if (vs != 0 || ch <= 0) {
    if (!file.empty()) vm::VDELET(vm::CFStr(file), vs);
    status = -2;
    return;
  }
  // The deferred texts go when grouped text ends, or with the run.
  vm::base::remove_at_end(file);
  gtext.active = 1;
  gtext.item = vm::base::upper(item);
  gtext.cls = cls;
  gtext.subclass = std::string(subclass.trimmed());
  gtext.file = ch;
  gtext.file_name = file;
}

void GBYTXA(vm::CFStr dataset) {
  if (gtext.active == 0) return;
  close_table();
  int ch = 0, nrec = 0, reclen = 0;
  vm::MEROAT(dataset, gtext.cls, vm::CFStr(gtext.subclass), 1, ch, nrec, reclen);
  if (ch <= 0) return;
  int def[4] = {}, ans = 0;
  vm::MEREXI(ch, vm::CFStr(gtext.item), def, ans);
  if (ans == 0) {
    vm::MERCLS(ch);
    return;
  }
  gtext.table = ch;
  gtext.reclen = vm::MERINF(ch, 2);
  std::copy(def, def + 4, gtext.def);
  if (gtext.index > 0) return;
  std::string name = vm::base::scratch_file();
  int st = name.empty() ? -1 : 0;
  if (st == 0) {
    // The scratch name is taken by an empty file; the index is made anew.
    int ds = 0;
    vm::MDELET(vm::CFStr(name), ds);
    vm::MTCRE(vm::CFStr(name), def[2], def[1], def[3], st);
  }
  int ich = 0;
  if (st == 0) vm::MTOPEN(vm::CFStr(name), 2, ich, st);
  if (st != 0 || ich <= 0) {
    vm::NONFTL("Unable to create scratch index:");
    vm::NONFTL("Text not labeled by group.");
    if (!name.empty()) vm::MDELET(vm::CFStr(name), st);
    end_grouped_text();
    return;
  }
  vm::base::remove_at_end(name);
  gtext.index = ich;
  gtext.index_name = name;
}

int GBYTXQ(const int& feature) {
  if (gtext.active == 0 || gtext.table <= 0) return 1;
  double v = 0;
  std::string t;
  if (!group_value(feature, v, t)) return 1;
  int record = 0;
  if (seek(v, t, record) == 0) return 1;
  return record != 0 ? 1 : 0;
}

void GBYTXS(const int& feature, const double& x, const double& y, const int& length, vm::CFStr text, int& status) {
  status = -1;
  if (gtext.active == 0 || gtext.table <= 0) return;
  status = 0;
  double v = 0;
  std::string t;
  if (!group_value(feature, v, t)) return;
  int record = 0;
  if (seek(v, t, record) == 1) return;
  const int len = std::clamp(length, 0, std::min(320, std::max(text.n, 0)));
  std::vector<std::int32_t> words(static_cast<std::size_t>(6 + (len + 3) / 4), 0);
  words[0] = feature;
  words[1] = len;
  std::memcpy(&words[2], &x, sizeof x);
  std::memcpy(&words[4], &y, sizeof y);
  if (len > 0) std::memcpy(&words[6], text.p, static_cast<std::size_t>(len));
  int recno = 0;
  vm::VWRITE(gtext.file, words.data(), static_cast<int>(words.size()), recno);
  int st = 0;
  vm::MTADD(gtext.index, v, vm::CFStr(t), recno, st);
}

void GBYTXD(const int& feature) {
  if (gtext.active == 0 || gtext.table <= 0) return;
  double v = 0;
  std::string t;
  if (!group_value(feature, v, t)) return;
  int record = 0;
  const int found = seek(v, t, record);
  if (found == 1 && record == 0) return;
  int st = 0;
  if (found == 1) {
    vm::VDELR(gtext.file, record, st);
    vm::MTDEL(gtext.index, v, vm::CFStr(t), record, st);
  }
  vm::MTADD(gtext.index, v, vm::CFStr(t), 0, st);
}

void GBYTXE() {
  if (gtext.active == 0) return;
  vm::VREWND(gtext.file);
  std::vector<std::int32_t> words(6 + 80 + 1);
  for (;;) {
    int recno = 0, len = 0, st = 0;
    vm::VREAD(gtext.file, recno, words.data(), static_cast<int>(words.size()), len, st);
    if (st != 0) break;
    if (len < 6) continue;
    double x = 0, y = 0;
    std::memcpy(&x, &words[2], sizeof x);
    std::memcpy(&y, &words[4], sizeof y);
    const int n = std::clamp(words[1], 0, std::min(320, (len - 6) * 4));
    char text[321] = {};
    std::memcpy(text, &words[6], static_cast<std::size_t>(n));
    mc::record_call("OVFTXT " + std::to_string(words[0]) + " " + fmt(x) + " " + fmt(y) + " " +
                    std::string(text, static_cast<std::size_t>(n)));
    mc::OVFTXT(words[0], x, y, vm::CFStr(text, n), n);
  }
  end_grouped_text();
}

}  // namespace sel
