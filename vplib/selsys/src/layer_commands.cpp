#include "selsys/layer_commands.hpp"

#include <string>

#include "selsys/key_file_selection.hpp"
#include "selsys/key_lists.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/layer_sets.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/selection_values.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

namespace sel {
namespace {

using vok::selcmn;

std::string text_of(const char* s) { return s ? std::string(s) : std::string(); }

// What a reference names, as the layer scan classifies it.
struct Ref {
  enum Kind { kBad, kCoverage, kTiles, kLayer, kTable } kind = kBad;
  std::string name;  // the set's name (kLayer, kTable)
  int status = 0;    // the parser's status (kBad)
};

Ref classify(const char* reference, int cls) {
  Ref r;
  int slot = 0;
  char db[40], lib[40], lay[40];
  const int p = libprsC(reference, &slot, db, lib, lay, 0);
  if (p < 0) {
    r.status = p;
    return r;
  }
  if (p == 1) {
    r.kind = Ref::kCoverage;
    if (cls == 0) {
      const std::string canonical = canonical_table_name(reference);
      int lock = 0;
      const int ix = canonical.empty() ? -1 : lsltabopnC(reference, 1, &lock);
      if (ix > 0) {
        lsltabclsC(ix, lock);
        r.kind = Ref::kTable;
        r.name = canonical;
      }
    }
    return r;
  }
  if (p == 2 || db[0] == '\0') {
    r.kind = Ref::kTiles;
    return r;
  }
  r.kind = Ref::kLayer;
  r.name = vm::base::lower(std::string(db) + "." + lib + "." + lay);
  return r;
}

int current_option() { return vok::valselC(4); }

// Runs `each` on the coverage of every tile of the layer (as the file
// system names it). A start that fails is returned, one that finds no
// library layer gives 0.
template <class Each>
int each_tile(const char* reference, int all_tiles, Each each) {
  const int st = libstaC(reference);
  if (st != 0) return st < 0 ? st : 0;
  for (std::string tile; next_tile_path(all_tiles, 0, tile) == 0;) each(tile);
  libendC();
  return 0;
}

// Holds another option value current while a command works.
class OptionHold {
 public:
  explicit OptionHold(int value) : saved_(current_option()) { lslsetoptC(value); }
  ~OptionHold() { lslsetoptC(saved_); }
  OptionHold(const OptionHold&) = delete;
  OptionHold& operator=(const OptionHold&) = delete;

 private:
  int saved_;
};

void destroy_if_found(const std::string& name, int cls, const char* subclass, int option) {
  const int ix = S_LSL_Find(name.c_str(), cls, subclass, option);
  if (ix >= 0) S_LSL_Destroy(ix);
}

template <class Match>
void destroy_matching(Match match) {
  for (int i = 0; i < layer_set_slots(); ++i) {
    const LayerSelection* s = layer_set(i);
    if (s && match(*s)) S_LSL_Destroy(i);
  }
}

void end_open_scan() {
  if (lslscan.scan_open) lslendC();
}

int join(const char* reference, int cls, const char* subclass, int option_b, int target, int opcode,
         int (*op)(int, int)) {
  end_open_scan();
  const Ref r = classify(reference, cls);
  if (r.kind == Ref::kBad) return r.status;
  const int cur = current_option();
  if (r.kind == Ref::kLayer || r.kind == Ref::kTable) {
    const int k = r.kind == Ref::kTable ? 0 : cls;
    const int t = find_or_create_layer_set(r.name, k, subclass, target);
    if (t < 0) return t;
    if (layer_set(t)->keyed || r.kind == Ref::kTable) {
      const int a = find_or_create_layer_set(r.name, k, subclass, cur);
      if (a < 0) return a;
      const int b = find_or_create_layer_set(r.name, k, subclass, option_b);
      if (b < 0) return b;
      const int list = op(layer_set(a)->keys, layer_set(b)->keys);
      if (list < 0) return -12;
      LayerSelection& s = *layer_set(t);
      KEYLIST_Destroy(s.keys);
      s.keys = list;
      s.count = KEYLIST_Count(list);
      return 0;
    }
  }
  SELGAG(1);
  auto run = [&](const std::string& cover) {
    int st = 0;
    SELJOIN(vm::CFStr(cover), cls, vm::CFStr(text_of(subclass)), opcode, cur, option_b, target, st);
  };
  if (r.kind == Ref::kCoverage) run(text_of(reference));
  else each_tile(reference, 1, run);
  SELGAG(selection_messages() ? 0 : 1);
  return 0;
}

struct Counts {
  int selected = 0;
  int total = 0;
};

int count_sets(const char* reference, int cls, const char* subclass, Counts& out, bool universe) {
  end_open_scan();
  const int unknown_total = universe ? 0 : (lslscan.new_sets_empty ? -1 : 0);
  out = Counts{0, unknown_total};
  const Ref r = classify(reference, cls);
  if (r.kind == Ref::kBad) return -1;
  auto keyed_counts = [&](int ix) {
    const LayerSelection& s = *layer_set(ix);
    const int count = s.key_scan ? KEYLIST_Count(s.keys) : s.count;
    if (universe) {
      if (s.keys < 0) return 1;
      out.total = S_LSL_CountUniverseSet(ix, 0);
      out.selected = KEYLIST_Count(s.keys);
      if (out.selected < 0) out.selected += out.total + 1;
    } else if (count != -1) {
      out.selected = count;
      out.total = -1;
    } else {
      out = Counts{0, 0};  // all selected
    }
    return 1;
  };
  if (r.kind == Ref::kLayer || r.kind == Ref::kTable) {
    const int ix = S_LSL_Find(r.name.c_str(), r.kind == Ref::kTable ? 0 : cls, subclass, current_option());
    if (ix < 0) return 0;
    if (layer_set(ix)->keyed || r.kind == Ref::kTable) return keyed_counts(ix);
  }
  if (r.kind == Ref::kCoverage) {
    const int found = vok::seldscC(reference, cls, subclass, &out.selected, &out.total);
    return found == 1 ? 1 : 0;
  }
  Counts sum;
  const int st = libstaC(reference);
  if (st != 0) return -1;
  for (std::string tile; next_tile_path(0, 0, tile) == 0;) {
    int c = 0, t = 0;
    vok::seldscC(tile.c_str(), cls, subclass, &c, &t);
    sum.selected += c;
    sum.total += t;
  }
  libendC();
  if (!universe && sum.total > 0) sum.total = -1;
  out = sum;
  return 1;
}

// The set of a database layer under the current option value, for the
// subset commands: -2 not a database layer, -1 no set.
int subset_owner(const char* reference, int cls, const char* subclass, bool coverages_refused) {
  if (cls == 0) return -2;
  int slot = 0;
  char db[40], lib[40], lay[40];
  const int p = libprsC(reference, &slot, db, lib, lay, 0);
  if (p < 0 || db[0] == '\0' || (coverages_refused ? p == 1 : p != 0)) return -2;
  const std::string name = vm::base::lower(std::string(db) + "." + lib + "." + lay);
  const int ix = S_LSL_Find(name.c_str(), cls, subclass, current_option());
  return ix < 0 ? -1 : ix;
}

}  // namespace

int lslselcpyC(const char* reference, int cls, const char* subclass, int target) {
  if (lslscan.scan_open) return -12;
  const int cur = current_option();
  if (target == cur) return 0;
  const Ref r = classify(reference, cls);
  if (r.kind == Ref::kBad) return r.status;
  if (r.kind == Ref::kLayer || r.kind == Ref::kTable) {
    const int k = r.kind == Ref::kTable ? 0 : cls;
    const int src = find_or_create_layer_set(r.name, k, subclass, cur);
    if (src < 0) return -11;
    destroy_if_found(r.name, k, subclass, target);
    const int copy = S_LSL_Clone(src, target);
    if (copy < 0) return -11;
    if (layer_set(copy)->keyed || r.kind == Ref::kTable) return 0;
  }
  auto copy = [&](const std::string& cover) { selcpyC(cover.c_str(), cls, subclass, cur, target); };
  if (r.kind == Ref::kCoverage) {
    copy(text_of(reference));
    return 0;
  }
  return each_tile(reference, 1, copy);
}

int lslselgetC(const char* reference, int cls, const char* subclass, int option) {
  if (lslscan.scan_open) return -12;
  const Ref r = classify(reference, cls);
  if (r.kind == Ref::kBad) return 0;
  if (r.kind == Ref::kLayer || r.kind == Ref::kTable) {
    const int ix = find_or_create_layer_set(r.name, r.kind == Ref::kTable ? 0 : cls, subclass, option);
    if (ix < 0) return -11;
    if (layer_set(ix)->keyed || r.kind == Ref::kTable) return 0;
  }
  OptionHold hold(option);
  auto get = [&](const std::string& cover) {
    int nsel = 0, ntot = 0;
    selmemC(cover.c_str(), cls, subclass, &nsel, &ntot);
  };
  if (r.kind == Ref::kCoverage) get(text_of(reference));
  else each_tile(reference, 1, get);
  return 0;
}

int lslselclrC(int mode, const char* reference, int cls, const char* subclass, int option) {
  if (mode < 1 || mode > 4) {
    layer_sets_release();
    lslscan.scan_open = lslscan.key_mode = 0;
    lslscan.current_tile.clear();
    SELCLR();
    return 0;
  }
  if (mode == 4) {
    destroy_matching([&](const LayerSelection& s) { return s.option == option; });
    SELCLS(option);
    return 0;
  }
  const Ref r = classify(reference, cls);
  const std::string cover = text_of(reference);
  const std::string sub = text_of(subclass);
  if (mode == 3) {
    if (r.kind == Ref::kBad || r.kind == Ref::kCoverage || r.kind == Ref::kTable) {
      if (r.kind == Ref::kTable) destroy_if_found(r.name, 0, subclass, current_option());
      SELCLC(vm::CFStr(cover));
      return 0;
    }
    if (r.kind == Ref::kLayer) destroy_matching([&](const LayerSelection& s) { return s.name == r.name; });
    else each_tile(reference, 0, [](const std::string& tile) { SELCLC(vm::CFStr(tile)); });
    return lslselclrC(4, reference, cls, subclass, option);
  }
  OptionHold hold(mode == 1 ? current_option() : option);
  const int opt = current_option();
  switch (r.kind) {
    case Ref::kCoverage: selcl1C(cover.c_str(), cls, sub.c_str()); break;
    case Ref::kLayer: destroy_if_found(r.name, cls, subclass, opt); break;
    case Ref::kTiles:
      each_tile(reference, 0, [&](const std::string& t) { selcl1C(t.c_str(), cls, sub.c_str()); });
      break;
    case Ref::kTable:
      destroy_if_found(r.name, 0, subclass, opt);
      selcl1C(cover.c_str(), cls, sub.c_str());
      break;
    default: break;
  }
  return 0;
}

int lslselorC(const char* reference, int cls, const char* subclass, int option_b, int target) {
  return join(reference, cls, subclass, option_b, target, 2, &KEYLIST_Union);
}
int lslselandC(const char* reference, int cls, const char* subclass, int option_b, int target) {
  return join(reference, cls, subclass, option_b, target, 1, &KEYLIST_Intersect);
}
int lslseldifC(const char* reference, int cls, const char* subclass, int option_b, int target) {
  return join(reference, cls, subclass, option_b, target, 4, &KEYLIST_Diff);
}
int lslselxorC(const char* reference, int cls, const char* subclass, int option_b, int target) {
  return join(reference, cls, subclass, option_b, target, 3, &KEYLIST_SymDiff);
}

int lslselcntC(const char* reference, int cls, const char* subclass, int* selected, int* total) {
  Counts c;
  const int r = count_sets(reference, cls, subclass, c, false);
  if (selected) *selected = c.selected;
  if (total) *total = c.total;
  return r;
}

void lslselcntvC(const char* reference, int cls, const char* subclass, int* selected, int* total) {
  lslselcntC(reference, cls, subclass, selected, total);
}

int lslselcntuC(const char* reference, int cls, const char* subclass, int* selected, int* total) {
  Counts c;
  const int r = count_sets(reference, cls, subclass, c, true);
  if (selected) *selected = c.selected;
  if (total) *total = c.total;
  return r;
}

int lslsubsavC(const char* reference, int cls, const char* subclass) {
  end_open_scan();
  const int ix = subset_owner(reference, cls, subclass, false);
  if (ix < 0) return ix;
  if (layer_set(ix)->subset >= 0) S_LSL_Destroy(layer_set(ix)->subset);
  layer_set(ix)->subset = -1;
  const int copy = S_LSL_Clone(ix, kSubsetOption);
  if (copy < 0) return -3;
  layer_set(ix)->subset = copy;
  return 0;
}

int lslsubdelC(const char* reference, int cls, const char* subclass) {
  end_open_scan();
  const int ix = subset_owner(reference, cls, subclass, false);
  if (ix < 0) return ix;
  LayerSelection& s = *layer_set(ix);
  if (s.subset < 0) return -3;
  S_LSL_Destroy(s.subset);
  s.subset = -1;
  return 0;
}

int lslsubcntC(const char* reference, int cls, const char* subclass, int* selected, int* total) {
  end_open_scan();
  if (selected) *selected = 0;
  if (total) *total = 0;
  const int ix = subset_owner(reference, cls, subclass, true);
  if (ix < 0) return ix;
  if (layer_set(ix)->subset < 0) return -3;
  OptionHold hold(kSubsetOption);
  return lslselcntuC(reference, cls, subclass, selected, total) == 1 ? 0 : -4;
}

int lslgettilesC(int operation, const char* reference, int cls, const char* subclass, int option) {
  if (operation < 0 || operation > 2) {
    vm::MESINT(operation);
    vm::MESRTN("lslgettilesC");
    vm::FATAL("Invalid opeartion code: %1%.");
  }
  const Ref r = classify(reference, cls);
  if (r.kind != Ref::kLayer) return -1;
  auto tiles_of = [](int ix) {
    const LayerSelection& s = *layer_set(ix);
    return S_LSL_GetTiles(ix, 0, s.count, s.keys);
  };
  if (operation != 0) {
    const int ix = S_LSL_Find(r.name.c_str(), cls, subclass, operation == 1 ? current_option() : option);
    if (ix < 0) return 0;
    const int map = tiles_of(ix);
    return map > 0 ? map : 0;
  }
  int joined = 0;
  const int cur = current_option();
  for (int i = 0; i < layer_set_slots(); ++i) {
    const LayerSelection* s = layer_set(i);
    if (!s || s->name != r.name || s->option != cur) continue;
    const int map = tiles_of(i);
    if (map <= 0) continue;
    if (!joined) {
      joined = map;
    } else {
      int both = 0;
      vm::BITOR(joined, map, both);
      vm::BITCLS(joined);
      vm::BITCLS(map);
      joined = both;
    }
  }
  return joined;
}

}  // namespace sel
