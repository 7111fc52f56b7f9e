#include "voklib/access_levels.hpp"

#include <cctype>
#include <string>

#include "access_tables.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/map_libraries.hpp"

namespace vok {

namespace {

using access::upper;

constexpr const char* kLibraryTable = "library.access";
constexpr const char* kLayerTable = "layer.access";

// A stored type as a level 0 to 5, or -1 when it names none.
int level_of(const std::string& type) {
  if (type.empty()) return -1;
  std::string t = type;
  t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
  for (int i = 0; i < 6; ++i)
    if (t == kAccessNames[i]) return i;
  return -1;
}

void bad_type(const std::string& type, const char* table) {
  vm::MESCHR(vm::CFStr(type));
  vm::MESCHR(vm::CFStr(std::string_view(table)));
  vm::NONFTL("Bad access type %1% found in %2%.");
}

// The library's location; LDREAD's status when it is not in the catalog.
int locate(vm::CFStr library, std::string& location, bool workspace_too) {
  char loc[128];
  int st = 0;
  LDREAD(library, loc, st);
  if (st == 0) {
    location = std::string(vm::CFStr(loc).trimmed());
    return 0;
  }
  if (workspace_too) {
    int flag = 0;
    vm::WRKEXI(library, flag);
    if (flag != 0) {
      location = std::string(library.trimmed());
      return 0;
    }
  }
  return st;
}

// The record for the user among those `admit` lets through: the first of
// the user's own, else the last "$REST" one; 0 when neither.
template <class Admit>
int find_user(access::Table& t, const std::string& user, Admit admit) {
  int rest = 0;
  for (int r = 1; r <= t.records(); ++r) {
    if (!t.read(r) || !admit(t)) continue;
    const std::string u = upper(t.get("USER"));
    if (u == user) return r;
    if (u == "$REST") rest = r;
  }
  return rest;
}

}  // namespace

void LACGET(vm::CFStr library, const int& kind, vm::CFStr layer, vm::CFStr user, int& level, int& status) {
  level = 0;
  std::string location;
  status = locate(library, location, true);
  if (status != 0) return;
  std::string who(user.trimmed());
  if (who.empty()) {
    char id[32];
    AIDGET(id);
    who = std::string(vm::CFStr(id).trimmed());
  }
  who = upper(who);
  const std::string dir = access::access_dir(location);
  int libLevel = 0;
  {
    access::Table t(dir, kLibraryTable, 1);
    if (!t.ok()) {
      status = -3;
      return;
    }
    const int r = find_user(t, who, [](access::Table&) { return true; });
    if (r > 0) {
      t.read(r);
      const std::string type = t.get("TYPE");
      libLevel = level_of(type);
      if (libLevel < 0) {
        bad_type(type, kLibraryTable);
        status = -4;
        return;
      }
    }
  }
  if (kind == 1 || libLevel == 5) {
    level = libLevel;
    return;
  }
  access::Table t(dir, kLayerTable, 1);
  if (!t.ok()) {
    status = -5;
    return;
  }
  const std::string want = upper(layer.trimmed());
  const int r = find_user(t, who, [&](access::Table& tt) { return upper(tt.get("LAYER")) == want; });
  if (r == 0) {
    level = libLevel;
    return;
  }
  t.read(r);
  const std::string type = t.get("TYPE");
  const int l = level_of(type);
  // Administrator is a level of whole libraries only.
  if (l < 0 || l == 5) {
    bad_type(type, kLayerTable);
    status = -4;
    return;
  }
  level = l;
}

void LACGRT(vm::CFStr library, const int& kind, vm::CFStr layer, const int& level, vm::CFStr user, int& status) {
  if (kind == 2 && level == 5) {
    vm::NONFTL("You can not assign Administrator access to a layer, only to a library.");
    status = -7;
    return;
  }
  if (level < 0 || level > 5) {
    status = -4;
    return;
  }
  std::string location;
  status = locate(library, location, false);
  if (status != 0) return;
  const char* name = kind == 2 ? kLayerTable : kLibraryTable;
  access::Table t(access::access_dir(location), name, 2);
  if (!t.ok()) {
    status = -3;
    return;
  }
  const std::string who = upper(user.trimmed());
  const std::string want = upper(layer.trimmed());
  int found = 0;
  for (int r = 1; r <= t.records() && found == 0; ++r) {
    if (!t.read(r) || upper(t.get("USER")) != who) continue;
    if (kind == 2 && upper(t.get("LAYER")) != want) continue;
    found = r;
  }
  if (found > 0) {
    const std::string type = t.get("TYPE");
    const int held = level_of(type);
    if (held < 0) {
      bad_type(type, name);
      status = -4;
      return;
    }
    if (level < held) {
      vm::MESCHR(user.trimmed());
      vm::MESCHR(vm::CFStr(type));
      vm::NONFTL("User %1% already has %2% access; you must use REVOKE before granting lower access.");
      status = -5;
      return;
    }
  }
  std::vector<std::pair<std::string, std::string>> items = {{"USER", who}, {"TYPE", kAccessNames[level]}};
  if (kind == 2) items.emplace_back("LAYER", std::string(layer.trimmed()));
  if (!t.write(found > 0 ? found : t.records() + 1, items)) {
    status = -6;
    return;
  }
  status = 0;
}

namespace {

// Deletes the user's records of one table. -1 no match, 0 done, else the
// failing status.
int revoke_in(const std::string& dir, const char* name, int kind, const std::string& who, const std::string& layer) {
  access::Table t(dir, name, 12);
  if (!t.ok()) return -3;
  const bool library = std::string_view(name) == kLibraryTable;
  int admins = 0, deleted = 0, deletedAdmins = 0;
  bool scanOn = false;
  for (int r = 1; r <= t.records(); ++r) {
    if (!t.read(r)) continue;
    const bool admin = upper(t.get("TYPE")) == "ADMINISTRATOR";
    if (admin) ++admins;
    const bool match = upper(t.get("USER")) == who && (kind != 2 || upper(t.get("LAYER")) == layer);
    if (!match) continue;
    if (!t.erase(r)) {
      vm::NONFTL("Unable to delete record.");
      return -4;
    }
    ++deleted;
    if (admin) ++deletedAdmins;
    // One record at a time, except that removing the first Administrator
    // of the library needs the count of the others.
    if (library && admin && admins == 1) scanOn = true;
    if (kind != 3 && !scanOn) break;
  }
  // No Administrator may be left behind, whichever record of the user was
  // the last deleted.
  if (deletedAdmins > 0 && admins == deletedAdmins) {
    t.rollback();
    vm::NONFTL("You may not revoke access for the sole administrator.");
    return -6;
  }
  return deleted > 0 ? 0 : -1;
}

}  // namespace

void LACRVK(vm::CFStr library, const int& kind, vm::CFStr layer, vm::CFStr user, int& status) {
  std::string location;
  status = locate(library, location, false);
  if (status != 0) return;
  const std::string dir = access::access_dir(location);
  const std::string who = upper(user.trimmed());
  const std::string want = upper(layer.trimmed());
  if (kind == 3) {
    for (const char* name : {kLibraryTable, kLayerTable}) {
      const int st = revoke_in(dir, name, 3, who, want);
      if (st != 0 && st != -1) {
        status = st;
        return;
      }
    }
    status = 0;
    return;
  }
  const int st = revoke_in(dir, kind == 2 ? kLayerTable : kLibraryTable, kind, who, want);
  status = st == -1 ? -5 : st;
}

}  // namespace vok
