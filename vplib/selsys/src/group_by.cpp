#include "selsys/group_by.hpp"

#include <algorithm>
#include <cstring>

#include "selsys/key_file_selection.hpp"
#include "selsys/logical_selection.hpp"
#include "selsys/map_libraries.hpp"
#include "selsys/selection_files.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/map_libraries.hpp"
#include "voklib/selection_queries.hpp"

namespace sel {
namespace {

using vm::base::upper;

int option_now() { return vok::VALSEL(4); }

// The key of a name: 0 with the key, 1 when it is no library layer (the
// key then the full path), or LIBFUL's negative status.
int key_of(vm::CFStr name, std::string& key) {
  char full[128];
  int st = 0;
  LIBFUL(name, vm::FStr(full, 127), st);
  if (st < 0) return st;
  if (st == 0) {
    key = upper(vm::FStr(full, 127).str());
    return 0;
  }
  key = upper(vm::base::aname(std::string(name.trimmed()), 0));
  return 1;
}

int find_rule(const std::string& key, int cls, const std::string& sub) {
  const auto& r = group_rules();
  const int opt = option_now();
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i].key == key && r[i].cls == cls && r[i].subclass == sub && r[i].option == opt) return static_cast<int>(i);
  return -1;
}

// Opens the attribute table that defines the class of a layer: its format
// coverage's; 0 when it cannot be had.
int layer_format_table(const std::string& full, int cls, vm::CFStr subclass) {
  // DB.LIB.LAYER keeps the database with the library when the name resolves
  // as a database path; .LIB.LAYER drops the leading period.
  const std::size_t last = full.rfind('.');
  if (last == std::string::npos) return 0;
  std::string library = full.substr(0, last);
  const std::string layer = full.substr(last + 1);
  char path[256];
  int st = 0;
  vok::DATABASE_PATH_F(vm::CFStr(library), vm::FStr(path, 255), st);
  if (st != 0 && !library.empty() && library.front() == '.') library.erase(0, 1);
  char loc[256];
  LIBLOC(vm::CFStr(library), vm::FStr(loc, 255), st);
  if (st != 0) return 0;
  const std::string location = vm::FStr(loc, 255).str();
  const vm::CFStr names[1] = {vm::CFStr(layer)};
  vok::MLLSTA(vm::CFStr(location), names, st);
  char lname[16], cov[128];
  int code = 0;
  if (st == 0) vok::MLLNXT(vm::FStr(lname, 16), vm::FStr(cov, 128), code, st);
  vok::MLLEND();
  if (st != 0) return 0;
  vm::MLNAME(vm::CFStr(location), vm::CFStr(vm::FStr(cov, 128).str()), 0, vm::FStr(path, 255), st);
  if (st != 0) return 0;
  int ch = 0, n = 0, len = 0;
  vm::MEROAT(vm::CFStr(vm::FStr(path, 255).str()), cls, subclass, 1, ch, n, len);
  return ch > 0 ? ch : 0;
}

void put(char* out, const std::string& s) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(s.size(), 128);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

void extend_hook(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& mode, int& nsel, int& ntot,
                 int& status) {
  GBYSEL(cover, cls, subclass, mode, nsel, ntot, status);
}

struct Install {
  Install() { set_group_by_hook(&extend_hook); }
} const install;

}  // namespace

int group_key(vm::CFStr name, std::string& key) { return key_of(name, key); }

bool group_database_layer(vm::CFStr name) {
  void* handle = nullptr;
  int found = 0;
  vok::DSRV_DATABASE_FIND_F(name, 0, handle, found);
  return found == 1;
}

namespace {
GroupedTextReset& grouped_text_reset() {
  static GroupedTextReset reset = nullptr;
  return reset;
}
}  // namespace

void set_grouped_text_reset(GroupedTextReset reset) { grouped_text_reset() = reset; }

std::vector<GroupRule>& group_rules() {
  static std::vector<GroupRule> rules;
  return rules;
}

void GBYINI() {
  group_rules().clear();
  if (grouped_text_reset()) grouped_text_reset()();
}

void GBYCLR() {
  group_rules().clear();
  group_rules().shrink_to_fit();
}

void GBYADD(vm::CFStr name, const int& cls, vm::CFStr subclass, vm::CFStr item, const int& apply, int& status) {
  std::string key;
  const int k = key_of(name, key);
  if (k < 0) {
    status = k;
    return;
  }
  int ch = 0;
  if (k == 1) {
    int n = 0, len = 0;
    vm::MEROAT(vm::CFStr(vm::base::aname(std::string(name.trimmed()), 0)), cls, subclass, 1, ch, n, len);
    if (ch <= 0) {
      vm::MESCHR(name.trimmed());
      vm::NONFTL("Unable to open FAT for %1%");
      status = -4;
      return;
    }
  } else {
    ch = layer_format_table(key, cls, subclass);
    if (ch <= 0) {
      vm::NONFTL("Unable to open format coverage FAT.");
      status = -4;
      return;
    }
  }
  int def[4] = {}, ans = 0;
  vm::MEREXI(ch, item, def, ans);
  vm::MERCLS(ch);
  if (ans <= 0) {
    vm::MESCHR(item.trimmed());
    vm::NONFTL("Item %1% not found.");
    status = -5;
    return;
  }
  if (ans % 100 == 3) {
    vm::MESCHR(item.trimmed());
    vm::NONFTL("Group_Item %1% may not be a related item.");
    status = -6;
    return;
  }
  const GroupRule rule{key, cls, upper(subclass.trimmed()), upper(item.trimmed()), option_now()};
  const int at = find_rule(rule.key, cls, rule.subclass);
  if (at >= 0) group_rules()[static_cast<std::size_t>(at)] = rule;
  else group_rules().push_back(rule);
  status = 0;
  if (apply) {
    int nsel = -1, ntot = 0, st = 0;
    GBYSEL(name, cls, subclass, 1, nsel, ntot, st);
    if (st == 0) SELRPT(name, cls, subclass, nsel, ntot);
  }
}

void GBYDEL(vm::CFStr name, const int& cls, vm::CFStr subclass, int& status) {
  std::string key;
  const int k = key_of(name, key);
  if (k < 0) {
    status = k;
    return;
  }
  const int at = find_rule(key, cls, upper(subclass.trimmed()));
  if (at < 0) {
    vm::MESCHR(name.trimmed());
    vm::NONFTL("No such grouping rule for %1%.");
    status = -4;
    return;
  }
  group_rules().erase(group_rules().begin() + at);
  status = 0;
}

void GBYGET(const int& rule, vm::FStr name, int& cls, vm::FStr subclass, vm::FStr item, int& status) {
  const auto& rules = group_rules();
  if (rule >= 1) {
    if (rule > static_cast<int>(rules.size())) {
      status = -5;
      return;
    }
    const GroupRule& r = rules[static_cast<std::size_t>(rule - 1)];
    name.assign(r.key.substr(0, static_cast<std::size_t>(std::max(name.n, 0))));
    cls = r.cls;
    subclass.assign(r.subclass.substr(0, static_cast<std::size_t>(std::max(subclass.n, 0))));
    item.assign(r.item.substr(0, static_cast<std::size_t>(std::max(item.n, 0))));
    status = 0;
    return;
  }
  std::string key;
  const int k = key_of(vm::CFStr(name.str()), key);
  if (k < 0) {
    status = k;
    return;
  }
  const bool database = k == 0 && group_database_layer(vm::CFStr(name.str()));
  const int at = find_rule(key, cls, upper(subclass.trimmed()));
  if (at >= 0) {
    item.assign(rules[static_cast<std::size_t>(at)].item);
    status = 0;
    return;
  }
  if (database) {
    item.assign("OBJECT__ID");
    status = 0;
    return;
  }
  status = -4;
}

void GBYFMT(vm::CFStr name, const int& cls, vm::CFStr subclass, vm::CFStr item, vm::FStr line1, vm::FStr line2,
            vm::FStr line3) {
  static const char* const kNames[11] = {"POINTS",   "ARCS",   "POLYGONS", "NODES", "????",  "ANNOTATION",
                                         "SECTIONS", "ROUTES", "????",     "????",  "REGION"};
  line1.assign("Coverage/Layer: " + std::string(name.trimmed()));
  std::string cname = cls >= 1 && cls <= 11 ? kNames[cls - 1] : "";
  if (cls > 5) cname += "." + std::string(subclass.trimmed());
  line2.assign("Feature Class:  " + cname);
  line3.assign("Group-by Item:  " + std::string(item.trimmed()));
}

void GBYSEL(vm::CFStr name, const int& cls, vm::CFStr subclass, const int& mode, int& nsel, int& ntot, int& status) {
  status = 0;
  if (mode == 3 || cls == 0 || nsel == 0) return;
  char n[256], s[129], item[129];
  vm::FStr nf(n, 255), sf(s, 128), itf(item, 128);
  nf.assign(name.trimmed());
  sf.assign(subclass.trimmed());
  int c = cls, st = 0;
  GBYGET(0, nf, c, sf, itf, st);
  if (st == -4) return;
  if (st != 0) {
    status = st;
    return;
  }
  const std::string it = itf.str();
  std::string key;
  const bool database = group_key(name, key) == 0 && group_database_layer(name);
  const int m = mode == 4 ? 5 : 1;
  SELKYL(name, cls, subclass, m, name, cls, subclass, vm::CFStr(it), vm::CFStr(it), nsel, ntot, status);
  if (database && upper(it) != "OBJECT__ID") {
    const vm::CFStr id("OBJECT__ID");
    SELKYL(name, cls, subclass, m, name, cls, subclass, id, id, nsel, ntot, status);
  }
}

void gbyiniC() { GBYINI(); }

int gbyaddC(const char* name, int cls, const char* subclass, const char* item, int apply) {
  int st = 0;
  GBYADD(vm::CFStr(std::string_view(name ? name : "")), cls, vm::CFStr(std::string_view(subclass ? subclass : "")),
         vm::CFStr(std::string_view(item ? item : "")), apply, st);
  return st;
}

int gbydelC(const char* name, int cls, const char* subclass) {
  int st = 0;
  GBYDEL(vm::CFStr(std::string_view(name ? name : "")), cls, vm::CFStr(std::string_view(subclass ? subclass : "")), st);
  return st;
}

int gbygetC(int rule, char* name, int* cls, char* subclass, char* item) {
  char n[256], s[129], it[129];
  vm::FStr nf(n, 255), sf(s, 128), itf(it, 128);
  nf.assign(name ? name : "");
  sf.assign(subclass ? subclass : "");
  itf.blank();
  int c = cls ? *cls : 0, st = 0;
  GBYGET(rule, nf, c, sf, itf, st);
  if (cls) *cls = c;
  put(name, nf.str());
  put(subclass, sf.str());
  put(item, itf.str());
  return st;
}

int gbyselC(const char* name, int cls, const char* subclass, int mode, int* nsel, int* ntot) {
  int n = nsel ? *nsel : 0, t = 0, st = 0;
  GBYSEL(vm::CFStr(std::string_view(name ? name : "")), cls, vm::CFStr(std::string_view(subclass ? subclass : "")),
         mode, n, t, st);
  if (nsel) *nsel = n;
  if (ntot) *ntot = t;
  return st;
}

int gbyclrC() {
  GBYCLR();
  return 0;
}

void gbywrtC(int channel) { GBYWRT(channel); }

}  // namespace sel
