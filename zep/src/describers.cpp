// The describers of list sources: the time stamp of the workspace,
// directory, file or table from which a form field builds its list, so that
// the field can tell whether its list has gone stale.
//
// A time stamp is the source's modification time in nanoseconds; only its
// equality between two calls matters.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/map_libraries.hpp"
#include "zep/choosers.hpp"
#include "functions.hpp"
#include "zep/records.hpp"
#include "zep/workers.hpp"
#include "zep/zepmsg.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

// The file-status service: 0 and the stamp when the path could be examined.
int file_date(std::string_view path, long long& date) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(std::filesystem::path(trim_copy(path)), ec);
  if (ec || trim_copy(path).empty()) {
    date = 0;
    return -1;
  }
  date = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return 0;
}

void trace(const char* text, int status, long long date, std::string_view path = {}) {
  if (!debug.men) return;
  vm::MESINT(status);
  vm::MESCHR(std::to_string(date));
  if (!path.empty()) vm::MESCHR(trim_copy(path));
  ZEPMSG(kTrace, std::string_view(text));
}

bool workspace(const std::string& dir) {
  int flag = 0;
  vm::WRKEXI(dir, flag);
  return flag != 0;
}

std::string mero_dir_file(const std::string& dir, const std::string& user) {
  char f[vm::kPathWidth];
  int st = 0;
  vm::MERBD0(dir, user.empty() ? std::string("VOK") : user, f, st);
  return st == 0 ? vm::CFStr(f).str() : std::string();
}

std::string data_file(const std::string& table, const std::string& dir, const std::string& user) {
  char f[vm::kPathWidth];
  int st = 0;
  vm::MERLOC(table, dir, user, f, st);
  return st == 0 ? vm::CFStr(f).str() : std::string();
}

// The directory and user in which a dataset's tables are filed.
bool dataset_tables(std::string_view name, std::string& dir, std::string& user, std::string& stem) {
  char d[vm::kPathWidth], u[8], s[32];
  int st = 0;
  vm::MERARC(trim_copy(name), d, u, s, st);
  if (st != 0) return false;
  dir = vm::CFStr(d).str();
  user = vm::CFStr(u, 8).str();
  stem = vm::CFStr(s, 32).str();
  return true;
}

std::string library_dir(std::string_view name) {
  char path[vm::kPathWidth];
  int st = 0;
  vok::DATABASE_PATH_F(vm::base::upper(trim_copy(name)), path, st);
  return st == 0 ? vm::CFStr(path).str() : std::string();
}

}  // namespace

void FUNDCV(const DatasetOptions& o, long long& date, int& status) {
  date = 0;
  status = -1;
  const std::string place = trim_copy(o.place);
  const bool ok = (o.kind == 30 || o.kind == 80) ? vm::base::is_dir(place) : workspace(place);
  if (!ok) return;
  status = file_date(place, date);
  trace("FUNDCV, status %1%, date %2%, workspace %3%", status, date, place);
}

void FUNDFI(std::string_view, std::string_view dir, long long& date, int& status) {
  date = 0;
  status = -1;
  const std::string d = trim_copy(dir).empty() ? vm::base::aname(".", 0) : trim_copy(dir);
  if (!vm::base::is_dir(d)) return;
  status = file_date(d, date);
  trace("FUNDFI, status %1%, date %2%, directory %3%", status, date, d);
}

void FUNDIN(std::string_view dir, std::string_view user, long long& date, int& status) {
  const std::string f = mero_dir_file(trim_copy(dir), trim_copy(user));
  status = file_date(f, date);
  trace("FUNDIN, status %1%, date %2%, mero directory %3%", status, date, f);
}

void FUNDFL(const FileOptions& o, long long& date, int& status) {
  const std::string place = trim_copy(o.place).empty() ? std::string("*") : trim_copy(o.place);
  if (o.kind == 50) {
    std::string dir, user, table;
    split_mero_pattern(place, dir, user, table);
    FUNDIN(vm::base::aname(dir.empty() ? "." : dir, 0), user, date, status);
    return;
  }
  const std::string full = vm::base::aname(place, -17);
  FUNDFI(file_part(full), dir_part(full), date, status);
}

void FUNDCI(std::string_view path, long long& date, int& status) {
  status = file_date(path, date);
  trace("FUNDCI, status %1%, date %2%, directory %3%", status, date, path);
}

void FUNDCH(std::string_view options, long long& date, int& status) {
  date = 0;
  status = -1;
  int starts[13], ends[13], count = 0, st = 0;
  const std::string text(options.substr(0, std::min<std::size_t>(options.size(), 1024)));
  vm::CHRTKN(text, 13, starts, ends, count, st);
  if (count < 1) return;
  auto token = [&](int k) {
    return text.substr(static_cast<std::size_t>(starts[k] - 1), static_cast<std::size_t>(ends[k] - starts[k] + 1));
  };
  const std::string first = vm::base::lower(token(0));
  if (first != "-file" && first != "-mero") return;
  const std::string second = count >= 2 ? token(1) : std::string("*");
  std::string path;
  if (first == "-file") {
    path = vm::base::aname(second, -17);
  } else {
    std::string dir, user, table;
    split_mero_pattern(second, dir, user, table);
    path = data_file(table, dir.empty() ? "." : dir, user);
  }
  FUNDCI(path, date, status);
}

void FUNDLB(const LibraryOptions& o, long long& date, int& status) {
  date = 0;
  char dir[vm::kPathWidth];
  int st = 0;
  std::string file;
  // Every way out but the fatal one ends with the trace line.
  const auto fail = [&](std::string_view message, int code) {
    vm::NONFTL(message);
    status = code;
    date = 0;
  };
  if (o.kind == 10) {
    vm::MLNAME("", "", 101, dir, st);
    file = st == 0 ? data_file("LIBRARIES", vm::CFStr(dir).str(), "VOK") : std::string();
    if (file.empty() || file_date(file, date) != 0) fail("Error accessing LIBRARIES", -2);
    else status = 0;
  } else if (o.kind == 11 || (o.kind >= 21 && o.kind <= 24)) {
    char location[vm::kPathWidth];
    vok::LDREAD(vm::base::upper(trim_copy(o.name)), location, st);
    if (st != 0) {
      fail("Library does not exist", -3);
    } else {
      vm::MLNAME(location, "", 1, dir, st);
      file = st == 0 ? data_file(o.kind == 11 ? "INDEX.PAT" : "LAYERS", vm::CFStr(dir).str(), "VOK") : std::string();
      if (file.empty() || file_date(file, date) != 0) {
        if (o.kind == 11) fail("Error accessing INDEX.PAT", -4);
        else fail("Error accessing LAYERS", -5);
      } else {
        status = 0;
      }
    }
  } else {
    vm::MESRTN("FUNDLB");
    vm::FATAL("Invalid code (FUNDLB)");
  }
  trace("FUNDLB, status %1%, date %2%, library mero file %3%", status, date, file);
}

void FUNDDB(const DatabaseOptions& o, long long& date, int& status) {
  date = 0;
  status = -1;
  if (o.kind < 12 || o.kind > 28) {
    vm::MESRTN("FUNDDB");
    vm::FATAL("Invalid code (FUNDDB)");
  }
  auto database_location = [&](std::string_view db, std::string& loc, bool& defined) {
    char location[vm::kPathWidth], node[64];
    int st = 0;
    vok::DATABASE_DEF_F(vm::base::lower(file_part(trim_copy(db))), location, node, st);
    defined = st != -999;
    loc = vm::CFStr(location).str();
    return defined && vm::base::is_dir(loc);
  };
  if (o.kind == 12) {
    char home[vm::kPathWidth], sub[vm::kPathWidth];
    int st = 0;
    vm::GETEXE(home);
    vm::ESUB(home, "vokstorm", sub, st);
    const std::string dir = vm::base::lower(vm::CFStr(sub).str());
    if (vm::CFStr(home).trimmed().empty() || st != 0 || !vm::base::is_dir(dir)) {
      vm::NONFTL("Error locating $VOKHOME/vokstorm");
      status = -2;
    } else {
      status = file_date(dir, date);
    }
  } else if (o.kind == 13) {
    std::string loc;
    bool defined = false;
    if (!database_location(o.name, loc, defined)) {
      vm::NONFTL("Error locating VokStorm database directory");
      status = -3;
    } else {
      status = file_date(loc, date);
    }
  } else if (o.kind == 14) {
    const std::string name = trim_copy(o.name);
    const auto at = name.find('@');
    const std::string db = at == std::string::npos ? name : name.substr(0, at);
    std::string library = at == std::string::npos ? std::string() : name.substr(at + 1);
    if (const auto next = library.find('@'); next != std::string::npos) library.resize(next);
    std::string loc;
    bool defined = false;
    if (!database_location(db, loc, defined)) {
      if (defined) {
        vm::NONFTL("Error locating VokStorm database directory");
        status = -3;
      } else {
        status = 0;
      }
    } else {
      const std::string lib = join_path(loc, library.empty() ? std::string("vokstorm") : library);
      const std::string tabs = join_path(lib, "merotabs");
      if (!vm::base::is_dir(lib)) {
        vm::NONFTL("Error locating VokStorm library directory");
        status = -4;
      } else if (!vm::base::is_dir(tabs)) {
        vm::NONFTL("Error locating merotabs directory");
        status = -5;
      } else {
        int ch = 0, st = 0;
        vm::DOPEN(tabs, ch, st);
        if (st != 0) {
          vm::NONFTL("Error opening merotabs directory");
          status = -6;
        } else {
          double sum = 0;
          int n = 0;
          for (;;) {
            char entry[256];
            int kind = 0;
            vm::DENTSC(ch, entry, kind, st);
            if (st != 0) break;
            const std::string ws = join_path(tabs, vm::CFStr(entry).str());
            long long d = 0;
            if (kind == vm::kEntryDir && workspace(ws) &&
                file_date(join_path(join_path(ws, "mero"), "vok.dir"), d) == 0) {
              sum += static_cast<double>(d) / 1e6;
              ++n;
            }
          }
          vm::DCLOSE(ch);
          if (n > 0) date = std::llround(sum / n * 1e6);
          status = 0;
        }
      }
    }
  } else if (o.kind >= 21) {
    const std::string dir = library_dir(o.name);
    if (dir.empty()) {
      vm::NONFTL("Error locating VokStorm library");
      status = -8;
    } else {
      char tables[vm::kPathWidth];
      int st = 0;
      vm::MLNAME(dir, "", 1, tables, st);
      const std::string file = st == 0 ? data_file("LAYERS", vm::CFStr(tables).str(), "VOK") : std::string();
      if (file.empty() || file_date(file, date) != 0) {
        vm::NONFTL("Error accessing LAYERS file");
        status = -9;
        date = 0;
      } else {
        status = 0;
      }
    }
  }
  trace("FUNDDB, status %1%, date %2%", status, date);
}

void FUNDUI(const UniqueOptions& o, long long& date, int& status) {
  date = 0;
  status = -1;
  const std::string name = trim_copy(o.name);
  if (name.empty() || trim_copy(o.item).empty()) return;
  if ((o.kind == 2 || o.kind == 22) && (o.sub == 7 || o.sub == 8) && trim_copy(o.subclass).empty()) return;
  std::string dir, user, stem, table;
  if (o.kind == 50) {
    split_mero_pattern(name, dir, user, table);
    if (dir.empty()) dir = ".";
  } else {
    if (!dataset_tables(name, dir, user, stem)) return;
    char t[32];
    int st = 0;
    if (o.kind == 1) vm::MERNAM(stem, 11, t, st);
    else vm::MERCOV(name, o.kind == 2 ? o.sub : o.kind == 40 ? 103 : 102, trim_copy(o.subclass), t, st);
    if (st != 0) return;
    table = vm::CFStr(t, 32).str();
  }
  const std::string file = data_file(table, dir, user);
  status = file_date(file, date);
  trace("FUNDUI, status %1%, date %2%, mero data file %3%", status, date, file);
}

void FUNDIT(const ItemOptions& o, long long& date, int& status) {
  date = 0;
  status = -1;
  const std::string name = trim_copy(o.name);
  if (name.empty()) return;
  if ((o.kind == 2 || o.kind == 22) && (o.sub == 7 || o.sub == 8) && trim_copy(o.subclass).empty()) return;
  std::string dir, user, stem, table;
  if (o.kind == 50) {
    split_mero_pattern(name, dir, user, table);
    dir = vm::base::aname(dir.empty() ? "." : dir, 0);
  } else {
    std::string path = name;
    if (o.kind == 22) {
      std::string lib, layer;
      FUNNSP(name, lib, layer);
      int st = 0;
      FUNLNM(lib, layer, 1, path, st);
      if (st != 0) return;
    } else if (o.kind == 27) {
      path = library_dir(name);
      char p[vm::kPathWidth];
      int st = 0;
      vok::DATASET_PATH_F(name, p, st);
      path = st == 0 ? vm::CFStr(p).str() : std::string();
    }
    if (path.empty() || !dataset_tables(path, dir, user, stem)) return;
  }
  const std::string file = mero_dir_file(dir, user);
  status = file_date(file, date);
  trace("FUNDIT, status %1%, date %2%, mero directory %3%", status, date, file);
}

}  // namespace zep
