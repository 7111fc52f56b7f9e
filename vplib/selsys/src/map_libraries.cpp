#include "selsys/map_libraries.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "selsys/cross_tile.hpp"
#include "selsys/hidden.hpp"
#include "selsys/tile_scans.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/memory.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/unitfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/lookup.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/access_levels.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/library_access.hpp"
#include "voklib/map_libraries.hpp"
#include "voklib/tiling.hpp"

namespace sel {

LibraryEnvironment libenv;

namespace {

using vm::base::upper;

std::string efile(const std::string& path) {
  char out[256];
  vm::EFILE(path, out);
  return vm::FStr(out).str();
}

std::string edir(const std::string& path) {
  char out[256];
  vm::EDIR(path, out);
  return vm::FStr(out).str();
}

bool is_workspace(const std::string& path) {
  int flag = 0;
  return !path.empty() && vm::WRKEXI(path, flag) == 1;
}

// Does the directory hold a coverage named "index".
bool holds_index(const std::string& dir) {
  if (dir.empty()) return false;
  char path[256];
  int st = 0, flag = 0;
  vm::EJOIN(dir, "index", path, st);
  return st == 0 && vm::CEXIST(vm::FStr(path).str(), flag) == 1;
}

std::string index_coverage(const std::string& loc) {
  char path[256];
  int st = 0;
  vm::MLNAME(loc, "", 2, path, st);
  return st == 0 ? vm::FStr(path).str() : std::string();
}

std::string member(const std::string& loc, const std::string& name) {
  char path[256];
  int st = 0;
  vm::MLNAME(loc, name, 0, path, st);
  return st == 0 ? vm::FStr(path).str() : std::string();
}

// Database and library parts of "database.library" or "library" (a leading
// period is dropped first).
void split_library_name(std::string_view name, std::string& db, std::string& lib) {
  std::string n = upper(vm::base::trim_start(name));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  if (!n.empty() && n.front() == '.') n.erase(0, 1);
  const std::size_t dot = n.find('.');
  if (dot == std::string::npos) {
    db.clear();
    lib = n;
  } else {
    db = n.substr(0, dot);
    lib = n.substr(dot + 1);
  }
}

int find_slot(const std::string& db, const std::string& lib) {
  for (int i = 1; i <= kLibrarySlotCount; ++i) {
    const LibrarySlot& s = libenv.slots[static_cast<std::size_t>(i - 1)];
    if (s.set && s.name == lib && (!s.tiled || s.db == db)) return i;
  }
  return 0;
}

// The layer names of a library's layer table, upper case.
bool layer_names(const std::string& loc, std::vector<std::string>& names) {
  int ch = 0, n = 0, d = 0, st = 0;
  vok::MLOPEN(loc, 2, ch, n, d, st);
  if (st != 0) return false;
  int def[4] = {};
  int ans = 0;
  vm::MEREXI(ch, "NAME", def, ans);
  std::vector<char> buf(static_cast<std::size_t>(std::max(vm::MERINF(ch, 2), 1)) + 1);
  for (int r = 1; ans > 0 && r <= n; ++r) {
    vm::MERGET(ch, r, buf.data(), st);
    if (st != 0) continue;
    double v = 0;
    char text[320];
    vm::MERDEC(buf.data(), vm::MERINF(ch, 2), def[0], def[1], def[2], def[3], v, text, st);
    if (st == 0) names.push_back(upper(vm::FStr(text).str().substr(0, 16)));
  }
  vm::MERCLS(ch);
  return true;
}

void release_tiling(LibrarySlot& s) {
  int st = 0;
  vok::NAME_PAIR_REMOVE_F(s.db, s.name, st);
  vok::TILING_DESTROY_F(s.scheme);
  if (s.records > 0) vm::ARRAYCLOSEINT(s.records);
  s.records = -1;
}

void put_c(char* out, std::string_view s, std::size_t width) {
  if (!out) return;
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  const std::size_t k = std::min(width, s.size());
  std::memcpy(out, s.data(), k);
  out[k] = '\0';
}

// The library routines of the services become this library's.
struct Install {
  Install() {
    vok::LibraryRoutines r;
    r.libprs = &LIBPRS;
    r.libloc = &LIBLOC;
    vok::set_library_routines(r);
  }
} const install;

}  // namespace

LibrarySlot* library_slot(int slot) {
  return slot >= 1 && slot <= kLibrarySlotCount ? &libenv.slots[static_cast<std::size_t>(slot - 1)] : nullptr;
}

namespace {

// The layer-name index (a 16-character key), made when the first library
// is set: a program that sets none makes no scratch file. The open index
// is held by its channel, its file written again only when the channel
// closes (LIBFIN deletes it then), so a program that ends without LIBFIN
// leaves none behind either.
void open_names_index() {
  if (libenv.names > 0) return;
  libenv.names_file = vm::base::scratch_file();
  int st = -1;
  if (!libenv.names_file.empty()) {
    vm::MTCRE(libenv.names_file, 2, 16, -1, st);
    if (st == 0) vm::MTOPEN(libenv.names_file, 2, libenv.names, st);
    int gone = 0;
    if (st == 0) vm::MDELET(libenv.names_file, gone);
  }
  if (st != 0) {
    vm::MESRTN("LIBINI");
    vm::FATAL("Unable to create layer name index.");
  }
}

}  // namespace

void LIBINI() {
  HIDINI();
  int st = 0;
  vok::LIBIDS("*", " ", " ", 0, st);
  for (auto& s : libenv.slots) s.set = 0;
  libenv.pos = -1;
  libenv.dataset.clear();
  libenv.layer.clear();
  if (libenv.names > 0) vm::MTCLS(libenv.names);
  libenv.names = 0;
  if (!libenv.names_file.empty()) vm::MDELET(libenv.names_file, st);
  libenv.names_file.clear();
  CTIINI();
}

void LIBFIN() {
  for (auto& s : libenv.slots) {
    if (!s.set) continue;
    s.set = 0;
    if (s.tiles != -1) vm::BITCLS(s.tiles);
    s.tiles = -1;
    if (s.tiled) release_tiling(s);
  }
  if (libenv.names > 0) vm::MTCLS(libenv.names);
  libenv.names = 0;
  if (!libenv.names_file.empty()) {
    int st = 0;
    vm::MDELET(libenv.names_file, st);
    libenv.names_file.clear();
  }
  CTIFIN();
}

void LIBSNM(vm::CFStr reference, vm::FStr name, int& kind) {
  const std::string ref = vm::base::trim_start(reference.trimmed());
  char path[256];
  int st = 0;
  vok::DATABASE_PATH_F(ref, path, st);
  if (st == 0) {
    kind = 1;
    name.assign(upper(efile(vm::FStr(path).str())));
    return;
  }
  const std::string last = efile(ref);
  if (last == ref) {
    kind = 2;
    name.assign(upper(ref));
  } else if (vm::base::lower(last) != "database") {
    kind = 3;
    name.assign(upper(last));
  } else {
    kind = 4;
    name.assign(upper(efile(edir(ref))));
  }
}

void LIBLCN(vm::CFStr reference, vm::FStr location) {
  const std::string ref = vm::base::trim_start(reference.trimmed());
  location.blank();
  char path[256];
  int st = 0;
  vok::DATABASE_PATH_F(ref, path, st);
  if (st == 0) {
    location.assign(vm::FStr(path).str());
    return;
  }
  const std::string last = efile(ref);
  if (last == ref) return;
  if (vm::base::lower(last) != "database") {
    char joined[256];
    vm::EJOIN(ref, "database", joined, st);
    if (st == 0) location.assign(vm::FStr(joined).str());
  } else {
    location.assign(ref);
  }
}

void LIBALL(std::span<const vm::CFStr> names, const int& count, int& status) {
  if (count < 1) {
    vm::MESRTN("LIBALL");
    vm::FATAL("Bad library name count.");
  }
  if (count > kLibrarySlotCount) {
    vm::NONFTL("Too many libraries specified.");
    status = -2;
    return;
  }
  const std::size_t n = std::min(names.size(), static_cast<std::size_t>(count));
  status = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char db[32], lib[32];
    int slot = 0;
    LIBSLT(names[i], db, lib, slot);
    if (slot) {
      vm::MESCHR(names[i].trimmed());
      vm::NONFTL("Library %1% already set.");
      status = -3;
    }
  }
  if (status) return;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string name(vm::base::trim_start(names[i].trimmed()));
    int exists = 0;
    vok::LDEXIS(name, exists);
    if (!exists) {
      char shortname[32], loc[256];
      int kind = 0;
      LIBSNM(name, shortname, kind);
      if (vm::FStr(shortname).str() != upper(name)) {
        LIBLCN(name, loc);
        const std::string l = vm::FStr(loc).str();
        exists = is_workspace(l) || holds_index(edir(l));
      }
    }
    if (!exists) {
      vm::MESCHR(name);
      vm::NONFTL("Library %1% not found.");
      status = -1;
    }
  }
  if (status) return;
  int next = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string name(vm::base::trim_start(names[i].trimmed()));
    while (next <= kLibrarySlotCount && library_slot(next)->set) ++next;
    if (next > kLibrarySlotCount) {
      vm::MESINT(kLibrarySlotCount);
      vm::MESCHR(name);
      vm::WARN("More than %1% libraries at once, %2% not set.");
      continue;
    }
    LibrarySlot& s = *library_slot(next);
    s.name = upper(name);
    s.type = 1;
    s.db.clear();
    char loc[256];
    int st = 0;
    vok::LDREAD(name, loc, st);
    const bool registered = st == 0;
    if (registered) {
      s.loc = vm::FStr(loc).str();
      s.tiled = 0;
    } else {
      char shortname[32];
      int kind = 0;
      LIBSNM(name, shortname, kind);
      s.name = vm::FStr(shortname).str();
      LIBLCN(name, loc);
      s.loc = vm::FStr(loc).str();
      if (kind == 1) {
        s.tiled = 1;
        std::string lib;
        split_library_name(name, s.db, lib);
        vok::NAME_PAIR_ADD_F(s.db, s.name, st);
      } else {
        s.tiled = 0;
      }
      s.type = 2;
    }
    if (!is_workspace(s.loc) && !registered && holds_index(edir(s.loc))) {
      s.loc = edir(s.loc);
      s.type = 3;
    }
    // A slot left here stays free; a tiling-scheme library gives back its
    // name pair.
    auto skip = [&](const char* tmpl, const std::string& who, bool warn) {
      vm::MESCHR(who);
      if (warn) vm::WARN(std::string_view(tmpl));
      else vm::NONFTL(std::string_view(tmpl));
      if (s.tiled) {
        vok::NAME_PAIR_REMOVE_F(s.db, s.name, st);
        if (s.scheme) vok::TILING_DESTROY_F(s.scheme);
        s.scheme = 0;
        if (s.records > 0) vm::ARRAYCLOSEINT(s.records);
        s.records = -1;
      }
    };
    if (!is_workspace(s.loc)) {
      skip("No DATABASE workspace found for %1%, library not set.", name, true);
      continue;
    }
    double box[4];
    vm::BOXGET(index_coverage(s.loc), box, st);
    if (st != 0) {
      skip("Unable to access INDEX coverage, library %1% not set.", name, true);
      continue;
    }
    std::vector<std::string> layers;
    if (!layer_names(s.loc, layers)) {
      skip("Unable to open LAYERS for %1%, Library not set", s.name, false);
      continue;
    }
    open_names_index();
    for (const auto& l : layers) vm::MTADD(libenv.names, 0.0, l, next, st);
    vm::MTADD(libenv.names, 0.0, "INDEX", next, st);
    s.scheme = 0;
    if (s.tiled) {
      vok::TILING_OPEN_F(s.scheme, member(s.loc, "tiles.ts"), st);
      if (st != 0) {
        for (const auto& l : layers) vm::MTDEL(libenv.names, 0.0, l, next, st);
        vm::MTDEL(libenv.names, 0.0, "INDEX", next, st);
        s.scheme = 0;
        skip("Unable to load tiling scheme for library %1%.", s.name, false);
        continue;
      }
    }
    int ch = 0, records = 0, d = 0;
    vok::MLOPEN(s.loc, 1, ch, records, d, st);
    auto unlist = [&] {
      for (const auto& l : layers) vm::MTDEL(libenv.names, 0.0, l, next, st);
      vm::MTDEL(libenv.names, 0.0, "INDEX", next, st);
    };
    if (st != 0) {
      unlist();
      skip("Unable to access INDEX coverage for library %1%.", s.name, false);
      continue;
    }
    s.tiles = -1;
    if (!s.tiled) {
      vm::BITCRE(s.tiles);
      vm::BITNOT(s.tiles);
    } else {
      s.records = -1;
      vm::ARRAYCREINT(0, s.records, st);
      if (st != 0) {
        vm::MERCLS(ch);
        unlist();
        skip("Unable to allocate memory for library %1%.", s.name, false);
        continue;
      }
      int def[4] = {};
      int ans = 0;
      vm::MEREXI(ch, "INDEX-ID", def, ans);
      const int reclen = vm::MERINF(ch, 2);
      std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1);
      for (int r = 2; ans > 0 && r <= records; ++r) {
        vm::MERGET(ch, r, buf.data(), st);
        if (st != 0) continue;
        double v = 0;
        char text[320];
        vm::MERDEC(buf.data(), reclen, def[0], def[1], def[2], def[3], v, text, st);
        const int tile = static_cast<int>(v);
        if (st == 0 && tile >= 1) vm::ARRAYPUTINT(s.records, tile, r, st);
      }
      records = vok::TILING_INFORMATION_F(s.scheme, 1);
    }
    vm::MERCLS(ch);
    s.count = records;
    s.set = 1;
    s.keys = 0;
    ++next;
  }
}

void LIBCLS(std::span<const vm::CFStr> names, const int& count, int& status) {
  if (count < 0) {
    vm::MESRTN("LIBALL");
    vm::FATAL("Bad library name count.");
  }
  if (count > kLibrarySlotCount) {
    vm::NONFTL("Too many libraries specified.");
    status = -2;
    return;
  }
  const bool any = std::any_of(libenv.slots.begin(), libenv.slots.end(), [](const LibrarySlot& s) { return s.set; });
  if (count > 0 && !any) {
    vm::NONFTL("No libraries currently set.");
    status = -1;
    return;
  }
  std::vector<int> drop;
  status = 0;
  const std::size_t n = std::min(names.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < n; ++i) {
    char db[32], lib[32];
    int slot = 0;
    LIBSLT(names[i], db, lib, slot);
    if (!slot) {
      vm::MESCHR(names[i].trimmed());
      vm::NONFTL("%1% not found.");
      status = -3;
    }
    drop.push_back(slot);
  }
  if (status) return;
  if (count == 0)
    for (int i = 1; i <= kLibrarySlotCount; ++i)
      if (library_slot(i)->set) drop.push_back(i);
  for (const int slot : drop) {
    LibrarySlot& s = *library_slot(slot);
    if (!s.set) continue;
    std::vector<std::string> layers;
    if (!layer_names(s.loc, layers)) {
      vm::MESCHR(s.name);
      vm::NONFTL("Unable to open LAYERS for %1%, Library not dropped.");
      continue;
    }
    int st = 0;
    for (const auto& l : layers) vm::MTDEL(libenv.names, 0.0, l, slot, st);
    vm::MTDEL(libenv.names, 0.0, "INDEX", slot, st);
    if (s.tiles != -1) vm::BITCLS(s.tiles);
    s.tiles = -1;
    s.set = 0;
    if (s.tiled) release_tiling(s);
  }
  status = 0;
}

void LIBSLT(vm::CFStr name, vm::FStr database, vm::FStr library, int& slot) {
  std::string db, lib;
  split_library_name(name.trimmed(), db, lib);
  database.assign(db);
  library.assign(lib);
  slot = find_slot(db, lib);
}

void LIBLOC(vm::CFStr name, vm::FStr location, int& status) {
  char db[32], lib[32];
  int slot = 0;
  LIBSLT(name, db, lib, slot);
  location.blank();
  if (!slot) {
    status = -1;
    return;
  }
  location.assign(library_slot(slot)->loc);
  status = 0;
}

void LIBPRS(vm::CFStr reference, int& slot, vm::FStr database, vm::FStr library, vm::FStr layer, const int& report,
            int& status) {
  slot = 0;
  database.blank();
  library.blank();
  layer.blank();
  const std::string ref = vm::base::trim_start(reference.trimmed());
  if (ref.find('.') == std::string::npos || ref.rfind("..", 0) == 0 || efile(ref) != ref) {
    status = 1;
    return;
  }
  std::string rest = upper(ref);
  const bool leading = rest.front() == '.';
  if (leading) rest.erase(0, 1);
  std::string db, lib, lay;
  const std::size_t d1 = rest.find('.');
  if (d1 == std::string::npos) {
    lay = rest;
  } else {
    const std::size_t d2 = rest.find('.', d1 + 1);
    if (d2 == std::string::npos || leading) {
      lib = rest.substr(0, d1);
      lay = rest.substr(d1 + 1);
    } else {
      db = rest.substr(0, d1);
      lib = rest.substr(d1 + 1, d2 - d1 - 1);
      lay = rest.substr(d2 + 1);
    }
  }
  char buffer[80];
  vm::FStr msg(buffer);
  msg.blank();
  auto compose = [&](const char* tmpl, const std::string& what) {
    vm::MESCHR(what);
    vm::MESSUB(std::string_view(tmpl), msg);
  };
  int found = 0;
  status = 0;
  if (!lib.empty()) {
    found = find_slot(db, lib);
    if (!found) {
      int same = 0, which = 0;
      for (int i = 1; i <= kLibrarySlotCount; ++i)
        if (library_slot(i)->set && library_slot(i)->name == lib) {
          ++same;
          which = i;
        }
      if (same > 1) {
        compose("Library %1% is not unique.", lib);
        status = -1;
      } else if (same == 1 && db.empty()) {
        found = which;
        db = library_slot(which)->db;
      } else {
        compose("Library %1% not set.", lib);
        status = -1;
      }
    }
  }
  if (status == 0) {
    int map = 0, st = 0;
    std::vector<int> with;
    if (libenv.names > 0) {
      vm::MTMAP(libenv.names, 0.0, lay.substr(0, 16), 1, map, st);
      for (int i = 0; map && vm::BITNXT(i + 1, i, map) == 1;)
        if (library_slot(i) && library_slot(i)->set && (lib.empty() || i == found)) with.push_back(i);
      if (map) vm::BITCLS(map);
    }
    if (with.empty()) {
      compose("Layer %1% not found.", lay);
      status = -2;
    } else if (with.size() == 1) {
      const LibrarySlot& s = *library_slot(with[0]);
      slot = with[0];
      if (s.tiled) db = s.db;
      lib = s.name;
      database.assign(db);
      library.assign(lib);
      layer.assign(lay);
      status = 0;
      return;
    } else {
      compose("Layer %1% is not unique!", lay);
      status = -3;
    }
  }
  // No dataset server knows a name here; the reference may still name a
  // coverage or a table of its own.
  slot = 0;
  const std::string full = vm::base::aname(ref, 0);
  int flag = 0;
  bool dataset = !full.empty() && vm::CEXIST(full, flag) == 1;
  if (!dataset) {
    char dir[129], user[9], table[33];
    dataset = vm::merpthC(ref.c_str(), dir, user, table) == 0 && vm::merexfC(table, dir, user) > 0;
  }
  if (dataset) {
    status = 1;
    return;
  }
  database.assign(db);
  library.assign(lib);
  layer.assign(lay);
  if (report && !msg.trimmed().empty()) vm::NONFTL(msg.trimmed());
}

void LIBPRL(vm::CFStr reference, int& slot, vm::FStr layer, int& status) {
  char db[128], lib[128];
  LIBPRS(reference, slot, db, lib, layer, 1, status);
  if (status == 2) status = 0;
}

void LIBPRQ(vm::CFStr reference, int& slot, vm::FStr library, vm::FStr layer, int& status) {
  char db[128], lib[128];
  LIBPRS(reference, slot, db, lib, layer, 1, status);
  if (status == 2) status = 0;
  const std::string d = vm::FStr(db).str();
  library.assign(d.empty() ? vm::FStr(lib).str() : d + "." + vm::FStr(lib).str());
}

void LIBFUL(vm::CFStr reference, vm::FStr full, int& status) {
  char layer[32];
  int slot = 0;
  LIBPRL(reference, slot, layer, status);
  full.blank();
  if (status != 0) return;
  const LibrarySlot& s = *library_slot(slot);
  const std::string lay = vm::FStr(layer).str();
  if (s.tiled) {
    full.assign(upper(s.db.substr(0, s.db.find(' ')) + "." + s.name + "." + lay));
  } else {
    full.assign(upper("." + s.name + "." + lay));
  }
}

void LIBLNM(vm::CFStr reference, vm::FStr path, int& status) {
  LIBSTA(reference, status);
  path.blank();
  if (status != 0) return;
  const LibrarySlot& s = *library_slot(libenv.lib);
  path.assign(libenv.layer == "INDEX" ? index_coverage(s.loc) : member(s.loc, libenv.coverage));
  LIBEND();
  status = 0;
}

void LIBKIND(vm::CFStr reference, int& kind) {
  char db[32], lib[32], layer[32];
  int slot = 0, st = 0;
  LIBPRS(reference, slot, db, lib, layer, 0, st);
  if (st < 0) kind = -1;
  else if (st == 1) kind = 0;  // no table of the spatial database add-on is known here
  else if (st == 2) kind = 3;
  else kind = vm::FStr(db).trimmed().empty() ? 1 : 2;
}

void LFCEXI(vm::CFStr reference, const int& cls, vm::CFStr subclass, int& status) {
  char layer[32];
  int slot = 0, st = 0;
  LIBPRL(reference, slot, layer, st);
  if (st < 0) {
    status = -1;
    return;
  }
  if (st != 0) {
    status = vm::CFCEXI(reference, cls, subclass);
    return;
  }
  const LibrarySlot& s = *library_slot(slot);
  const std::string lay = vm::FStr(layer).str();
  if (lay == "INDEX") {
    status = vm::CFCEXI(index_coverage(s.loc), cls, subclass);
    return;
  }
  const vm::CFStr names[1] = {vm::CFStr(lay)};
  vok::MLLSTA(s.loc, names, st);
  char lname[16], cov[128];
  int code = 0;
  if (st == 0) vok::MLLNXT(lname, cov, code, st);
  vok::MLLEND();
  if (st != 0) {
    status = -1;
    return;
  }
  status = vm::CFCEXI(member(s.loc, vm::FStr(cov).str()), cls, subclass);
}

void LIBVAL(const int& kinfo, int& value, vm::FStr text) {
  auto illegal = [&] {
    vm::MESINT(kinfo);
    vm::MESRTN("LIBVAL");
    vm::FATAL("Illegal option code: %1%");
  };
  if (kinfo == 1) {
    value = libenv.pos != -1 ? 1 : 0;
    return;
  }
  if (libenv.pos == -1) {
    value = 0;
    return;
  }
  const LibrarySlot* s = library_slot(libenv.lib);
  static const LibrarySlot none;
  if (!s) s = &none;
  value = 0;
  switch (kinfo) {
    case 2: value = libenv.tab == -1 ? 4 : (s->tiled ? (libenv.server ? 3 : 2) : 1); break;
    case 3: text.assign(libenv.dataset); break;
    case 4: text.assign(s->tiled ? s->db + "." + s->name + "." + libenv.layer : s->name + "." + libenv.layer); break;
    case 5: text.assign(s->db); break;
    case 6: text.assign(s->name); break;
    case 7: text.assign(libenv.layer); break;
    case 8: value = kLibrarySlotCount; break;
    case 9:
      value = static_cast<int>(
          std::count_if(libenv.slots.begin(), libenv.slots.end(), [](const LibrarySlot& x) { return x.set; }));
      break;
    case 10: value = libenv.pos; break;
    case 11: value = libenv.pre; break;
    case 13: value = s->count; break;
    case 14: value = s->tiled && libenv.pre_tiles == 0 ? 1 : 0; break;
    default: illegal();
  }
}

void LIBVL2(const int& kinfo, const int& slot, vm::CFStr, int& value, vm::FStr text) {
  if (kinfo == 12) {
    text.blank();
    const LibrarySlot* s = library_slot(slot);
    value = s && s->set && s->tiled ? s->scheme : 0;
    return;
  }
  if ((kinfo >= 1 && kinfo <= 11) || kinfo == 13) {
    LIBVAL(kinfo, value, text);
    return;
  }
  vm::MESINT(kinfo);
  vm::MESRTN("LIBVAL");
  vm::FATAL("Illegal option code: %1%");
}

void libiniC() { LIBINI(); }
void libfinC() { LIBFIN(); }

int liballC(const char* name) {
  char field[255];
  vm::FStr(field).assign(name ? name : "");
  const vm::CFStr names[1] = {vm::CFStr(field)};
  int st = 0;
  LIBALL(names, 1, st);
  return st;
}

int libclsC(const char* name) {
  char field[255];
  vm::FStr(field).assign(name ? name : "");
  const vm::CFStr names[1] = {vm::CFStr(field)};
  int st = 0;
  LIBCLS(names, 1, st);
  return st;
}

int libprsC(const char* reference, int* slot, char* database, char* library, char* layer, int report) {
  char db[32], lib[32], lay[32];
  int s = 0, st = 0;
  LIBPRS(std::string_view(reference ? reference : ""), s, db, lib, lay, report ? 1 : 0, st);
  if (slot) *slot = s;
  put_c(database, std::string_view(db, 32), 32);
  put_c(library, std::string_view(lib, 32), 32);
  put_c(layer, std::string_view(lay, 32), 32);
  return st;
}

int lfcexiC(const char* reference, int cls, const char* subclass) {
  int st = 0;
  LFCEXI(std::string_view(reference ? reference : ""), cls, std::string_view(subclass ? subclass : ""), st);
  return st;
}

void libvalC(int kinfo, int* value, char* text) {
  char field[256];
  std::memset(field, ' ', sizeof field);
  int v = 0;
  LIBVAL(kinfo, v, vm::FStr(field, 255));
  if (value) *value = v;
  put_c(text, std::string_view(field, 255), 255);
}

void libvl2C(int kinfo, int slot, const char* name, int* value, char* text) {
  char field[256];
  std::memset(field, ' ', sizeof field);
  int v = 0;
  LIBVL2(kinfo, slot, std::string_view(name ? name : ""), v, vm::FStr(field, 255));
  if (value) *value = v;
  put_c(text, std::string_view(field, 255), 255);
}

int libkindC(const char* reference) {
  int kind = 0;
  LIBKIND(std::string_view(reference ? reference : ""), kind);
  return kind;
}

}  // namespace sel
