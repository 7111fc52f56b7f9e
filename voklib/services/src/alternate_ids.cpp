#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "access_tables.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/unitfile.hpp"
#include "voklib/access_levels.hpp"

namespace vok {

namespace {

using access::upper;

constexpr const char* kIds = "library.ids";
constexpr int kListMax = 500;

// The alternate-ID state.
struct AidState {
  std::string id;  // blank when none is set
  int record = 0;  // > 0 the library's table, < 0 the master table
} aid;

std::string system_user() {
  char name[128];
  vm::CHRUSR(name);
  return std::string(vm::CFStr(name).trimmed());
}

// Looks the pair up: 0 found (record set), -1 the library's table did not
// open, -2 not found (idSeen when some record read holds the ID).
int find_pair(const std::string& location, const std::string& id, const std::string& login, int& record, bool& idSeen) {
  record = 0;
  idSeen = false;
  for (const bool master : {false, true}) {
    access::Table t(master ? access::catalog_dir() : access::access_dir(location), kIds, 1);
    if (!t.ok()) {
      if (!master) return -1;
      continue;
    }
    for (int r = 1; r <= t.records(); ++r) {
      if (!t.read(r) || upper(t.get("ID")) != id) continue;
      idSeen = true;
      if (t.get("LOGIN") == login) {
        record = master ? -r : r;
        return 0;
      }
    }
  }
  return -2;
}

int lib_ids(vm::CFStr location, vm::CFStr id, vm::CFStr login, int report, bool ownLoginOnly) {
  const std::string wanted = upper(id.trimmed());
  if (wanted.empty()) {
    aid = {};
    return 0;
  }
  const bool given = !login.trimmed().empty();
  const std::string own = upper(system_user());
  const std::string who = given ? upper(login.trimmed()) : own;
  if (ownLoginOnly && who != own) {
    // Acting under an alternate ID needs the user's own login.
    if (report != 0) {
      vm::MESCHR(login.trimmed());
      vm::NONFTL("Login %1% is not the login of this user.");
    }
    return -2;
  }
  int record = 0;
  bool seen = false;
  const int st = find_pair(std::string(location.trimmed()), wanted, who, record, seen);
  if (st == -1) {
    if (report != 0) vm::NONFTL("Unable to open LIBRARY.IDS");
    return -1;
  }
  if (st == 0) {
    aid = {wanted, record};
    return 0;
  }
  if (report != 0) {
    if (seen) {
      vm::MESCHR(given ? vm::CFStr(who) : vm::CFStr("You"));
      vm::MESCHR(given ? vm::CFStr("is") : vm::CFStr("are"));
      vm::MESCHR(vm::CFStr(wanted));
      vm::NONFTL("%1% %2% not a member of %3%.");
    } else {
      vm::MESCHR(vm::CFStr(wanted));
      vm::NONFTL("%1% not found.");
    }
  }
  return -2;
}

// Distinct values of an item over the library's and the master table (the
// records of one ID only, when `id` is not empty): 0, 1 when there were
// more than `maximum`, -1 the library's table did not open.
int collect(const std::string& location, const std::string& id, const char* item, int maximum,
            std::vector<std::string>& names) {
  names.clear();
  for (const bool master : {false, true}) {
    access::Table t(master ? access::catalog_dir() : access::access_dir(location), kIds, 1);
    if (!t.ok()) {
      if (!master) return -1;
      continue;
    }
    for (int r = 1; r <= t.records(); ++r) {
      if (!t.read(r)) continue;
      if (!id.empty() && upper(t.get("ID")) != id) continue;
      const std::string v = id.empty() ? upper(t.get(item)) : t.get(item);
      if (v.empty() || std::find(names.begin(), names.end(), v) != names.end()) continue;
      if (static_cast<int>(names.size()) >= maximum) return 1;
      names.push_back(v);
    }
  }
  return 0;
}

}  // namespace

void LIBIDS(vm::CFStr location, vm::CFStr id, vm::CFStr login, const int& report, int& status) {
  status = lib_ids(location, id, login, report, true);
}

void AIDGET(vm::FStr id) { id.assign(aid.id.empty() ? upper(system_user()) : aid.id); }

int aid_record() { return aid.record; }

void AIDADD(vm::CFStr location, vm::CFStr id, vm::CFStr login, int& status) {
  const AidState kept = aid;
  const int st = lib_ids(location, id, login, 0, false);
  aid = kept;
  if (st == -1) {
    vm::NONFTL("Unable to open LIBRARY.IDS");
    status = -1;
    return;
  }
  if (st == 0) {
    status = -2;
    return;
  }
  access::Table t(access::access_dir(location.trimmed()), kIds, 2);
  const std::string who = login.trimmed().empty() ? system_user() : std::string(login.trimmed());
  if (!t.ok() || !t.write(t.records() + 1, {{"ID", upper(id.trimmed())}, {"LOGIN", upper(who)}})) {
    vm::NONFTL("Unable to write to LIBRARY.IDS");
    status = -1;
    return;
  }
  status = 0;
}

void AIDDRP(vm::CFStr location, vm::CFStr id, vm::CFStr login, int& status) {
  const AidState kept = aid;
  status = lib_ids(location, id, login, 1, false);
  const int record = aid.record;
  aid = kept;
  if (status != 0) return;
  if (record < 0) {
    vm::NONFTL("Entry in master LIBRARY.IDS table - not dropped.");
    status = -3;
    return;
  }
  access::Table t(access::access_dir(location.trimmed()), kIds, 12);
  if (!t.ok() || !t.erase(record)) {
    vm::NONFTL("Unable to write to LIBRARY.IDS");
    status = -1;
    return;
  }
  status = 0;
}

void AIDDEL(vm::CFStr location, vm::CFStr id, int& status) {
  const std::string wanted = upper(id.trimmed());
  char current[32];
  AIDGET(current);
  if (wanted == vm::CFStr(current).trimmed()) {
    vm::NONFTL("You can't drop the currently set ID!");
    status = -1;
    return;
  }
  int deleted = 0;
  {
    access::Table t(access::access_dir(location.trimmed()), kIds, 12);
    if (!t.ok()) {
      vm::NONFTL("Unable to open LIBRARY.IDS");
      status = -2;
      return;
    }
    for (int r = 1; r <= t.records(); ++r)
      if (t.read(r) && upper(t.get("ID")) == wanted && t.erase(r)) ++deleted;
  }
  std::vector<std::string> logins;
  int count = 0, st = 0;
  AIDLOG(location, id, 1, logins, count, st);
  if (count > 0) {
    vm::MESCHR(vm::CFStr(wanted));
    vm::WARN("Entries for %1% are still present in the Global LIBRARY.IDS table.");
  } else if (deleted == 0) {
    vm::MESCHR(vm::CFStr(wanted));
    vm::NONFTL("Alternate ID %1% not found!");
    status = -3;
    return;
  }
  status = 0;
}

void AIDIDS(vm::CFStr location, const int& maximum, std::vector<std::string>& names, int& count, int& status) {
  status = collect(std::string(location.trimmed()), "", "ID", maximum, names);
  count = static_cast<int>(names.size());
}

void AIDLOG(vm::CFStr location, vm::CFStr id, const int& maximum, std::vector<std::string>& names, int& count,
            int& status) {
  status = collect(std::string(location.trimmed()), upper(id.trimmed()), "LOGIN", maximum, names);
  count = static_cast<int>(names.size());
}

void AIDLST(vm::CFStr location, vm::CFStr id, int& status) {
  std::vector<std::string> names;
  int count = 0;
  const bool ids =
      id.view().substr(0, std::min<std::size_t>(4, id.view().size())).find_first_not_of(' ') == std::string_view::npos;
  if (ids) AIDIDS(location, kListMax, names, count, status);
  else AIDLOG(location, id, kListMax, names, count, status);
  if (status == -1) {
    vm::NONFTL("Unable to open LIBRARY.IDS");
    return;
  }
  if (status == 1) {
    vm::MESINT(kListMax);
    vm::WARN("More than %1% entries, listing truncated.");
  }
  std::sort(names.begin(), names.end());
  std::size_t longest = 0;
  for (const auto& n : names) longest = std::max(longest, n.size());
  const int width = static_cast<int>(longest) + 2;
  const int columns = std::max(1, 79 / width);
  vm::P23INI();
  int stop = 0;
  for (std::size_t i = 0; i < names.size() && stop == 0; i += static_cast<std::size_t>(columns)) {
    std::string line;
    for (int c = 0; c < columns && i + static_cast<std::size_t>(c) < names.size(); ++c) {
      std::string cell = names[i + static_cast<std::size_t>(c)];
      cell.resize(static_cast<std::size_t>(width), ' ');
      line += cell;
    }
    line.resize(80, ' ');
    vm::P23WRT(vm::CFStr(line), 80, stop);
  }
  vm::P23END();
}

}  // namespace vok
