#include "selsys/layer_scans.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "selsys/cross_tile.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/layer_keys.hpp"
#include "selsys/layer_sets.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/selection_queries.hpp"

namespace sel {

LayerScanState lslscan;

namespace {

constexpr int kChannelGrowth = 20;
constexpr int kLockTries = 60;

std::string text_of(const char* s) { return s ? std::string(s) : std::string(); }
std::string lower(const std::string& s) { return vm::base::lower(s); }

void nonfatal(const char* routine, const std::string& message) {
  if (routine) vm::MESRTN(std::string_view(routine));
  vm::NONFTL(std::string_view(message));
}

void put_name(char* out, const std::string& s) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

void release_tile_lock() {
  if (lslscan.tile_lock > 0) vok::unlock_layerC(lslscan.tile_lock);
  lslscan.tile_lock = 0;
}

LayerScanChannel& entry(int i) { return lslscan.channels[static_cast<std::size_t>(i)]; }

LayerScanChannel fresh_channel() {
  LayerScanChannel c;
  c.set = -1;
  c.delta_keys = -1;
  return c;
}

bool grow_channels() {
  try {
    lslscan.channels.resize(lslscan.channels.size() + kChannelGrowth, fresh_channel());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void empty_channel(LayerScanChannel& c) {
  if (c.full_tiles > 0) vm::BITCLS(c.full_tiles);
  if (c.start_bits > 0) vm::BITCLS(c.start_bits);
  if (c.cti > 0) cticlsC(c.cti);
  if (c.delta_keys >= 0) KEYLIST_Destroy(c.delta_keys);
  if (c.table_index > 0 || c.table_lock > 0) lsltabclsC(c.table_index, c.table_lock);
  c = fresh_channel();
}

int all_bits(int) {
  int map = 0;
  vm::BITCRE(map);
  vm::BITNOT(map);
  return map;
}

void set_tile_set(int map) {
  if (lslscan.tile_set > 0) vm::BITCLS(lslscan.tile_set);
  lslscan.tile_set = map;
}

int libval(int code) {
  int v = 0;
  char text[256];
  libvalC(code, &v, text);
  return v;
}

// The tiles that hold the keys of each entry's set (or of its saved
// subset), joined; 0 when a conversion failed before any was gathered.
int gathered_tiles(bool subsets, bool convert, bool& failed) {
  failed = false;
  int joined = 0;
  for (int i = 0; i < lslscan.in_use; ++i) {
    const LayerScanChannel& c = entry(i);
    const LayerSelection* s = layer_set(c.set);
    if (!s) continue;
    const LayerSelection* from = subsets ? layer_set(s->subset) : s;
    if (!from || from->count <= 0) continue;
    int tiles = S_LSL_GetTiles(subsets ? s->subset : c.set, c.cti, from->count, from->keys);
    if (tiles < 0) {
      failed = true;
      break;
    }
    if (convert) {
      const int t = libt2iC(tiles);
      vm::BITCLS(tiles);
      tiles = t;
    }
    if (!joined) {
      joined = tiles;
    } else {
      int both = 0;
      vm::BITOR(joined, tiles, both);
      vm::BITCLS(joined);
      vm::BITCLS(tiles);
      joined = both;
    }
  }
  return joined;
}

// Restricts tile_set to `tiles` (released here); true when some tile is
// left, the pre-selection then being the restricted set.
bool restrict_tiles(int tiles) {
  int both = 0;
  vm::BITAND(lslscan.tile_set, tiles, both);
  vm::BITCLS(tiles);
  set_tile_set(both);
  int first = 0;
  if (vm::BITNXT(1, first, lslscan.tile_set) == 0) return false;
  libubmC(lslscan.tile_set);
  return true;
}

void give_full_tiles() {
  for (int i = 0; i < lslscan.in_use; ++i) {
    LayerScanChannel& c = entry(i);
    if (c.full_tiles > 0) vm::BITCLS(c.full_tiles);
    vm::BITCRE(c.full_tiles);
  }
}

bool every_entry(bool (*test)(const LayerSelection&)) {
  for (int i = 0; i < lslscan.in_use; ++i) {
    const LayerSelection* s = layer_set(entry(i).set);
    if (!s || !test(*s)) return false;
  }
  return true;
}

// The first step of a tile walk: the pre-selection and, for keyed scans,
// the tiles that can hold selected keys. False when the scan ends at once.
bool first_tile_step(int all_tiles, int any_value, char* name) {
  if (lslscan.box_set) libbxsC(lslscan.box);
  lslscan.first_call = 0;
  if (!lslscan.key_mode) return true;
  const int op = lslscan.op_code;
  auto end_now = [&] {
    char scratch[256];
    libnxtC(all_tiles, any_value, scratch);
    lslscan.scan_end = 1;
    put_name(name, "");
    return false;
  };
  if (op == 3 || op == 6 || op == 7) {
    for (int i = 0; i < lslscan.in_use; ++i) entry(i).changed = 1;
    lslscan.scan_end = 1;
    put_name(name, "");
    return false;
  }
  if (op == 2) {
    lslscan.tile_count = libval(13);
    give_full_tiles();
    for (int i = 0; i < lslscan.in_use; ++i) entry(i).changed = 1;
  }
  if (op == 0 || op == 2 || op == 4) {
    const int pre = libval(11);
    int map = 0;
    if (pre > 0) {
      vm::BITCRE(map);
      vm::BITCPY(pre, map);
    } else {
      map = all_bits(0);
    }
    set_tile_set(map);
    lslscan.tile_count = libval(13) + (libval(14) != 0 ? 1 : 0);
    if (lslscan.tile_count == 0) return true;
    int n = 0;
    vm::BITCNT(lslscan.tile_set, std::max(lslscan.tile_count, 1), n);
    if (n > 1 && every_entry([](const LayerSelection& s) { return s.count >= 0; })) {
      bool failed = false;
      const int tiles = gathered_tiles(false, libval(14) != 0, failed);
      if (failed) {
        if (tiles) vm::BITCLS(tiles);
      } else {
        int none = 0;
        if (!tiles) vm::BITCRE(none);
        if (!restrict_tiles(tiles ? tiles : none)) return end_now();
      }
    }
    return true;
  }
  if (op == 1 || op == 5) {
    set_tile_set(all_bits(0));
    lslscan.tile_count = libval(13);
    give_full_tiles();
    if (every_entry([](const LayerSelection& s) { return layer_set(s.subset) != nullptr; })) {
      bool failed = false;
      int tiles = gathered_tiles(true, false, failed);
      if (!tiles) vm::BITCRE(tiles);
      if (!restrict_tiles(tiles)) return end_now();
    }
  }
  return true;
}

int tile_walk(int all_tiles, int any_value, int build_always, char* name) {
  if (lslscan.first_call && !first_tile_step(all_tiles, any_value, name)) return 1;
  if (tile_write_back() < 0) return 1;
  for (;;) {
    // The steps here work on the path itself; the caller gets it in lower
    // case.
    std::string tile;
    if (next_tile_path(all_tiles, any_value, tile) != 0) {
      lslscan.current_tile.clear();
      lslscan.scan_end = 1;
      put_name(name, "");
      return 1;
    }
    if (lslscan.key_mode) {
      if (qlibslC() == 0) continue;
      vm::MESOFF(2);
      int lock = 0;
      for (int i = 0; i < kLockTries && lock <= 0; ++i) lock = vok::lock_layerC(tile.c_str(), entry(0).access, 0);
      vm::MESON();
      if (lock <= 0) {
        lslscan.tile_lock = 0;
        continue;
      }
      lslscan.tile_lock = lock;
    }
    lslscan.current_tile = tile;
    put_name(name, lower(tile));
    if (!lslscan.key_mode) return 0;
    for (int i = 0; i < lslscan.in_use; ++i)
      if (tile_start_projection(entry(i), build_always) < 0) return 1;
    return 0;
  }
}

int table_step(int build_always, char* name) {
  if (!lslscan.first_call) {
    put_name(name, "");
    lslscan.scan_end = 1;
    return 1;
  }
  lslscan.first_call = 0;
  int map = 0;
  vm::BITCRE(map);
  vm::BITSET(1, 1, map);
  set_tile_set(map);
  lslscan.tile_count = 1;
  LayerScanChannel& c = entry(0);
  LayerSelection* s = layer_set(c.set);
  if (!s) return 1;
  auto deliver_last = [&] {
    put_name(name, s->name);
    lslscan.scan_end = 1;
    return 1;
  };
  switch (lslscan.op_code) {
    case 1:
    case 5: {
      give_full_tiles();
      const LayerSelection* p = layer_set(s->subset);
      if (p && p->count == 0) return deliver_last();
      break;
    }
    case 2:
      give_full_tiles();
      c.changed = 1;
      [[fallthrough]];
    case 0:
    case 4:
      if (s->count == 0) return deliver_last();
      break;
    case 3:
    case 6:
    case 7: c.changed = 1; return deliver_last();
    default: break;
  }
  put_name(name, s->name);
  lslscan.current_tile = s->name;
  if (s->count != -1 || build_always) return tile_start_projection(c, build_always) < 0 ? 1 : 0;
  c.start_bits = 0;
  c.start_count = c.feature_count = 0;
  selcl1C(s->name.c_str(), 0, "");
  return 0;
}

// The coverage of a reference that is no library layer.
int start_single(const char* reference, int cls, const char* subclass, int access) {
  LayerScanChannel& c = entry(0);
  c = fresh_channel();
  c.access = access;
  int kind = 0;
  std::string name, path;
  if (cls != 0) {
    char full[260] = {};
    vm::anameC(reference, full, 0);
    path = full;
    name = lower(full);
    kind = 2;
    const int e = vm::cfcexiC(reference, cls, subclass);
    if (e < 0) {
      vm::MESCHR(vm::base::trim_end(text_of(reference)));
      vm::NONFTL("Coverage %1% not found.");
      return -1;
    }
    if (e == 0) {
      vm::MESCHR(vm::base::trim_end(text_of(reference)));
      vm::MESCHR(class_name(cls, subclass));
      vm::NONFTL("Coverage %1% does not have %2% feature class.");
      return -1;
    }
  } else {
    const std::string canonical = canonical_table_name(reference);
    if (!canonical.empty()) {
      int lock = 0;
      const int ix = lsltabopnC(reference, access, &lock);
      name = canonical;
      kind = 1;
      if (ix > 0) {
        const int set = find_or_create_layer_set(canonical, 0, subclass, vok::valselC(4));
        if (set < 0) {
          lsltabclsC(ix, lock);
          return set;
        }
        kind = 7;
        c.set = set;
        c.table_index = ix;
        c.table_lock = lock;
      }
    } else {
      char dir[130] = {}, user[10] = {}, table[34] = {};
      vm::merpthC(reference, dir, user, table);
      char full[260];
      int st = 0;
      vm::MERFUL(vm::CFStr(dir), vm::CFStr(user), vm::CFStr(table), vm::FStr(full, 255), st);
      path = vm::FStr(full, 255).str();
      name = lower(path);
      kind = 1;
    }
  }
  c.kind = kind;
  c.name = name;
  c.path = path;
  c.cls = cls;
  c.subclass = text_of(subclass);
  c.in_use = 1;
  lslscan.key_mode = kind == 7 ? 1 : 0;
  return 0;
}

}  // namespace

std::string lsl_current_path() {
  if (!lslscan.current_tile.empty()) return lslscan.current_tile;
  if (lslscan.in_use > 0 && (entry(0).kind == 1 || entry(0).kind == 2) && !lslscan.first_call && !lslscan.scan_end)
    return entry(0).path;
  return {};
}

int take_lock_request() {
  const int r = lslscan.lock_request;
  lslscan.lock_request = 0;
  return r;
}

bool in_lock_modes(const std::string& name) {
  return std::find(lslscan.lock_modes.begin(), lslscan.lock_modes.end(), name) != lslscan.lock_modes.end();
}

int lslsta1C(const char* reference, int cls, const char* subclass) { return lslstaC(reference, cls, subclass, 1); }

int lslstaC(const char* reference, int cls, const char* subclass, int access) {
  if (lslscan.scan_open) lslendC();
  const int requested = take_lock_request();
  if (lslscan.channels.empty() && !grow_channels()) {
    nonfatal("lslstaC", "Unable to allocate layer scan channel structure.");
    return -11;
  }
  const int st = libstaC(reference);
  if (st == 1) {
    const int r = start_single(reference, cls, subclass, access);
    if (r != 0) return r;
  } else if (st != 0) {
    return st;
  } else {
    const int e = lfcexiC(reference, cls, subclass);
    const std::string sub = vm::base::trim_end(vm::base::trim_start(text_of(subclass)));
    if (!(e > 0 || (e == 0 && cls == 6 && !sub.empty()))) {
      if (selection_messages()) {
        vm::MESCHR(vm::base::trim_end(text_of(reference)));
        vm::MESCHR(class_name(cls, subclass));
        vm::NONFTL("Layer %1% does not have %2% feature class.");
      }
      libendC();
      return -1;
    }
    int slot = 0;
    char db[40], lib[40], lay[40];
    const int p = libprsC(reference, &slot, db, lib, lay, 0);
    if (p < 0) return p;
    LayerScanChannel& c = entry(0);
    c = fresh_channel();
    c.access = access;
    c.cls = cls;
    c.subclass = text_of(subclass);
    c.in_use = 1;
    const std::string three = lower(std::string(db) + "." + lib + "." + lay);
    bool keyed = false;
    if (p != 2 && db[0] != '\0') {
      const int set = find_or_create_layer_set(three, cls, subclass, vok::valselC(4));
      if (set < 0) return set;
      if (layer_set(set)->keyed) {
        keyed = true;
        const int code = access == 2 ? 2 : (requested && in_lock_modes(three) ? 3 : 1);
        const int cti = ctiopnC(reference, cls, subclass, "OBJECT__ID", code, 0);
        if (cti <= 0) return -12;
        c.kind = 4;
        c.set = set;
        c.cti = cti;
        lslscan.key_mode = 1;
      }
    }
    if (!keyed) {
      c.kind = p == 2 ? 6 : (db[0] != '\0' ? 5 : 3);
      c.name = c.kind == 3 ? lower(std::string(lib) + "." + lay) : three;
      lslscan.key_mode = 0;
    }
  }
  lslscan.scan_open = 1;
  lslscan.first_call = 1;
  lslscan.scan_end = 0;
  lslscan.current_tile.clear();
  lslscan.in_use = 1;
  return 0;
}

int lslsta_addC(const char* reference, int cls, const char* subclass) {
  if (!lslscan.scan_open) {
    nonfatal("lslsta_addC", "Layer scan not open.");
    return -10;
  }
  int slot = 0;
  char db[40], lib[40], lay[40];
  const int p = libprsC(reference, &slot, db, lib, lay, 0);
  if (p == 1) return 1;
  if (p < 0 || p == 2) return p;
  if (db[0] == '\0') return 0;
  if (lfcexiC(reference, cls, subclass) <= 0) {
    if (selection_messages()) {
      vm::MESCHR(vm::base::trim_end(text_of(reference)));
      vm::MESCHR(class_name(cls, subclass));
      vm::NONFTL("Layer %1% does not have %2% feature class.");
    }
    return -1;
  }
  const std::string three = lower(std::string(db) + "." + lib + "." + lay);
  const int set = find_or_create_layer_set(three, cls, subclass, vok::valselC(4));
  if (set < 0) return set;
  if (!layer_set(set)->keyed) return 0;
  for (int i = 0; i < lslscan.in_use; ++i)
    if (entry(i).set == set) return 0;
  int cti = 0;
  if (lslscan.in_use < 7) {
    cti = ctiopnC(reference, cls, subclass, "OBJECT__ID", 3, 0);
    if (cti <= 0) return -12;
  }
  if (lslscan.in_use >= static_cast<int>(lslscan.channels.size()) && !grow_channels()) {
    if (cti > 0) cticlsC(cti);
    vm::NONFTL("Unable to reallocate layer scan channel structure.");
    return -11;
  }
  LayerScanChannel& c = entry(lslscan.in_use++);
  c = fresh_channel();
  c.set = set;
  c.cti = cti;
  c.kind = entry(0).kind;
  c.cls = cls;
  c.subclass = text_of(subclass);
  c.access = entry(0).access;
  c.in_use = 1;
  return 0;
}

int lslnxtC(char* name) { return lslnxt_optC(0, 0, 0, name); }

int lslnxt_optC(int all_tiles, int any_value, int build_always, char* name) {
  release_tile_lock();
  if (!lslscan.scan_open || lslscan.in_use == 0) {
    lslscan.scan_end = 1;
    put_name(name, "");
    return 1;
  }
  const int kind = entry(0).kind;
  if (kind == 7) return table_step(build_always, name);
  if (kind >= 3 && kind <= 6) return tile_walk(all_tiles, any_value, build_always, name);
  if (lslscan.first_call) {
    lslscan.first_call = 0;
    put_name(name, entry(0).name);
    return 0;
  }
  put_name(name, "");
  lslscan.scan_end = 1;
  return 1;
}

void lslendC() {
  if (!lslscan.scan_open) return;
  if (lslscan.scan_end && tile_write_back() < 0) lslscan.scan_end = 0;
  const int kind = lslscan.in_use > 0 ? entry(0).kind : 0;
  if (kind >= 3 && kind <= 6) libendC();
  end_of_scan_update();
  lslscan.scan_open = lslscan.scan_end = lslscan.key_mode = lslscan.op_code = 0;
  set_tile_set(0);
  lslscan.current_tile.clear();
  for (int i = 0; i < lslscan.in_use; ++i) empty_channel(entry(i));
  lslscan.in_use = 0;
  lslscan.box_set = 0;
  release_tile_lock();
  lslscan.lock_request = 0;
}

void lslctlC(int opcode, int value, const char*) {
  if (opcode == 1) {
    lslscan.new_sets_empty = value == 0 ? 1 : 0;
  } else if (opcode == 2) {
    lslscan.rebuild_tiles = value != 0 ? 1 : 0;
  } else {
    vm::MESINT(opcode);
    vm::MESRTN("lslctlC");
    vm::FATAL("Invalid opcode: %1%");
  }
}

void lslboxC(const double* box, int op) {
  if (op >= 0 && op <= 5) lslscan.op_code = op;
  lslscan.box_set = 1;
  if (box) std::copy(box, box + 4, lslscan.box);
}

void lslmapeC() {
  if (!lslscan.scan_open || lslscan.in_use == 0) return;
  const int kind = entry(0).kind;
  if (kind >= 3 && kind <= 6) libmapeC();
}

int lslkysC(int cls, const char* subclass, const char* item, int key_table, const char* key_item, int key_set, int op) {
  if (!lslscan.scan_open) return -4;
  if (op >= 0 && op <= 5) lslscan.op_code = op;
  const int kind = entry(0).kind;
  if (kind >= 3 && kind <= 6) return libkysC(cls, subclass, item, key_table, key_item, key_set);
  return 0;
}

int lsleqsC(const char* expression, int cls, const char* subclass, int op) {
  if (!lslscan.scan_open) return -3;
  if (op >= 0 && op <= 5) lslscan.op_code = op;
  if (lslscan.op_code == 3) return 0;
  const std::string e = vm::base::trim_end(vm::base::trim_start(text_of(expression)));
  if (e.empty()) {
    if (op == 1) lslscan.op_code = 6;
    else if (op == 4) lslscan.op_code = 7;
  }
  const int kind = entry(0).kind;
  if (kind >= 3 && kind <= 6 && op != 3) return libeqsC(expression, cls, subclass);
  return 0;
}

void lsltypeC(int op) {
  if ((op >= 0 && op <= 7) || op == -1 || op == -2 || op == -4) lslscan.op_code = std::abs(op);
}

int lslqselC() {
  const int kind = lslscan.in_use > 0 ? entry(0).kind : 0;
  if (kind < 3 || kind > 6) return 1;
  return qlibslC();
}

int lslsetoptC(int option) { return vok::selsetC(option); }

void lsllockreqC() { lslscan.lock_request = 1; }

int lslsetlockmodeC(const char* reference, int mode) {
  if (mode != 0 && mode != 1) {
    nonfatal("lslsetlockmodeC", "Invalid layer lock mode value.");
    return -1;
  }
  int slot = 0;
  char db[40], lib[40], lay[40];
  const int p = libprsC(reference, &slot, db, lib, lay, 1);
  if (p < 0) return p;
  if (p != 0 || db[0] == '\0') {
    vm::MESCHR(vm::base::trim_end(text_of(reference)));
    vm::NONFTL("%1% is not an VokStorm library layer.");
    return -1;
  }
  const std::string three = lower(std::string(db) + "." + lib + "." + lay);
  auto& t = lslscan.lock_modes;
  const auto at = std::find(t.begin(), t.end(), three);
  if (mode == 1) {
    if (at != t.end()) at->clear();
    return 0;
  }
  if (at != t.end()) return 0;
  auto free_slot = std::find(t.begin(), t.end(), std::string());
  if (free_slot == t.end()) {
    try {
      t.resize(t.size() + kChannelGrowth);
    } catch (const std::bad_alloc&) {
      vm::NONFTL("Unable to reallocate layer lock mode structure.");
      return -11;
    }
    free_slot = std::find(t.begin(), t.end(), std::string());
  }
  try {
    *free_slot = three;
  } catch (const std::bad_alloc&) {
    vm::NONFTL("Unable to allocate layer lock mode structure.");
    return -11;
  }
  return 0;
}

int lslqlockmodeC(const char* reference) {
  int slot = 0;
  char db[40], lib[40], lay[40];
  vm::MESOFF(1);
  const int p = libprsC(reference, &slot, db, lib, lay, 0);
  vm::MESON();
  if (p != 0 || db[0] == '\0') return 0;
  return in_lock_modes(lower(std::string(db) + "." + lib + "." + lay)) ? 0 : 1;
}

void lsliniC() { libiniC(); }

void lslfinC() {
  lslfidfinC();
  layer_sets_release();
  lslscan.scan_open = lslscan.key_mode = 0;
  lslscan.rebuild_tiles = 1;
  lslscan.op_code = 0;
  set_tile_set(0);
  lslscan.tile_count = 0;
  lslscan.current_tile.clear();
  for (auto& c : lslscan.channels) empty_channel(c);
  lslscan.channels.clear();
  lslscan.in_use = 0;
  lslscan.lock_modes.clear();
  lslscan.lock_request = 0;
  release_tile_lock();
  lslscan.scan_end = 0;
  lslscan.box_set = 0;
  libfinC();
}

}  // namespace sel
