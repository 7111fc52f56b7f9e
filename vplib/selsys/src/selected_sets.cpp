#include "selsys/selected_sets.hpp"

#include "selsys/group_by.hpp"
#include "selsys/bins.hpp"
#include "selsys/sorted_ids.hpp"

#include "bits.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"
#include "voklib/binsys.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/mero.hpp"
#include "driver/driver.hpp"
#include "selsys/box_selection.hpp"
#include "selsys/accelerator.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/selection_files.hpp"
#include "voklib/selection_sets.hpp"
#include "driver/callbacks.hpp"
#include "driver/entry.hpp"

namespace sel {

SetState selstate;

namespace {

using vok::selcmn;

constexpr int kHeaderWords = 40;

std::string text_of(const std::array<char, 128>& a) {
  return std::string(vm::base::trim_end(std::string_view(a.data(), a.size())));
}
void put_text(std::array<char, 128>& a, std::string_view s) {
  a.fill(' ');
  std::memcpy(a.data(), s.data(), std::min(s.size(), a.size()));
}
bool subclassed(int cls) { return cls == 6 || cls == 7 || cls == 8 || cls == 11; }

// The bit map of the current set, created with every bit set on first use.
int& current_map() {
  if (selstate.bitmap == 0) {
    vm::BITCRE(selstate.bitmap);
    vm::BITNOT(selstate.bitmap);
  }
  return selstate.bitmap;
}
void all_selected() {
  vm::BITCLR(current_map());
  vm::BITNOT(current_map());
}

bool rejected(int cls, const char* routine) {
  if (cls < 100) return false;
  vm::NONFTL(std::string("Invalid feature class code (") + routine + ")");
  return true;
}

// Reads the bit map of the slot found last into `map` (replacing it). A
// saved bit map that cannot be read ends the run with `message`.
void read_slot_map(int& map, const char* message) {
  int fresh = 0, st = 0;
  vm::BITRDR(selcmn.temp_channel, 3 * selcmn.saved_index - 1, fresh, st);
  if (st != 0 || fresh == 0) vm::FATAL(std::string(message));
  if (map != 0) vm::BITCLS(map);
  map = fresh;
}

// Creates the temporary selection file when none is open: 0, or -1.
int open_temp() {
  if (selcmn.temp_channel != 0) return 0;
  const std::string name = vm::base::scratch_file();
  int ch = 0, st = name.empty() ? -1 : 0;
  if (st == 0) vm::VCREAT(vm::CFStr(name), -1, 2, 1, 2, 0, ch, st);
  if (st != 0 || ch <= 0) {
    if (!name.empty()) vm::VDELET(vm::CFStr(name), st);
    vm::NONFTL("Cannot create temporary selection file.");
    selcmn.temp_channel = 0;
    return -1;
  }
  // Cleared or not, the selections end with the run.
  vm::base::remove_at_end(name);
  put_text(selcmn.temp_name, name);
  selcmn.temp_channel = ch;
  return 0;
}

void close_temp() {
  if (selcmn.temp_channel == 0) return;
  int st = 0;
  vm::VCLOSE(selcmn.temp_channel, st);
  vm::VDELET(vm::CFStr(text_of(selcmn.temp_name)), st);
  selcmn.temp_channel = 0;
}

void forget_current() {
  selcmn.cover.fill(' ');
  selcmn.cls = 0;
  selcmn.selected = selcmn.largest = 0;
  selcmn.set_context = 0;
}

void drop_slot(int k) {
  int st = 0;
  for (int r = 3 * k - 2; r <= 3 * k; ++r) vm::VDELR(selcmn.temp_channel, r, st);
}

int selbit_answer() {
  int m = 0;
  SELBIT(m);
  return m;
}

// The library services' selection routines become this library's.
void install_selection_routines() {
  vok::SelectionRoutines r;
  r.selsel = &SELSEL;
  r.selclr = &SELCLR;
  r.qselct = &QSELCT;
  r.selnxt = &SELNXT;
  r.selget = &SELGET;
  r.selrdf = &SELRDF;
  vok::set_selection_routines(r);
}

struct HookInstaller {
  HookInstaller() {
    vok::set_selbit_hook(&selbit_answer);
    install_selection_routines();
    install_display_list_queries();
  }
} const install_hooks;

// The current map's extent (map settings 23 to 26).
std::array<double, 4> map_extent() { return {prj::VALMAP(23), prj::VALMAP(24), prj::VALMAP(25), prj::VALMAP(26)}; }

bool same_view() { return selstate.view_box == map_extent(); }

// Restricts the current set of class K to the current map's extent (with a
// map of type 0 or 2): nodes, sections and routes by testing them, other
// classes through their bins. False when the class's attribute table needed
// for a coverage outside the extent does not open. UNSAVED: the set was
// looked up and not found.
bool restrict_to_view(vm::CFStr cover, int k, vm::CFStr subclass, bool unsaved) {
  const int type = static_cast<int>(prj::VALMAP(5));
  if (type != 0 && type != 2) return true;
  std::array<double, 4> view = map_extent();
  int npieces = 0, st = 0;
  prj::Pieces pieces{};
  prj::TRNPRJ(view, 2, 3, 2, npieces, pieces, st);
  selstate.view_box = view;
  const double box[4] = {view[0], view[1], view[2], view[3]};
  const int kind = k == 11 ? 5 : k == 6 ? 4 : k;
  int& map = current_map();
  if (k == 4 || k == 7 || k == 8) {
    int exists = 0;
    vok::BINEXI(cover, 2, exists, st);
    if (st != 0 || exists != 1) return true;
    double extent[4];
    vm::BOXGET(cover, extent, st);
    int rel = 0;
    vm::BOXCMP(box, extent, rel);
    if (rel == 0) return true;
    if (rel == 2) {
      if (selstate.active == 0) {
        int ch = 0, nrec = 0, reclen = 0;
        vm::MEROAT(cover, k, subclass, 1, ch, nrec, reclen);
        if (ch < 1) return false;
        selcmn.largest = vm::MERINF(ch, 6);
        vm::MERCLS(ch);
      }
      selcmn.selected = 0;
      selstate.in_view = 1;
      return true;
    }
    const double area = (extent[2] - extent[0]) * (extent[3] - extent[1]);
    if (area > 0 && (box[2] - box[0]) * (box[3] - box[1]) / area > 0.65) return true;
    int fresh = 0;
    vm::BITCRE(fresh);
    int nsel = selcmn.selected, ntot = selcmn.largest, nin = 0, total = 0;
    if (nsel == ntot) {
      SELBX2(cover, k, subclass, 2, box, fresh, nin, total, st);
      if (unsaved) SELCL1(cover, k, subclass, st);
      if (nin != total) {
        nsel = nin;
        ntot = total;
        vm::BITCPY(fresh, current_map());
        selstate.active = 1;
      }
    } else if (nsel != 0) {
      // Making the set current again for the test reads the same bit map.
      SELBX2(cover, k, subclass, 2, box, fresh, nin, total, st);
      if (nin != total) {
        int both = 0;
        vm::BITAND(current_map(), fresh, both);
        vm::BITCPY(both, current_map());
        vm::BITCLS(both);
        nsel = std::min(nsel, nin);
      }
    }
    vm::BITCLS(fresh);
    selcmn.selected = nsel;
    selcmn.largest = ntot;
    selstate.in_view = 1;
    return true;
  }
  int found = 0, total = 0;
  if (selcmn.selected == selcmn.largest) {
    vm::BITCLS(map);
    map = 0;
    BINSL2(cover, subclass, kind, box, map, found, total);
    if (found != total) {
      selcmn.selected = found;
      selcmn.largest = total;
      selstate.active = 1;
    } else {
      selstate.active = 0;
    }
  } else if (selcmn.selected != 0) {
    int fresh = 0;
    BINSL2(cover, subclass, kind, box, fresh, found, total);
    if (found != total) {
      int both = 0;
      vm::BITAND(map, fresh, both);
      vm::BITCLS(map);
      map = both;
      selcmn.selected = std::min(selcmn.selected, found);
    }
    vm::BITCLS(fresh);
  }
  selstate.in_view = 1;
  return true;
}
}  // namespace

// The display lists ask for the set of a cover and class and walk it.
void install_display_list_queries() {
  wsys::graphics_callbacks().selmem = [](const char* cover, int code, const char* subclass, int& selected, int& total) {
    SELMEM(vm::CFStr(std::string_view(cover ? cover : "")), code,
           vm::CFStr(std::string_view(subclass && *subclass ? subclass : " ")), selected, total);
  };
  wsys::graphics_callbacks().selnxt = [](int& id) { SELNXT(id); };
}

void SELINI() {
  selcmn.temp_name.fill(' ');
  selcmn.cover.fill(' ');
  selcmn.temp_channel = 0;
  selcmn.saved_count = 0;
  selcmn.cls = 0;
  selcmn.lookup_context = 0;
  selcmn.set_context = 0;
  selcmn.selected = selcmn.largest = 0;
  selcmn.value7 = 1;
  if (selstate.bitmap != 0) vm::BITCLS(selstate.bitmap);
  selstate = SetState{};
  current_map();
  selcmn.saved_index = 0;
  selcmn.flag5 = 1;
  selcmn.value8 = 0;
  APSINI();
  vok::set_selbit_hook(&selbit_answer);
  install_selection_routines();
  install_display_list_queries();
  install_bin_search();
  GBYINI();
}

void SELEND() {
  GBYCLR();
  close_temp();
  if (selstate.bitmap != 0) vm::BITCLS(selstate.bitmap);
  selstate.bitmap = 0;
  APSEND();
}

void SELMEM(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& nsel, int& ntot) {
  if (rejected(cls, "SELMEM")) return;
  const int k = std::abs(cls);
  const std::string key = vok::selection_key(cover, k);
  const std::string sub(subclass.trimmed());
  const bool current = text_of(selcmn.cover) == key && selcmn.cls == k && selcmn.set_context == selcmn.lookup_context &&
                       (!subclassed(selcmn.cls) || text_of(selcmn.subclass) == sub);
  bool look_up = !current;
  bool restrict = cls < 0;
  if (current && selstate.in_view == 1) {
    if (cls < 0 && same_view()) restrict = false;
    else look_up = true;
  }
  bool looked_up = false, found = false;
  if (look_up) {
    looked_up = true;
    int count = 0, largest = 0, f = 0;
    vok::SELSEK(cover, k, subclass, selcmn.lookup_context, count, largest, f);
    selcmn.selected = count;
    selcmn.largest = largest;
    found = f == 1;
    if (found) {
      read_slot_map(current_map(), "CANNOT READ BITMAP FILE (SELMEM)");
      selstate.active = 1;
    } else {
      selstate.active = 0;
      selcmn.selected = selcmn.largest = 0;
      all_selected();
    }
    selstate.in_view = 0;
  }
  if (restrict && !restrict_to_view(cover, k, subclass, looked_up && !found)) {
    nsel = ntot = 0;
    return;
  }
  int length = 0, sorted = 0, st = 0;
  APSSEK(cover, k, subclass, length, sorted, st);
  selstate.sorted = sorted;
  if (sorted == 1 && selcmn.selected == selcmn.largest) {
    selcmn.largest = length;
    selcmn.selected = length + 1;
  } else if (sorted == 0 && selstate.active == 0 && (!found || !looked_up)) {
    selcmn.selected = selcmn.largest = 0;
  }
  nsel = selcmn.selected;
  ntot = selcmn.largest;
  put_text(selcmn.cover, key);
  selcmn.cls = k;
  put_text(selcmn.subclass, sub);
  selcmn.set_context = selcmn.lookup_context;
  selcmn.value7 = 1;
}

void SELGET(vm::CFStr cover, const int& cls, int& nsel, int& ntot) { SELMEM(cover, cls, vm::CFStr(" "), nsel, ntot); }

void SELRD2(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& ntot_hint, int& status) {
  if (rejected(cls, "SELRD2")) return;
  const std::string key = vok::selection_key(cover, std::abs(cls));
  if (open_temp() != 0) {
    status = -1;
    return;
  }
  int count = 0, largest = 0, f = 0;
  vok::SELSEK(cover, cls, subclass, selcmn.lookup_context, count, largest, f);
  selstate.active = 1;
  put_text(selcmn.cover, key);
  put_text(selcmn.subclass, subclass.trimmed());
  selcmn.set_context = selcmn.lookup_context;
  selcmn.cls = cls;
  selstate.in_view = 0;
  if (f == 1) {
    read_slot_map(current_map(), "CANNOT READ BITMAP FOR COVERAGE (SELRD2)");
    selcmn.selected = count;
    selcmn.largest = ntot_hint >= 0 ? ntot_hint : largest;
  } else {
    // A set without a slot starts anew in a slot of its own.
    selcmn.saved_index = selcmn.saved_count + 1;
    vm::BITCLR(current_map());
    if (ntot_hint >= 0) {
      selcmn.selected = selcmn.largest = ntot_hint;
      vm::BITNOT(current_map());
      detail::reach(current_map(), ntot_hint);
    } else {
      selcmn.selected = selcmn.largest = 0;
    }
    SELWRT();
  }
  int length = 0, sorted = 0, st = 0;
  APSSEK(cover, cls, subclass, length, sorted, st);
  selstate.sorted = sorted;
  if (sorted == 1 && selcmn.selected == selcmn.largest) selcmn.selected = selcmn.largest + 1;
  status = 0;
}

void SELRD(vm::CFStr cover, const int& cls, const int& ntot_hint, int& status) {
  SELRD2(cover, cls, vm::CFStr(" "), ntot_hint, status);
}

void SELWRT() {
  if (selcmn.temp_channel <= 0 || selstate.active == 0) return;
  const std::string key = vm::base::upper(text_of(selcmn.cover));
  const std::string sub = vm::base::upper(text_of(selcmn.subclass));
  put_text(selcmn.cover, key);
  put_text(selcmn.subclass, sub);
  std::array<std::int32_t, kHeaderWords> w{};
  char* c = reinterpret_cast<char*>(w.data());
  std::memcpy(c, selcmn.cover.data(), 128);
  w[32] = selcmn.cls;
  w[33] = selcmn.selected;
  w[34] = selcmn.largest;
  std::memcpy(c + 35 * 4, selcmn.subclass.data(), 16);
  w[39] = selcmn.set_context;
  int st = 0, rec = 0;
  if (selcmn.saved_count > 0) {
    rec = 3 * selcmn.saved_index - 2;
    vm::VWRITR(selcmn.temp_channel, rec, w.data(), kHeaderWords, st);
    selcmn.saved_count = std::max(selcmn.saved_count, selcmn.saved_index);
  } else {
    vm::VWRITE(selcmn.temp_channel, w.data(), kHeaderWords, rec);
    selcmn.saved_count = 1;
    selcmn.saved_index = (rec + 2) / 3;
  }
  int map_rec = rec + 1;
  vm::BITWTR(selcmn.temp_channel, current_map(), map_rec, st);
  // The bit map takes one record here: the slot's third record is written
  // empty, so that the file holds whole slots of three and can be swapped
  // back in (SELSWP) like any selection file.
  const std::int32_t none = 0;
  vm::VWRITR(selcmn.temp_channel, rec + 2, &none, 1, st);
  if (VXQDLS() != 0) {
    // The drawn features of the cover and class take the marks of the set.
    std::string k = key, s = sub.empty() ? std::string(" ") : sub;
    int key_used = static_cast<int>(key.size()), sub_used = static_cast<int>(sub.size()), code = selcmn.cls;
    wsys::SYNCCOVERSELECTION(k.data(), key_used, key_used, code, s.data(), sub_used, sub_used);
  }
}

void SELNXT(int& feature) {
  if (selstate.sorted == 1) {
    // The sorted-id list's order; its end leaves the walk's start alone.
    for (;;) {
      int n = 0, end = 0;
      APSGET(n, end);
      if (end == 1 || n <= 0) {
        feature = 0;
        return;
      }
      if (vm::BITGET(n, current_map()) != 0) {
        feature = n;
        selcmn.value7 = n + 1;
        return;
      }
    }
  }
  int n = 0;
  const int from = std::max(selcmn.value7, 1);
  if (vm::BITNXT(from, n, current_map()) == 0 || (selstate.active == 1 && n > selcmn.largest)) n = 0;
  feature = n;
  selcmn.value7 = n + 1;
}

int QSELCT(const int& feature) { return selstate.active == 0 ? 1 : vm::BITGET(feature, current_map()); }

void SELBIT(int& bitmap) { bitmap = current_map(); }

void SELCLR() {
  close_temp();
  selcmn.cls = 0;
  selcmn.saved_count = 0;
  selcmn.cover.fill(' ');
  selcmn.largest = selcmn.selected = 0;
  selstate.in_view = 0;
  all_selected();
}

void SELCL1(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& status) {
  status = 0;
  if (selcmn.temp_channel == 0) return;
  if (rejected(cls, "SELCL1")) return;
  const std::string key = vok::selection_key(cover, std::abs(cls));
  const int before = selcmn.saved_index;
  int count = 0, largest = 0, f = 0;
  vok::SELSEK(cover, cls, subclass, selcmn.lookup_context, count, largest, f);
  if (f == 1) drop_slot(selcmn.saved_index);
  else status = -1;
  if (text_of(selcmn.cover) == key && selcmn.cls == cls &&
      (!subclassed(cls) || vm::base::upper(text_of(selcmn.subclass)) == vm::base::upper(subclass.trimmed()))) {
    forget_current();
    selstate.active = 0;
  } else {
    selcmn.saved_index = before;
  }
}

namespace {

// Drops every saved slot for which `match` holds of its header words; a
// header that cannot be read ends the run.
template <class Match>
void drop_slots(Match match) {
  for (int k = 1; k <= selcmn.saved_count; ++k) {
    std::array<std::int32_t, kHeaderWords> w{};
    int len = 0, st = 0;
    vm::VREADR(selcmn.temp_channel, 3 * k - 2, w.data(), kHeaderWords, len, st);
    if (st == -2 || st == 1) continue;
    if (st != 0 || len < kHeaderWords) {
      vm::MESCHR("(SELCLC)");
      vm::FATAL("Error in reading selection file. %1%");
    }
    if (match(w)) drop_slot(k);
  }
}

}  // namespace

void SELCLC(vm::CFStr cover) {
  forget_current();
  if (selcmn.temp_channel == 0 || cover.trimmed().empty()) return;
  const std::string key = vok::selection_key(cover, 1);
  drop_slots([&](const std::array<std::int32_t, kHeaderWords>& w) {
    return vm::base::trim_end(std::string_view(reinterpret_cast<const char*>(w.data()), 128)) == key;
  });
}

void SELCLS(const int& option) {
  if (selcmn.temp_channel == 0) return;
  forget_current();
  drop_slots([&](const std::array<std::int32_t, kHeaderWords>& w) { return w[39] == option; });
}

void SELSAV(int (&state)[78]) {
  std::memcpy(state, selcmn.cover.data(), 128);
  state[32] = selcmn.cls;
  state[33] = selcmn.lookup_context;
  std::memcpy(state + 34, selcmn.subclass.data(), 128);
  state[66] = selcmn.selected;
  state[67] = selcmn.largest;
  std::memcpy(state + 68, selstate.view_box.data(), 32);
  state[76] = selstate.in_view;
  state[77] = selcmn.value7;
}

void SELRST(const int (&state)[78]) {
  const std::string key(vm::base::trim_end(std::string_view(reinterpret_cast<const char*>(state), 128)));
  const std::string sub(vm::base::trim_end(std::string_view(reinterpret_cast<const char*>(state + 34), 128)));
  if (key != text_of(selcmn.cover) || std::abs(state[32]) != std::abs(selcmn.cls) ||
      state[33] != selcmn.lookup_context || sub != text_of(selcmn.subclass)) {
    selcmn.lookup_context = state[33];
    int st = 0;
    SELRD2(vm::CFStr(key), state[32], vm::CFStr(sub), state[67], st);
  }
  selcmn.selected = state[66];
  selcmn.largest = state[67];
  std::memcpy(selstate.view_box.data(), state + 68, 32);
  selstate.in_view = state[76];
  selcmn.value7 = state[77];
}

void SELUBM(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& bitmap, const int& nsel, const int& ntot) {
  int st = 0;
  SELRD2(cover, cls, subclass, ntot, st);
  if (st != 0) return;
  vm::BITCPY(bitmap, current_map());
  selcmn.selected = nsel;
  selcmn.largest = ntot;
  SELWRT();
  SELOPR(6);
}

void RBMLM0(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& bitmap, int& status) {
  if (rejected(cls, "RBMLM0")) return;
  const std::string key = vok::selection_key(cover, std::abs(cls));
  const std::string sub = vm::base::upper(subclass.trimmed());
  if (open_temp() != 0) {
    status = -1;
    return;
  }
  if (text_of(selcmn.cover) == key && selcmn.cls == cls && selcmn.set_context == selcmn.lookup_context &&
      selstate.in_view == 0 && selcmn.largest != 0 && text_of(selcmn.subclass) == sub) {
    vm::BITCRE(bitmap);
    vm::BITCPY(current_map(), bitmap);
  } else {
    const int keep = selcmn.saved_index;
    int count = 0, largest = 0, f = 0;
    vok::SELSEK(cover, cls, subclass, selcmn.lookup_context, count, largest, f);
    bitmap = 0;
    if (f == 1) {
      read_slot_map(bitmap, "CANNOT READ BITMAP FOR KEYFILE (RBMLM0)");
    } else {
      vm::BITCRE(bitmap);
      vm::BITNOT(bitmap);
    }
    selcmn.saved_index = keep;
  }
  status = 0;
}

void SELGAG(const int& flag) { selcmn.flag5 = flag == 0 ? 1 : 0; }

void SELOPR(const int& mode) { selcmn.value8 = mode; }

}  // namespace sel
