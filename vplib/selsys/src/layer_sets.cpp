#include "selsys/layer_sets.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "selsys/cross_tile.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/map_libraries.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/tiling.hpp"

namespace sel {
namespace {

constexpr int kGrowth = 100;

std::vector<std::unique_ptr<LayerSelection>>& sets() {
  static std::vector<std::unique_ptr<LayerSelection>> t;
  return t;
}

std::string text_of(const char* s) { return s ? std::string(s) : std::string(); }

std::string plain_subclass(const char* s) {
  std::string t = vm::base::lower(vm::base::trim_end(vm::base::trim_start(text_of(s))));
  return t;
}

void nonfatal(const char* routine, const std::string& message) {
  vm::MESRTN(std::string_view(routine));
  vm::NONFTL(std::string_view(message));
}

// A set whose index is out of the table, or whose slot is empty, ends the
// program with the routine's message.
LayerSelection& checked(int index, const char* routine, const char* tmpl) {
  LayerSelection* s = layer_set(index);
  if (!s) {
    vm::MESINT(index);
    vm::MESRTN(std::string_view(routine));
    vm::FATAL(std::string_view(tmpl));
  }
  return *s;
}

// The object-id index of a set: a cross-tile index channel for a layer, the
// table's sorted index for a table. A channel given by the caller is used
// and left open; otherwise one is opened here and closed by the destructor.
class SetIndex {
 public:
  SetIndex(const LayerSelection& s, int given, const char* routine) : table_(s.cls == 0) {
    if (given >= 1) {
      ch_ = given;
      return;
    }
    if (table_) {
      const int ix = lsltabopnC(s.name.c_str(), 1, &lock_);
      ch_ = ix > 0 ? ix : 0;
    } else {
      vm::MESOFF(1);
      const int ch = ctiopnC(s.name.c_str(), s.cls, s.subclass.c_str(), "object__id", 3, 0);
      vm::MESON();
      ch_ = ch > 0 ? ch : 0;
    }
    owned_ = ch_ > 0;
    if (!ch_ && selection_messages()) nonfatal(routine, "OBJECT__ID cross-tile index not open.");
  }
  ~SetIndex() {
    if (!owned_) return;
    if (table_) lsltabclsC(ch_, lock_);
    else cticlsC(ch_);
  }
  SetIndex(const SetIndex&) = delete;
  SetIndex& operator=(const SetIndex&) = delete;

  bool ok() const { return ch_ > 0; }
  int channel() const { return ch_; }
  bool table() const { return table_; }

  // The whole index from its start.
  bool top() {
    int st = 0;
    if (table_) vm::MTTOP(ch_, st);
    else st = ctitopC(ch_);
    return st == 0;
  }
  // Positions before the first entry whose key is at least `key`.
  bool seek_from(int key) {
    if (table_) return vm::mtseekC(ch_, key, "", 3) == 0;
    return ctiseekC(ch_, key, "", 3) == 0;
  }
  bool next(int& key, int& record) {
    double v = 0;
    char text[330];
    record = 0;
    const int r = table_ ? vm::mtnextC(ch_, &v, text, &record) : ctinextC(ch_, &v, text, &record);
    key = static_cast<int>(v);
    return r == 1;
  }
  // The current tile's part (for a table the whole index).
  bool part_top() {
    if (table_) return top();
    return ctitopmsC(ch_) == 0;
  }
  bool part_next(int& key, int& record) {
    if (table_) return next(key, record);
    double v = 0;
    char text[330];
    record = 0;
    const int r = ctinextmsC(ch_, &v, text, &record);
    key = static_cast<int>(v);
    return r == 1;
  }

 private:
  bool table_ = false;
  int ch_ = 0;
  int lock_ = 0;
  bool owned_ = false;
};

// Walks an ascending key list alongside ascending index keys: `excluded`
// answers whether a key is among the list's keys. Keys come back positive
// (a complement's keys are walked negated).
class KeyCursor {
 public:
  explicit KeyCursor(int list) : list_(list) { advance(); }
  bool exhausted() const { return done_; }
  int key() const { return key_; }
  void advance() {
    int k = 0;
    if (done_ || KEYLIST_Next(list_, k) != 0 || k == 0) {
      done_ = true;
      key_ = 0;
      return;
    }
    key_ = k < 0 ? -k : k;
  }
  // Moves on while the listed key is below `key`; true when `key` is listed.
  bool holds(int key) {
    while (!done_ && key_ < key) advance();
    return !done_ && key_ == key;
  }

 private:
  int list_;
  int key_ = 0;
  bool done_ = false;
};

bool sort_if_needed(int list) { return KEYLIST_IsSorted(list) || KEYLIST_Sort(list) >= 0; }

std::string lower(std::string s) { return vm::base::lower(s); }

// The library slot and the lower-case layer part of a set's name.
bool library_part(const LayerSelection& s, int& slot, std::string& layer) {
  char db[40], lib[40], lay[40];
  if (libprsC(s.name.c_str(), &slot, db, lib, lay, 0) != 0) return false;
  layer = lower(lay);
  return slot > 0;
}

}  // namespace

bool selection_messages() { return vok::valselC(5) == 1; }

std::string class_name(int cls, const char* subclass) {
  static const char* const kNames[12] = {"TABLE",      "POINT",   "ARC",   "POLYGON", "NODE", "TIC",
                                         "ANNOTATION", "SECTION", "ROUTE", "LINK",    "",     "REGION"};
  std::string n = cls >= 0 && cls < 12 ? kNames[cls] : "";
  const std::string sub = vm::base::upper(vm::base::trim_end(vm::base::trim_start(text_of(subclass))));
  if (!sub.empty()) n += "." + sub;
  return n.substr(0, 64);
}

std::string canonical_table_name(const char* name) {
  std::string path, user, table, database, library, entry;
  if (!name || vok::vokstorm_name_parse(name, path, user, table, database, library, entry) != 0) return {};
  char last[256] = {};
  vm::efileC(path.c_str(), last);
  return lower(database + "@" + library + "@" + std::string(last) + "!" + user + "!" + table);
}

LayerSelection* layer_set(int index) {
  if (index < 0 || index >= static_cast<int>(sets().size())) return nullptr;
  return sets()[static_cast<std::size_t>(index)].get();
}

int layer_set_slots() { return static_cast<int>(sets().size()); }

void layer_sets_release() {
  for (int i = 0; i < layer_set_slots(); ++i)
    if (layer_set(i)) S_LSL_Destroy(i);
  sets().clear();
  sets().shrink_to_fit();
}

int S_LSL_Create(const char* name, int cls, const char* subclass, int option, int keys) {
  auto& t = sets();
  std::size_t slot = 0;
  while (slot < t.size() && t[slot]) ++slot;
  if (slot == t.size()) {
    try {
      t.resize(t.size() + kGrowth);
    } catch (const std::bad_alloc&) {
      nonfatal("S_LSL_Create", "Unable to allocate memory for selection channels.");
      return -1;
    }
  }
  auto e = std::make_unique<LayerSelection>();
  e->cls = cls;
  e->option = option;
  e->count = lslscan.new_sets_empty ? 0 : -1;
  e->name = lower(text_of(name));
  e->subclass = plain_subclass(subclass);
  if (keys < 0) {
    e->keys = KEYLIST_Create();
    if (e->keys < 0) return e->keys;
    const int st = e->count == 0 ? KEYLIST_Empty(e->keys) : KEYLIST_Universe(e->keys);
    if (st < 0) {
      KEYLIST_Destroy(e->keys);
      return st;
    }
  } else {
    e->keys = keys;
    e->count = KEYLIST_Count(keys);
  }
  const std::string& n = e->name;
  const bool index_layer = n.size() >= 6 && n.compare(n.size() - 6, 6, ".index") == 0;
  if (index_layer) {
    e->keyed = 0;
  } else if (cls == 1 || cls == 4 || cls == 6) {
    vm::MESOFF(1);
    const int exists = ctiexiC(n.c_str(), cls, e->subclass.c_str(), "OBJECT__ID");
    vm::MESON();
    e->keyed = exists == 1 ? 1 : 0;
    if (!e->keyed && selection_messages()) {
      vm::MESCHR(n);
      vm::MESCHR(class_name(cls, e->subclass.c_str()));
      vm::WARN("OBJECT__ID cross-tile index not found for layer %1% for %2% feature class.");
    }
  } else {
    e->keyed = cls == 2 || cls == 3 || cls == 7 || cls == 8 || cls == 11 ? 1 : 0;
  }
  t[slot] = std::move(e);
  return static_cast<int>(slot);
}

int S_LSL_Destroy(int index) {
  if (index < 0 || (index >= layer_set_slots() && layer_set_slots() > 0)) {
    vm::MESINT(index);
    vm::MESRTN("S_LSL_Destroy");
    vm::FATAL("Invalid channel number: %1%.");
  }
  LayerSelection* s = layer_set(index);
  if (!s) return 0;
  std::unique_ptr<LayerSelection> e = std::move(sets()[static_cast<std::size_t>(index)]);
  if (e->keys >= 0) KEYLIST_Destroy(e->keys);
  if (e->subset >= 0 && e->subset != index) S_LSL_Destroy(e->subset);
  return 0;
}

int S_LSL_Clone(int index, int option) {
  LayerSelection& s = checked(index, "S_LSL_Clone", "Invalid channel number: %1%.");
  auto say = [](const char* m) {
    if (selection_messages()) vm::NONFTL(std::string_view(m));
  };
  if (S_LSL_Find(s.name.c_str(), s.cls, s.subclass.c_str(), option) >= 0) {
    say("Unable to copy selection. Destination already exists.");
    return -1;
  }
  const int copy = KEYLIST_Clone(s.keys);
  if (copy < 0) {
    say("Unable to copy selection keylist.");
    return -2;
  }
  // The source may move when the table grows: take what is needed first.
  const std::string name = s.name, sub = s.subclass;
  const int cls = s.cls, count = s.count;
  const int c = S_LSL_Create(name.c_str(), cls, sub.c_str(), option, copy);
  if (c < 0) {
    say("Unable to copy selection.");
    KEYLIST_Destroy(copy);
    return -2;
  }
  LayerSelection& n = *layer_set(c);
  n.count = count;
  n.key_scan = 0;
  if (count == -1) KEYLIST_Universe(n.keys);
  else if (count == 0) KEYLIST_Empty(n.keys);
  return c;
}

int S_LSL_Find(const char* name, int cls, const char* subclass, int option) {
  const std::string n = lower(text_of(name)), sub = plain_subclass(subclass);
  for (int i = 0; i < layer_set_slots(); ++i) {
    const LayerSelection* s = layer_set(i);
    if (s && s->cls == cls && s->option == option && s->name == n && s->subclass == sub) return i;
  }
  return -1;
}

int find_or_create_layer_set(const std::string& name, int cls, const char* subclass, int option) {
  int ix = S_LSL_Find(name.c_str(), cls, subclass, option);
  if (ix < -1) return -10;
  if (ix >= 0) return ix;
  ix = S_LSL_Create(name.c_str(), cls, subclass, option, -1);
  return ix < 0 ? -11 : ix;
}

int S_LSL_GetUniverseSet(int index, int channel) {
  LayerSelection& s = checked(index, "S_LSL_GetUniverseSet", "Bad channel: %1%.");
  KEYLIST_Empty(s.keys);
  SetIndex ix(s, channel, "S_LSL_GetUniverseSet");
  if (!ix.ok()) return -1;
  int last = 0, key = 0, rec = 0;
  if (ix.top())
    while (ix.next(key, rec)) {
      if (key >= 1 && key != last) {
        const int st = KEYLIST_AddKey(s.keys, key);
        if (st < 0) return st;
      }
      last = key;
    }
  return sort_if_needed(s.keys) ? 0 : -3;
}

int S_LSL_GetInverseSet(int index, int channel) {
  LayerSelection& s = checked(index, "S_LSL_GetInverseSet", "Bad channel: %1%.");
  const int excluded = KEYLIST_Clone(s.keys);
  if (excluded < 0) return excluded;
  KEYLIST_Empty(s.keys);
  SetIndex ix(s, channel, "S_LSL_GetInverseSet");
  if (!ix.ok()) {
    KEYLIST_Destroy(excluded);
    return -1;
  }
  if (KEYLIST_Open(excluded) != 0) {
    KEYLIST_Destroy(excluded);
    return -2;
  }
  if (KEYLIST_IsInverse(excluded) && !KEYLIST_IsUniverse(excluded)) {
    KeyCursor cur(excluded);
    int last = 0, key = 0, rec = 0;
    if (ix.top())
      while (ix.next(key, rec)) {
        if (key >= 1 && key != last && !cur.holds(key)) {
          if (KEYLIST_AddKey(s.keys, key) < 0) break;
          last = key;
        }
      }
  }
  KEYLIST_Close(excluded);
  KEYLIST_Destroy(excluded);
  return sort_if_needed(s.keys) ? 0 : -3;
}

int S_LSL_CountUniverseSet(int index, int channel) {
  LayerSelection& s = checked(index, "S_LSL_CountUniverseSet", "Bad channel: %1%.");
  SetIndex ix(s, channel, "S_LSL_CountUniverseSet");
  if (!ix.ok()) return -1;
  int n = 0, last = 0, key = 0, rec = 0;
  if (ix.top())
    while (ix.next(key, rec)) {
      if (key >= 1 && key != last) ++n;
      last = key;
    }
  return n;
}

int S_LSL_Keys2FID(int index, int channel, int bitmap, int keys) {
  if (bitmap < 1 || keys < 0) return -1;
  LayerSelection* s = layer_set(index);
  if (!s) return -1;
  const int count = s->count;
  SetIndex ix(*s, channel, "S_LSL_Keys2FID");
  if (!ix.ok()) return -1;
  if (count == 0 || !ix.part_top()) return 0;
  int key = 0, fid = 0;
  if (count == -1) {
    while (ix.part_next(key, fid))
      if (fid > 0) vm::BITSET(fid, 1, bitmap);
    return 0;
  }
  if (KEYLIST_Open(keys) != 0) return -2;
  KeyCursor cur(keys);
  while (ix.part_next(key, fid)) {
    const bool listed = cur.holds(key);
    if (count < -1) {
      if (!listed && fid > 0) vm::BITSET(fid, 1, bitmap);
    } else {
      if (cur.exhausted()) break;
      if (listed && fid > 0) vm::BITSET(fid, 1, bitmap);
    }
  }
  KEYLIST_Close(keys);
  return 0;
}

int S_LSL_FID2Keys(int index, int channel, int bitmap, int bits, int, int keys) {
  if (bitmap < 1 || keys < 0) return -1;
  if (bits <= 0) return 0;
  LayerSelection* s = layer_set(index);
  if (!s) return -1;
  SetIndex ix(*s, channel, "S_LSL_FID2Keys");
  if (!ix.ok()) return -1;
  if (!ix.part_top()) return -2;
  int key = 0, fid = 0, last = 0;
  while (ix.part_next(key, fid)) {
    if (fid <= 0 || fid > bits || !vm::BITGET(fid, bitmap)) continue;
    if (key >= 1 && key != last) {
      if (KEYLIST_AddKey(keys, key) < 0) return -3;
      last = key;
    }
  }
  return 0;
}

int S_LSL_GetTiles(int index, int channel, int count, int keys) {
  if (index < 0 || keys < 0) return -1;
  LayerSelection* s = layer_set(index);
  if (!s) return -1;
  int map = 0;
  vm::BITCRE(map);
  if (count == 0) return map;
  SetIndex ix(*s, channel, "S_LSL_GetTiles");
  if (!ix.ok()) {
    vm::BITCLS(map);
    return -1;
  }
  int key = 0, tile = 0;
  if (count == -1) {
    if (ix.top())
      while (ix.next(key, tile))
        if (key != 0 && tile > 0) vm::BITSET(tile, 1, map);
    return map;
  }
  if (KEYLIST_Open(keys) != 0) {
    vm::BITCLS(map);
    return -1;
  }
  KeyCursor cur(keys);
  if (count < -1) {
    if (ix.top())
      while (ix.next(key, tile))
        if (key >= 1 && tile > 0 && !cur.holds(key)) vm::BITSET(tile, 1, map);
  } else if (!cur.exhausted() && ix.seek_from(cur.key())) {
    while (!cur.exhausted() && ix.next(key, tile))
      if (cur.holds(key) && tile > 0) vm::BITSET(tile, 1, map);
  }
  KEYLIST_Close(keys);
  return map;
}

int S_LSL_GetAllKeysInTile(int index, int channel, int keys, int tile) {
  LayerSelection* s = layer_set(index);
  if (!s || keys < 0) return -1;
  SetIndex ix(*s, channel, "S_LSL_GetAllKeysInTile");
  if (!ix.ok()) return -1;
  auto fail = [](const char* m) {
    if (selection_messages()) nonfatal("S_LSL_GetAllKeysInTile", m);
    return -1;
  };
  int slot = 0;
  std::string layer;
  if (!library_part(*s, slot, layer)) return fail("Layer scan is not open.");
  int handle = 0;
  char text[256];
  libvl2C(12, slot, "", &handle, text);
  // Handle 0 is a scheme like any other.
  const LibrarySlot* lib = library_slot(slot);
  const vok::TilingScheme* scheme = lib && lib->tiled ? vok::FHANDLE2TILING(handle) : nullptr;
  std::vector<int> wanted;
  int bitmap = 0;
  if (tile == 0) {
    int pos = 0;
    libvalC(10, &pos, text);
    if (pos < 1) return fail("Layer scan is not open.");
    wanted.push_back(pos);
  } else if (tile > 0) {
    wanted.push_back(tile);
  } else {
    bitmap = -tile;
    const int n = scheme ? vok::Tiling_Information(*scheme, 1) : 0;
    int k = 0;
    vm::BITCNT(bitmap, n, k);
    if (k > 0 && n > 0 && static_cast<double>(k) / n >= 0.333) {
      int key = 0, t = 0, last = 0;
      if (ix.top())
        while (ix.next(key, t))
          if (key >= 1 && t > 0 && key != last && vm::BITGET(t, bitmap)) {
            if (KEYLIST_AddKey(keys, key) < 0) return -1;
            last = key;
          }
      return 0;
    }
    for (int t = 0; vm::BITNXT(t + 1, t, bitmap) == 1 && t <= n;) wanted.push_back(t);
  }
  int status = 0;
  for (const int t : wanted) {
    char record[256] = {};
    if (!scheme || vok::tiling_tile_record(*scheme, t, record, sizeof record) != 0) {
      if (selection_messages()) {
        vm::MESINT(t);
        vm::MESCHR(s->name);
        nonfatal("S_LSL_GetAllKeysInTile", "Unable to locate tile: %1% for layer %2%.");
      }
      status = -1;
      break;
    }
    char path[256] = {};
    vm::esubC(record, layer.c_str(), path);
    if (ctiforcemsC(ix.channel(), path) != 0) {
      if (selection_messages()) {
        vm::MESCHR(path);
        nonfatal("S_LSL_GetAllKeysInTile", "Unable to access mapsection: %1%.");
      }
      status = -1;
      break;
    }
    int key = 0, fid = 0, last = 0;
    if (ix.part_top())
      while (ix.part_next(key, fid))
        if (key >= 1 && key != last) {
          if (KEYLIST_AddKey(keys, key) < 0) break;
          last = key;
        }
  }
  // A channel of the caller's follows the scan again.
  if (!ix.table()) ctiforcemsC(ix.channel(), "");
  return status;
}

int lslsetkeysC(const char* reference, int cls, const char* subclass, int option, int keys, int count) {
  if (lslscan.scan_open) return -12;
  int slot = 0;
  char db[40], lib[40], lay[40];
  const int st = libprsC(reference, &slot, db, lib, lay, 0);
  if (st < 0) return st;
  std::string name;
  if (st != 0) {
    if (cls != 0) return -1;
    name = canonical_table_name(reference);
    if (name.empty()) return -1;
  } else {
    if (std::string(db).empty() || cls <= 0) return -1;
    name = lower(std::string(db) + "." + lib + "." + lay);
  }
  const int ix = find_or_create_layer_set(name, cls, subclass, option);
  if (ix < 0) return -11;
  const int copy = KEYLIST_Clone(keys);
  if (copy < 0) return -11;
  LayerSelection& s = *layer_set(ix);
  KEYLIST_Destroy(s.keys);
  s.keys = copy;
  s.count = count;
  return 0;
}

int lsltabopnC(const char* name, int access, int* lock) {
  if (lock) *lock = 0;
  char dir[130] = {}, user[10] = {}, table[34] = {};
  vm::merpthC(name, dir, user, table);
  const int lk = vok::lock_meroC(name, access, -1);
  if (lk <= 0) return -1;
  int ch = 0, nrec = 0, reclen = 0;
  int ix = 0;
  if (vm::meropnC(table, dir, user, 1, &ch, &nrec, &reclen) > 0) {
    int def[5] = {};
    if (vm::merexiC(ch, "object__id", def) > 0) {
      char file[256] = {};
      const int k = vm::merordC(ch, "object__id");
      const bool named = vm::merxnmC(ch, k, file) == 0;
      vm::merclsC(ch);
      ch = 0;
      if (named && vm::mtopenC(file, 1, &ix) == 0 && ix > 0) {
        if (lock) *lock = lk;
        return ix;
      }
    }
    if (ch > 0) vm::merclsC(ch);
  }
  vok::unlock_meroC(lk);
  return -2;
}

void lsltabclsC(int index, int lock) {
  if (index > 0) vm::mtclsC(index);
  if (lock > 0) vok::unlock_meroC(lock);
}

}  // namespace sel
