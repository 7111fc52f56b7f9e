#include "selsys/tile_scans.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "driver/driver.hpp"
#include "selsys/bins.hpp"
#include "selsys/hidden.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/memory.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/map_libraries.hpp"
#include "voklib/tiling.hpp"

namespace sel {
namespace {

LibrarySlot& scanned() {
  static LibrarySlot none;
  LibrarySlot* s = library_slot(libenv.lib);
  return s ? *s : none;
}

bool index_layer() { return libenv.tab == -1; }

std::string ml_name(const std::string& loc, const std::string& name, int code) {
  char path[256];
  int st = 0;
  vm::MLNAME(loc, name, code, path, st);
  return st == 0 ? vm::FStr(path).str() : std::string();
}

// A pre-selection routine needs a scan in progress: without one the run ends.
bool scanning(const char* routine) {
  if (libenv.pos != -1) return true;
  vm::MESRTN(std::string_view(routine));
  vm::FATAL("No scan currently in progress.");
}

void drop_preselection() {
  if (libenv.pre > 0) vm::BITCLS(libenv.pre);
  libenv.pre = -1;
}

// The attribute index of an item of the layer's template coverage: its
// file name, or empty when the class or the item is missing (the message
// given and the status set).
bool open_template(const int& cls, vm::CFStr subclass, int& ch, int& status) {
  const std::string cov = ml_name(scanned().loc, libenv.coverage, 0);
  int nrec = 0, reclen = 0;
  ch = 0;
  vm::MEROAT(cov, cls, subclass, 1, ch, nrec, reclen);
  if (ch <= 0) {
    vm::NONFTL("No such feature class in this layer.");
    status = -1;
    return false;
  }
  return true;
}

std::string index_file(int ch, std::string_view item) {
  const int k = vm::MERORD(ch, item);
  if (k <= 0) return {};
  char name[256];
  int st = 0;
  vm::MERCNM(ch, k, name, st);
  return st == 0 ? vm::FStr(name).str() : std::string();
}

}  // namespace

void LIBSTA(vm::CFStr reference, int& status) {
  libenv.dataset.clear();
  libenv.layer.clear();
  char db[32], lib[32], layer[32];
  int slot = 0;
  LIBPRS(reference, slot, db, lib, layer, 1, status);
  if (status != 0) return;
  libenv.lib = slot;
  libenv.server = 0;
  libenv.layer = vm::FStr(layer).str();
  LibrarySlot& s = scanned();
  int level = 0, st = 0;
  vok::LACGET(s.type == 1 ? s.name : s.loc, 2, libenv.layer, " ", level, st);
  if (st == 0 && level == 0) {
    vm::MESCHR(libenv.layer);
    vm::NONFTL("Insufficient access rights to %1%.");
    status = -4;
    return;
  }
  if (libenv.layer == "INDEX") {
    libenv.tab = -1;
    libenv.cnt = 1;
    libenv.pos = 0;
    libenv.pre = -1;
    status = 0;
    return;
  }
  const vm::CFStr names[1] = {vm::CFStr(libenv.layer)};
  vok::MLLSTA(s.loc, names, st);
  if (st != 0) {
    vok::MLLEND();
    vm::NONFTL("Unable to access library LAYER file.");
    status = -5;
    return;
  }
  char lname[16], cov[128];
  int code = 0;
  vok::MLLNXT(lname, cov, code, st);
  vok::MLLEND();
  if (st != 0) {
    vm::NONFTL("Layer not found.");
    status = -6;
    return;
  }
  libenv.coverage = vm::FStr(cov).str();
  if (s.tiled) {
    libenv.tab = s.scheme;
    libenv.pos = 0;
    libenv.cnt = vok::TILING_INFORMATION_F(s.scheme, 1);
  } else {
    int ch = 0, records = 0, d = 0;
    vok::MLOPEN(s.loc, 1, ch, records, d, st);
    if (st != 0) {
      vm::NONFTL("Unable to access library INDEX coverage.");
      status = -7;
      return;
    }
    int a1 = 0, a2 = 0;
    vm::MEREXI(ch, libenv.layer, libenv.layer_item, a1);
    vm::MEREXI(ch, "LOCATION", libenv.location_item, a2);
    if (a1 <= 0 || a2 <= 0) {
      vm::NONFTL("Badly formed INDEX coverage.");
      vm::MERCLS(ch);
      status = -8;
      return;
    }
    libenv.tab = ch;
    libenv.pos = 1;
    libenv.cnt = records;
  }
  libenv.pre = -1;
  libenv.pre_tiles = s.tiled;
  HIDON();
  SELOPR(0);
  status = 0;
}

void LIBNXT(const int& all_tiles, const int& any_value, vm::FStr name, int& status) {
  auto finish = [&] {
    status = 1;
    libenv.dataset.clear();
    name.blank();
  };
  if (libenv.pos == -1) return finish();
  const LibrarySlot& s = scanned();
  for (;;) {
    if (++libenv.pos > libenv.cnt) return finish();
    std::string dir;
    if (index_layer()) {
      libenv.dataset = ml_name(s.loc, "", 2);
      break;
    }
    if (s.tiles != -1 && all_tiles == 0 && vm::BITGET(libenv.pos, s.tiles) == 0) continue;
    if (s.tiled) {
      char loc[256];
      int st = 0;
      vok::TILING_TILELOCATION_F(libenv.tab, libenv.pos, loc, st);
      if (st != 0) continue;
      dir = vm::FStr(loc).str();
    } else {
      const int reclen = vm::MERINF(libenv.tab, 2);
      std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1);
      int st = 0;
      vm::MERGET(libenv.tab, libenv.pos, buf.data(), st);
      if (st == -2) continue;
      if (st != 0) return finish();
      double v = 0;
      char text[320];
      vm::MERDEC(buf.data(), reclen, libenv.layer_item[0], libenv.layer_item[1], libenv.layer_item[2],
                 libenv.layer_item[3], v, text, st);
      if (!any_value && (st != 0 || text[0] != 'P')) continue;
      vm::MERDEC(buf.data(), reclen, libenv.location_item[0], libenv.location_item[1], libenv.location_item[2],
                 libenv.location_item[3], v, text, st);
      char host[128];
      vm::UNIX2WIN(vm::CFStr(text, 128), host);
      dir = vm::FStr(host).str();
      if (st != 0 || dir.empty()) continue;
      vm::DPUSH(s.loc, st);
      if (st == 0) {
        char full[256];
        if (vm::ANAME(dir, full, 0) == 0) dir = vm::FStr(full).str();
        vm::DPOP(st);
      }
    }
    libenv.dataset = ml_name(dir, libenv.coverage, 0);
    break;
  }
  status = 0;
  name.assign(libenv.dataset);
}

void LIBNXS(vm::FStr name, int& status) { LIBNXT(0, 0, name, status); }

void LIBEND() {
  if (libenv.tab >= 0 && libenv.pos != -1) {
    LibrarySlot& s = scanned();
    if (s.tiled) {
      if (s.tiles != -1) vm::BITCLS(s.tiles);
      s.tiles = -1;
    } else {
      vm::MERCLS(libenv.tab);
    }
    HIDOFF();
  }
  libenv.tab = -1;
  drop_preselection();
  libenv.pos = -1;
  libenv.dataset.clear();
  libenv.layer.clear();
}

void LIBEQS(vm::CFStr expression, const int& cls, vm::CFStr subclass, int& status) {
  status = -1;
  if (!scanning("LIBEQS")) return;
  status = 0;
  if (index_layer() || expression.trimmed().empty() || libenv.server) return;
  int ch = 0;
  if (!open_template(cls, subclass, ch, status)) return;
  int type = 0, h = 0;
  vm::MESOFF(1);
  vm::MERTRN(ch, expression, type, h);
  vm::MESON();
  if (h <= 0) {
    vm::MERCLS(ch);
    return;
  }
  if (type != 2) {
    vm::MERCLE(h);
    vm::MERCLS(ch);
    vm::NONFTL("Expression must evaluate to true or false.");
    status = -2;
    return;
  }
  char item[32], text[320];
  double value = 0;
  int op = 0, st = 0;
  vm::MERXEX(h, item, value, text, op, st);
  vm::MERCLE(h);
  const std::string file = st == 0 ? index_file(ch, vm::FStr(item).str()) : std::string();
  vm::MERCLS(ch);
  if (file.empty()) return;
  int ix = 0;
  vm::MTOPEN(file, 1, ix, st);
  if (st != 0) return;
  drop_preselection();
  int map = 0;
  if (op == 2) {
    for (const int o : {5, 6}) {
      int part = 0;
      vm::MTMAP(ix, value, vm::CFStr(text, 320), o, part, st);
      if (st != 0) {
        if (part) vm::BITCLS(part);
        break;
      }
      if (!map) {
        map = part;
      } else {
        vm::BITOR(map, part, map);
        vm::BITCLS(part);
      }
    }
  } else {
    vm::MTMAP(ix, value, vm::CFStr(text, 320), op, map, st);
  }
  vm::MTCLS(ix);
  libenv.pre = map ? map : -1;
  if (scanned().tiled) libenv.pre_tiles = 0;
  status = st;
}

void LIBKYS(const int& cls, vm::CFStr subclass, vm::CFStr item, const int& key_table, vm::CFStr key_item,
            const int& key_set, int& status) {
  status = -1;
  if (!scanning("LIBKYS")) return;
  status = 0;
  if (index_layer() || libenv.server) return;
  int ch = 0;
  if (!open_template(cls, subclass, ch, status)) return;
  int def[4] = {}, ans = 0;
  vm::MEREXI(ch, item, def, ans);
  if (ans <= 0) {
    vm::MERCLS(ch);
    vm::MESCHR(item.trimmed());
    vm::NONFTL("Item %1% not found.");
    status = -2;
    return;
  }
  const std::string file = index_file(ch, item.trimmed());
  vm::MERCLS(ch);
  int ix = 0, st = -1;
  if (!file.empty()) vm::MTOPEN(file, 1, ix, st);
  if (st != 0) return;
  int kdef[4] = {};
  vm::MEREXI(key_table, key_item, kdef, ans);
  if (ans <= 0) {
    vm::MESCHR(key_item.trimmed());
    vm::NONFTL("Item %1% not found.");
    vm::MTCLS(ix);
    status = -3;
    return;
  }
  drop_preselection();
  vm::BITCRE(libenv.pre);
  const int records = vm::MERINF(key_table, 6);
  const int reclen = vm::MERINF(key_table, 2);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1);
  for (int r = 1; r <= records; ++r) {
    if (!vm::BITGET(r, key_set)) continue;
    vm::MERGET(key_table, r, buf.data(), st);
    if (st != 0) continue;
    double v = 0;
    char text[320];
    vm::MERDEC(buf.data(), reclen, kdef[0], kdef[1], kdef[2], kdef[3], v, text, st);
    if (st == 0) vm::MTMAP(ix, v, vm::CFStr(text, 320), 1, libenv.pre, st);
  }
  vm::MTCLS(ix);
  if (scanned().tiled) libenv.pre_tiles = 0;
  status = 0;
}

void LIBBXS(const double (&box)[4]) {
  if (!scanning("LIBEQS") || index_layer()) return;
  const LibrarySlot& s = scanned();
  drop_preselection();
  if (s.tiled) {
    int r = 0;
    vok::TILING_OVERLAPBOX_F(s.scheme, box, r);
    if (r >= 1) {
      libenv.pre = r;
    } else {
      vm::BITCRE(libenv.pre);
      if (r < 0) vm::BITSET(-r, 1, libenv.pre);
    }
    return;
  }
  int map = 0, count = 0, total = 0;
  BINSEL(ml_name(s.loc, "", 2), 3, box, map, count, total);
  if (total == 0) {
    if (map > 0) vm::BITCLS(map);
    vm::MESCHR(s.name);
    vm::WARN("Unable to pre-select for %1%, INDEX coverage is not indexed on polygon.");
    libenv.pre = -1;
    return;
  }
  libenv.pre = map;
}

void LIBUBM(const int& bitmap) {
  if (!scanning("LIBUBM")) return;
  if (libenv.pre <= 0) vm::BITCRE(libenv.pre);
  vm::BITCPY(bitmap, libenv.pre);
}

bool QLIBSL() {
  if (libenv.pre <= 0) return true;
  int key = libenv.pos;
  const LibrarySlot& s = scanned();
  if (s.tiled && libenv.pre_tiles == 0) {
    int st = 0;
    vm::ARRAYGETINT(s.records, libenv.pos, key, st);
    if (st != 0) return false;
  }
  return vm::BITGET(key, libenv.pre) != 0;
}

void LIBT2I(const int& in, int& out) {
  const LibrarySlot& s = scanned();
  if (libenv.pre_tiles != 0 && !s.tiled) {
    vm::MESRTN("LIBT2I");
    vm::FATAL("Conversion of non-TILE bitmap failed. (libt2i)");
  }
  out = 0;
  vm::BITCRE(out);
  for (int t = 0; vm::BITNXT(t + 1, t, in) == 1;) {
    int rec = 0, st = 0;
    vm::ARRAYGETINT(s.records, t, rec, st);
    if (st != 0) {
      vm::MESRTN("LIBT2I");
      vm::FATAL("Conversion of TILE bitmap failed. (libt2i)");
    }
    vm::BITSET(rec, 1, out);
  }
}

void LIBMAPE() {
  LibrarySlot& s = scanned();
  if (!s.tiled || libenv.tab < 0 || libenv.pos == -1) return;
  double box[4] = {prj::VALMAP(9), prj::VALMAP(10), prj::VALMAP(11), prj::VALMAP(12)};
  if (box[0] > box[2] || box[1] > box[3]) {
    vm::NONFTL("Trying to limit area drawn, but no MAPEXTENT is set.");
    return;
  }
  int npieces = 0, st = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(std::span<double>(box, 4), 2, 3, 2, npieces, pieces, st);
  int r = 0;
  vok::TILING_OVERLAPBOX_F(s.scheme, box, r);
  if (s.tiles != -1) vm::BITCLS(s.tiles);
  if (r >= 2) {
    s.tiles = r;
  } else {
    s.tiles = 0;
    vm::BITCRE(s.tiles);
    if (r < 0) vm::BITSET(-r, 1, s.tiles);
  }
}

int libstaC(const char* reference) {
  int st = 0;
  LIBSTA(std::string_view(reference ? reference : ""), st);
  return st;
}

int libnxtC(int all_tiles, int any_value, char* name) {
  char field[255];
  int st = 0;
  LIBNXT(all_tiles ? 1 : 0, any_value ? 1 : 0, field, st);
  if (name) {
    const std::string n = vm::base::lower(vm::FStr(field).str());
    std::copy(n.begin(), n.end(), name);
    name[n.size()] = '\0';
  }
  return st;
}

int libnxsC(char* name) { return libnxtC(0, 0, name); }

int next_tile_path(int all_tiles, int any_value, std::string& path) {
  char field[255];
  int st = 0;
  LIBNXT(all_tiles ? 1 : 0, any_value ? 1 : 0, field, st);
  path = st == 0 ? vm::FStr(field).str() : std::string();
  return st;
}
void libendC() { LIBEND(); }

int libeqsC(const char* expression, int cls, const char* subclass) {
  int st = 0;
  LIBEQS(std::string_view(expression ? expression : ""), cls, std::string_view(subclass ? subclass : ""), st);
  return st;
}

int libkysC(int cls, const char* subclass, const char* item, int key_table, const char* key_item, int key_set) {
  int st = 0;
  LIBKYS(cls, std::string_view(subclass ? subclass : ""), std::string_view(item ? item : ""), key_table,
         std::string_view(key_item ? key_item : ""), key_set, st);
  return st;
}

void libbxsC(const double* box) {
  if (!box) return;
  const double b[4] = {box[0], box[1], box[2], box[3]};
  LIBBXS(b);
}

void libubmC(int bitmap) { LIBUBM(bitmap); }
int qlibslC() { return QLIBSL() ? 1 : 0; }

int libt2iC(int bitmap) {
  int out = 0;
  LIBT2I(bitmap, out);
  return out;
}

void libmapeC() { LIBMAPE(); }

}  // namespace sel
