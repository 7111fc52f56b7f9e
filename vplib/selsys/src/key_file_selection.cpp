#include "selsys/key_file_selection.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "selsys/layer_commands.hpp"
#include "selsys/layer_entries.hpp"
#include "selsys/layer_scans.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selected_sets.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

namespace sel {
namespace {

using vok::selcmn;

constexpr const char* kTableNames = "PATAATPATNATTICTATSECRAT      RPL";

std::string table_name(int cls) {
  if (cls < 1 || cls > 11) return "   ";
  return std::string(kTableNames + 3 * (cls - 1), 3);
}

void put_text(std::array<char, 128>& a, std::string_view s) {
  a.fill(' ');
  std::memcpy(a.data(), s.data(), std::min(s.size(), a.size()));
}

int count_of(int map, int n) {
  int k = 0;
  if (map > 0 && n > 0) vm::BITCNT(map, n, k);
  return k;
}

int current_map() {
  int m = 0;
  SELBIT(m);
  return m;
}

GroupByHook& group_by() {
  static GroupByHook hook = nullptr;
  return hook;
}

// The dataset the scan's last step delivered (empty: none).
std::string scan_tile() { return lsl_current_path(); }

// The selected count and total of a layer over its tiles.
void layer_totals(vm::CFStr cover, int cls, vm::CFStr subclass, int& nsel, int& ntot) {
  const std::string c(cover.trimmed()), s(subclass.trimmed());
  lslselcntC(c.c_str(), cls, s.c_str(), &nsel, &ntot);
}

}  // namespace

void set_group_by_hook(GroupByHook hook) { group_by() = hook; }

void SELIID(const int& key_table, const int& key_records, const int (&key_def)[4], const int& ntot, const int& mode,
            const int& bitmap, const int& key_set, int& status) {
  // Internal numbers are kept as binary or integer items.
  if (key_def[2] != vm::feat::kBin && key_def[2] != vm::feat::kInt) {
    vm::NONFTL("Internal ID format must be B or I");
    status = -1;
    return;
  }
  SELOPR(mode);
  int found = 0;
  vm::BITCRE(found);
  const int reclen = vm::MERINF(key_table, 2);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1);
  status = 0;
  for (int r = 0;;) {
    if (key_set > 0) {
      if (vm::BITNXT(r + 1, r, key_set) == 0) break;
    } else {
      ++r;
    }
    if (r > key_records) break;
    int st = 0;
    vm::MERGET(key_table, r, buf.data(), st);
    if (st == -2 && key_set <= 0) continue;
    if (st != 0) {
      vm::BITCLS(found);
      vm::MESRTN("SELIID");
      vm::FATAL("Error reading MERO file");
    }
    double v = 0;
    char text[321];
    vm::MERDEC(buf.data(), reclen, key_def[0], key_def[1], key_def[2], key_def[3], v, vm::FStr(text, 320), st);
    const double id =
        v < 0 ? -static_cast<double>(static_cast<long long>(-v)) : static_cast<double>(static_cast<long long>(v));
    if (st != 0 || id < 1 || id > ntot) {
      vm::MESINT(static_cast<int>(std::clamp(id, -2147483647.0, 2147483647.0)));
      vm::NONFTL("Invalid internal ID (%1%) in key file");
      status = -2;
      break;
    }
    vm::BITSET(static_cast<int>(id), 1, found);
  }
  if (status == 0) {
    if (mode != 1 && mode != 2 && mode != 4) {
      vm::BITCLS(found);
      vm::MESRTN("SELIID");
      vm::FATAL("Invalid KSEL value");
    }
    int result = 0;
    if (mode == 1) {
      vm::BITOR(bitmap, found, result);
    } else if (mode == 2) {
      vm::BITAND(bitmap, found, result);
    } else {
      int keep = 0;
      vm::BITCRE(keep);
      vm::BITCPY(found, keep);
      vm::BITNOT(keep);
      vm::BITAND(bitmap, keep, result);
      vm::BITCLS(keep);
    }
    vm::BITCLR(bitmap);
    vm::BITCPY(result, bitmap);
    vm::BITCLS(result);
  }
  vm::BITCLS(found);
}

void SELKEY(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr item, const int& mode, const int& key_table,
            vm::CFStr key_item, const int& key_set, int& nsel, int& ntot, int& status) {
  const std::string it = vm::base::upper(item.trimmed()), kit = vm::base::upper(key_item.trimmed());
  SELOPR(mode);
  const std::string name(cover.trimmed());
  int ch = 0, nrec = 0, reclen = 0;
  std::string full;
  if (cls != 0) {
    full = vm::base::aname(name, 0);
    vm::MEROAT(vm::CFStr(full), cls, subclass, 1, ch, nrec, reclen);
    if (ch <= 0) {
      vm::MESCHR(table_name(cls));
      vm::MESCHR(full);
      vm::NONFTL("Cannot open %1% file for cover %2%");
      status = -1;
      return;
    }
    ntot = vm::MERINF(ch, 6);
  } else {
    char dir[130] = {}, user[10] = {}, table[34] = {};
    vm::merpthC(name.c_str(), dir, user, table);
    if (vm::meropnC(table, dir, user, 1, &ch, &nrec, &reclen) <= 0) {
      vm::MESCHR(name);
      vm::NONFTL("Cannot open MERO file %1%");
      status = -2;
      return;
    }
    ntot = nrec;
  }
  auto done = [&](int st) {
    vm::MERCLS(ch);
    status = st;
  };
  int def[4] = {}, ans = 0;
  vm::MEREXI(ch, vm::CFStr(it), def, ans);
  if (ans <= 0) {
    vm::MESCHR(it);
    if (cls != 0) {
      vm::MESCHR(table_name(cls));
      vm::MESCHR(full);
      vm::NONFTL("Item %1% does not exist in %2% file for coverage %3%");
      return done(-3);
    }
    vm::NONFTL("Item %1% does not exist in MERO file");
    return done(-4);
  }
  int kdef[4] = {};
  vm::MEREXI(key_table, vm::CFStr(kit), kdef, ans);
  if (ans <= 0) {
    vm::MESCHR(kit);
    vm::NONFTL("Item %1% does not exist in MERO file");
    return done(-4);
  }
  int st = 0;
  SELRD2(cover, cls, subclass, ntot, st);
  const int map = current_map();
  if (st != 0 || map <= 0) {
    vm::NONFTL("Error reading bitmap");
    return done(-5);
  }
  const int before = count_of(map, ntot);
  if ((before == ntot && mode == 1) || (before == 0 && (mode == 2 || mode == 4))) {
    nsel = before;
    return done(0);
  }
  int m = mode, keys = key_set, inverted = 0;
  if (m == 5) {
    m = 4;
    vm::BITCRE(inverted);
    if (key_set > 0) {
      vm::BITCPY(key_set, inverted);
      vm::BITNOT(inverted);
    }
    keys = inverted;
  }
  const int key_records = vm::MERINF(key_table, 6);
  char dir[130] = {}, user[10] = {}, stem[34] = {};
  if (cls != 0) vm::merarcC(full.c_str(), dir, user, stem);
  const std::string internal = cls != 0 ? vm::base::upper(std::string(stem)) + "#" : std::string("#");
  if (it == internal || (cls == 8 && kit == "ROUTELINK#")) {
    SELIID(key_table, key_records, kdef, ntot, m, map, keys, st);
  } else {
    int n = 0;
    vm::MERKEY(ch, vm::CFStr(it), key_table, vm::CFStr(kit), keys, m, ntot, map, n, st);
  }
  if (inverted > 0) vm::BITCLS(inverted);
  if (st != 0) {
    vm::NONFTL("Error performing selection");
    return done(-6);
  }
  nsel = count_of(map, ntot);
  selcmn.selected = nsel;
  selcmn.largest = ntot;
  SELWRT();
  done(0);
}

void SELKYL(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr key_name,
            const int& key_cls, vm::CFStr key_subclass, vm::CFStr item, vm::CFStr key_item, int& nsel, int& ntot,
            int& status) {
  nsel = ntot = 0;
  SELOPR(0);
  std::string key(key_name.trimmed()), kitem(key_item.trimmed()), ksub(key_subclass.trimmed());
  int kcls = key_cls, m = mode;
  std::string scratch;
  if (key_cls != 0) {
    char table[256];
    int st = 0;
    LSLKEY(key_name, key_cls, key_subclass, key_item, mode == 5 ? 1 : 0, vm::FStr(table, 255), st);
    if (st == 0) {
      scratch = vm::FStr(table, 255).str();
      key = scratch;
      kcls = 0;
      kitem = "KEY";
      ksub.clear();
      if (m == 5) m = 4;
    } else if (st != 1) {
      status = st;
      return;
    }
  }
  SELOPR(m);
  int kch = 0, knrec = 0, klen = 0, kset = 0, st = 0;
  if (kcls != 0) {
    vm::MEROAT(vm::CFStr(key), kcls, vm::CFStr(ksub), 1, kch, knrec, klen);
  } else {
    char dir[130] = {}, user[10] = {}, table[34] = {};
    vm::merpthC(key.c_str(), dir, user, table);
    vm::meropnC(table, dir, user, 1, &kch, &knrec, &klen);
  }
  auto cleanup = [&] {
    if (kch > 0) vm::MERCLS(kch);
    if (kset > 0) vm::BITCLS(kset);
    if (!scratch.empty()) {
      char dir[130] = {}, user[10] = {}, table[34] = {};
      vm::merpthC(scratch.c_str(), dir, user, table);
      vm::merersC(table, dir, user);
    }
  };
  if (kch <= 0) {
    vm::NONFTL("Unable to open key file.");
    status = -1;
    kch = 0;
    cleanup();
    return;
  }
  RBMLM0(vm::CFStr(key), kcls, vm::CFStr(ksub.empty() ? std::string(" ") : ksub), kset, st);
  // The copy may be a complemented map, which a walk ends at the largest
  // number it knows: the key records it holds are listed out.
  if (kset > 0) {
    int listed = 0;
    vm::BITCRE(listed);
    for (int r = 1; r <= knrec; ++r)
      if (vm::BITGET(r, kset)) vm::BITSET(r, 1, listed);
    vm::BITCLS(kset);
    kset = listed;
  }
  const std::string c(cover.trimmed()), s(subclass.trimmed());
  status = lslsta1C(c.c_str(), cls, s.c_str());
  if (status == 0) status = lslkysC(cls, s.c_str(), std::string(item.trimmed()).c_str(), kch, kitem.c_str(), kset, m);
  if (status == 0) {
    for (char tile[256]; status == 0 && lslnxtC(tile) == 0;) {
      const std::string t = scan_tile();
      int n = 0, total = 0;
      if (lslqselC()) {
        SELKEY(vm::CFStr(t), cls, subclass, item, m, kch, vm::CFStr(kitem), kset, n, total, status);
      } else if (m == 2) {
        SELSEL(vm::CFStr(t), cls, subclass, 2, vm::CFStr(" "), n, total, status);
      } else {
        SELSHW(vm::CFStr(t), subclass, cls, n, total);
      }
    }
  }
  lslendC();
  if (status == 0) layer_totals(cover, cls, subclass, nsel, ntot);
  cleanup();
}

void LEQSEL(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, vm::CFStr expression, int& status) {
  const std::string c(cover.trimmed()), s(subclass.trimmed()), e(expression.trimmed());
  status = lslsta1C(c.c_str(), cls, s.c_str());
  if (status == 0) status = lsleqsC(e.c_str(), cls, s.c_str(), mode);
  if (status != 0) {
    lslendC();
    status -= 5;
    return;
  }
  for (char tile[256]; lslnxtC(tile) == 0;) {
    const std::string t = scan_tile();
    int n = 0, total = 0, st = 0;
    if (lslqselC()) SELSEL(vm::CFStr(t), cls, subclass, mode, expression, n, total, st);
    else if (mode == 2) SELSEL(vm::CFStr(t), cls, subclass, 2, vm::CFStr(" "), n, total, st);
    else SELMEM(vm::CFStr(t), cls, subclass, n, total);
    if (st != 0) {
      vm::MESCHR(t);
      vm::NONFTL("Error selecting against coverage %1% - tile scan terminated.");
      lslendC();
      status = st - 5;
      return;
    }
  }
  lslendC();
  int nsel = 0, ntot = 0;
  layer_totals(cover, cls, subclass, nsel, ntot);
  status = 0;
  if (cls != 0 && group_by()) group_by()(cover, cls, subclass, mode, nsel, ntot, status);
  if (status != 0) {
    status -= 5;
    return;
  }
  SELRPT(cover, cls, subclass, nsel, ntot);
}

void SELSET(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& feature, const int& bitmap) {
  const std::string key = vok::selection_key(cover, std::abs(cls));
  int count = 0, largest = 0, found = 0;
  vok::SELSEK(cover, cls, subclass, selcmn.lookup_context, count, largest, found);
  selcmn.selected = found == 1 ? count : 0;
  selcmn.largest = found == 1 ? largest : 0;
  if (found != 1) selcmn.saved_index = selcmn.saved_count + 1;
  put_text(selcmn.cover, key);
  selcmn.cls = cls;
  put_text(selcmn.subclass, subclass.trimmed());
  selcmn.set_context = selcmn.lookup_context;
  selstate.in_view = 0;
  selstate.active = 1;
  const int map = current_map();
  vm::BITCLR(map);
  if (feature != 0) {
    selcmn.largest = std::max(selcmn.largest, feature);
    vm::BITSET(feature, 1, map);
    selcmn.selected = 1;
    selcmn.value7 = feature;
  } else {
    if (bitmap > 0) vm::BITCPY(bitmap, map);
    selcmn.selected = count_of(map, selcmn.largest);
    selcmn.value7 = 1;
  }
  SELOPR(6);
}

void SELSTW(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& feature, const int& bitmap) {
  SELSET(cover, cls, subclass, feature, bitmap);
  SELWRT();
}

void SELSHW(vm::CFStr cover, vm::CFStr subclass, const int& cls, int& nsel, int& ntot) {
  nsel = ntot = 0;
  if (cls >= 100) {
    vm::NONFTL("Invalid feature class code (SELSHW)");
    return;
  }
  const int keep = selcmn.saved_index;
  int found = 0;
  vok::SELSEK(cover, cls, subclass, selcmn.lookup_context, nsel, ntot, found);
  if (found != 1) nsel = ntot = 0;
  selcmn.saved_index = keep;
}

void SELCPY(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& from, const int& to) {
  const int saved = selcmn.lookup_context;
  selcmn.lookup_context = from;
  int count = 0, largest = 0, found = 0;
  vok::SELDSC(cover, cls, subclass, count, largest, found);
  int st = 0;
  if (found != 1) {
    selcmn.lookup_context = to;
    SELCL1(cover, cls, subclass, st);
    selcmn.lookup_context = saved;
    return;
  }
  int scratch = 0;
  vm::BITCRE(scratch);
  SELRD2(cover, cls, subclass, -1, st);
  const int nsel = selcmn.selected, ntot = selcmn.largest;
  int map = 0;
  SELBIT(map);
  if (nsel > 0 && map > 0) vm::BITCPY(map, scratch);
  selcmn.lookup_context = to;
  SELRD2(cover, cls, subclass, -1, st);
  SELBIT(map);
  if (nsel != 0) {
    vm::BITCPY(scratch, map);
  } else if (selcmn.selected == 0 && selcmn.largest == ntot) {
    selcmn.lookup_context = saved;
    vm::BITCLS(scratch);
    return;
  } else {
    vm::BITCLR(map);
  }
  selcmn.selected = nsel;
  selcmn.largest = ntot;
  SELWRT();
  selcmn.lookup_context = saved;
  vm::BITCLS(scratch);
}

void selcpyC(const char* cover, int cls, const char* subclass, int from, int to) {
  SELCPY(vm::CFStr(std::string_view(cover ? cover : "")), cls, vm::CFStr(std::string_view(subclass ? subclass : "")),
         from, to);
}

}  // namespace sel
