#include <algorithm>
#include <string>
#include <vector>

#include "text_files.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/sources.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"
#include "threads.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

std::string pool_text(int handle) {
  const int n = strqln(handle);
  std::string s(static_cast<std::size_t>(std::max(n, 0)), ' ');
  int got = 0;
  if (n > 0) strget(handle, vm::FStr(s.data(), n), got);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

// The installation places appended to the tool and start-up lists.
constexpr int kToolPlaces[2] = {-32, -16};
constexpr int kStartupPlaces[2] = {-33, -22};

std::string extension(int kind) {
  char ext[8];
  int n = 0;
  ZEPREX(ext, n, kind);
  return std::string(ext, static_cast<std::size_t>(n));
}

}  // namespace

void SRCPTH(const int& kind, vm::CFStr text, int& status) {
  if (kind < 1 || kind > kPathKinds) {
    ZEPMSG(kFatal, "Invalid TYPE (SRCPTH)");
    return;
  }
  int starts[kPathMax], ends[kPathMax], count = 0, st = 0;
  vm::CHRTKN(text, kPathMax, starts, ends, count, st);
  if (st != 0) {
    status = st;
    return;
  }
  word* list = source.paths[kind - 1];
  for (int i = 1; i <= std::clamp(list[0], 0, kPathMax); ++i) {
    if (list[i] > 0) strrel(list[i]);
    list[i] = 0;
  }
  list[0] = 0;
  std::vector<std::string> dirs;
  for (int w = 0; w < count; ++w) {
    const std::string token(text.p + starts[w] - 1, static_cast<std::size_t>(ends[w] - starts[w] + 1));
    const std::string full = vm::base::lower(vm::base::aname(token, 0));
    int exists = vm::kNotFound;
    if (!full.empty() && full.size() <= static_cast<std::size_t>(vm::kPathWidth)) vm::DEXIST(full, exists);
    if (exists != 0) {
      vm::MESCHR(full.empty() ? token : full);
      ZEPMSG(kWarning, "Directory %1% does not exist");
      continue;
    }
    if (std::find(dirs.begin(), dirs.end(), full) == dirs.end()) dirs.push_back(full);
  }
  if (kind >= 3) {
    for (int code : kind == 3 ? kToolPlaces : kStartupPlaces) {
      const std::string place = vm::base::lower(vm::base::aname("", code));
      if (!place.empty() && place.size() <= static_cast<std::size_t>(vm::kPathWidth)) dirs.push_back(place);
    }
  }
  for (const std::string& d : dirs) {
    if (list[0] >= kPathMax) break;
    list[0] += 1;
    list[list[0]] = strmak(d, static_cast<int>(d.size()));
  }
  status = 0;
}

void SRCFND(vm::FStr result, vm::CFStr name_in, const int& kind) {
  result.blank();
  if (kind < 1 || kind > 5) {
    ZEPMSG(kFatal, "Invalid type (SRCFND)");
    return;
  }
  std::string name(name_in.trimmed());
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  if (name.empty()) return;
  // Tools and the start-up file are plain names inside their directories.
  if ((kind == 3 || kind == 4) && !vm::base::is_plain_name(name)) return;
  char given[16];
  vm::EEXTSN(name, given);
  std::vector<std::string> exts;
  if (vm::LENCHR(vm::CFStr(given)) == 0) {
    if (kind == 1 || kind == 3 || kind == 4) exts = {extension(-1), extension(1)};
    else if (kind == 2) exts = {extension(-2), extension(2)};
    else exts = {extension(5)};
  }
  std::vector<std::string> places;
  if (kind == 1 || kind == 2 || kind == 5) places.push_back(vm::base::aname(name, -17));
  const int list = kind == 5 ? 2 : kind;
  const word* paths = source.paths[list - 1];
  std::string program;
  if (kind == 3) {
    program = vm::base::lower(vm::meswho());
    if (program.size() > 32) program.resize(32);
  }
  for (int i = 1; i <= std::clamp(paths[0], 0, kPathMax); ++i) {
    std::string dir = pool_text(paths[i]);
    int st = 0;
    char buf[vm::kPathWidth];
    if (kind == 3) {
      if (!vm::base::is_plain_name(program)) continue;
      vm::ESUB(dir, program, buf, st);
      if (st != 0) continue;
      dir = vm::CFStr(buf).str();
    }
    vm::EJOIN(dir, name, buf, st);
    if (st != 0) continue;
    vm::CHRFLW(buf);
    places.push_back(vm::CFStr(buf).str());
  }
  for (const std::string& place : places) {
    if (place.empty()) continue;
    std::vector<std::string> candidates;
    for (const std::string& e : exts) candidates.push_back(place + e);
    candidates.push_back(place);
    for (const std::string& c : candidates) {
      if (c.size() > static_cast<std::size_t>(std::min(result.n, vm::kPathWidth))) continue;
      int st = vm::kNotFound;
      vm::AEXIST(c, st);
      if (st == 0 && !vm::base::is_dir(c)) {
        result.assign(vm::base::lower(c));
        return;
      }
    }
  }
}

void SRCWAT(vm::CFStr name, int& status) {
  if (debug.src) ZEPMSG(kTraceIn, "srcwat");
  int unit = 0;
  if (files::open_read(name, unit) != 0) {
    if (debug.src) ZEPMSG(kTraceOut, "srcwat - can't open file");
    status = -1;
    return;
  }
  SRCPSH();
  SYMLOC(-1);
  source.fillun = unit;
  source.filtyp = 3;
  const std::string full = files::full_name(name);
  vm::FStr(source.filnam).assign(full);
  source.filnam_len = std::min(128, static_cast<int>(full.size()));
  vm::EFILE(vm::CFStr(source.filnam, source.filnam_len), source.short_name);
  source.encoded = 0;
  source.filstr = strmak(full, static_cast<int>(full.size()));
  THRTYP(3, 0);
  if (debug.src) {
    SRCDMP("srcwat");
    ZEPMSG(kTraceOut, "srcwat");
  }
  status = 0;
}

void SRCSTA(vm::CFStr name, vm::CFStr args, int& status) {
  status = -1;
  // A station file is a plain name in the installation's station place.
  if (!vm::base::is_plain_name(name.trimmed())) return;
  const std::string full = vm::base::aname(name.trimmed(), -13);
  int st = vm::kNotFound;
  if (!full.empty() && full.size() <= static_cast<std::size_t>(vm::kPathWidth)) vm::AEXIST(full, st);
  if (st != 0) return;
  SRCFIL(full, args, status);
  if (status != 0) {
    vm::MESCHR(full);
    ZEPMSG(kWarning, "Unable to read ZEP station file %1%");
  }
}

}  // namespace zep
