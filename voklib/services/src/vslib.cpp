#include "voklib/vslib.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string_view>

#include "vmbase/bebytes.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/geometry.hpp"
#include "vmfeat/history.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/map_libraries.hpp"
#include "voklib/tiling.hpp"

namespace vok {
namespace fs = std::filesystem;

namespace {

using vm::base::lower;

std::string text_of(const char* s) {
  std::string t = s ? s : "";
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  return t;
}

// Fills a status record: the template's values are given before.
const VsStatus& set_status(VsStatus& r, int status, const char* tmpl) {
  r.status = status;
  r.message.clear();
  if (tmpl != nullptr) {
    char out[256];
    vm::MESSUB(vm::CFStr(std::string_view(tmpl)), vm::FStr(out));
    r.message = vm::FStr(out).str();
  } else {
    vm::MESSUB(vm::CFStr(""), vm::FStr(nullptr, 0));
  }
  return r;
}

void report(const char* tmpl) { vm::informC(tmpl); }

// The coverage's entries as the feature library lists them: the plain
// classes 1 to 4 and the subclasses of annotation, sections, routes and
// regions, highest class code first, so that polygons come before the
// points that share their attribute table. Annotation without a subclass
// is passed over.
bool coverage_entries(const std::string& cov, std::vector<FClassEntry>& out) {
  out.clear();
  if (vm::cexistC(cov.c_str()) != 1) return false;
  for (int c = 1; c <= 4; ++c)
    // Nodes count as a class of their own once they have their table.
    if (vm::cfcexiC(cov.c_str(), c, "") > (c == 4 ? 1 : 0)) out.push_back({c, ""});
  for (int c : {6, 7, 8, 11}) {
    const int ch = vm::copenC(cov.c_str(), c);
    if (ch <= 0) continue;
    char sub[33];
    int attr = 0;
    int cls = 0;
    while ((cls = vm::centryC(ch, sub, &attr)) > 0) {
      const std::string s = text_of(sub);
      if (cls == 6 && s.empty()) continue;
      out.push_back({cls, s});
    }
    vm::ccloseC(ch);
  }
  // The exchange sort of the class list: for each position in turn, every
  // later entry of a larger code is swapped in. Its order among entries of
  // one code is part of the answers; the lists hold a few entries.
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t j = i + 1; j < out.size(); ++j)
      if (out[j].code > out[i].code) std::swap(out[i], out[j]);
  return true;
}

// Opens the attribute table of a feature class (code 0: a MERO table given
// by its path); 0 on failure.
int open_table(const char* coverage, int code, const char* sub, int mode) {
  int ch = 0, nrec = 0, reclen = 0;
  if (code == 0) {
    char dir[129], user[9], table[33];
    if (vm::merpthC(coverage, dir, user, table) != 0) return 0;
    vm::meropnC(table, dir, user, mode, &ch, &nrec, &reclen);
  } else {
    vm::meroatC(coverage, code, sub ? sub : "", mode, &ch, &nrec, &reclen);
  }
  return ch > 0 ? ch : 0;
}

bool has_item(int ch, const char* name) {
  int def[5] = {};
  return vm::merex2C(ch, name, def) > 0;
}

constexpr int kBinaryType = vm::feat::kBin;

}  // namespace

int vs_network_indexed(const char* coverage) {
  const std::string cov = text_of(coverage);
  return vm::base::is_file(cov + "/c79.adf") && vm::base::is_file(cov + "/c95.adf") ? 1 : 0;
}

const VsStatus& vs_get_fclass_list(const char* coverage, std::vector<FClassEntry>* list, int* count) {
  static VsStatus r;
  const std::string cov = text_of(coverage);
  if (cov.empty()) return set_status(r, -17, "Invalid coverage name.");
  if (list == nullptr || count == nullptr) return set_status(r, -17, "Invalid pointer.");
  std::vector<FClassEntry> entries;
  if (!coverage_entries(cov, entries)) {
    vm::meschrC(cov.c_str());
    return set_status(r, -38, "Unable to access coverage %1%.");
  }
  try {
    std::vector<FClassEntry> out;
    out.reserve(10);
    for (const FClassEntry& e : entries)
      if ((e.code >= 1 && e.code <= 4) || e.code == 6 || e.code == 7 || e.code == 8 || e.code == 11) out.push_back(e);
    *list = std::move(out);
    *count = static_cast<int>(list->size());
  } catch (const std::bad_alloc&) {
    return set_status(r, -57, "The user server has run out of memory.");
  }
  return set_status(r, 0, nullptr);
}

void vs_free_fclass_list(std::vector<FClassEntry>& list, int& count) {
  list.clear();
  list.shrink_to_fit();
  count = 0;
}

// ------------------------------------------------------------ history

int vs_table_history_create(const char* coverage, int code, const char* sub) {
  int ch = open_table(coverage, code, sub, 1);
  if (ch == 0) return -40;
  const bool item = has_item(ch, "create__id");
  const bool hist = vm::merhaeC(ch) == 1;
  vm::merclsC(ch);
  if (!item) {
    ch = open_table(coverage, code, sub, 2);
    const int st = ch == 0 ? -1 : vm::additC(ch, "create__id", 4, 10, kBinaryType, -1);
    if (ch != 0) vm::merclsC(ch);
    if (st != 0) return -39;
  }
  if (!hist) {
    ch = open_table(coverage, code, sub, 1);
    const int st = ch == 0 ? -1 : vm::merhfaC(ch);
    if (st == 0 && code == 3) {
      int hch = 0, n = 0, len = 0;
      if (vm::merhopC(ch, 2, &hch, &n, &len) == 0) {
        vm::additC(hch, "lock__id", 4, 10, kBinaryType, -1);
        vm::merclsC(hch);
      }
    }
    if (ch != 0) vm::merclsC(ch);
    if (st != 0) {
      if (!item) {
        const int dch = open_table(coverage, code, sub, 2);
        if (dch != 0) {
          vm::dropitC(dch, "create__id");
          vm::merclsC(dch);
        }
      }
      return -35;
    }
  }
  return 0;
}

namespace {

struct HistFile {
  int cls;
  bool with_sub;
  const char* create_msg;
};

bool make_hist(const std::string& cov, int cls, const std::string& sub, const char* msg) {
  if (vm::hfcreC(cov.c_str(), cls, sub.c_str()) == 0) return true;
  report(msg);
  return false;
}

// CNT record 1 keeps its centre and loses its labels.
void cnt_universe(std::string& p, int prec) {
  const std::size_t keep = prec == 2 ? 16 : 8;
  if (p.size() < keep) return;
  p.resize(keep);
  p.append(4, '\0');
}

// PAL record 1 gets an empty box and no arcs.
void pal_universe(std::string& p, int) {
  p.assign(36, '\0');
  auto* u = reinterpret_cast<unsigned char*>(p.data());
  const double box[4] = {vm::feat::kEmptyBox, vm::feat::kEmptyBox, -vm::feat::kEmptyBox, -vm::feat::kEmptyBox};
  for (int i = 0; i < 4; ++i) vm::base::put_bef64(u + 8 * i, box[i]);
}

}  // namespace

int vs_history_universe(const char* coverage, const char* history_coverage) {
  const int ch = open_table(coverage, 3, "", 1);
  if (ch == 0) return -2;
  int hch = 0, hn = 0, hlen = 0;
  if (vm::merhopC(ch, 2, &hch, &hn, &hlen) != 0) {
    vm::merclsC(ch);
    return -3;
  }
  if (hn > 0) {
    vm::merclsC(hch);
    vm::merclsC(ch);
    return 0;
  }
  int result = vm::hfcpy1C(history_coverage, 9, "", cnt_universe);
  if (result == 0) {
    const int reclen = vm::MERINF(ch, 2);
    std::vector<char> rec(static_cast<std::size_t>(std::max({reclen, hlen, 1})), ' ');
    if (vm::mergetC(ch, 1, rec.data()) != 0) {
      result = -7;
    } else {
      std::string stem = fs::path(text_of(coverage)).filename().string();
      for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& item : {std::string("create__id"), std::string("lock__id"), stem + "#"}) {
        int def[5] = {};
        if (vm::merex2C(hch, item.c_str(), def) > 0)
          vm::merencC(def[0], def[1], def[2], def[3], 0, "", hlen, rec.data());
      }
      if (vm::merputC(hch, 1, rec.data()) != 0) result = -7;
    }
  }
  if (result == 0) result = vm::hfcpy1C(history_coverage, 3, "", pal_universe);
  vm::merclsC(hch);
  vm::merclsC(ch);
  return result;
}

int vs_history_create(const char* coverage) {
  const std::string cov = text_of(coverage);
  std::vector<FClassEntry> entries;
  if (!coverage_entries(cov, entries)) return -38;
  static constexpr char kLab[] = "Unable to create historical label file for coverage.";
  for (const FClassEntry& e : entries) {
    if (e.code > 11 || e.code == 5 || e.code == 9 || e.code == 10) continue;
    if (e.code == 1 || e.code == 2 || e.code == 3 || e.code == 6 || e.code == 11) {
      const int ch = open_table(cov.c_str(), e.code, e.subclass.c_str(), 1);
      const bool exists = ch != 0 && vm::merhaeC(ch) == 1;
      if (ch != 0) vm::merclsC(ch);
      if (exists) continue;
    }
    bool ok = true;
    switch (e.code) {
      case 1: ok = make_hist(cov, 1, "", kLab); break;
      case 2: ok = make_hist(cov, 2, "", "Unable to create historical arc file for coverage."); break;
      case 3:
        ok = make_hist(cov, 9, "", "Unable to create historical CNT file for coverage.") &&
             (vm::hfexiC(cov.c_str(), 1, "") == 1 || make_hist(cov, 1, "", kLab)) &&
             make_hist(cov, 3, "", "Unable to create historical polygon pal file for coverage.");
        break;
      case 6: ok = make_hist(cov, 6, e.subclass, "Unable to create annotation file for coverage."); break;
      case 11:
        ok = make_hist(cov, 3, e.subclass, "Unable to create historical region pal file for coverage.") &&
             make_hist(cov, 11, e.subclass, "Unable to create historical region rxp file for coverage.");
        break;
      default: break;
    }
    if (!ok) return -92;
    const int st = vs_table_history_create(cov.c_str(), e.code, e.subclass.c_str());
    if (st < 0) return st;
    if (e.code == 3) {
      const int u = vs_history_universe(cov.c_str(), cov.c_str());
      if (u < 0) return u;
    }
  }
  return 0;
}

int vs_table_history_remove(const char* coverage, int code, const char* sub, bool drop_item) {
  int ch = open_table(coverage, code, sub, 1);
  if (ch == 0) return -40;
  const bool item = has_item(ch, "create__id");
  const bool hist = vm::merhaeC(ch) == 1;
  vm::merclsC(ch);
  if (item && drop_item) {
    ch = open_table(coverage, code, sub, 2);
    const int st = ch == 0 ? -1 : vm::dropitC(ch, "create__id");
    if (ch != 0) vm::merclsC(ch);
    if (st != 0) return -94;
  }
  if (hist) {
    ch = open_table(coverage, code, sub, 1);
    const int st = ch == 0 ? -1 : vm::merhfdC(ch);
    if (ch != 0) vm::merclsC(ch);
    if (st != 0) return -95;
  }
  return 0;
}

int vs_table_history_drop(const char* coverage, int code, const char* sub) {
  return vs_table_history_remove(coverage, code, sub, true);
}

int vs_history_remove(const char* coverage, bool drop_item) {
  const std::string cov = text_of(coverage);
  std::vector<FClassEntry> entries;
  if (!coverage_entries(cov, entries)) return -38;
  const auto drop = [&](int cls, const std::string& sub, const char* msg) {
    if (vm::hfexiC(cov.c_str(), cls, sub.c_str()) != 1) return true;
    if (vm::hfdelC(cov.c_str(), cls, sub.c_str()) == 0) return true;
    report(msg);
    return false;
  };
  for (const FClassEntry& e : entries) {
    if (e.code > 11 || e.code == 5 || e.code == 9 || e.code == 10) continue;
    const int st = vs_table_history_remove(cov.c_str(), e.code, e.subclass.c_str(), drop_item);
    if (st < 0) return st;
    bool ok = true;
    switch (e.code) {
      case 1: ok = drop(1, "", "Unable to frop historical label file for coverage."); break;
      case 2: ok = drop(2, "", "Unable to drop historical arc file for coverage."); break;
      case 3:
        ok = drop(1, "", "Unable to drop historical polygon label file for coverage.") &&
             drop(9, "", "Unable to drop historical polygon CNT file for coverage.") &&
             drop(3, "", "Unable to drop historical polygon pal file for coverage.");
        break;
      case 6: ok = drop(6, e.subclass, "Unable to drop annotation file for coverage."); break;
      case 11:
        ok = drop(3, e.subclass, "Unable to drop historical region pal file for coverage.") &&
             drop(11, e.subclass, "Unable to drop historical region rxp file for coverage.");
        break;
      default: break;
    }
    if (!ok) return -95;
  }
  return 0;
}

int vs_history_drop(const char* coverage) { return vs_history_remove(coverage, true); }

int vs_table_history_enabled(const char* coverage, int code, const char* sub) {
  const int ch = open_table(coverage, code, sub, 1);
  if (ch == 0) return -33;
  const bool on = has_item(ch, "create__id") && vm::merhaeC(ch) == 1;
  vm::merclsC(ch);
  return on ? 1 : 0;
}

int vs_history_enabled(const char* coverage) {
  const std::string cov = text_of(coverage);
  std::vector<FClassEntry> entries;
  if (!coverage_entries(cov, entries)) return -38;
  int first = -1;
  for (const FClassEntry& e : entries) {
    if (e.code > 11 || e.code == 5 || e.code == 9 || e.code == 10) continue;
    const int a = vs_table_history_enabled(cov.c_str(), e.code, e.subclass.c_str());
    if (a < 0) return a;
    if (first < 0) first = a;
    else if (a != first) return -97;
  }
  return first < 0 ? 0 : first;
}

int vs_layer_history_enabled(const char* library, const char* subdirectory, const char* layer) {
  const std::string lib = text_of(library), sub = text_of(subdirectory), lay = text_of(layer);
  const int here = vs_history_enabled((lib + "/" + sub + "/" + lay).c_str());
  if (here < 0) return here;
  char loc[257];
  if (tiling_tile_location(1, loc, sizeof loc) != 0) return -38;
  const int tile = vs_history_enabled((std::string(loc) + "/" + lay).c_str());
  if (tile < 0) return tile;
  return here == tile ? here : -97;
}

int vs_library_history_enabled(const char* library, const char* subdirectory) {
  const std::string lib = text_of(library), sub = text_of(subdirectory);
  const fs::path dir = fs::path(lib) / sub;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return -40;
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    if (ec) return -40;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  int first = -1;
  const auto agree = [&](int a) {
    if (a < 0) return a;
    if (first < 0) first = a;
    else if (a != first) return -97;
    return 0;
  };
  for (const std::string& n : names) {
    if (n == "index" || n == "merotabs" || n == "mero_tables") continue;
    if (!fs::is_directory(fs::symlink_status(dir / n, ec)) || vm::cexistC((dir / n).c_str()) != 1) continue;
    const int st = agree(vs_layer_history_enabled(lib.c_str(), sub.c_str(), n.c_str()));
    if (st < 0) return st;
  }
  const fs::path tabs = dir / "merotabs";
  std::vector<std::string> workspaces;
  for (fs::directory_iterator w(tabs, ec); !ec && w != end; w.increment(ec))
    if (fs::is_directory(fs::symlink_status(w->path(), ec))) workspaces.push_back(w->path().string());
  std::sort(workspaces.begin(), workspaces.end());
  for (const std::string& ws : workspaces)
    for (const auto& t : vm::feat::list_tables(fs::path(ws) / "mero", "vok")) {
      // History tables belong to the tables they keep.
      if (vm::feat::is_history_table(t.name)) continue;
      const std::string path = ws + "!" + t.name;
      const int st = agree(vs_table_history_enabled(path.c_str(), 0, ""));
      if (st < 0) return st;
    }
  return first < 0 ? 0 : first;
}

// ------------------------------------------------------------ time

bool vm_getdate(const std::string& text, std::tm& out) {
  static constexpr const char* kForms[] = {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d",
                                           "%Y/%m/%d %H:%M:%S", "%Y/%m/%d %H:%M", "%Y/%m/%d",
                                           "%m/%d/%Y %H:%M:%S", "%m/%d/%Y"};
  for (const char* f : kForms) {
    std::tm t{};
    const char* end = ::strptime(text.c_str(), f, &t);
    if (end != nullptr && *end == '\0') {
      t.tm_isdst = -1;
      out = t;
      return true;
    }
  }
  return false;
}

int vs_parse_time(const char* text, long long* seconds) {
  std::string t = text_of(text);
  std::string up = t;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t.empty() || t == "#" || up == "NOW") {
    if (seconds) *seconds = static_cast<long long>(std::time(nullptr));
    return 0;
  }
  if (seconds) *seconds = 0;
  std::tm tm{};
  if (!vm_getdate(t, tm)) return -17;
  const std::time_t s = std::mktime(&tm);
  if (s == static_cast<std::time_t>(-1)) {
    vm::meschrC(t.c_str());
    report("Invalid datetime value or format: %1%.");
    return -17;
  }
  if (seconds) *seconds = static_cast<long long>(s);
  return 0;
}

// ------------------------------------------------------------ archives

namespace {

int open_archive_table(const std::string& archive, const char* table, int mode, int* nrec) {
  int ch = 0, reclen = 0;
  *nrec = 0;
  vm::meropnC(table, archive.c_str(), "VOK", mode, &ch, nrec, &reclen);
  return ch > 0 ? ch : 0;
}

bool read_int(int ch, const char* rec, const char* item, int& out) {
  int def[5] = {};
  if (vm::merex2C(ch, item, def) <= 0) return false;
  double v = 0;
  char txt[321];
  if (vm::merdecC(rec, vm::MERINF(ch, 2), def[0], def[1], def[2], def[3], &v, txt) != 0) return false;
  out = static_cast<int>(v);
  return true;
}

bool read_text(int ch, const char* rec, const char* item, std::string& out) {
  int def[5] = {};
  if (vm::merex2C(ch, item, def) <= 0) return false;
  double v = 0;
  char txt[321];
  if (vm::merdecC(rec, vm::MERINF(ch, 2), def[0], def[1], def[2], def[3], &v, txt) != 0) return false;
  out = text_of(txt);
  return true;
}

}  // namespace

const VsStatus& vs_archive_log_read(const char* archive_in, ArchiveLog& log) {
  static VsStatus r;
  const std::string archive = text_of(archive_in);
  const std::string path = archive + "/archive.log";
  int n = 0;
  const int ch = open_archive_table(archive, "ARCHIVE.LOG", 1, &n);
  if (ch == 0) {
    vm::meschrC(path.c_str());
    return set_status(r, -40, "Unable to open %1%");
  }
  std::vector<char> rec(static_cast<std::size_t>(std::max(vm::MERINF(ch, 2), 1)), ' ');
  ArchiveLog l;
  const bool ok = vm::mergetC(ch, 1, rec.data()) == 0 && read_int(ch, rec.data(), "id", l.id) &&
                  read_int(ch, rec.data(), "db_id", l.db_id) && read_text(ch, rec.data(), "object", l.object) &&
                  read_text(ch, rec.data(), "library", l.library) && read_int(ch, rec.data(), "type", l.type) &&
                  read_int(ch, rec.data(), "purge_t", l.purge_t) && read_int(ch, rec.data(), "start_t", l.start_t) &&
                  read_int(ch, rec.data(), "end_t", l.end_t);
  vm::merclsC(ch);
  if (!ok) {
    vm::meschrC(path.c_str());
    return set_status(r, -17, "Unable to read %1%");
  }
  log = l;
  return set_status(r, 0, nullptr);
}

bool vs_archive_kind(const char* archive_in, int wanted, int* kind) {
  const std::string archive = text_of(archive_in);
  ArchiveLog log;
  int k = -2;
  bool known = false;
  if (vs_archive_log_read(archive.c_str(), log).status == 0) {
    k = log.type;
    known = true;
  }
  if (!known) {
    if (vm::merexfC("ARCHIVE.LOG", archive.c_str(), "VOK") == 0) {
      if (kind) *kind = -2;
      return false;
    }
    k = vm::base::is_file(archive + "/tiles.ts") ? (wanted == 1 ? 1 : 2) : 0;
  }
  if (kind) *kind = k;
  return wanted == -2 || wanted == k;
}

int vs_archive_delete(const char* archive_in) {
  const std::string archive = text_of(archive_in);
  if (!vs_archive_kind(archive.c_str(), -2, nullptr)) {
    vm::meschrC(archive.c_str());
    report("Archive %1% not found.");
    return -33;
  }
  char full[129];
  const std::string name = lower(archive);
  int st = -1;
  if (vm::anameC(name.c_str(), full, 0) == 0) vm::DDELET(vm::CFStr(vm::FStr(full).str()), st);
  if (st != 0) {
    vm::meschrC(archive.c_str());
    report("Unable to delete archive %1%.");
    return -15;
  }
  return 0;
}

const VsStatus& vs_transactions_query(const char* archive_in, int source_type, const char* source_in,
                                      const char* second_in, const char* library_in, long long completed_from,
                                      long long completed_to, TransactionList& result) {
  static VsStatus r;
  const std::string archive = text_of(archive_in), source = lower(text_of(source_in)),
                    second = lower(text_of(second_in)), library = lower(text_of(library_in));
  int n_tr = 0, n_ds = 0;
  const int tr = open_archive_table(archive, "TRANSACTIONS.CLOSED", 2, &n_tr);
  const int ds = tr == 0 ? 0 : open_archive_table(archive, "DATA_SOURCES.CLOSED", 2, &n_ds);
  if (tr == 0 || ds == 0) {
    if (tr != 0) vm::merclsC(tr);
    vm::meschrC(tr == 0 ? "transactions.closed" : "data_sources.closed");
    vm::meschrC(archive.c_str());
    return set_status(r, -40, "Unable to open %1% table for archive %2% .");
  }
  result.ids.clear();
  int map = 0;
  const bool by_source = !source.empty() && source != "*";
  try {
    if (by_source) {
      vm::BITCRE(map);
      std::vector<char> rec(static_cast<std::size_t>(std::max(vm::MERINF(ds, 2), 1)), ' ');
      for (int i = 1; i <= n_ds; ++i) {
        if (vm::mergetC(ds, i, rec.data()) != 0) continue;
        int id = 0, type = 0;
        std::string name, name2;
        if (!read_int(ds, rec.data(), "id", id) || !read_int(ds, rec.data(), "type", type) ||
            !read_text(ds, rec.data(), "name", name))
          continue;
        if (type > 1) type = 1;
        if (lower(name) != source || type != source_type) continue;
        if (source_type == -1 && (!read_text(ds, rec.data(), "name2", name2) || lower(name2) != second)) continue;
        if (id > 0) vm::BITSET(id, 1, map);
      }
    }
    std::vector<char> rec(static_cast<std::size_t>(std::max(vm::MERINF(tr, 2), 1)), ' ');
    for (int i = 1; i <= n_tr; ++i) {
      if (vm::mergetC(tr, i, rec.data()) != 0) continue;
      int id = 0, completed = 0;
      std::string lib;
      if (!read_int(tr, rec.data(), "id", id)) continue;
      if (library != "*" && !library.empty() && (!read_text(tr, rec.data(), "library", lib) || lower(lib) != library))
        continue;
      if (by_source && (id < 1 || vm::BITGET(id, map) != 1)) continue;
      if (completed_from != completed_to) {
        read_int(tr, rec.data(), "completed", completed);
        if (completed_from != 0 && completed < completed_from) continue;
        if (completed_to != 0 && completed > completed_to) continue;
      }
      result.ids.push_back(id);
    }
  } catch (const std::bad_alloc&) {
    if (map != 0) vm::BITCLS(map);
    vm::merclsC(tr);
    vm::merclsC(ds);
    result.ids.clear();
    return set_status(r, -57, "Error allocating memory.");
  }
  if (map != 0) vm::BITCLS(map);
  vm::merclsC(tr);
  vm::merclsC(ds);
  return set_status(r, 0, nullptr);
}

}  // namespace vok
