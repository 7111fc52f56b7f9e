#include "voklib/vokstorm.hpp"
#include "voklib/tiling.hpp"
#include "voklib/vslib.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/library_access.hpp"
#include "voklib/map_libraries.hpp"
#include "plain_names.hpp"
#include "voklib/workspaces.hpp"

namespace vok {
namespace {

using vm::base::lower;
using vm::base::upper;

constexpr const char* kKeywords[] = {"LOCATION", "NODE",     "DATABASE#", "CHARACTER-SET",
                                     "TIMEOUT",  "EXTENDED", "POSIX",     "USER"};
constexpr std::size_t kMaxLine = 1023;
constexpr std::size_t kMaxAnswer = 4096;

VokStormDatabaseDef g_def{};

std::string text_of(const char* s) {
  std::string r = s ? s : "";
  while (!r.empty() && r.back() == ' ') r.pop_back();
  while (!r.empty() && r.front() == ' ') r.erase(0, 1);
  return r;
}

// Matches `word` as an abbreviation of one of `choices` (upper case).
int abbreviation(const std::string& word, std::initializer_list<const char*> choices) {
  const std::string w = upper(word);
  int i = 0;
  for (const char* c : choices) {
    const std::string k = c;
    if (!w.empty() && k.size() >= w.size() && k.compare(0, w.size(), w) == 0) return i;
    ++i;
  }
  return -1;
}

bool read_number(const std::string& w, long long lo, long long hi, long long& out) {
  if (w.empty() || w.size() > 18) return false;
  std::size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
  if (i == w.size()) return false;
  for (std::size_t k = i; k < w.size(); ++k)
    if (w[k] < '0' || w[k] > '9') return false;
  out = std::stoll(w);
  return out >= lo && out <= hi;
}

void copy_field(char* dst, std::size_t width, const std::string& s) {
  std::memset(dst, 0, width);
  std::memcpy(dst, s.data(), std::min(s.size(), width - 1));
}

// The answer text of a request: names joined by ",", bounded by 4,096
// characters and the caller's size.
struct Answer {
  std::string text;
  std::size_t limit;
  bool cut = false;
  explicit Answer(int size)
      : limit(std::min<std::size_t>(kMaxAnswer, size > 0 ? static_cast<std::size_t>(size) : 1) - 1) {}
  bool add(const std::string& name) {
    if (cut) return false;
    const std::size_t need = text.size() + (text.empty() ? 0 : 1) + name.size();
    if (need > limit) {
      cut = true;
      return false;
    }
    if (!text.empty()) text += ",";
    text += name;
    return true;
  }
  int finish(int status, char* out) {
    if (text.size() > limit) {
      text.resize(limit);
      cut = true;
    }
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return cut && status == 0 ? -111 : status;
  }
};

struct DirEntry {
  std::string name;
  int kind;
};

// The entries of a directory in reading order; false when it cannot be opened.
bool list_dir(const std::string& dir, std::vector<DirEntry>& out) {
  int ch = 0;
  if (vm::dopenC(dir.c_str(), &ch) != 0) return false;
  char name[129];
  int kind = 0;
  while (vm::dentryC(ch, name, &kind) == 0) out.push_back({name, kind});
  vm::dcloseC(ch);
  return true;
}

bool is_dir(const std::string& p) { return vm::base::is_dir(p); }

bool matches(const std::string& name, const std::string& pattern) {
  return pattern.empty() || vm::chrmwdC(upper(name).c_str(), upper(pattern).c_str()) == 0;
}

// The wildcard check of a pattern or name: 1 when it is usable (not blank, no
// blank inside, no path separator, no control character), else 0.
int pattern_usable(const char* text) {
  std::string_view t = text ? text : "";
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  if (t.empty()) return 0;
  for (const char c : t)
    if (c == ' ' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return 0;
  return 1;
}

// Splits a type-1 argument at `pos` when the text before passes the check.
void split_pattern(std::string& arg, std::size_t pos, std::string& pattern) {
  if (pos == std::string::npos) return;
  const std::string head = arg.substr(0, pos);
  if (pattern_usable(head.c_str()) != 1) return;
  pattern = arg.substr(pos + 1);
  arg = head;
}

// A feature class as the answers name it.
std::string feature_class_name(const FClassEntry& e) {
  switch (e.code) {
    case 1: return "POINT";
    case 2: return "ARC";
    case 3: return "POLYGON";
    case 4: return "NODE";
    case 6: return "ANNOTATION." + upper(e.subclass);
    case 7: return "SECTION." + upper(e.subclass);
    case 8: return "ROUTE." + upper(e.subclass);
    default: return "REGION." + upper(e.subclass);
  }
}

// "NONE", "READ", "WRITE" or "READ,WRITE" for a path.
std::string access_of(const std::string& path_in) {
  const std::string path = lower(path_in);
  if (vm::EUIACC(vm::CFStr(path), 0) != 0) return "NONE";
  std::string r;
  if (vm::EUIACC(vm::CFStr(path), 4) == 0) r = "READ";
  if (vm::EUIACC(vm::CFStr(path), 2) == 0) r += r.empty() ? "WRITE" : ",WRITE";
  return r.empty() ? "NONE" : r;
}

int request_databases(int type, const std::string& a1, Answer& ans) {
  if (type != 0 && type != 1) return -1;
  std::string pattern;
  if (type == 1) {
    if (a1.empty() || pattern_usable(a1.c_str()) != 1) return 1;
    pattern = a1;
  }
  char x[129];
  if (vm::anameC("x", x, -19) != 0) return -40;
  char dir[129];
  vm::EDIR(vm::CFStr(std::string_view(x)), vm::FStr(dir, 128));
  dir[128] = '\0';
  std::vector<DirEntry> entries;
  if (!list_dir(text_of(dir), entries)) return -40;
  for (const auto& e : entries) {
    if (e.kind != vm::kEntryFile) continue;
    const std::string n = lower(e.name);
    if (!plain_name(n) || !matches(n, pattern)) continue;
    const VokStormDatabaseDef* def = vokstorm_database_get(n.c_str());
    if (!def || !is_dir(def->location)) continue;
    if (!ans.add(upper(n))) break;
  }
  return 0;
}

int request_database(int type, const std::string& a1, Answer& ans) {
  if (type != 1) return -1;
  if (a1.empty()) return 1;
  if (!check_plain(lower(a1))) return 1;
  const VokStormDatabaseDef* def = vokstorm_database_get(lower(a1).c_str());
  if (!def) return 0;
  struct stat st {};
  if (::stat(def->location, &st) != 0) {
    vm::MESCHR(std::string_view(def->location));
    vm::NONFTL("Can not get stat of file: %1%.");
    return -33;
  }
  char buf[512];
  std::snprintf(buf, sizeof buf, "%d,%s,%s,%s", static_cast<int>(def->number), def->node, def->location,
                "owner not found");
  ans.text = buf;
  return 0;
}

int request_libraries(int type, std::string a1, const std::string& a2, Answer& ans) {
  if (type != 1 && type != 2) return -1;
  std::string pattern;
  if (type == 1) split_pattern(a1, a1.find('.'), pattern);
  else pattern = a2;
  if (a1.empty()) return 1;
  if (type == 2 && pattern.empty()) return 2;
  if (!pattern.empty() && pattern_usable(pattern.c_str()) != 1) return 2;
  if (!check_plain(lower(a1))) return 1;
  const VokStormDatabaseDef* def = vokstorm_database_get(lower(a1).c_str());
  if (!def) return 0;
  const std::string loc = def->location;
  std::vector<DirEntry> entries;
  if (!list_dir(loc, entries)) return -40;
  for (const auto& e : entries) {
    if (e.kind != vm::kEntryDir || !plain_name(e.name)) continue;
    if (!vm::base::is_file(loc + "/" + e.name + "/tiles.ts")) continue;
    if (!matches(e.name, pattern)) continue;
    if (!ans.add(upper(e.name))) break;
  }
  return 0;
}

int request_library(int type, const std::string& a1, const std::string& a2, Answer& ans) {
  if (type != 2) return -1;
  if (a1.empty()) return 1;
  const int word = abbreviation(a2, {"EXTENT", "PROJECTION"});
  if (a2.empty() || word < 0 || upper(a2) != (word == 0 ? "EXTENT" : "PROJECTION")) return 2;
  if (word == 1) return 0;
  std::string dir;
  if (vokstorm_dataset_path(a1.c_str(), dir) != 0) return -17;
  if (tiling_load((dir + "/tiles.ts").c_str()) != 0) return -17;
  double box[4];
  tiling_extent(box);
  tiling_unload();
  for (const double v : box) vm::mesdblC(v, -1);
  char text[320];
  vm::MESSUB(vm::CFStr(std::string_view("%1%,%2%,%3%,%4%")), vm::FStr(text));
  ans.text = vm::FStr(text).str();
  return 0;
}

int request_layers(int type, std::string a1, const std::string& a2, Answer& ans) {
  if (type != 1 && type != 2) return -1;
  std::string pattern;
  if (type == 1) {
    if (std::count(a1.begin(), a1.end(), '.') >= 2) split_pattern(a1, a1.rfind('.'), pattern);
  } else {
    pattern = a2;
  }
  if (a1.empty()) return 1;
  if (type == 2 && pattern.empty()) return 2;
  if (!pattern.empty() && pattern_usable(pattern.c_str()) != 1) return 2;
  std::string libdir;
  if (vokstorm_dataset_path(a1.c_str(), libdir) != 0) return -17;
  int code = 2, ch = 0, nrec = 0, desc = 0;
  if (mlopenC(libdir.c_str(), &code, &ch, &nrec, &desc) != 0) return -17;
  int ndef[5] = {}, cdef[5] = {};
  const bool ok = vm::merexiC(ch, "NAME", ndef) > 0 && vm::merexiC(ch, "COVERAGE", cdef) > 0;
  std::vector<char> rec(static_cast<std::size_t>(std::max(desc, 1)));
  for (int r = 1; ok && r <= nrec; ++r) {
    if (vm::mergetC(ch, r, rec.data()) != 0) continue;
    char t[321];
    double v = 0;
    if (vm::merdecC(rec.data(), desc, ndef[0], ndef[1], ndef[2], ndef[3], &v, t) != 0) continue;
    const std::string name = upper(text_of(t));
    if (vm::merdecC(rec.data(), desc, cdef[0], cdef[1], cdef[2], cdef[3], &v, t) != 0) continue;
    char covw[129];
    vm::UNIX2WIN(vm::CFStr(text_of(t)), vm::FStr(covw, 128));
    covw[128] = '\0';
    const std::string cov = text_of(covw);
    if (!plain_name(cov)) continue;
    char path[129];
    if (vm::mlnameC(libdir.c_str(), cov.c_str(), 0, path) != 0 || vm::cexistC(path) != 1) continue;
    if (!matches(name, pattern)) continue;
    if (!ans.add(name)) break;
  }
  vm::merclsC(ch);
  return 0;
}

int request_layer(int type, const std::string& a1, const std::string& a2, Answer& ans) {
  if (type != 2) return -1;
  if (a1.empty()) return 1;
  const std::string w = upper(a2);
  if (w != "HISTORYENABLED" && w != "FEATURECLASSES" && w != "NETWORKINDEXED") return 2;
  std::string cov;
  if (vokstorm_layer_path(a1.c_str(), cov) != 0) return 1;
  if (vm::cexistC(cov.c_str()) != 1) return 1;
  if (w == "HISTORYENABLED") {
    const int on = vs_history_enabled(cov.c_str());
    if (on < 0) return 1;
    ans.text = on == 1 ? ".TRUE." : ".FALSE.";
  } else if (w == "FEATURECLASSES") {
    std::vector<FClassEntry> list;
    int count = 0;
    const int st = vs_get_fclass_list(cov.c_str(), &list, &count).status;
    if (st != 0) return st;
    for (const FClassEntry& e : list)
      if (!ans.add(feature_class_name(e))) break;
  } else {
    ans.text = vs_network_indexed(cov.c_str()) == 1 ? ".TRUE." : ".FALSE.";
  }
  return 0;
}

int request_tables(int type, std::string a1, const std::string& a2, Answer& ans) {
  if (type != 1 && type != 2) return -1;
  std::string pattern;
  if (type == 1) {
    const std::size_t first = a1.find('@');
    if (first != std::string::npos) split_pattern(a1, a1.find('@', first + 1), pattern);
  } else {
    pattern = a2;
  }
  if (a1.empty()) return 1;
  if (type == 2 && pattern.empty()) return 2;
  if (!pattern.empty() && pattern_usable(pattern.c_str()) != 1) return 2;
  const std::size_t at = a1.find('@');
  const std::string db = lower(a1.substr(0, at));
  std::string lib = at == std::string::npos ? std::string() : lower(a1.substr(at + 1));
  if (lib.empty()) lib = "vokstorm";
  if (!check_plain(db)) return 1;
  const VokStormDatabaseDef* def = vokstorm_database_get(db.c_str());
  if (!def) return 1;
  const std::string dir = join_under(def->location, {lib, "merotabs"});
  if (dir.empty()) return 1;
  std::vector<DirEntry> entries;
  if (!list_dir(dir, entries)) return -40;
  for (const auto& e : entries) {
    if (e.kind != vm::kEntryDir) continue;
    const std::string md = vm::base::resolve(dir) + "/" + e.name + "/mero";
    for (const auto& t : vm::feat::list_tables(md, "vok")) {
      if (!matches(t.name, pattern)) continue;
      if (!ans.add(upper(t.name))) return 0;
    }
  }
  return 0;
}

int request_access(int type, const std::string& a1, Answer& ans) {
  if (type != 1) return -1;
  if (a1.empty()) return 1;
  const std::string name = lower(a1);
  std::string path;
  const VokStormDatabaseDef* def = plain_name(name) ? vokstorm_database_get(name.c_str()) : nullptr;
  if (def) {
    path = def->location;
  } else {
    std::string p, user, table, db, lib, entry;
    if (a1.find('@') != std::string::npos && vokstorm_name_parse(a1.c_str(), p, user, table, db, lib, entry) == 0) {
      int ch = 0, nrec = 0, reclen = 0;
      if (vm::meropnC(table.c_str(), p.c_str(), user.c_str(), 1, &ch, &nrec, &reclen) > 0) {
        path = vm::feat::table_data_path(ch).string();
        vm::merclsC(ch);
      }
    }
    if (path.empty() && vokstorm_layer_path(a1.c_str(), path) != 0 && vokstorm_dataset_path(a1.c_str(), path) != 0) {
      int slot = 0;
      char d[33], l[33], y[33];
      const int st = libprsC(a1.c_str(), &slot, d, l, y, 0);
      if (st < 0 || st == 1) {
        ans.text = "NONE";
        return 0;
      }
      const std::string ref = std::string(d) + "." + l + "." + y;
      if (vokstorm_layer_path(ref.c_str(), path) != 0) {
        ans.text = "NONE";
        return 0;
      }
    }
  }
  ans.text = access_of(path);
  return 0;
}

int request_workspace(int type, const std::string& a1, const std::string& a2, const std::string& a3, Answer& ans,
                      char* out) {
  if (type < 1 || type > 3) return -1;
  std::string ws;
  if (a1.empty() || a1 == "#") {
    char buf[129];
    if (vm::anameC("", buf, -8) != 0) return 1;
    ws = buf;
  } else {
    ws = vm::base::aname(a1, 0);
  }
  if (ws.empty() || wrkexiC(ws.c_str()) != 1) return 1;
  int filter = -1;
  if (type >= 2) {
    if (a2.empty() || a2 == "#" || !plain_name(lower(a2))) return 2;
    const VokStormDatabaseDef* def = vokstorm_database_get(lower(a2).c_str());
    if (!def) return 2;
    filter = def->number;
  }
  if (type == 3) {
    const std::string w = upper(a3);
    if (w == "ACTIVE" || w == "INACTIVE") return vs_no_connection(out);
    if (w != "ALL") return 3;
  }
  // The listing runs with messages off; the switches are put back after.
  const bool info_on = vm::base::info_enabled(), all_on = vm::base::all_enabled();
  vm::MESOFF(1);
  constexpr int kBatch = 200;
  std::vector<std::vector<char>> store(kBatch, std::vector<char>(129));
  std::vector<char*> names;
  for (auto& s : store) names.push_back(s.data());
  int counter = 1, found = 0;
  bool full = false;
  do {
    if (wrkcovC(ws.c_str(), kBatch, &counter, names.data(), &found) != 0) break;
    for (int i = 0; i < found && !full; ++i) {
      const std::string cov = ws + "/" + names[static_cast<std::size_t>(i)];
      // Entry 2 of the tolerances marks a coverage of the add-on: its value
      // above 0, its status word the database number.
      int code = 2, owner = 0;
      double value = 0;
      if (vm::tolgetC(cov.c_str(), 1, &code, &owner, &value) != 0) continue;
      if (!(value > 0)) continue;
      if (filter >= 0 && owner != filter) continue;
      full = !ans.add(names[static_cast<std::size_t>(i)]);
    }
  } while (found == kBatch && !full);
  if (all_on) {
    vm::MESON();
    if (!info_on) vm::MESOFF(0);
  }
  return 0;
}

}  // namespace

const VokStormDatabaseDef* vokstorm_database_read(const char* name_in, const char* root_in) {
  if (!name_in) return nullptr;
  const std::string name = text_of(name_in);
  if (!plain_name(name)) return nullptr;
  std::string root = root_in && *root_in ? std::string(root_in) : vm::base::vok_home();
  char path[4096];
  std::snprintf(path, sizeof path, "%s/vokstorm/%s", root.c_str(), name.c_str());
  std::ifstream in(path);
  if (!in) return nullptr;
  VokStormDatabaseDef d{};
  copy_field(d.name, sizeof d.name, name);
  d.charset = 2;
  bool have_loc = false, have_node = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) return nullptr;
    if (line.rfind("#", 0) == 0 || line.rfind("/*", 0) == 0) continue;
    const std::vector<std::string> w = vm::base::words(line);
    if (w.empty()) continue;
    const int k = vokstorm_keyword(w[0].c_str());
    const std::string value = w.size() > 1 ? w[1] : std::string();
    switch (k) {
      case 0: {
        if (have_loc || value.empty() || value.size() >= sizeof d.location) return nullptr;
        char conv[256];
        vm::UNIX2WIN(vm::CFStr(value), vm::FStr(conv, 255));
        conv[255] = '\0';
        copy_field(d.location, sizeof d.location, text_of(conv));
        have_loc = true;
        break;
      }
      case 1:
        if (have_node || value.empty() || value.size() >= sizeof d.node) return nullptr;
        copy_field(d.node, sizeof d.node, value);
        have_node = true;
        break;
      case 2: {
        long long n = 0;
        if (d.number != 0 || !read_number(value, 0, 65535, n) || value[0] == '-') return nullptr;
        d.number = static_cast<std::uint16_t>(n);
        break;
      }
      case 3: {
        const int c = abbreviation(value, {"EXTENDED", "POSIX"});
        if (c < 0) return nullptr;
        d.charset = c + 1;
        break;
      }
      case 4: {
        long long n = 0;
        if (!read_number(value, -2147483647LL - 1, 2147483647LL, n)) return nullptr;
        d.timeout = static_cast<int>(n);
        break;
      }
      case 7: break;
      default: return nullptr;
    }
  }
  if (!have_loc || !have_node || d.number == 0) return nullptr;
  g_def = d;
  return &g_def;
}

const VokStormDatabaseDef* vokstorm_database_get(const char* name) { return vokstorm_database_read(name, nullptr); }

int vokstorm_keyword(const char* word) {
  if (!word) return -1;
  const std::string w = upper(word);
  if (w.empty()) return -1;
  for (int i = 0; i < static_cast<int>(std::size(kKeywords)); ++i) {
    const std::string k = kKeywords[i];
    if (k.size() >= w.size() && k.compare(0, w.size(), w) == 0) return i;
  }
  return -1;
}

int vs_no_connection(char* out) {
  vm::INFORM("No VokStorm database connection available.");
  if (out) out[0] = '\0';
  return -1;
}

int vokstorm_describe(int request, int type, const char* first, const char* second, const char* third, int size,
                      char* out) {
  if (out && size > 0) out[0] = '\0';
  Answer ans(size);
  const std::string a1 = text_of(first), a2 = text_of(second), a3 = text_of(third);
  int st = -17;
  switch (request) {
    case 1:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: return vs_no_connection(out);
    case 2: st = request_databases(type, a1, ans); break;
    case 3: st = request_database(type, a1, ans); break;
    case 4: st = request_libraries(type, a1, a2, ans); break;
    case 5: st = request_library(type, a1, a2, ans); break;
    case 6: st = request_layers(type, a1, a2, ans); break;
    case 7: st = request_layer(type, a1, a2, ans); break;
    case 8: st = request_tables(type, a1, a2, ans); break;
    case 10: st = request_access(type, a1, ans); break;
    case 17: st = request_workspace(type, a1, a2, a3, ans, out); break;
    default: st = -17; break;
  }
  if (st == -1 && out && out[0] == '\0' && ans.text.empty()) return -1;
  if (!out || size <= 0) return ans.cut ? -111 : st;
  return ans.finish(st, out);
}

}  // namespace vok
