// Items of attribute tables: opening a dataset's table by its kind code,
// ITEMINFO, the item list of LISTITEM and GETITEM with its validator, the
// sorted unique values of LISTUNIQUE and GETUNIQUE with their validator,
// and the layers and tiles of map libraries.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/cmdusage.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/datetext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/map_libraries.hpp"
#include "zep/choosers.hpp"
#include "functions.hpp"
#include "zep/workers.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

// Closes a table channel at the end of a scope.
struct TableGuard {
  int ch = 0;
  ~TableGuard() {
    if (ch > 0) vm::MERCLS(ch);
  }
};

// The item type words of GETITEM and the kinds.
int item_kind_word(std::string_view w) { return match_word(w, {"-ORDINARY", "-REDEFINED", "-ALL"}, 10); }
int item_type_word(std::string_view w) {
  const int k =
      match_word(w, {"-DATE", "-CHARACTER", "-INTEGER", "-NUMERIC", "-BINARY", "-FLOAT", "-NONCHARACTER", "-ALL"}, 14);
  return k;
}

// The feature class words of ITEMINFO and GETITEM (8 characters).
int item_class_word(std::string_view w, int& kind, int& sub) {
  struct W {
    int kind, sub;
  };
  static constexpr W kCodes[] = {{2, 1}, {2, 2}, {2, 3},  {2, 4}, {2, 5},  {2, 6},  {2, 7},
                                 {2, 8}, {2, 2}, {2, 11}, {1, 3}, {40, 2}, {50, 1}, {70, 1}};
  const int k = match_word(w,
                           {"-POINT", "-LINE", "-POLYGON", "-NODE", "-TIC", "-TAT", "-SECTION", "-ROUTE", "-ARC",
                            "-REGION", "-ADDRESS", "-VAT", "-MERO", "-STACK"},
                           8);
  if (k >= 1) {
    kind = kCodes[k - 1].kind;
    sub = kCodes[k - 1].sub;
  }
  return k;
}

// A feature-class dataset name classified as a VokStorm layer (27) or a
// library layer (22).
int classify_feature_name(std::string_view name, int kind) {
  if (kind != 2) return kind;
  const std::string path = vokstorm_dataset_path(name);
  int flag = 0;
  if (!path.empty() && vm::CEXIST(path, flag) != 0) return 27;
  std::string lib, layer;
  FUNNSP(name, lib, layer);
  if (!layer.empty() && !lib.empty() && map_library_exists(lib)) return 22;
  return kind;
}

std::string pad_right(std::string s, int w) {
  if (static_cast<int>(s.size()) < w) s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

// The text of a value in an item's output width, as the unique values show
// it.
std::string format_value(int type, int dec, int w, double value, const std::string& text) {
  std::string out;
  switch (type) {
    case vm::feat::kDate: {
      char fmt[6], t[64];
      vm::MESRDF(fmt);
      vm::DTECHR(value, vm::CFStr(fmt, 6), std::min(w, 63), vm::FStr(t, 63));
      out = vm::CFStr(t, 63).str();
      break;
    }
    case vm::feat::kInt:
    case vm::feat::kBin: out = std::to_string(static_cast<long long>(value)); break;
    case vm::feat::kNum:
    case vm::feat::kFloat: {
      char t[64];
      int len = 0;
      vm::CHRNUM(value, std::max(dec, 0), vm::FStr(t, 63), len);
      out = std::string(t, static_cast<std::size_t>(std::clamp(len, 0, 63)));
      break;
    }
    default: return text.substr(0, static_cast<std::size_t>(std::max(w, 0)));
  }
  if (static_cast<int>(out.size()) > w) out.assign(static_cast<std::size_t>(std::max(w, 0)), '*');
  return pad_right(out, w);
}

bool all_asterisks(const std::string& s) { return !s.empty() && s.find_first_not_of('*') == std::string::npos; }

}  // namespace

// ---- attribute tables ------------------------------------------------------------------

void FUNOTB(std::string_view name_in, std::string_view subclass, int kind, int sub, int& ch, int& status) {
  ch = 0;
  status = -1;
  const std::string name = trim_copy(name_in);
  int nrec = 0, reclen = 0;
  auto open_feature = [&](const std::string& cov, bool test) {
    if ((sub == 7 || sub == 8 || sub == 11) && trim_copy(subclass).empty()) return;
    if (test && vm::CFCEXI(cov, sub, trim_copy(subclass)) != 2) return;
    vm::MEROAT(cov, sub, trim_copy(subclass), 1, ch, nrec, reclen);
    if (ch > 0) status = 0;
  };
  switch (kind) {
    case 1: {
      char dir[vm::kPathWidth], user[8], stem[32], table[32];
      int st = 0;
      vm::MERARC(name, dir, user, stem, st);
      if (st != 0) return;
      vm::MERNAM(vm::CFStr(stem, 32).trimmed(), 11, table, st);
      if (st != 0) return;
      vm::MEROPN(vm::CFStr(table, 32).trimmed(), vm::CFStr(dir).trimmed(), vm::CFStr(user, 8).trimmed(), 1, ch, nrec,
                 reclen);
      if (ch > 0) status = 0;
      return;
    }
    case 2: open_feature(name, true); return;
    case 22: {
      std::string lib, layer, path;
      FUNNSP(name, lib, layer);
      int st = 0;
      FUNLNM(lib, layer, 1, path, st);
      if (st != 0) {
        status = st;
        return;
      }
      open_feature(path, true);
      return;
    }
    case 27: open_feature(vokstorm_dataset_path(name), false); return;
    case 40:
      vm::MEROAT(name, 103, "", 1, ch, nrec, reclen);
      if (ch > 0) status = 0;
      return;
    case 70:
      vm::MEROAT(name, 102, "", 1, ch, nrec, reclen);
      if (ch > 0) status = 0;
      return;
    case 50: {
      char dir[vm::kPathWidth], user[8], table[32];
      int st = 0;
      vm::MERPTH(name, dir, user, table, st);
      if (st != 0) return;
      vm::MEROPN(vm::CFStr(table, 32).trimmed(), vm::CFStr(dir).trimmed(), vm::CFStr(user, 8).trimmed(), 1, ch, nrec,
                 reclen);
      if (ch > 0) status = 0;
      return;
    }
    default: return;
  }
}

// ---- ITEMINFO ------------------------------------------------------------------------------

void FUNAII(std::span<const std::string> args, ItemInfoArgs& a, int& status) {
  status = 0;
  a = ItemInfoArgs{};
  if (args.size() < 3 || args.size() > 4) {
    status = -2;
    return;
  }
  a.name = args[0];
  a.item = args[2];
  std::string word;
  FUNNSP(args[1], word, a.subclass);
  int st = 0;
  if (item_class_word(word, a.kind, a.sub) < 1) {
    status = 2;
    return;
  }
  FUNSCK(a.kind, a.sub, a.subclass, st);
  if (st != 0) {
    status = 2;
    return;
  }
  if (args.size() == 4) {
    a.code = match_word(args[3], {"-DEFINITION", "-REDEFINED", "-INDEXED", "-EXISTS", "-FULLDEF"}, 12);
    if (a.code < 1) {
      status = 4;
      return;
    }
  }
  a.kind = classify_feature_name(a.name, a.kind);
}

namespace {

// Whether the index file of ITEM of the table on channel CH is there.
bool index_file_exists(int ch, const std::string& item) {
  char name[1024];
  int st = 0;
  vm::MERCNM(ch, vm::MERORD(ch, vm::CFStr(item)), vm::FStr(name, sizeof name), st);
  if (st != 0) return false;
  vm::MEXIST(vm::CFStr(name, sizeof name), st);
  return st == 0;
}

}  // namespace

void FUNITI(const ItemInfoArgs& a, std::string& value, int& status) {
  value.clear();
  status = 0;
  if (trim_copy(a.name).empty()) {
    status = 1;
    return;
  }
  if (trim_copy(a.item).empty()) {
    status = 3;
    return;
  }
  TableGuard t;
  int st = 0;
  FUNOTB(a.name, a.subclass, a.kind, a.sub, t.ch, st);
  if (st != 0) {
    status = 1;
    return;
  }
  int def[5] = {0, 0, 0, 0, 0}, ans = 0;
  const std::string item = trim_copy(a.item).substr(0, 42);
  vm::MEREX2(t.ch, item, def, ans);
  const bool exists = ans != 0 && ans != 4 && ans != 5;
  static constexpr char kLetters[] = "DCINBF";
  const char letter = def[2] >= 1 && def[2] <= 6 ? kLetters[def[2] - 1] : '?';
  const int dec = std::max(def[3], 0);
  if (!exists) {
    value = (a.code == 1 || a.code == 5) ? "' '" : ".FALSE.";
  } else if (a.code == 1) {
    value = std::to_string(def[1]) + "," + std::to_string(def[4]) + "," + letter + "," + std::to_string(dec);
  } else if (a.code == 5) {
    value = std::to_string(def[0]) + "," + std::to_string(def[1]) + "," + std::to_string(def[4]) + "," + letter + "," +
            std::to_string(dec);
  } else if (a.code == 2) {
    value = (ans == 2 || ans == 102) ? ".TRUE." : ".FALSE.";
  } else if (a.code == 3) {
    value = ans > 100 || (a.kind == 27 && index_file_exists(t.ch, item)) ? ".TRUE." : ".FALSE.";
  } else {
    value = ".TRUE.";
  }
}

// ---- map library layers and tiles ----------------------------------------------------------

void FUNLNM(std::string_view library_in, std::string_view name_in, int code, std::string& path, int& status) {
  path.clear();
  if (code != 1 && code != 2) {
    vm::MESRTN("FUNLNM");
    vm::FATAL("Invalid code (FUNLNM)");
  }
  const std::string library = vm::base::upper(trim_copy(library_in)).substr(0, 32);
  const std::string name = vm::base::upper(trim_copy(name_in)).substr(0, 32);
  if (library.empty()) {
    status = -1;
    return;
  }
  if (name.empty()) {
    status = -2;
    return;
  }
  char location[vm::kPathWidth];
  int st = 0;
  vok::LDREAD(library, location, st);
  if (st != 0) {
    status = -1;
    return;
  }
  if (code == 1) {
    const std::array<vm::CFStr, 1> names = {vm::CFStr(name)};
    vok::MLLSTA(location, names, st);
    if (st != 0) {
      status = -1;
      return;
    }
    char layer[16], coverage[32];
    int flags = 0;
    vok::MLLNXT(layer, coverage, flags, st);
    vok::MLLEND();
    if (st != 0) {
      status = -2;
      return;
    }
    char full[vm::kPathWidth];
    vm::MLNAME(location, vm::CFStr(coverage, 32).trimmed(), 0, full, st);
    if (st != 0) {
      status = -1;
      return;
    }
    path = vm::CFStr(full).str();
    status = 0;
    return;
  }
  int ch = 0, records = 0, descriptor = 0;
  vok::MLOPEN(location, 1, ch, records, descriptor, st);
  if (st != 0) {
    status = -1;
    return;
  }
  TableGuard t{ch};
  int tdef[5] = {}, ldef[5] = {}, a1 = 0, a2 = 0;
  vm::MEREX2(ch, "TILE-NAME", tdef, a1);
  vm::MEREX2(ch, "LOCATION", ldef, a2);
  const int reclen = vm::MERINF(ch, 2);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)) + 4);
  status = -2;
  if (a1 == 0 || a2 == 0) return;
  for (int r = 2; r <= records; ++r) {
    vm::MERGET(ch, r, rec.data(), st);
    if (st != 0) continue;
    double v = 0;
    char tile[321], loc[321];
    vm::MERDEC(rec.data(), reclen, ldef[0], ldef[1], ldef[2], ldef[3], v, vm::FStr(loc, 320), st);
    if (st != 0 || trim_copy(std::string_view(loc, 320)).empty()) continue;
    vm::MERDEC(rec.data(), reclen, tdef[0], tdef[1], tdef[2], tdef[3], v, vm::FStr(tile, 320), st);
    const std::string tile_name = vm::base::upper(trim_copy(std::string_view(tile, 320)));
    if (tile_name == name) {
      path = tile_name;
      status = 0;
      return;
    }
  }
}

void FUNLAT(std::string_view name, int feature_code, std::string_view subclass, int mode, std::string& dir,
            std::string& user, std::string& table, int& status) {
  std::string lib, layer, path;
  FUNNSP(name, lib, layer);
  if (trim_copy(layer).empty()) {
    status = -2;
    return;
  }
  int st = 0;
  FUNLNM(lib, layer, 1, path, st);
  if (st != 0) {
    status = -1;
    return;
  }
  if (mode == 0) {
    dir = path.substr(0, 32);
    status = 0;
    return;
  }
  char d[vm::kPathWidth], u[8], stem[32], t[32];
  vm::MERARC(path, d, u, stem, st);
  if (st == 0) vm::MERCOV(path, feature_code, trim_copy(subclass), t, st);
  if (st != 0) {
    status = -1;
    return;
  }
  dir = vm::CFStr(d).str();
  user = vm::CFStr(u, 8).str();
  table = vm::CFStr(t, 32).str();
  const int e = vm::MEREXF(table, dir, user);
  status = (e == 0 || e == -1) ? -1 : 0;
}

// ---- items -------------------------------------------------------------------------------

void FUNAIT(std::span<const std::string> args, ItemOptions& o, int& status) {
  o = ItemOptions{};
  std::vector<int> pos;
  o.flags = 0;
  FUNPOS(args, pos, o.position, o.flags, status);
  const std::size_t n = pos.size();
  if (n < 2 || n > 5) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  o.name = arg(0);
  std::string word;
  FUNNSP(arg(1), word, o.subclass);
  int st = 0;
  if (item_class_word(word, o.kind, o.sub) < 1) {
    status = pos[1];
    return;
  }
  FUNSCK(o.kind, o.sub, o.subclass, st);
  if (st != 0) {
    status = pos[1];
    return;
  }
  auto type_of = [](int k) { return k == 8 ? 0 : k; };
  if (n == 3) {
    if (int k = item_kind_word(arg(2)); k >= 1) o.item_kind = k;
    else if (int t = item_type_word(arg(2)); t >= 1) o.item_type = type_of(t);
    else o.prompt = arg(2);
  } else if (n == 4) {
    if (int k = item_kind_word(arg(2)); k >= 1) {
      o.item_kind = k;
      if (int t = item_type_word(arg(3)); t >= 1) o.item_type = type_of(t);
      else o.prompt = arg(3);
    } else if (int t = item_type_word(arg(2)); t >= 1) {
      o.item_type = type_of(t);
      o.prompt = arg(3);
    } else {
      status = pos[2];
      return;
    }
  } else if (n == 5) {
    const int k = item_kind_word(arg(2));
    if (k < 1) {
      status = pos[2];
      return;
    }
    const int t = item_type_word(arg(3));
    if (t < 1) {
      status = pos[3];
      return;
    }
    o.item_kind = k;
    o.item_type = type_of(t);
    o.prompt = arg(4);
  }
  o.kind = classify_feature_name(o.name, o.kind);
  status = 0;
}

void FUNLIT(const ItemOptions& o, int& count, int& ordinary, int& width, int& status) {
  chooser_list_reset();
  count = ordinary = width = 0;
  if (trim_copy(o.name).empty()) {
    vm::NONFTL("Blank coverage name");
    status = -11;
    return;
  }
  TableGuard t;
  int st = 0;
  FUNOTB(o.name, o.subclass, o.kind, o.sub, t.ch, st);
  if (st != 0) {
    vm::NONFTL("Error opening mero file");
    status = -12;
    return;
  }
  int unit = 0, nitems = 0, reclen = 0;
  vm::MERFTI(t.ch, unit, nitems, reclen, st);
  if (st != 0) {
    vm::NONFTL("Error reading item definition");
    status = -13;
    return;
  }
  for (int i = (o.item_kind == 2 ? nitems : 0) + 1;; ++i) {
    if (o.item_kind == 1 && i > nitems) break;
    char rec[vm::feat::kItemRecord];
    vm::IRDITM(t.ch, i, rec, st);
    if (st != 0) break;
    const vm::feat::ItemDef d = vm::feat::decode_item(rec);
    const bool wanted = o.item_type == 0 || o.item_type == d.type || (o.item_type == 7 && d.type >= 3);
    if (!wanted) continue;
    chooser_list_add(d.name.substr(0, 16));
    if (i <= nitems) ++ordinary;
  }
  count = funget.count;
  width = funget.width;
  status = 0;
}

void FUNITL(const ItemOptions& o, std::string_view file, std::string& value, int& status) {
  value.clear();
  int count = 0, ordinary = 0, width = 0, st = 0;
  FUNLIT(o, count, ordinary, width, st);
  if (st == -11 || st == -12 || st == -15) {
    status = 1;
    return;
  }
  if (st != 0) {
    status = 98;
    return;
  }
  std::vector<std::string> lines;
  // Joined, a name takes at most 17 characters; a line holds the name.
  for (int k = 1; k <= count; ++k) lines.push_back(chooser_entry(k, trim_copy(file).empty() ? 17 : 80));
  lines_to_value(lines, ' ', file, value, status);
}

void FUNVIT(std::string& typed, const ItemOptions& o, int& status) {
  TableGuard t;
  FUNOTB(o.name, o.subclass, o.kind, o.sub, t.ch, status);
  if (status != 0) return;
  int def[4] = {}, ans = 0;
  vm::MEREXI(t.ch, vm::base::upper(trim_copy(typed)), def, ans);
  status = -1;
  if (ans == 0) return;
  const int type = def[2];
  const bool type_ok = o.item_type == 0 || o.item_type == 1 || o.item_type == type || (o.item_type == 7 && type >= 3);
  if (!type_ok) return;
  if (!(o.flags & kFlagOther)) {
    const bool ord = ans == 1 || ans == 101;
    const bool red = ans == 2 || ans == 102;
    if ((ord && o.item_kind == 2) || (red && o.item_kind == 1)) return;
  }
  typed = vm::base::upper(trim_copy(typed));
  status = 0;
}

// ---- unique values -------------------------------------------------------------------------

void FUNAUN(std::span<const std::string> args, UniqueOptions& o, int& status) {
  o = UniqueOptions{};
  std::vector<int> pos;
  o.flags = 4;
  FUNPOS(args, pos, o.position, o.flags, status);
  if (pos.size() < 3 || pos.size() > 4) {
    status = -2;
    return;
  }
  auto arg = [&](std::size_t k) -> const std::string& { return args[static_cast<std::size_t>(pos[k] - 1)]; };
  o.name = arg(0);
  o.item = arg(2);
  if (pos.size() == 4) o.prompt = arg(3);
  std::string text = trim_copy(arg(1));
  if (!text.empty() && text[0] == '.') text.erase(0, 1);
  const auto dot = text.find('.');
  const std::string word = dot == std::string::npos ? text : text.substr(0, dot);
  o.subclass = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  const int k = item_class_word(word, o.kind, o.sub);
  const bool sub_ok = o.subclass.empty() || (o.kind == 2 && (o.sub == 6 || o.sub == 7 || o.sub == 8 || o.sub == 11));
  if (k < 1 || !sub_ok) {
    status = pos[1];
    return;
  }
  status = 0;
}

void FUNLUI(std::string_view name, std::string_view subclass, int kind, int sub, std::string_view item, int& count,
            int& width, int& status) {
  chooser_list_reset();
  count = width = 0;
  if (trim_copy(name).empty()) {
    vm::MESCHR(trim_copy(name));
    vm::NONFTL("Mero file %1% does not exist");
    status = 1;
    return;
  }
  if (trim_copy(item).empty()) {
    vm::MESCHR(trim_copy(item));
    vm::NONFTL("Item %1% does not exist");
    status = 3;
    return;
  }
  TableGuard t;
  int st = 0;
  FUNOTB(name, subclass, kind, sub, t.ch, st);
  if (st != 0) {
    vm::MESCHR(trim_copy(name));
    vm::NONFTL("Mero file %1% does not exist");
    status = 1;
    return;
  }
  int def[5] = {}, ans = 0;
  vm::MEREX2(t.ch, vm::base::upper(trim_copy(item)).substr(0, 42), def, ans);
  if (ans == 0 || ans == 4 || ans == 5) {
    vm::MESCHR(trim_copy(item));
    vm::NONFTL("Item %1% does not exist");
    status = 3;
    return;
  }
  const int type = def[2], dec = def[3], w = std::max(def[4], 1);
  const int reclen = vm::MERINF(t.ch, 2);
  const int nrec = vm::MERINF(t.ch, 6);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)) + 4);
  // The polygon table's first record is the outside polygon.
  const int first = (kind == 2 || kind == 22 || kind == 27) && sub == 3 ? 2 : 1;
  // A table's or a feature class's selected set, when it holds some of the
  // records but not all, is what is read.
  const SelectionHooks& sel = selection_hooks();
  bool selected_only = false;
  if ((kind == 50 || kind == 2) && sel.member && sel.next) {
    int nsel = 0, ntot = 0;
    sel.member(trim_copy(name), kind == 50 ? 0 : sub, kind == 50 ? std::string_view(" ") : subclass, nsel, ntot);
    selected_only = nsel > 0 && nsel < ntot;
  }
  // The values are sorted as records: character items as their text of the
  // output width, the others as the double of their value (integer and
  // binary values truncated), so that no value past 32 bits is cut.
  const bool text_mode = type == vm::feat::kChar;
  const int length = text_mode ? (w + 3) / 4 : 2;
  int r = first - 1;
  bool ended = false;
  std::string last;
  const int sorted = sort_in_work_area(
      length,
      [&](const int&, std::int32_t* record, int& end) {
        end = 1;
        while (!ended) {
          if (selected_only) {
            sel.next(r);
            if (r <= 0) break;
            if (r < first) continue;
          } else if (++r > nrec) {
            break;
          }
          vm::MERGET(t.ch, r, rec.data(), st);
          if (st == -2) continue;
          if (st != 0) break;
          double v = 0;
          char text[321];
          vm::MERDEC(rec.data(), reclen, def[0], def[1], type, dec, v, vm::FStr(text, 320), st);
          if (st == -3) continue;
          if (st != 0) break;
          if (text_mode) {
            pack_text(vm::CFStr(text, 320).view(), w, record);
          } else {
            if (type == vm::feat::kInt || type == vm::feat::kBin) v = std::trunc(v);
            std::memcpy(record, &v, sizeof v);
          }
          end = 0;
          return;
        }
        ended = true;
      },
      [&](const std::int32_t* a, const std::int32_t* b) {
        if (text_mode) return vm::CHRCOL(unpack_text(a, w), unpack_text(b, w));
        double x = 0, y = 0;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x < y ? -1 : x > y ? 1 : 0;
      },
      [&](const int&, const std::int32_t* record) {
        double v = 0;
        std::string value_text;
        if (text_mode) value_text = unpack_text(record, w);
        else std::memcpy(&v, record, sizeof v);
        const std::string text = format_value(type, dec, w, v, value_text);
        if (all_asterisks(trim_copy(text))) return;
        const std::string key = text.substr(0, std::min<std::size_t>(text.size(), 80));
        if (funget.count > 0 && key == last) return;
        last = key;
        funget.count += 1;
        zep_strlist_put(text, funget.count);
      });
  if (sorted != 0) {
    vm::MESRTN("FUNLUI");
    vm::NONFTL("Sort work file error (FUNLUI)");
    status = 98;
    return;
  }
  funget.width = w;
  count = funget.count;
  width = w;
  status = 0;
}

void FUNLUN(const UniqueOptions& o, std::string_view file, std::string& value, int& status) {
  value.clear();
  int count = 0, width = 0, st = 0;
  FUNLUI(o.name, o.subclass, o.kind, o.sub, o.item, count, width, st);
  if (st != 0) {
    status = 98;
    return;
  }
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) {
    std::string e = trim_copy(chooser_entry(k, 256));
    if (trim_copy(file).empty() && zep_has_blank(e)) {
      int qs = 0;
      e = zep_quote(e, 1024, qs);
    }
    lines.push_back(std::move(e));
  }
  lines_to_value(lines, ',', file, value, status);
}

void FUNVUN(std::string& typed, const UniqueOptions& o, int& status) {
  TableGuard t;
  int st = 0;
  FUNOTB(o.name, o.subclass, o.kind, o.sub, t.ch, st);
  if (st != 0) {
    status = 1;
    return;
  }
  const int reclen = vm::MERINF(t.ch, 2);
  const int nrec = vm::MERINF(t.ch, 6);
  int def[5] = {}, ans = 0;
  vm::MEREX2(t.ch, vm::base::upper(trim_copy(o.item)).substr(0, 42), def, ans);
  if (ans == 0 || ans == 4 || ans == 5) {
    status = 3;
    return;
  }
  const int type = def[2], dec = def[3], w = std::max(def[4], 1);
  std::string text = typed.substr(0, std::min<std::size_t>(typed.size(), 320));
  if (type != vm::feat::kChar) text = trim_copy(text);
  double number = 0;
  std::string wanted;
  switch (type) {
    case vm::feat::kDate: {
      char fmt[6];
      vm::MESRDF(fmt);
      vm::DTENUM(text, vm::CFStr(fmt, 6), number, st);
      break;
    }
    case vm::feat::kInt:
    case vm::feat::kBin: {
      int v = 0;
      vm::DECINT(text, v, st);
      number = v;
      break;
    }
    case vm::feat::kChar: wanted = trim_copy(text); break;
    default:
      vm::DECSTR(text, number, st);
      if (st == 0) wanted = trim_copy(format_value(vm::feat::kNum, dec, w, number, ""));
      break;
  }
  status = -1;
  if (st != 0) return;
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)) + 4);
  for (int r = 1; r <= nrec; ++r) {
    vm::MERGET(t.ch, r, rec.data(), st);
    if (st != 0) continue;
    double v = 0;
    char buf[321];
    vm::MERDEC(rec.data(), reclen, def[0], def[1], type, dec, v, vm::FStr(buf, 320), st);
    if (st != 0) continue;
    bool same = false;
    if (type == vm::feat::kChar) same = trim_copy(std::string_view(buf, 320)) == wanted;
    else if (type == vm::feat::kNum || type == vm::feat::kFloat)
      same = trim_copy(format_value(vm::feat::kNum, dec, w, v, "")) == wanted;
    else same = v == number;
    if (!same) continue;
    status = 0;
    if (type == vm::feat::kNum || type == vm::feat::kFloat) typed = pad_right(wanted, w);
    else if (type != vm::feat::kChar) typed = pad_right(trim_copy(text), w);
    return;
  }
}

}  // namespace zep
