#include "selsys/selection_files.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "class_counts.hpp"
#include "selsys/group_by.hpp"
#include "selsys/layer_files.hpp"
#include "selsys/selected_sets.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmfeat/mero.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mexpr.hpp"
#include "vmbase/cliaids.hpp"
#include "selsys/logical_selection.hpp"
#include "voklib/selection_queries.hpp"
#include "voklib/selection_state.hpp"

namespace sel {

namespace {

using vok::selcmn;
using Header = std::array<std::int32_t, 40>;

constexpr int kSelectionFile = -1;
constexpr int kLayerSelectionFile = 70001;

std::string key_of(const Header& h) {
  return std::string(vm::base::trim_end(std::string_view(reinterpret_cast<const char*>(h.data()), 128)));
}
std::string subclass_of(const Header& h) {
  return std::string(vm::base::trim_end(std::string_view(reinterpret_cast<const char*>(h.data() + 35), 16)));
}
bool subclassed(int cls) { return cls == 6 || cls == 7 || cls == 8 || cls == 11; }
bool messages() { return selcmn.flag5 == 1; }
std::string text_of(const std::array<char, 128>& a) {
  return std::string(vm::base::trim_end(std::string_view(a.data(), a.size())));
}

// Integer words between the machine's and the file's byte order.
void to_file(Header& h) {
  vm::SWI4FN(&h[32], 3);
  vm::SWI4FN(&h[39], 1);
}
void from_file(Header& h, int len) {
  vm::SWI4TN(&h[32], 3);
  if (len == 9) h[39] = 0;
  else vm::SWI4TN(&h[39], 1);
}

int create_file(const std::string& name) {
  int ch = 0, st = 0;
  vm::VCREAT(vm::CFStr(name), kSelectionFile, 2, 1, 2, 0, ch, st);
  return st == 0 && ch > 0 ? ch : 0;
}

// Copies slot `k` of the temporary file to `out` at header record `at`.
// Returns the header's record number in `out`, or 0 when the slot
// cannot be read.
int copy_slot(int k, int out, int at) {
  Header h{};
  int len = 0, st = 0;
  vm::VREADR(selcmn.temp_channel, 3 * k - 2, h.data(), 40, len, st);
  if (st != 0) return 0;
  int map = 0;
  vm::BITRDR(selcmn.temp_channel, 3 * k - 1, map, st);
  if (st != 0 || map == 0) {
    vm::NONFTL("Error in reading selection file.");
    return 0;
  }
  to_file(h);
  vm::VWRITR(out, at, h.data(), len, st);
  int map_rec = at + 1;
  vm::BITWTR(out, map, map_rec, st);
  vm::BITCLS(map);
  return at;
}

// Copies the readable slots of the temporary file (with OPTION, those of
// that option value only) after header record LAST; returns the last header
// written.
int copy_every(int out, int last, const int* option) {
  for (int k = 1;; ++k) {
    Header h{};
    int len = 0, st = 0;
    vm::VREADR(selcmn.temp_channel, 3 * k - 2, h.data(), 40, len, st);
    if (st == -2) continue;
    if (st != 0) break;
    if (option && h[39] != *option) continue;
    if (const int r = copy_slot(k, out, last + 3); r > 0) last = r;
  }
  return last;
}

// Copies the slot of one cover saved under OPTION after header record LAST;
// for a library layer the slot of each of its tiles that has one. A
// reference that does not resolve writes nothing.
int copy_named(int out, int last, vm::CFStr cover, int cls, vm::CFStr subclass, int option) {
  int count = 0, largest = 0, found = 0;
  if (cls != 0) {
    int st = 0;
    LIBSTA(cover, st);
    if (st == 0) {
      for (;;) {
        char tile[256];
        LIBNXS(vm::FStr(tile, 255), st);
        if (st != 0) break;
        const std::string full = vm::base::aname(vm::FStr(tile, 255).str(), 0);
        vok::SELSEK(vm::CFStr(full), cls, subclass, option, count, largest, found);
        if (found == 1)
          if (const int r = copy_slot(selcmn.saved_index, out, last + 3); r > 0) last = r;
      }
      LIBEND();
      return last;
    }
    if (st != 1) return last;
  }
  vok::SELSEK(cover, cls, subclass, option, count, largest, found);
  if (found == 1)
    if (const int r = copy_slot(selcmn.saved_index, out, last + 3); r > 0) last = r;
  return last;
}

void write_sets(vm::CFStr file, vm::CFStr cover, int cls, vm::CFStr subclass, bool only_option) {
  const std::string name(file.trimmed());
  const int out = create_file(name);
  if (out == 0) {
    vm::MESCHR(vm::CFStr(name));
    vm::NONFTL("Cannot create %1%.\\No selected sets saved.");
    return;
  }
  const bool every = cover.trimmed().empty();
  int last = -2;  // the last header written
  if (selcmn.temp_channel != 0) {
    if (every) last = copy_every(out, last, only_option ? &selcmn.lookup_context : nullptr);
    else last = copy_named(out, last, cover, cls, subclass, selcmn.lookup_context);
  }
  if (messages()) {
    vm::MESINT((last + 2) / 3);
    vm::MESCHR(vm::CFStr(name));
    vm::INFORM("%1% selected set(s) written to %2%");
  }
  if (every || selcmn.temp_channel == 0) GBYWRT(out);
  int st = 0;
  vm::VCLOSE(out, st);
}

// The feature count that a slot of class `cls` must match: false (and
// warned) when the dataset is missing, does not open or differs.
bool dataset_matches(const std::string& key, int cls, const std::string& sub, int total) {
  static constexpr const char* kNames =
      "MERO    POINT   LINE    POLYGON NODE    TIC     ANNO    SECTION ROUTE   LINK    "
      "COGOPT  REGION  ";
  if (cls < 0 || cls > 11) return false;
  const std::string cname(vm::base::trim_end(std::string_view(kNames + 8 * cls, 8)));
  // Keys are kept in upper case: the dataset is found without regard to it.
  int count = 0, r = 0;
  if (cls != 0) {
    const std::string path = vm::base::resolve(key);
    int flag = 0;
    if (vm::CEXIST(vm::CFStr(path), flag) <= 0) return false;
    if (cls == 5 || cls == 9 || cls == 10) return true;  // nothing to count
    r = detail::class_count(vm::CFStr(path), cls, vm::CFStr(sub), count);
  } else {
    const auto a = key.find('!'), b = a == std::string::npos ? a : key.find('!', a + 1);
    if (b == std::string::npos) return false;
    const std::string dir = vm::base::resolve(key.substr(0, a));
    const std::string user = key.substr(a + 1, b - a - 1), table = key.substr(b + 1);
    if (vm::MEREXF(vm::CFStr(table), vm::CFStr(dir), vm::CFStr(user)) <= 0) return false;
    int ch = 0, reclen = 0;
    vm::MEROPN(vm::CFStr(table), vm::CFStr(dir), vm::CFStr(user), 1, ch, count, reclen);
    r = ch > 0 ? 0 : -1;
    if (ch > 0) vm::MERCLS(ch);
  }
  if (r == -1) {
    if (cls == 0) {
      if (messages()) {
        vm::MESCHR(vm::CFStr(key));
        vm::WARN("Could not open MERO file %1%.");
      }
    } else if (messages()) {
      vm::MESCHR(vm::CFStr(key));
      vm::MESCHR(vm::CFStr(cname));
      vm::WARN("%1% is not a %2% coverage.");
    }
    return false;
  }
  if (r == -2) {
    if (messages()) {
      vm::MESCHR(vm::CFStr(key));
      vm::WARN("Cover %1% does not have sequential node numbers.");
    }
    return false;
  }
  if (count != total) {
    if (messages()) {
      if (cls == 0) {
        vm::MESCHR(vm::CFStr(key));
        vm::WARN("Feature count mismatch on MERO file %1%");
      } else {
        vm::MESCHR(vm::CFStr(cname));
        vm::MESCHR(vm::CFStr(key));
        vm::WARN("Feature count mismatch in %1% cover %2%.");
      }
    }
    return false;
  }
  return true;
}

// The group-by section that starts where the slots ended: the deleted
// record before the count, or the count itself (the slot loop has read it
// already, so the sequential read of GBYRD would miss it).
void read_rules(int ch, int stop);

void read_sets(int ch, int mode, int first, const int* from, const int* to, int& nread) {
  nread = 0;
  if (ch <= 0) {
    if (messages()) vm::NONFTL("Invalid file channel.");
    return;
  }
  if (selcmn.saved_count > 0 && mode != 0) SELWRT();
  int old_ch = selcmn.temp_channel;
  const std::string old_name = text_of(selcmn.temp_name);
  const int old_count = selcmn.saved_count;
  const std::string name = vm::base::scratch_file();
  const int fresh = name.empty() ? 0 : create_file(name);
  if (fresh == 0) {
    int gone = 0;
    if (!name.empty()) vm::VDELET(vm::CFStr(name), gone);
    if (messages()) vm::NONFTL("Cannot create temporary selection file.");
    selcmn.temp_channel = 0;
    return;
  }
  vm::base::remove_at_end(name);
  std::fill(selcmn.temp_name.begin(), selcmn.temp_name.end(), ' ');
  std::memcpy(selcmn.temp_name.data(), name.data(), std::min(name.size(), selcmn.temp_name.size()));
  int st = 0;
  if (mode == 0 && old_ch != 0) {
    vm::VCLOSE(old_ch, st);
    vm::VDELET(vm::CFStr(old_name), st);
    old_ch = 0;
  }
  std::vector<Header> read;  // the slots accepted, in file order
  int stop = first;          // the first record that is no slot header
  for (int r = first; r > 0; r += 3) {
    Header h{};
    int len = 0;
    stop = r;
    vm::VREADR(ch, r, h.data(), 40, len, st);
    // A record shorter than a header's words (other than the short form of
    // 9) is not a header: the sets end there.
    if (st != 0 || (len < 35 && len != 9)) break;
    from_file(h, len);
    if (from) {
      if (h[39] != *from) continue;
      h[39] = *to;
    }
    if (!dataset_matches(key_of(h), h[32], subclass_of(h), h[34])) continue;
    int map = 0;
    vm::BITRDR(ch, r + 1, map, st);
    if (st != 0 || map == 0) {
      // The set counts as not saved: it comes back with every feature.
      if (messages()) vm::NONFTL("Error in reading selection file.");
      continue;
    }
    const int at = 3 * static_cast<int>(read.size()) + 1;
    vm::VWRITR(fresh, at, h.data(), 40, st);
    int map_rec = at + 1;
    vm::BITWTR(fresh, map, map_rec, st);
    vm::BITCLS(map);
    read.push_back(h);
  }
  read_rules(ch, stop);
  nread = static_cast<int>(read.size());
  int slots = nread;
  if (mode != 0 && old_ch != 0) {
    for (int j = 1; j <= old_count; ++j) {
      Header h{};
      int len = 0;
      vm::VREADR(old_ch, 3 * j - 2, h.data(), 40, len, st);
      if (st != 0) continue;
      int old_map = 0;
      vm::BITRDR(old_ch, 3 * j - 1, old_map, st);
      if (st != 0 || old_map == 0) {
        vm::NONFTL("Error in reading selection file.");
        continue;
      }
      int match = 0;
      for (int i = 0; i < nread && match == 0; ++i) {
        const Header& g = read[static_cast<std::size_t>(i)];
        if (key_of(g) == key_of(h) && g[32] == h[32] && g[39] == h[39] &&
            (!subclassed(h[32]) || subclass_of(g) == subclass_of(h)))
          match = i + 1;
      }
      int at = 0;
      int result = 0;
      if (match == 0 || mode < 1 || mode > 6) {
        at = 3 * slots + 1;
        ++slots;
        result = old_map;
        old_map = 0;
      } else if (mode >= 2) {
        at = 3 * match - 2;
        if (mode == 2) {
          result = old_map;
          old_map = 0;
        } else {
          int got = 0;
          vm::BITRDR(fresh, at + 1, got, st);
          if (mode == 6) vm::BITNOT(got);
          if (mode == 3 || mode == 6) vm::BITAND(old_map, got, result);
          else if (mode == 4) vm::BITOR(old_map, got, result);
          else vm::BITXOR(old_map, got, result);
          vm::BITCLS(got);
          vm::BITCNT(result, h[34], h[33]);
        }
      }
      if (at > 0) {
        vm::VWRITR(fresh, at, h.data(), 40, st);
        int map_rec = at + 1;
        vm::BITWTR(fresh, result, map_rec, st);
        vm::BITCLS(result);
      }
      if (old_map != 0) vm::BITCLS(old_map);
    }
  }
  if (old_ch != 0) {
    vm::VCLOSE(old_ch, st);
    vm::VDELET(vm::CFStr(old_name), st);
  }
  selcmn.temp_channel = fresh;
  selcmn.saved_count = slots;
  selcmn.saved_index = slots > 0 ? 1 : 0;
  selcmn.cover.fill(' ');
  selcmn.cls = 0;
  selcmn.lookup_context = 0;
  selcmn.selected = selcmn.largest = 0;
  selstate.in_view = 0;
  selstate.active = 0;
}

// Opens a selection file for reading: its channel, or 0 reported.
int open_for_reading(const std::string& name) {
  int ch = 0, type = 0, st = 0;
  int info[4] = {};
  vm::VOPEN(vm::CFStr(name), 1, 2, ch, type, info, st);
  if (st != 0 || ch <= 0) {
    if (messages()) {
      vm::MESCHR(vm::CFStr(name));
      vm::NONFTL("Cannot open %1%./&No selected sets read. Current selected sets unchanged");
    }
    return 0;
  }
  if (type == kLayerSelectionFile) {
    // Library-layer selection files are read by the layer selection readers.
    vm::VCLOSE(ch, st);
    return -1;
  }
  if (type != kSelectionFile) {
    if (messages()) {
      vm::MESCHR(vm::CFStr(name));
      vm::NONFTL("Selection file %1% is in an obsolete format.  Current selected sets unchanged");
    }
    vm::VCLOSE(ch, st);
    return 0;
  }
  return ch;
}

void read_file(vm::CFStr file, int mode, const int* from, const int* to) {
  const std::string name(file.trimmed());
  const int ch = open_for_reading(name);
  if (ch == -1) {
    const std::string copy = name.substr(0, 256);
    if (from) lslselrdfmC(copy.c_str(), mode, *from, *to);
    else lslselrdfC(copy.c_str(), mode);
    return;
  }
  if (ch == 0) return;
  int n = 0, st = 0;
  read_sets(ch, mode, 1, from, to, n);
  vm::VCLOSE(ch, st);
  if (messages()) {
    vm::MESINT(n);
    vm::MESCHR(vm::CFStr(name));
    vm::INFORM("%1% selected set(s) read from %2%");
  }
}

}  // namespace

void SELWTF(vm::CFStr file) { SELWTF2(file, vm::CFStr(" "), -1, vm::CFStr(" ")); }
void SELWTF2(vm::CFStr file, vm::CFStr cover, const int& cls, vm::CFStr subclass) {
  write_sets(file, cover, cls, subclass, false);
}
void SELWTS(vm::CFStr file) { SELWTS2(file, vm::CFStr(" "), -1, vm::CFStr(" ")); }
void SELWTS2(vm::CFStr file, vm::CFStr cover, const int& cls, vm::CFStr subclass) {
  write_sets(file, cover, cls, subclass, true);
}

void SELRDF(vm::CFStr file, const int& mode) { read_file(file, mode, nullptr, nullptr); }
void SELRDF2(const int& ch, const int& mode, const int& first, int& nread) {
  read_sets(ch, mode, first, nullptr, nullptr, nread);
}
void SELRDFMRG(vm::CFStr file, const int& mode, const int& from, const int& to) { read_file(file, mode, &from, &to); }
void SELRDFMRG2(const int& ch, const int& mode, const int& first, const int& from, const int& to, int& nread) {
  read_sets(ch, mode, first, &from, &to, nread);
}

void SELWT3(const int& ch, const int& scope, vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& option,
            int& nwritten) {
  nwritten = 0;
  if (ch <= 0) return;
  const std::int32_t zero = 0;
  int gap = 0, st = 0;
  vm::VWRITE(ch, &zero, 1, gap);
  vm::VDELR(ch, gap, st);
  int last = gap - 2;
  if (selcmn.temp_channel != 0) {
    if (scope == 0) last = copy_every(ch, last, nullptr);
    else if (scope == 3) last = copy_every(ch, last, &option);
    else last = copy_named(ch, last, cover, cls, subclass, scope == 1 ? selcmn.lookup_context : option);
  }
  nwritten = (last - gap + 2) / 3;
  if (scope == 0 || scope == 3) GBYWRT(ch);
}

void SELWT4(const int& ch, int& record, vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& option) {
  if (ch < 1 || record < 1 || selcmn.temp_channel == 0) return;
  const int last = copy_named(ch, record - 3, cover, cls, subclass, option);
  // A library layer's tiles follow one another: the record moves past the
  // last bit map written.
  if (last >= record) record = last + 2;
}

void SELLST(vm::CFStr file) {
  const std::string given(file.trimmed());
  int ch = 0;
  if (given.empty()) {
    if (selcmn.temp_channel == 0) {
      vm::INFORM("There are no selection sets defined.");
      return;
    }
  } else {
    const std::string name = vm::base::aname(given, -17);
    int type = 0, st = 0;
    int info[4] = {};
    vm::VOPEN(vm::CFStr(name), 1, 2, ch, type, info, st);
    if (st != 0 || ch <= 0) {
      vm::MESCHR(vm::CFStr(name));
      vm::NONFTL("Cannot open %1%.");
      return;
    }
    if (type == kLayerSelectionFile) {
      vm::VCLOSE(ch, st);
      lslsellstC(name.substr(0, 256).c_str());
      return;
    }
    if (type != kSelectionFile) {
      vm::MESCHR(vm::CFStr(name));
      vm::NONFTL("Selection file %1% is in an obsolete format.");
      vm::VCLOSE(ch, st);
      return;
    }
  }
  vm::P23INI();
  int listed = 0;
  SELLST2(ch, 1, ch != 0 ? 1 : 0, listed);
  vm::P23END();
  if (ch != 0) {
    int st = 0;
    vm::VCLOSE(ch, st);
  }
  if (listed == 0) vm::INFORM("There are no subsets defined.");
}

void SELLST2(const int& ch, const int& first, const int& convert, int& listed) {
  listed = 0;
  const int from = ch != 0 ? ch : selcmn.temp_channel;
  if (from == 0) return;
  if (first < 1) {
    vm::MESINT(first);
    vm::MESRTN("SELLST2");
    vm::NONFTL("Invalid file record number: %1%.");
    return;
  }
  const int option = vm::VALSEL(4);
  for (int r = first;; r += 3) {
    Header h{};
    int len = 0, st = 0;
    vm::VREADR(from, r, h.data(), 40, len, st);
    if (st == -2) continue;
    // As for reading: a record shorter than a header ends the sets.
    if (st != 0 || (len < 35 && len != 9)) break;
    if (convert != 0) from_file(h, len);
    else if (len == 9) h[39] = 0;
    if (h[39] != option) continue;
    char line[160];
    SELMSG(vm::CFStr(key_of(h)), h[32], vm::CFStr(subclass_of(h)), h[33], h[34], vm::FStr(line));
    listed = 1;
    int stop = 0;
    vm::P23WRT(vm::CFStr(line), 160, stop);
    if (stop != 0) break;
  }
}

void SELUBW(vm::CFStr cover, const int& cls, vm::CFStr subclass, vm::CFStr file, const int& bitmap, const int& nsel,
            const int& ntot) {
  SELUBM(cover, cls, subclass, bitmap, nsel, ntot);
  const int messages_were = selcmn.flag5;
  selcmn.flag5 = 0;
  SELWTF(file);
  selcmn.flag5 = messages_were;
}

void SELSWP(vm::CFStr file, vm::FStr previous, int& status) {
  const std::string name(file.trimmed());
  int ch = 0, st = 0;
  if (!name.empty()) {
    int type = 0;
    int info[4] = {};
    vm::VOPEN(vm::CFStr(name), 2, 2, ch, type, info, st);
    if (st != 0 || ch <= 0) {
      status = -1;
      return;
    }
    if (type != kSelectionFile || info[3] != 0 || vm::VNREC(ch) % 3 != 0) {
      vm::VCLOSE(ch, st);
      status = -2;
      return;
    }
  }
  previous.assign(selcmn.temp_channel != 0 ? text_of(selcmn.temp_name) : std::string());
  if (selcmn.temp_channel != 0) vm::VCLOSE(selcmn.temp_channel, st);
  selcmn.temp_channel = 0;
  if (name.empty()) {
    SELCLR();
  } else {
    selcmn.temp_channel = ch;
    std::fill(selcmn.temp_name.begin(), selcmn.temp_name.end(), ' ');
    std::memcpy(selcmn.temp_name.data(), name.data(), std::min(name.size(), selcmn.temp_name.size()));
    selcmn.saved_count = vm::VNREC(ch) / 3;
    selcmn.saved_index = 1;
    selcmn.cover.fill(' ');
  }
  status = 0;
}

// A rule as the 98 words of the section: key, class code, subclass, item
// and option value.
namespace {
void rule_words(const GroupRule& r, std::int32_t (&w)[98]) {
  std::memset(w, ' ', sizeof w);
  auto text = [&](int at, const std::string& t) {
    std::memcpy(reinterpret_cast<char*>(w + at), t.data(), std::min<std::size_t>(t.size(), 128));
  };
  text(0, r.key);
  w[32] = r.cls;
  text(33, r.subclass);
  text(65, r.item);
  w[97] = r.option;
}
GroupRule words_rule(const std::int32_t (&w)[98]) {
  auto text = [&](int at) {
    return std::string(vm::base::trim_end(std::string_view(reinterpret_cast<const char*>(w + at), 128)));
  };
  return GroupRule{text(0), w[32], text(33), text(65), w[97]};
}
}  // namespace

void GBYWRT(const int& ch) {
  const std::int32_t zero = 0;
  int n = 0, st = 0;
  vm::VWRITE(ch, &zero, 1, n);
  vm::VDELR(ch, n, st);
  const auto& rules = group_rules();
  std::int32_t count = static_cast<std::int32_t>(rules.size());
  vm::VWRITR(ch, n + 1, &count, 1, st);
  for (std::size_t i = 0; i < rules.size(); ++i) {
    std::int32_t w[98];
    rule_words(rules[i], w);
    vm::VWRITR(ch, n + 2 + static_cast<int>(i), w, 98, st);
  }
  if (vm::VALSEL(5) == 1) {
    vm::MESINT(count);
    vm::INFORM("%1% Group-by rule(s) written to file");
  }
}

namespace {
// The rules of a section whose count record has been read into `w`.
void take_rules(int ch, int count_record, int count) {
  std::vector<GroupRule> rules;
  for (int i = 1; i <= count; ++i) {
    std::int32_t w[98];
    std::memset(w, ' ', sizeof w);
    int len = 0, st = 0;
    vm::VREADR(ch, count_record + i, w, 98, len, st);
    if (st != 0) break;
    // A record shorter than a rule holds no rule.
    if (len < 98) continue;
    rules.push_back(words_rule(w));
  }
  group_rules() = std::move(rules);
  if (vm::VALSEL(5) == 1) {
    vm::MESINT(static_cast<int>(group_rules().size()));
    vm::INFORM("%1% Group-by rule(s) read.");
  }
}
}  // namespace

namespace {
void read_rules(int ch, int stop) {
  std::int32_t w = 0;
  int len = 0, st = 0;
  vm::VREADR(ch, stop, &w, 1, len, st);
  if (st == -2) {
    ++stop;
    vm::VREADR(ch, stop, &w, 1, len, st);
  }
  if (st != 0 || len != 1) return;
  take_rules(ch, stop, std::max(0, static_cast<int>(w)));
}
}  // namespace

void GBYRD(const int& ch) {
  std::int32_t w[98] = {};
  int rec = 0, len = 0, st = 0;
  vm::VREAD(ch, rec, w, 98, len, st);
  if (st != 0 || len < 1) return;
  const int count = std::max(0, static_cast<int>(w[0]));
  std::vector<GroupRule> rules;
  for (int i = 0; i < count; ++i) {
    std::memset(w, ' ', sizeof w);
    vm::VREAD(ch, rec, w, 98, len, st);
    if (st != 0) break;
    // A record shorter than a rule holds no rule.
    if (len < 98) continue;
    rules.push_back(words_rule(w));
  }
  group_rules() = std::move(rules);
  if (vm::VALSEL(5) == 1) {
    vm::MESINT(static_cast<int>(group_rules().size()));
    vm::INFORM("%1% Group-by rule(s) read.");
  }
}

}  // namespace sel
