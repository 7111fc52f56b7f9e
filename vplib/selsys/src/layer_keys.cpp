#include "selsys/layer_keys.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "selsys/cross_tile.hpp"
#include "selsys/hidden.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/layer_sets.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/sorted_ids.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/tiling.hpp"

namespace sel {
namespace {

constexpr int kLockTries = 60;
constexpr int kFidGrowth = 10;

std::string text_of(const char* s) { return s ? std::string(s) : std::string(); }
std::string lower(const std::string& s) { return vm::base::lower(s); }

struct FidScanChannel {
  int state =
      0;  // 0 free; 1 table, 2 coverage, 3 INDEX library layer, 4 keyed tiled layer, 5 tiled layer, 6 server layer, 7 keyed table
  std::string name;
  int cls = 0;
  std::string subclass;
  int option = 0;
  int set = -1;
  int cti = 0;
  int tiling = -1;  // the scheme's handle (0 is one), -1 none
  int last_key = 0;
  int last_tile = 0;
  std::string tile_name;
  int first = 1;
  int use_list = 1;
  int position = 0;
  int record_count = 0;
  int mode = 1;
  int work_keys = -1;
  int table_lock = 0;
  int table_index = 0;
  int tile_bits = 0;
  std::vector<int> tile_keys;
  int tile_lock = 0;
  // Key-order walks: the position (key and tile) and whether the entries
  // of that key in the tile are being read.
  int pos_key = 0;
  int pos_tile = 0;
  int reading = 0;
  int fresh = 0;
  int have_key = 0;
  int need_tile = 0;
};

std::vector<FidScanChannel>& fids() {
  static std::vector<FidScanChannel> t;
  return t;
}

FidScanChannel& fid_channel(int ch, const char* routine) {
  if (ch < 1 || ch > static_cast<int>(fids().size())) {
    vm::MESINT(ch);
    vm::MESRTN(std::string_view(routine));
    vm::FATAL("Invalid FID scan channel number: %1%.");
  }
  return fids()[static_cast<std::size_t>(ch - 1)];
}

void put_name(char* out, const std::string& s) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

int lock_tile(const std::string& tile) {
  vm::MESOFF(2);
  int lock = 0;
  for (int i = 0; i < kLockTries && lock <= 0; ++i) lock = vok::lock_layerC(tile.c_str(), 1, 0);
  vm::MESON();
  return lock;
}

void release_lock(FidScanChannel& c) {
  if (c.tile_lock > 0) vok::unlock_layerC(c.tile_lock);
  c.tile_lock = 0;
}

bool other_single_scan_open() {
  for (const auto& c : fids())
    if (c.state != 0 && c.state != 4) return true;
  return false;
}

bool scan_of_set_open(int state, int set) {
  for (const auto& c : fids())
    if (c.state == state && c.set == set) return true;
  return false;
}

int table_records(const char* name) {
  char dir[130] = {}, user[10] = {}, table[34] = {};
  vm::merpthC(name, dir, user, table);
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::meropnC(table, dir, user, 1, &ch, &nrec, &reclen) <= 0) return -1;
  vm::merclsC(ch);
  return nrec;
}

// The coverage's set made current: whether it was ever touched, and the
// record count when it was not.
int current_coverage_set(const char* cover, int cls, const char* sub, int& use_list, int& records) {
  int nsel = 0, ntot = 0;
  selmemC(cover, cls, sub, &nsel, &ntot);
  if (nsel == 0 && ntot == 0) {
    records = cls == 0 ? table_records(cover) : vm::cfcnrecC(cover, cls, sub);
    if (records < 0) return -11;
    use_list = 0;
  } else {
    use_list = 1;
  }
  return 0;
}

// The explicit keys a set selects, in a list of their own, the set keeping
// its form; -11 or -12 when they cannot be had.
int explicit_keys(int set, int index) {
  LayerSelection& s = *layer_set(set);
  const int copy = KEYLIST_Clone(s.keys);
  if (copy < 0) return -11;
  if (s.count >= 0) return copy;
  const int st = s.count == -1 ? S_LSL_GetUniverseSet(set, index) : S_LSL_GetInverseSet(set, index);
  // The set's own list now holds the explicit keys: the copy takes its place.
  const int materialised = s.keys;
  s.keys = copy;
  if (st < 0) {
    KEYLIST_Empty(s.keys);
    KEYLIST_Destroy(materialised);
    return -12;
  }
  return materialised;
}

// 1 when the layer or table has a sorted-id list, which then becomes the
// current one.
int sorted_list_found(const char* name, int cls, const char* subclass) {
  int count = 0;
  return apssekC(name, cls, subclass, &count) == 1 ? 1 : 0;
}

int take_channel() {
  auto& t = fids();
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].state == 0) return static_cast<int>(i) + 1;
  try {
    t.resize(t.size() + kFidGrowth);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(t.size()) - kFidGrowth + 1;
}

// The next selected feature of a single coverage or table (states 1, 2 and
// the tile of states 3, 5, 6): 0 when none is left.
int next_single(FidScanChannel& c) {
  if (c.use_list) {
    int f = 0;
    selnxtC(&f);
    return f;
  }
  if (c.position >= c.record_count) return 0;
  return ++c.position;
}

// The layer's coverage in tile t.
bool tile_coverage(const FidScanChannel& c, int tile, std::string& path) {
  const vok::TilingScheme* s = c.tiling >= 0 ? vok::FHANDLE2TILING(c.tiling) : nullptr;
  char record[256] = {};
  const std::size_t second = c.name.find('.', c.name.find('.') + 1);
  if (!s || second == std::string::npos || vok::tiling_tile_record(*s, tile, record, sizeof record) != 0) return false;
  char out[256] = {};
  if (vm::esubC(record, c.name.substr(second + 1).c_str(), out) != 0) return false;
  path = out;
  return true;
}

// The next key of a key-order walk: from the set's own list, or, when the
// layer has a sorted-id list, in that list's order, passing over the keys
// the set does not select. False when no key is left.
bool next_wanted_key(const FidScanChannel& c, const LayerSelection& s, int& key) {
  for (;;) {
    key = 0;
    if (c.use_list) {
      if (apsgetC(&key) != 0 || key <= 0) return false;
      if (s.count == -1) return true;
      const bool listed = KEYLIST_ContainsKey(s.keys, key) == 1;
      if (s.count >= 0 ? listed : !listed) return true;
      continue;
    }
    if (KEYLIST_Next(s.keys, key) != 0 || key == 0) return false;
    if (key > 0) return true;
  }
}

// The next (key, tile) position of a key-order walk: 1, 0 none left, -1 a
// failed seek.
int next_position(FidScanChannel& c) {
  LayerSelection& s = *layer_set(c.set);
  double v = 0;
  char text[330];
  int tile = 0;
  if (s.count < 0 && !c.use_list) {
    while (ctinextC(c.cti, &v, text, &tile) == 1) {
      const int key = static_cast<int>(v);
      if (key == 0 || tile == 0 || (key == c.pos_key && tile == c.pos_tile)) continue;
      if (s.count < -1 && KEYLIST_ContainsKey(s.keys, key) == 1) continue;
      c.pos_key = key;
      c.pos_tile = tile;
      return 1;
    }
    return 0;
  }
  for (;;) {
    if (c.have_key) {
      if (ctinextC(c.cti, &v, text, &tile) == 1 && tile > 0) {
        c.pos_tile = tile;
        return 1;
      }
      c.have_key = 0;
    }
    int key = 0;
    if (!next_wanted_key(c, s, key)) return 0;
    const int st = ctiseekC(c.cti, key, "", 1);
    if (st == 1) continue;
    if (st < 0) return -1;
    c.pos_key = key;
    c.have_key = 1;
  }
}

// Modes 1 and 2 of a keyed layer.
int next_in_key_order(FidScanChannel& c, int& fid, int& key, int& new_tile, char* name) {
  for (;;) {
    if (c.reading) {
      double v = 0;
      char text[330];
      int f = 0;
      if (ctinextmsC(c.cti, &v, text, &f) == 1 && static_cast<int>(v) == c.pos_key && f > 0) {
        if (!c.fresh && c.mode == 2) {
          c.reading = 0;
          continue;
        }
        const int status = c.fresh ? 0 : 1;
        c.fresh = 0;
        fid = f;
        key = c.pos_key;
        c.last_key = c.pos_key;
        c.last_tile = c.pos_tile;
        new_tile = c.need_tile;
        c.need_tile = 0;
        put_name(name, c.tile_name);
        return status;
      }
      c.reading = 0;
    }
    const int p = next_position(c);
    if (p == 0) return 100;
    if (p < 0) return -1;
    std::string path;
    if (!tile_coverage(c, c.pos_tile, path)) {
      vm::MESINT(c.pos_tile);
      vm::MESCHR(c.name);
      vm::MESRTN("lslfidnxtC");
      vm::NONFTL("Unable to locate tile: %1% for layer %2%.");
      return -1;
    }
    if (lower(path) != lower(c.tile_name)) {
      release_lock(c);
      c.tile_lock = lock_tile(path);
      if (c.tile_lock <= 0) continue;
      c.tile_name = path;
      c.need_tile = 1;
    }
    if (ctiforcemsC(c.cti, path.c_str()) != 0 || ctiseekmsC(c.cti, c.pos_key, "", 1) != 0) continue;
    c.reading = 1;
    c.fresh = 1;
  }
}

// Modes 3 and 4 of a keyed layer: the features of the next tile that hold
// keys not yet delivered. 1 a tile was filled, 0 none left, negative a
// failure.
int fill_next_tile(FidScanChannel& c) {
  for (;;) {
    release_lock(c);
    std::string tile;
    if (next_tile_path(0, 0, tile) != 0) return 0;
    if (qlibslC() == 0) continue;
    c.tile_lock = lock_tile(tile);
    if (c.tile_lock <= 0) continue;
    if (ctiforcemsC(c.cti, tile.c_str()) != 0) continue;
    const int records = ctinrecsmsC(c.cti);
    if (records < 0 || ctitopmsC(c.cti) != 0) continue;
    KEYLIST_Purge(c.work_keys);
    if (KEYLIST_Open(c.work_keys) != 0) return -1;
    std::vector<int> left;
    for (int k = 0; KEYLIST_Next(c.work_keys, k) == 0 && k != 0;) left.push_back(k);
    KEYLIST_Close(c.work_keys);
    if (left.empty()) return 0;
    c.tile_name = tile;
    ++c.last_tile;
    c.position = 0;
    if (c.tile_bits > 0) vm::BITCLS(c.tile_bits);
    c.tile_bits = 0;
    vm::BITCRE(c.tile_bits);
    if (c.tile_bits <= 0) {
      vm::MESRTN("lslfidnxtC");
      vm::NONFTL("Unable to create bitmap.");
      return -2;
    }
    c.tile_keys.assign(static_cast<std::size_t>(std::max(records, 0)) + 1, 0);
    int found = 0;
    auto take = [&](int key, int fid) {
      if (key < 1 || fid < 1 || KEYLIST_DeleteKey(c.work_keys, key) != 0) return;
      vm::BITSET(fid, 1, c.tile_bits);
      if (static_cast<std::size_t>(fid) >= c.tile_keys.size()) c.tile_keys.resize(static_cast<std::size_t>(fid) + 1, 0);
      c.tile_keys[static_cast<std::size_t>(fid)] = key;
      ++found;
    };
    double v = 0;
    char text[330];
    int fid = 0;
    if (static_cast<long long>(left.size()) < 8LL * records) {
      for (const int k : left) {
        if (ctiseekmsC(c.cti, k, "", 1) != 0) continue;
        while (ctinextmsC(c.cti, &v, text, &fid) == 1)
          if (static_cast<int>(v) == k) take(k, fid);
      }
    } else {
      while (ctinextmsC(c.cti, &v, text, &fid) == 1) take(static_cast<int>(v), fid);
    }
    if (found == 0) continue;
    KEYLIST_Purge(c.work_keys);
    KEYLIST_Close(c.work_keys);
    return 1;
  }
}

int deliver_bit(FidScanChannel& c, int& fid, int& key, char* name) {
  int n = 0;
  if (c.tile_bits <= 0 || vm::BITNXT(c.position + 1, n, c.tile_bits) == 0) return 1;
  c.position = n;
  fid = n;
  key = c.mode == 4 && static_cast<std::size_t>(n) < c.tile_keys.size() ? c.tile_keys[static_cast<std::size_t>(n)] : 0;
  put_name(name, c.tile_name);
  return 0;
}

// A table's features in key order (modes 1 and 2 of state 7).
int next_table_in_key_order(FidScanChannel& c, int& fid, int& key, char* name) {
  LayerSelection& s = *layer_set(c.set);
  double v = 0;
  char text[330];
  // Key by key for a listed set or along a sorted-id list, else the whole
  // index in its order.
  const bool by_key = s.count >= 0 || c.use_list;
  for (;;) {
    if (by_key && !c.have_key) {
      int k = 0;
      if (!next_wanted_key(c, s, k)) return 100;
      if (vm::mtseekC(c.table_index, k, "", 1) != 0) continue;
      c.have_key = 1;
    }
    int rec = 0;
    if (vm::mtnextC(c.table_index, &v, text, &rec) != 1) {
      if (!by_key) return 100;
      c.have_key = 0;
      continue;
    }
    const int k = static_cast<int>(v);
    if (k < 1 || rec < 1) continue;
    if (!by_key && s.count < -1 && KEYLIST_ContainsKey(s.keys, k) == 1) continue;
    int status = 0;
    if (k == c.last_key) {
      if (c.mode == 2) continue;
      status = 1;
    }
    c.last_key = k;
    fid = rec;
    key = k;
    put_name(name, c.name);
    return status;
  }
}

void end_channel(FidScanChannel& c) {
  LayerSelection* s = layer_set(c.set);
  switch (c.state) {
    case 3:
    case 5:
    case 6: libendC(); break;
    case 4:
      if (c.cti > 0) cticlsC(c.cti);
      if (s && s->key_scan) {
        KEYLIST_Close(s->keys);
        s->key_scan = 0;
      }
      if (c.mode >= 3) {
        libendC();
        if (c.work_keys >= 0) KEYLIST_Destroy(c.work_keys);
      }
      hidoffC();
      break;
    case 7:
      lsltabclsC(c.table_index, c.table_lock);
      if (s && s->key_scan) {
        KEYLIST_Close(s->keys);
        s->key_scan = 0;
      }
      if (c.mode >= 3 && c.work_keys >= 0) KEYLIST_Destroy(c.work_keys);
      break;
    default: break;
  }
  if (c.tile_bits > 0) vm::BITCLS(c.tile_bits);
  release_lock(c);
  c = FidScanChannel{};
  lslscan.lock_request = 0;
}

LayerSelection* key_scan_set(int channel, const char* routine) {
  if (channel < 1) {
    vm::MESINT(channel);
    vm::MESRTN(std::string_view(routine));
    vm::FATAL("Invalid scan channel number: %1%.");
  }
  LayerSelection* s = layer_set(channel - 2);
  return s && s->key_scan ? s : nullptr;
}

int current_map() {
  int map = 0;
  selbitC(&map);
  return map;
}

}  // namespace

int lslkeyopnC(const char* reference, int cls, const char* subclass, int option) {
  auto coverage = [&] {
    lslsetoptC(option);
    int nsel = 0, ntot = 0;
    selmemC(reference, cls, subclass, &nsel, &ntot);
    return 1;
  };
  int ix = -1;
  if (cls != 0) {
    int slot = 0;
    char db[40], lib[40], lay[40];
    const int p = libprsC(reference, &slot, db, lib, lay, 0);
    if (p < 0) return -1;
    if (p == 1) return coverage();
    if (p == 2 || db[0] == '\0') return -2;
    ix = find_or_create_layer_set(lower(std::string(db) + "." + lib + "." + lay), cls, subclass, option);
    if (ix < 0) return -3;
    if (!layer_set(ix)->keyed) return -4;
  } else {
    const std::string canonical = canonical_table_name(reference);
    int lock = 0;
    const int t = canonical.empty() ? -1 : lsltabopnC(reference, 1, &lock);
    if (t <= 0) return coverage();
    lsltabclsC(t, lock);
    ix = find_or_create_layer_set(canonical, 0, subclass, option);
    if (ix < 0) return -3;
  }
  LayerSelection& s = *layer_set(ix);
  if (!s.key_scan) {
    if (KEYLIST_Open(s.keys) != 0) return -3;
    s.key_scan = 1;
  }
  return ix + 2;
}

int lslkeyfirstC(int channel, int* key) {
  if (key) *key = 0;
  if (channel == 1) {
    int f = 0;
    selnxtC(&f);
    if (key) *key = f;
    return f == 0 ? 1 : 0;
  }
  LayerSelection* s = key_scan_set(channel, "lslkeyfirstC");
  if (!s) return 1;
  int k = 0;
  const int r = KEYLIST_Next(s->keys, k);
  if (key) *key = k;
  return r == 0 ? 0 : 1;
}

int lslkeynxtC(int channel, int* key) {
  if (key) *key = 0;
  if (channel == 1) return lslkeyfirstC(1, key);
  LayerSelection* s = key_scan_set(channel, "lslkeynxtC");
  if (!s) return 1;
  if (s->count < 0) {
    const int st = s->count == -1 ? S_LSL_GetUniverseSet(channel - 2, 0) : S_LSL_GetInverseSet(channel - 2, 0);
    s->count = KEYLIST_Count(s->keys);
    KEYLIST_Open(s->keys);
    if (st < 0) return 1;
  }
  int k = 0;
  const int r = KEYLIST_Next(s->keys, k);
  if (key) *key = k;
  return r == 0 ? 0 : 1;
}

int lslkeyaddC(int channel, int key) {
  if (channel == 1) {
    if (key <= 0) return -1;
    vm::BITSET(key, 1, current_map());
    return 0;
  }
  LayerSelection* s = key_scan_set(channel, "lslkeyaddC");
  if (!s || KEYLIST_AddKey(s->keys, key) < 0) return -1;
  s->count = KEYLIST_Count(s->keys);
  return 0;
}

int lslkeydelC(int channel, int key) {
  if (channel == 1) {
    if (key <= 0) return -1;
    vm::BITSET(key, 0, current_map());
    return 0;
  }
  LayerSelection* s = key_scan_set(channel, "lslkeydelC");
  if (!s || KEYLIST_DeleteKey(s->keys, key) < 0) return -1;
  s->count = KEYLIST_Count(s->keys);
  return 0;
}

int lslkeyexiC(int channel, int key) {
  if (channel == 1) return key > 0 && vm::BITGET(key, current_map()) ? 1 : 0;
  LayerSelection* s = key_scan_set(channel, "lslkeyexiC");
  if (!s) return 0;
  return KEYLIST_ContainsKey(s->keys, key) > 0 ? 1 : 0;
}

int lslkeyclsC(int channel) {
  if (channel == 1) return 0;
  LayerSelection* s = key_scan_set(channel, "lslkeyclsC");
  if (!s) return 0;
  KEYLIST_Close(s->keys);
  s->key_scan = 0;
  if (!KEYLIST_IsSorted(s->keys) && KEYLIST_Sort(s->keys) < 0) return -2;
  s->count = KEYLIST_Count(s->keys);
  return 0;
}

int lslfidstaC(const char* reference, int cls, const char* subclass, int option, int mode) {
  if (mode < 1 || mode > 4) {
    vm::MESINT(mode);
    vm::MESRTN("lslfidstaC");
    vm::FATAL("Invalid option code: %1%.");
  }
  const int requested = take_lock_request();
  FidScanChannel c;
  c.cls = cls;
  c.subclass = lower(vm::base::trim_end(vm::base::trim_start(text_of(subclass))));
  c.option = option;
  c.mode = mode;
  c.use_list = 1;
  c.work_keys = -1;
  c.first = 1;
  int started = 0;  // a tile scan was started
  auto prepare_keys = [&](int index) {
    LayerSelection& s = *layer_set(c.set);
    s.key_scan = 0;
    if (mode >= 3) {
      c.work_keys = explicit_keys(c.set, index);
      if (c.work_keys < 0) return c.work_keys;
    } else if (s.count != -1) {
      if (KEYLIST_Open(s.keys) != 0) return -11;
      s.key_scan = 1;
    }
    return 0;
  };
  if (cls != 0) {
    int slot = 0;
    char db[40], lib[40], lay[40];
    const int p = libprsC(reference, &slot, db, lib, lay, 1);
    if (p < 0) return p;
    const std::string three = lower(std::string(db) + "." + lib + "." + lay);
    auto start_tiles = [&]() {
      if (other_single_scan_open()) return -13;
      const int st = libstaC(reference);
      if (st == 0) started = 1;
      return st;
    };
    if (p == 1) {
      if (other_single_scan_open()) return -13;
      lslsetoptC(option);
      const int st = current_coverage_set(reference, cls, subclass, c.use_list, c.record_count);
      if (st < 0) return st;
      c.state = 2;
      c.name = lower(text_of(reference));
    } else if (p == 2 || db[0] == '\0') {
      c.state = p == 2 ? 6 : 3;
      c.name = p == 2 ? three : lower(std::string(lib) + "." + lay);
      const int st = start_tiles();
      if (st != 0) return st;
    } else {
      c.set = find_or_create_layer_set(three, cls, subclass, option);
      if (c.set < 0) return c.set;
      c.name = three;
      if (!layer_set(c.set)->keyed) {
        c.state = 5;
        const int st = start_tiles();
        if (st != 0) return st;
      } else {
        c.state = 4;
        if (scan_of_set_open(4, c.set)) return -14;
        const int code = requested && in_lock_modes(three) ? 3 : 1;
        c.cti = ctiopnC(reference, cls, subclass, "OBJECT__ID", code, 0);
        if (c.cti <= 0) return -12;
        const int st = prepare_keys(c.cti);
        if (st < 0) {
          cticlsC(c.cti);
          return st;
        }
        if (mode >= 3) {
          const int t = libstaC(reference);
          if (t != 0) {
            KEYLIST_Destroy(c.work_keys);
            cticlsC(c.cti);
            return t;
          }
          started = 1;
          LayerSelection& s = *layer_set(c.set);
          if (s.count != 0) {
            int pre = 0;
            char text[256];
            libvalC(11, &pre, text);
            int converted = 0;
            libvalC(14, &converted, text);
            int base = 0;
            vm::BITCRE(base);
            if (pre > 0) vm::BITCPY(pre, base);
            else vm::BITNOT(base);
            int tiles = S_LSL_GetTiles(c.set, c.cti, s.count, s.keys);
            if (tiles > 0) {
              if (converted) {
                const int t2 = libt2iC(tiles);
                vm::BITCLS(tiles);
                tiles = t2;
              }
              int both = 0;
              vm::BITAND(base, tiles, both);
              vm::BITCLS(tiles);
              int tiles_in_scheme = 0, many = 0, any = 0;
              libvalC(13, &tiles_in_scheme, text);
              vm::BITCNT(base, tiles_in_scheme + (converted ? 1 : 0), many);
              if (many > 1 && vm::BITNXT(1, any, both) == 1) libubmC(both);
              vm::BITCLS(both);
            }
            vm::BITCLS(base);
          }
        }
        int value = 0;
        char text[256];
        libvl2C(12, slot, "", &value, text);
        const LibrarySlot* slot_lib = library_slot(slot);
        c.tiling = slot_lib && slot_lib->tiled ? value : -1;
        c.use_list = sorted_list_found(reference, cls, subclass);
      }
    }
  } else {
    const std::string canonical = canonical_table_name(reference);
    int lock = 0;
    const int t = canonical.empty() ? -1 : lsltabopnC(reference, 1, &lock);
    if (t > 0) {
      c.state = 7;
      c.name = canonical;
      c.table_index = t;
      c.table_lock = lock;
      c.set = find_or_create_layer_set(canonical, 0, subclass, option);
      if (c.set < 0) {
        lsltabclsC(t, lock);
        return c.set;
      }
      if (scan_of_set_open(7, c.set)) {
        lsltabclsC(t, lock);
        return -14;
      }
      const int st = prepare_keys(t);
      if (st < 0) {
        lsltabclsC(t, lock);
        return st;
      }
      c.use_list = sorted_list_found(reference, 0, subclass);
    } else {
      if (other_single_scan_open()) return -13;
      lslsetoptC(option);
      const int st = current_coverage_set(reference, 0, subclass, c.use_list, c.record_count);
      if (st < 0) return st;
      c.state = 1;
      c.name = lower(text_of(reference));
    }
  }
  const int ch = take_channel();
  if (ch < 0) {
    vm::MESRTN("lslfidstaC");
    vm::NONFTL("Unable to allocate memory for FID scan channel structure.");
    if (started) libendC();
    end_channel(c);
    return -11;
  }
  fids()[static_cast<std::size_t>(ch - 1)] = std::move(c);
  if (fids()[static_cast<std::size_t>(ch - 1)].state == 4) hidonC();
  return ch;
}

int lslfidnxtC(int channel, int* feature, int* key, int* new_tile, char* name) {
  FidScanChannel& c = fid_channel(channel, "lslfidnxtC");
  int fid = 0, k = 0, fresh = 0;
  int status = 100;
  auto finish = [&] {
    if (status == 100 || status == -1) {
      fid = k = fresh = 0;
      put_name(name, "");
    }
    if (feature) *feature = fid;
    if (key) *key = k;
    if (new_tile) *new_tile = fresh;
    return status;
  };
  const LayerSelection* s = layer_set(c.set);
  switch (c.state) {
    case 0: return finish();
    case 1:
    case 2:
      fresh = c.first;
      c.first = 0;
      fid = next_single(c);
      k = fid;
      put_name(name, c.name);
      status = fid < 1 ? 100 : 0;
      return finish();
    case 3:
    case 5:
    case 6:
      for (;;) {
        if (c.first || c.need_tile) {
          c.first = 0;
          c.need_tile = 0;
          release_lock(c);
          std::string tile;
          if (next_tile_path(0, 0, tile) != 0) return finish();
          if (c.state == 6) {
            c.tile_lock = lock_tile(tile);
            if (c.tile_lock <= 0) {
              c.need_tile = 1;
              continue;
            }
          }
          c.tile_name = tile;
          if (current_coverage_set(tile.c_str(), c.cls, c.subclass.c_str(), c.use_list, c.record_count) < 0)
            return finish();
          c.position = 0;
          fresh = 1;
        }
        fid = next_single(c);
        if (fid >= 1) {
          k = fid;
          put_name(name, c.tile_name);
          status = 0;
          return finish();
        }
        c.need_tile = 1;
      }
    case 4:
      if (!s || s->count == 0) return finish();
      if (c.mode <= 2) {
        if (c.first) {
          c.first = 0;
          if (!c.use_list && s->count < 0 && ctitopC(c.cti) != 0) return finish();
        }
        status = next_in_key_order(c, fid, k, fresh, name);
        return finish();
      }
      c.first = 0;
      for (;;) {
        if (deliver_bit(c, fid, k, name) == 0) {
          fresh = c.need_tile;
          c.need_tile = 0;
          status = 0;
          return finish();
        }
        const int r = fill_next_tile(c);
        if (r == 0) return finish();
        if (r < 0) {
          status = r;
          return finish();
        }
        c.need_tile = 1;
      }
    case 7:
      if (!s || s->count == 0) return finish();
      if (c.first) {
        c.first = 0;
        fresh = 1;
        int st = 0;
        vm::MTTOP(c.table_index, st);
        if (c.mode >= 3) {
          vm::BITCRE(c.tile_bits);
          c.tile_name = c.name;
          c.position = 0;
          const int records = std::max(table_records(c.name.c_str()), 0);
          c.tile_keys.assign(static_cast<std::size_t>(records) + 1, 0);
          std::vector<int> left;
          if (KEYLIST_Open(c.work_keys) == 0)
            for (int kk = 0; KEYLIST_Next(c.work_keys, kk) == 0 && kk != 0;) left.push_back(kk);
          KEYLIST_Close(c.work_keys);
          for (const int kk : left) {
            if (vm::mtseekC(c.table_index, kk, "", 1) != 0) continue;
            double v = 0;
            char text[330];
            int rec = 0;
            while (vm::mtnextC(c.table_index, &v, text, &rec) == 1) {
              if (rec < 1) continue;
              vm::BITSET(rec, 1, c.tile_bits);
              if (static_cast<std::size_t>(rec) >= c.tile_keys.size())
                c.tile_keys.resize(static_cast<std::size_t>(rec) + 1, 0);
              c.tile_keys[static_cast<std::size_t>(rec)] = kk;
            }
          }
        }
      }
      if (c.mode >= 3) {
        if (deliver_bit(c, fid, k, name) == 0) status = 0;
        return finish();
      }
      status = next_table_in_key_order(c, fid, k, name);
      return finish();
    default: return finish();
  }
}

void lslfidendC(int channel) {
  FidScanChannel& c = fid_channel(channel, "lslfidendC");
  end_channel(c);
}

void lslfidfinC() {
  for (auto& c : fids())
    if (c.state != 0) end_channel(c);
  fids().clear();
  fids().shrink_to_fit();
}

}  // namespace sel
