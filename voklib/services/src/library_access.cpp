#include "voklib/library_access.hpp"

#include <cstring>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/map_libraries.hpp"

namespace vok {
namespace {

using vm::base::upper;

void put_name(char* out, const std::string& s) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(s.size(), 32);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// True when the reference names a coverage or a MERO table that exists.
bool names_dataset(const std::string& ref) {
  const std::string full = vm::base::aname(ref, 0);
  if (!full.empty() && vm::cexistC(full.c_str()) == 1) return true;
  char dir[129], user[9], table[33];
  return vm::merpthC(ref.c_str(), dir, user, table) == 0 && vm::merexfC(table, dir, user) > 0;
}

LibraryRoutines& library_routines() {
  static LibraryRoutines r;
  return r;
}

}  // namespace

void set_library_routines(const LibraryRoutines& routines) { library_routines() = routines; }

LibrarySlots& library_slots() {
  static LibrarySlots slots;
  return slots;
}

void LIBPRS(vm::CFStr reference, int& slot, vm::FStr database, vm::FStr library, vm::FStr layer, const int& report,
            int& status) {
  if (library_routines().libprs)
    return library_routines().libprs(reference, slot, database, library, layer, report, status);
  slot = 0;
  database.blank();
  library.blank();
  layer.blank();
  std::string ref(reference.trimmed());
  while (!ref.empty() && ref.front() == ' ') ref.erase(0, 1);
  if (ref.rfind("..", 0) == 0 || ref.find('/') != std::string::npos || ref.find('\\') != std::string::npos) {
    status = 1;
    return;
  }
  if (!ref.empty() && ref.front() == '.') ref.erase(0, 1);
  std::vector<std::string> parts;
  for (std::size_t i = 0;;) {
    const std::size_t j = ref.find('.', i);
    parts.push_back(upper(ref.substr(i, j == std::string::npos ? std::string::npos : j - i)));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  if (parts.size() < 2) {
    status = 1;
    return;
  }
  std::string db, lib, lay;
  if (parts.size() == 2) {
    lib = parts[0];
    lay = parts[1];
  } else {
    db = parts[0];
    lib = parts[1];
    lay = parts[2];
  }
  int found = 0, matches = 0;
  for (int i = 0; i < kLibrarySlots; ++i) {
    const auto& s = library_slots()[static_cast<std::size_t>(i)];
    if (s && s->library == lib && (db.empty() || s->database == db)) {
      ++matches;
      if (!found) found = i + 1;
    }
  }
  if (matches != 1) {
    if (matches == 0 && names_dataset(ref)) {
      status = 1;
      return;
    }
    status = -1;
    if (report) {
      vm::MESCHR(lib);
      vm::NONFTL(std::string_view(matches == 0 ? "Library %1% not set." : "Library %1% is not unique."));
    }
    return;
  }
  const LibrarySlot& s = *library_slots()[static_cast<std::size_t>(found - 1)];
  const vm::CFStr names[1] = {vm::CFStr(lay)};
  int st = 0;
  MLLSTA(s.location, names, st);
  int hits = 0;
  if (st == 0) {
    char lname[16], cov[128];
    int code = 0;
    for (int k = 0; k < 2; ++k) {
      MLLNXT(lname, cov, code, st);
      if (st != 0) break;
      ++hits;
    }
  }
  MLLEND();
  if (hits != 1) {
    status = hits == 0 ? -2 : -3;
    if (report) {
      vm::MESCHR(lay);
      vm::NONFTL(std::string_view(hits == 0 ? "Layer %1% not found." : "Layer %1% is not unique!"));
    }
    return;
  }
  slot = found;
  database.assign(s.database);
  library.assign(s.library);
  layer.assign(lay);
  status = 0;
}

void LIBLOC(vm::CFStr name, vm::FStr location, int& status) {
  if (library_routines().libloc) return library_routines().libloc(name, location, status);
  const std::string n = upper(name.trimmed());
  const std::size_t dot = n.find('.');
  const std::string db = dot == std::string::npos ? std::string() : n.substr(0, dot);
  const std::string lib = dot == std::string::npos ? n : n.substr(dot + 1);
  status = -1;
  location.blank();
  for (const auto& s : library_slots()) {
    if (!s || s->library != lib) continue;
    if (!s->database.empty() && s->database != db && !db.empty()) continue;
    if (!s->database.empty() && db.empty()) continue;
    location.assign(s->location);
    status = 0;
    return;
  }
}

int libprsC(const char* reference, int* slot, char* database, char* library, char* layer, int report) {
  if (!reference) return -1;
  char db[32], lib[32], lay[32];
  int s = 0, st = 0;
  LIBPRS(vm::CFStr(std::string_view(reference)), s, db, lib, lay, report, st);
  if (slot) *slot = s;
  put_name(database, vm::FStr(db).str());
  put_name(library, vm::FStr(lib).str());
  put_name(layer, vm::FStr(lay).str());
  return st;
}

}  // namespace vok
