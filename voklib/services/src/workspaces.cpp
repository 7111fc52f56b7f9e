#include "voklib/workspaces.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "absent_services.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "geodataset.hpp"
#include "voklib/image_access.hpp"
#include "voklib/map_libraries.hpp"
#include "plain_names.hpp"
#include "voklib/workspace_conversion.hpp"

namespace vok {
namespace {

using vm::base::lower;
using vm::base::upper;

// The full path of a workspace name (ANAME code 0); empty when it does not fit.
std::string full_path(vm::CFStr name) {
  char full[128];
  if (vm::ANAME(name, full, 0) != 0) return {};
  return vm::FStr(full).str();
}

bool is_workspace(const std::string& full) {
  int flag = 0;
  return !full.empty() && vm::WRKEXI(vm::CFStr(full), flag) == 1;
}

bool dir_exists(const std::string& full) {
  int st = 0;
  vm::DEXIST(vm::CFStr(full), st);
  return st == 0;
}

enum class Family { Coverages, Images, Tins };

void listing(Family family, vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width,
             char* types, const int& type_width, int& found, int& status) {
  found = 0;
  const std::string full = full_path(workspace);
  const bool ok = family == Family::Coverages ? is_workspace(full) : !full.empty() && dir_exists(full);
  if (!ok) {
    status = -1;
    return;
  }
  int ch = 0;
  vm::DOPEN(vm::CFStr(full), ch, status);
  if (status != 0) return;
  if (counter < 1) counter = 1;
  char entry[128];
  int kind = 0, n = 0;
  while (found < maximum) {
    // Images are read with the scanning reader, the other families with the plain one.
    if (family == Family::Images) vm::DENTSC(ch, entry, kind, status);
    else vm::DENTRY(ch, entry, kind, status);
    if (status != 0) break;
    if (++n < counter) continue;
    ++counter;
    const std::string path = full + "/" + vm::FStr(entry).str();
    bool pass = false;
    char tname[32];
    vm::FStr(tname).assign("UNKNOWN");
    switch (family) {
      case Family::Coverages: {
        int flag = 0;
        pass = kind == vm::kEntryDir && vm::CEXIST(vm::CFStr(path), flag) == 1;
        break;
      }
      case Family::Images: {
        int is_image = 0;
        if (kind == vm::kEntryFile || kind == vm::kEntryDir) IMGEXI(vm::CFStr(path), tname, is_image);
        pass = is_image == 1;
        break;
      }
      case Family::Tins: {
        int exists = 0;
        if (kind == vm::kEntryDir) absent::TINEXI(vm::CFStr(path), exists);
        pass = exists != 0;
        break;
      }
    }
    if (!pass) continue;
    vm::FStr(names + static_cast<std::size_t>(found) * static_cast<std::size_t>(width), width)
        .assign(vm::FStr(entry).trimmed());
    if (types)
      vm::FStr(types + static_cast<std::size_t>(found) * static_cast<std::size_t>(type_width), type_width)
          .assign(vm::FStr(tname).trimmed());
    ++found;
  }
  vm::DCLOSE(ch);
  if (status == -1 || status == 0) status = 0;
}

// Appends a name to a comma-separated list; false when it would not fit.
bool append(std::string& list, std::size_t room, std::string_view name) {
  if (list.size() + name.size() + 1 > room) return false;
  if (!list.empty()) list += ",";
  list += name;
  return true;
}

std::vector<std::pair<std::string, int>> entries_of(const std::string& dir, bool& opened) {
  std::vector<std::pair<std::string, int>> r;
  int ch = 0, st = 0;
  vm::DOPEN(vm::CFStr(dir), ch, st);
  opened = st == 0;
  if (!opened) return r;
  char name[128];
  int kind = 0;
  for (;;) {
    vm::DENTRY(ch, name, kind, st);
    if (st != 0) break;
    r.emplace_back(vm::FStr(name).str(), kind);
  }
  vm::DCLOSE(ch);
  return r;
}

}  // namespace

void WRKGET(vm::FStr name) { vm::DGET(name); }

void WRKSET(vm::CFStr name, int& status) {
  const std::string full = full_path(name);
  const bool ws = is_workspace(full);
  int st = -1;
  if (!full.empty()) vm::DSET(vm::CFStr(full), st);
  if (st != 0) vm::DSET(name, st);
  status = st != 0 ? -2 : (ws ? 0 : -1);
}

void WRKCRE(vm::CFStr name, int& status) {
  const std::string full = full_path(name);
  if (full.empty() || is_workspace(full)) {
    status = -1;
    return;
  }
  if (!dir_exists(full)) {
    vm::DCREAT(vm::CFStr(full), status);
    if (status != 0) return;
  }
  vm::DPUSH(vm::CFStr(full), status);
  if (status != 0) return;
  char dummy[128];
  if (vm::ANAME("DUMMY", dummy, 0) != 0) status = -1;
  else vm::CREIFT(dummy, status);
  int st = 0;
  vm::DPOP(st);
}

void WRKCPY(vm::CFStr source, vm::CFStr target, int& status) {
  const std::string from = full_path(source), to = full_path(target);
  if (!is_workspace(from)) {
    status = -1;
    return;
  }
  if (to.empty() || is_workspace(to) || dir_exists(to) || vm::base::is_file(to)) {
    status = -2;
    return;
  }
  int st = 0;
  vm::DDCOPY(vm::CFStr(from), vm::CFStr(to), st);
  if (st != 0) {
    status = -3;
    return;
  }
  WORKSPACE_EXTERNAL_F(vm::CFStr(to), st);
  if (st != 0) {
    status = -4;
    return;
  }
  char test[128];
  vm::ESUB(vm::CFStr(to), "TEST", test, st);
  const int is83 = st == 0 ? vm::IS83WORKSPACE(test) : 0;
  int mode = 0;
  if (vm::YES83ISON() && !is83) mode = 2;
  if (!vm::YES83ISON() && is83) mode = 1;
  status = 0;
  if (mode != 0) {
    int cst = 0;
    CONVERT_WORKSPACE_F(mode, vm::CFStr(to), cst);
    vm::RESETMERO83();
    vm::RESET83();
    if (cst != 0) status = -4;
  }
}

void WRKREN(vm::CFStr old_name, vm::CFStr new_name, int& status) {
  const std::string from = full_path(old_name), to = full_path(new_name);
  status = -1;
  if (!is_workspace(from) || to.empty() || is_workspace(to) || dir_exists(to)) return;
  int st = 0;
  vm::DRENAM(vm::CFStr(from), vm::CFStr(to), st);
  if (st != 0) return;
  WORKSPACE_EXTERNAL_F(vm::CFStr(to), status);
}

void WRKDEL(vm::CFStr name, int& status) {
  const std::string full = full_path(name);
  if (!is_workspace(full)) {
    status = -1;
    return;
  }
  vm::DDELET(vm::CFStr(full), status);
}

void WRKCOV(vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width, int& found,
            int& status) {
  listing(Family::Coverages, workspace, maximum, counter, names, width, nullptr, 0, found, status);
}

void WRKIMG(vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width, char* types,
            const int& type_width, int& found, int& status) {
  listing(Family::Images, workspace, maximum, counter, names, width, types, type_width, found, status);
}

void WRKTIN(vm::CFStr workspace, const int& maximum, int& counter, char* names, const int& width, int& found,
            int& status) {
  listing(Family::Tins, workspace, maximum, counter, names, width, nullptr, 0, found, status);
}

void VSSHOW(const int& mode, vm::CFStr name, vm::FStr list, int& status) {
  list.blank();
  status = -1;
  std::string out;
  const std::size_t room = static_cast<std::size_t>(std::max(list.n, 0));
  const auto done = [&](int st) {
    list.assign(out);
    status = st;
  };
  switch (mode) {
    case 1: {
      char dir[128];
      bool opened = false;
      const auto entries = vm::ANAME("", dir, -6) == 0 ? entries_of(vm::FStr(dir).str(), opened)
                                                       : std::vector<std::pair<std::string, int>>{};
      for (const auto& [file, kind] : entries) {
        if (kind != vm::kEntryFile) continue;
        char loc[256], node[66];
        int st = 0;
        DATABASE_DEF_F(vm::CFStr(lower(file)), loc, node, st);
        if (st == -999 || !dir_exists(vm::FStr(loc).str())) continue;
        if (!append(out, room, file)) return done(0);
      }
      return done(0);
    }
    case 2: {
      char loc[256], node[66];
      int st = 0;
      DATABASE_DEF_F(vm::CFStr(lower(name.trimmed())), loc, node, st);
      bool opened = false;
      const auto entries =
          st == -999 ? std::vector<std::pair<std::string, int>>{} : entries_of(vm::FStr(loc).str(), opened);
      if (!opened) return;
      for (const auto& [entry, kind] : entries) {
        if (kind != vm::kEntryDir) continue;
        char libdir[128], dirfile[128];
        vm::MLNAME(vm::CFStr(vm::FStr(loc).str() + "/" + entry), "", 1, libdir, st);
        if (st == 0) vm::MERBD0(libdir, "VOK", dirfile, st);
        if (st != 0) continue;
        vm::IEXIST(dirfile, st);
        if (st == 0 && !append(out, room, entry)) return done(0);
      }
      return done(0);
    }
    case 3: {
      std::string n(name.trimmed());
      n.erase(0, n.find_first_not_of(' '));
      char libdir[128];
      int st = 0;
      DATABASE_PATH_F(vm::CFStr(upper(n)), libdir, st);
      int ch = 0, nrec = 0, reclen = 0;
      if (st == 0) MLOPEN(libdir, 2, ch, nrec, reclen, st);
      if (st != 0) return;
      int ndef[4] = {}, cdef[4] = {}, ans1 = 0, ans2 = 0;
      vm::MEREXI(ch, "NAME", ndef, ans1);
      vm::MEREXI(ch, "COVERAGE", cdef, ans2);
      std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)));
      for (int r = 1; ans1 > 0 && ans2 > 0 && r <= nrec; ++r) {
        vm::MERGET(ch, r, rec.data(), st);
        if (st != 0) continue;
        char txt[320];
        double v = 0;
        vm::MERDEC(rec.data(), reclen, ndef[0], std::min(ndef[1], 16), ndef[2], ndef[3], v, txt, st);
        const std::string layer = vm::FStr(txt).str();
        vm::MERDEC(rec.data(), reclen, cdef[0], std::min(cdef[1], 32), cdef[2], cdef[3], v, txt, st);
        const std::string cov = vm::FStr(txt).str();
        if (!plain_name(cov)) continue;
        char path[128];
        vm::MLNAME(libdir, vm::CFStr(cov), 0, path, st);
        int flag = 0;
        if (st == 0 && vm::CEXIST(path, flag) == 1 && !append(out, room, layer)) {
          vm::MERCLS(ch);
          return done(0);
        }
      }
      vm::MERCLS(ch);
      return done(0);
    }
    case 4: {
      const std::string n(name.trimmed());
      char loc[256], node[66];
      int st = 0;
      std::string dir;
      DATABASE_DEF_F(vm::CFStr(lower(n)), loc, node, st);
      if (st != -999) {
        dir = vm::FStr(loc).str();
      } else {
        char path[128];
        DATASET_PATH_F(vm::CFStr(n), path, st);
        if (st != 0) DATABASE_PATH_F(vm::CFStr(n), path, st);
        if (st != 0) {
          out = "NONE";
          return done(0);
        }
        dir = vm::FStr(path).str();
      }
      if (vm::EUIACC(vm::CFStr(dir), 0) != 0) {
        out = "NONE";
        return done(0);
      }
      std::string a;
      if (vm::EUIACC(vm::CFStr(dir), 4) == 0) a = "READ";
      if (vm::EUIACC(vm::CFStr(dir), 2) == 0) a += ",WRITE";
      if (!a.empty() && a.front() == ',') a.erase(0, 1);
      out = a.empty() ? "NONE" : a;
      return done(0);
    }
    default: return done(0);
  }
}

void ALICRE(vm::CFStr) {}
void ALIGET(const int& id, int& out) { out = id; }
int ALIPUT(int& out, const int& id) {
  out = id;
  return id;
}
int ALIAS(const int& label, const int& polygon, int& out) {
  if (label != polygon) vm::FATAL("IDS DO NOT MATCH (ALIAS)");
  out = label;
  return label;
}
void ALINUM(int& count) { count = 0; }
void ALICLS() {}
void ALIEND() {}
void ALIOPN(vm::CFStr, int& status) { status = 0; }
void ALIDEL(vm::CFStr) {}
void ALIREM(vm::CFStr) {}

namespace {
struct Label {
  std::int32_t a, b;
  double d[6];
};
static_assert(sizeof(Label) == 56);
}  // namespace

void LABINI(void* record) {
  Label l{};
  vm::MOVEI(record, &l, 14);
  if (l.d[2] == l.d[0] && l.d[3] == l.d[1]) {
    l.d[2] = 1.0;
    l.d[3] = 0.0;
  }
  l.d[4] = -666.0;
  l.d[5] = l.d[1] + 666.0;
  vm::MOVEI(&l, record, 14);
}

void LABSET(void* record) {
  Label l{};
  vm::MOVEI(record, &l, 14);
  l.d[4] = l.d[2];
  l.d[5] = l.d[3];
  vm::MOVEI(&l, record, 14);
}

bool LABTST(const void* record) {
  Label l{};
  vm::MOVEI(record, &l, 14);
  return l.d[1] != l.d[5] && l.d[4] == -666.0;
}

int wrkexiC(const char* name) {
  if (!name) return 0;
  int flag = 0;
  return vm::WRKEXI(vm::CFStr(std::string_view(name)), flag) == 1 ? 1 : 0;
}

char* wrkgetC(char* buffer) {
  if (!buffer) return buffer;
  char name[128];
  WRKGET(name);
  const std::string s = vm::FStr(name).str();
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return buffer;
}

int wrkcreC(const char* name) {
  if (!name) return -1;
  int st = 0;
  WRKCRE(vm::CFStr(std::string_view(name)), st);
  return st;
}

int wrkcovC(const char* workspace, int maximum, int* counter, char** names, int* found) {
  if (!workspace || !counter || !found || maximum < 0 || (maximum > 0 && !names)) return -1;
  std::vector<char> work(static_cast<std::size_t>(maximum) * 128 + 1, ' ');
  int st = 0;
  WRKCOV(vm::CFStr(std::string_view(workspace)), maximum, *counter, work.data(), 128, *found, st);
  vm::f772ceearr(work.data(), 128, std::clamp(*found, 0, maximum), names);
  return st;
}

}  // namespace vok
