#include "voklib/dataset_names.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/addons.hpp"
#include "voklib/image_access.hpp"
#include "voklib/map_libraries.hpp"
#include "plain_names.hpp"
#include "voklib/vokstorm.hpp"

namespace vok {
namespace {

using vm::base::lower;
using vm::base::upper;

struct NamePair {
  std::string database, library;
};
std::deque<NamePair>& pairs() {
  static std::deque<NamePair> p;
  return p;
}

std::string trimmed(std::string_view s) { return vm::base::trim_end(s); }

// The parts of a composite name; false when malformed.
struct Composite {
  bool three = false;
  std::string database, library, tablespec;
};
bool split_at(const std::string& name, Composite& c) {
  const auto n = std::count(name.begin(), name.end(), '@');
  if (n < 1 || n > 2) return false;
  const std::size_t a = name.find('@');
  if (n == 1) {
    c.library = name.substr(0, a);
    c.tablespec = name.substr(a + 1);
  } else {
    const std::size_t b = name.find('@', a + 1);
    c.three = true;
    c.database = name.substr(0, a);
    c.library = name.substr(a + 1, b - a - 1);
    c.tablespec = name.substr(b + 1);
  }
  return true;
}

bool complete(Composite& c) {
  std::string db, lib;
  if (c.three && !c.database.empty()) return true;
  if (c.three && c.library.empty()) {
    if (name_pair_find(0, nullptr, db, lib) != 0) return false;
    c.database = db;
    c.library = lib;
    return true;
  }
  if (!c.library.empty()) {
    if (name_pair_find(1, c.library.c_str(), db, lib) != 0 && name_pair_find(0, nullptr, db, lib) != 0) return false;
    c.database = db;
    return true;
  }
  if (name_pair_find(0, nullptr, db, lib) != 0) return false;
  c.database = db;
  c.library.clear();
  return true;
}

std::size_t find_separator(const std::string& s, std::size_t from) {
  const std::size_t b = s.find('!', from);
  return b != std::string::npos ? b : s.find(':', from);
}

// Directory, user and table of a table specification; false when malformed.
bool split_tablespec(const std::string& tablespec, std::string& dir, std::string& user, std::string& table) {
  dir = "mero";
  user = "vok";
  const std::size_t s1 = find_separator(tablespec, 0);
  if (s1 == std::string::npos) {
    table = tablespec;
  } else {
    const std::size_t s2 = find_separator(tablespec, s1 + 1);
    if (s2 == std::string::npos) return false;
    if (s1 > 0) dir = tablespec.substr(0, s1);
    if (s2 > s1 + 1) user = tablespec.substr(s1 + 1, s2 - s1 - 1);
    table = tablespec.substr(s2 + 1);
  }
  return !table.empty();
}

void put(vm::FStr f, const std::string& s) { vm::cee2f77(s, f); }

// The dataset server's texts: buffers of 256 characters.
constexpr std::size_t kServerText = 256;
using ServerText = std::array<char, kServerText>;

// A fixed-width text, without its trailing blanks, as the server reads it.
ServerText server_text(vm::CFStr text) {
  ServerText b{};
  const std::string t = vm::f772cee(text);
  std::memcpy(b.data(), t.data(), std::min(t.size(), kServerText - 1));
  return b;
}

}  // namespace

int vokstorm_name_parse(const char* name_in, std::string& path, std::string& user, std::string& table,
                        std::string& database, std::string& library, std::string& entry) {
  const auto clear = [&] {
    path.clear();
    user.clear();
    table.clear();
    database.clear();
    library.clear();
    entry.clear();
  };
  if (!name_in) {
    clear();
    return -1;
  }
  Composite c;
  std::string dir, u, t;
  if (!split_at(trimmed(name_in), c) || !complete(c) || c.tablespec.empty() ||
      !split_tablespec(c.tablespec, dir, u, t)) {
    clear();
    return -1;
  }
  const std::string db = lower(c.database);
  const std::string lib = c.library.empty() ? std::string("vokstorm") : lower(c.library);
  if (!check_plain(db) || !check_plain(lib) || !check_plain(lower(dir)) || !check_plain(u) || !check_plain(t)) {
    clear();
    return -1;
  }
  const VokStormDatabaseDef* def = vokstorm_database_get(db.c_str());
  if (!def) {
    clear();
    return -1;
  }
  const std::string tables = join_under(def->location, {lib, "merotabs"});
  if (tables.empty()) {
    clear();
    return -1;
  }
  int ch = 0;
  if (vm::dopenC(tables.c_str(), &ch) != 0) return -1;
  char ename[129];
  int kind = 0;
  std::string found_path, found_entry;
  while (found_path.empty() && vm::dentryC(ch, ename, &kind) == 0) {
    if (kind != vm::kEntryDir) continue;
    const std::string where = vm::base::resolve(tables) + "/" + ename + "/" + lower(dir);
    if (vm::merexfC(t.c_str(), where.c_str(), u.c_str()) > 0) {
      found_path = vm::base::aname(where, 0);
      found_entry = ename;
    }
  }
  vm::dcloseC(ch);
  if (found_path.empty()) {
    // The dataset server is asked about the name; it describes nothing in
    // these programs, so the first table directory holds the table.
    int words[2] = {0, 0};
    ServerText text{};
    dsrv_dataset_describe(name_in, nullptr, nullptr, words, text.data(), nullptr);
    found_path = vm::base::aname(tables + "/1/" + lower(dir), 0);
    found_entry = "1";
  }
  path = found_path;
  user = u;
  table = upper(t);
  database = upper(c.database);
  library = upper(c.library);
  entry = upper(found_entry);
  return 0;
}

void VOKSTORM_NAME_PARSE_F(vm::CFStr name, vm::FStr path, vm::FStr user, vm::FStr table, vm::FStr database,
                           vm::FStr library, vm::FStr entry, int& status) {
  std::string p, u, t, d, l, e;
  status = vokstorm_name_parse(vm::f772cee(name).c_str(), p, u, t, d, l, e);
  for (const auto& s : {p, u, t, d, l, e})
    if (s.size() > 255) status = -1;
  put(path, p);
  put(user, u);
  put(table, t);
  put(database, d);
  put(library, l);
  put(entry, e);
}

int dataset_name_split(const char* name, std::string& database, std::string& library, std::string& directory,
                       std::string& user, std::string& table) {
  if (!name) return -1;
  Composite c;
  std::string d, u, t;
  if (!split_at(trimmed(name), c) || !complete(c) || !split_tablespec(c.tablespec, d, u, t)) return -1;
  database = upper(c.database);
  library = upper(c.library);
  directory = upper(d);
  user = u;
  table = upper(t);
  return 0;
}

void DATASET_NAME_SPLIT_F(vm::CFStr name, vm::FStr database, vm::FStr library, vm::FStr directory, vm::FStr user,
                          vm::FStr table, int& status) {
  std::string d, l, r, u, t;
  status = dataset_name_split(vm::f772cee(name).c_str(), d, l, r, u, t);
  put(database, d);
  put(library, l);
  put(directory, r);
  put(user, u);
  put(table, t);
}

int dataset_name_compose(const char* database, const char* library, const char* directory_path, const char* user,
                         const char* table, std::string& name) {
  name.clear();
  if (!database || !library || !directory_path || !user || !table) return -1;
  const std::string t = trimmed(table);
  if (t.empty()) return -1;
  std::string dir = "MERO";
  if (!trimmed(directory_path).empty()) {
    char leaf[129];
    if (vm::enameC(trimmed(directory_path).c_str(), leaf) != 0) return -1;
    dir = leaf;
  }
  std::string u = trimmed(user);
  if (u.empty()) u = "vok";
  std::string db = trimmed(database), lib = trimmed(library);
  // Each part is a plain name: one holding a separator of the composite
  // ("@", "!", ":") or leading out of its directory ("..") would make a
  // name that splits into other parts or another path.
  for (const std::string* part : std::initializer_list<const std::string*>{&t, &dir, &u, &db, &lib})
    if (!part->empty() && !plain_name(*part)) return -1;
  if (db.empty()) {
    std::string d, l;
    if (lib.empty()) {
      if (name_pair_find(0, nullptr, d, l) != 0) return -1;
      lib = l;
    } else if (name_pair_find(1, lib.c_str(), d, l) != 0 && name_pair_find(0, nullptr, d, l) != 0) {
      return -1;
    }
    db = d;
  }
  name = upper(db) + "@" + upper(lib) + "@" + dir + "!" + u + "!" + upper(t);
  return 0;
}

void DATASET_NAME_F(vm::CFStr database, vm::CFStr library, vm::CFStr directory_path, vm::CFStr user, vm::CFStr table,
                    vm::FStr name, int& status) {
  std::string n;
  status = dataset_name_compose(vm::f772cee(database).c_str(), vm::f772cee(library).c_str(),
                                vm::f772cee(directory_path).c_str(), vm::f772cee(user).c_str(),
                                vm::f772cee(table).c_str(), n);
  if (status == 0 && static_cast<int>(n.size()) > name.n) status = -1;
  put(name, status == 0 ? n : std::string());
}

int vokstorm_layer_path(const char* name, std::string& path) {
  if (!name) return -1;
  std::string n = trimmed(name);
  if (!n.empty() && n.front() == '.') n.erase(0, 1);
  n = lower(n);
  const std::size_t a = n.find('.');
  const std::size_t b = a == std::string::npos ? a : n.find('.', a + 1);
  if (b == std::string::npos) return -1;
  const std::string db = n.substr(0, a), second = n.substr(a + 1, b - a - 1), third = n.substr(b + 1);
  if (!check_plain(db)) return -1;
  const VokStormDatabaseDef* def = vokstorm_database_get(db.c_str());
  if (!def) return -2;
  // The dataset server's lookup of the name finds no database of a server
  // in these programs: the parts stand.
  dsrv_database_find(n.c_str(), nullptr);
  const std::string p = join_under(def->location, {second, third});
  if (p.empty()) return -1;
  path = p;
  return 0;
}

void DATASET_PATH_F(vm::CFStr name, vm::FStr path, int& status) {
  std::string p;
  status = vokstorm_layer_path(vm::f772cee(name).c_str(), p);
  if (status == 0 && !path.assign(p)) status = -1;
}

int name_pair_add(const char* database, const char* library) {
  if (!database || !library) return -1;
  const std::string d = trimmed(database), l = trimmed(library);
  if (d.empty() || l.empty()) return -1;
  for (const auto& p : pairs())
    if (vm::base::iequal(p.database, d) && vm::base::iequal(p.library, l)) return 0;
  try {
    pairs().push_front({upper(d), upper(l)});
  } catch (const std::bad_alloc&) {
    return -2;
  }
  return 0;
}

void NAME_PAIR_ADD_F(vm::CFStr database, vm::CFStr library, int& status) {
  const std::string d = vm::f772cee(database), l = vm::f772cee(library);
  status = d.size() > 31 || l.size() > 31 ? -1 : name_pair_add(d.c_str(), l.c_str());
}

int name_pair_remove(const char* database, const char* library) {
  if (!database || !library) return -1;
  const std::string d = trimmed(database), l = trimmed(library);
  auto& p = pairs();
  p.erase(std::remove_if(p.begin(), p.end(),
                         [&](const NamePair& e) {
                           return (d.empty() || vm::base::iequal(e.database, d)) &&
                                  (l.empty() || vm::base::iequal(e.library, l));
                         }),
          p.end());
  return 0;
}

void NAME_PAIR_REMOVE_F(vm::CFStr database, vm::CFStr library, int& status) {
  status = name_pair_remove(vm::f772cee(database).c_str(), vm::f772cee(library).c_str());
}

int name_pair_find(int kind, const char* name, std::string& database, std::string& library) {
  const auto& p = pairs();
  if (p.empty()) return -1;
  const std::string n = name ? trimmed(name) : std::string();
  if (kind == 0) {
    if (p.size() != 1) return -1;
    database = p.front().database;
    library = p.front().library;
    return 0;
  }
  if ((kind == 1 || kind == 2) && n.empty()) return -1;
  if (kind == 1) {
    for (const auto& e : p)
      if (vm::base::iequal(e.library, n)) {
        database = e.database;
        library = e.library;
        return 0;
      }
    return -1;
  }
  if (kind == 2) {
    const NamePair* hit = nullptr;
    for (const auto& e : p)
      if (vm::base::iequal(e.database, n)) {
        if (hit) return -1;
        hit = &e;
      }
    if (!hit) return -1;
    database = hit->database;
    library = hit->library;
    return 0;
  }
  return -1;
}

void NAME_PAIR_FIND_F(const int& kind, vm::CFStr name, vm::FStr database, vm::FStr library, int& status) {
  std::string d = vm::f772cee(database), l = vm::f772cee(library);
  status = name_pair_find(kind, vm::f772cee(name).c_str(), d, l);
  if (status == 0) {
    put(database, d);
    put(library, l);
  }
}

int name_pair_count() { return static_cast<int>(pairs().size()); }

void LDEXIS(vm::CFStr library, int& exists) {
  char loc[128];
  int st = 0;
  LDREAD(library, loc, st);
  exists = st == 0 ? 1 : 0;
}

void DATABASE_DEF_F(vm::CFStr database, vm::FStr location, vm::FStr node, int& status) {
  const std::string db = lower(vm::f772cee(database));
  const VokStormDatabaseDef* def = plain_name(db) ? vokstorm_database_get(db.c_str()) : nullptr;
  if (!def) {
    location.blank();
    node.blank();
    status = -999;
    return;
  }
  put(location, def->location);
  put(node, def->node);
  status = def->number;
}

void LIBRARY_LIST_F(const int& request, const int& type, vm::CFStr first, vm::CFStr second, vm::CFStr third,
                    vm::CFStr /*fourth*/, vm::CFStr /*fifth*/, vm::CFStr /*sixth*/, const int& max_length,
                    vm::FStr list, int& status) {
  const int size = std::max(1, std::min({max_length, 4096, list.n})) + 1;
  std::vector<char> out(static_cast<std::size_t>(size), '\0');
  status = vokstorm_describe(request, type, vm::f772cee(first).c_str(), vm::f772cee(second).c_str(),
                             vm::f772cee(third).c_str(), size, out.data());
  put(list, out.data());
}

// ---- the dataset server's forms for fixed-width texts ----
// Each hands its texts to the dataset server's routine (voklib/addons.hpp)
// in buffers of 256 characters and returns its answer: the server finds
// and names nothing in these programs.

void DSRV_DATABASE_FIND_F(vm::CFStr name, const int&, void*& handle, int& status) {
  handle = dsrv_database_find(server_text(name).data(), nullptr);
  status = handle != nullptr ? 1 : 0;
}
void DSRV_OPEN_F(vm::CFStr name, const int&, const int&, void*& handle, int& status) {
  handle = dsrv_open(server_text(name).data(), nullptr, nullptr);
  status = 0;
}
void DSRV_ENTRY_NAME_F(const int&, const int&, vm::FStr name, int& status) {
  ServerText out{};
  status = dsrv_entry_name(nullptr, nullptr, out.data());
  put(name, upper(out.data()));
}
void DSRV_COUNT_F(int& status) { status = dsrv_count(); }
void DSRV_DATASET_DESCRIBE_F(vm::CFStr name, const int&, const int&, int (&words)[2], vm::FStr out, const int&,
                             int& status) {
  ServerText text{};
  status = dsrv_dataset_describe(server_text(name).data(), nullptr, nullptr, words, text.data(), nullptr);
  put(out, text.data());
}
void DSRV_NAME_QUERY_F(vm::CFStr name, const int&, vm::CFStr t1, vm::CFStr t2, vm::FStr out, const int&, int& status) {
  ServerText text{};
  status = dsrv_name_query(server_text(name).data(), nullptr, server_text(t1).data(), server_text(t2).data(),
                           text.data(), nullptr);
  put(out, text.data());
}
void DSRV_SPLIT_NAME_F(vm::CFStr name, const int& a, vm::FStr p1, vm::FStr p2, vm::FStr p3, int& out, int& status) {
  ServerText o1{}, o2{}, o3{};
  status = dsrv_split_name(server_text(name).data(), a, o1.data(), o2.data(), o3.data(), &out);
  put(p1, o1.data());
  put(p2, o2.data());
  put(p3, o3.data());
}
void DSRV_JOIN_NAME_F(vm::CFStr p1, vm::CFStr p2, vm::CFStr p3, const int&, vm::FStr name, int& status) {
  ServerText out{};
  status = dsrv_join_name(server_text(p1).data(), server_text(p2).data(), server_text(p3).data(), nullptr, out.data());
  put(name, out.data());
}
void DSRV_RELEASE_F(void*& handle) { dsrv_release(handle); }
void DSRV_FOUR_TEXT_F(vm::CFStr t, const int& a, vm::CFStr t1, vm::CFStr t2, vm::CFStr t3, const int& b, int& status) {
  status = dsrv_four_text(server_text(t).data(), server_text(t1).data(), server_text(t2).data(), server_text(t3).data(),
                          a, b);
}
void DSRV_TEXT_A_F(vm::CFStr t, int& status) { status = dsrv_text_a(server_text(t).data()); }
void DSRV_TEXT_B_F(vm::CFStr t, int& status) { status = dsrv_text_b(server_text(t).data()); }
void DSRV_TEXT_C_F(vm::CFStr t, int& status) { status = dsrv_text_c(server_text(t).data()); }
void DSRV_TEXT_INT_F(vm::CFStr t, const int& a, int& status) { status = dsrv_text_int(server_text(t).data(), a); }
void DSRV_NOARG_F(int& status) { status = dsrv_noarg(); }

void REDRAW(vm::CFStr /*text*/) {}

}  // namespace vok
