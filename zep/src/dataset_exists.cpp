// Dataset kind codes, the name utilities FUNNSP and FUNSCK, and EXISTS: its
// argument parser FUNAEX and its worker FUNEXI.
#include <array>
#include <string>
#include <string_view>

#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/dataset_tests.hpp"
#include "voklib/image_access.hpp"
#include "voklib/map_libraries.hpp"
#include "zep/choosers.hpp"
#include "zep/workers.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

struct Word {
  const char* word;
  int kind, sub;
};

// The option words of the dataset functions, in their order.
constexpr std::array<Word, 39> kWords = {{
    {"-COVERAGE", 1, 1},   {"-CLEAN", 1, 2},        {"-ADDRESS", 1, 3},     {"-POINT", 2, 1},
    {"-LINE", 2, 2},       {"-POLYGON", 2, 3},      {"-NODE", 2, 4},        {"-TIC", 2, 5},
    {"-TAT", 2, 6},        {"-SECTION", 2, 7},      {"-ROUTE", 2, 8},       {"-ARC", 2, 2},
    {"-REGION", 2, 11},    {"-ANNOTATIONS", 3, 6},  {"-NETWORK", 4, 4},     {"-LINK", 4, 5},
    {"-LIBRARY", 10, 1},   {"-VSDATABASE", 12, 1},  {"-VSLIBRARY", 13, 1},  {"-LAYER", 21, 1},
    {"-VSLAYER", 25, 1},   {"-TIN", 30, 1},         {"-GRID", 40, 1},       {"-VAT", 40, 2},
    {"-MERO", 50, 1},      {"-FILE", 60, 1},        {"-DIRECTORY", 60, 2},  {"-WORKSPACE", 60, 3},
    {"-STACK", 70, 1},     {"-IMAGE", 80, 1},       {"-MEROTABLE", 14, 1},  {"-VSMEROTABLE", 14, 1},
    {"-DBMSTABLE", 15, 1}, {"-VSDBMSTABLE", 15, 1}, {"-VSHISTORY", 16, 25}, {"-VSHISTORICALVIEW", 17, 1},
    {"-VSHVIEW", 17, 1},   {"-VSCONNECT", 18, 1},   {"-DEFLAYER", 19, 1},
}};

std::string vokstorm_path(std::string_view name) { return vokstorm_dataset_path(name); }

bool is_coverage(std::string_view path) {
  int flag = 0;
  return !path.empty() && vm::CEXIST(path, flag) != 0;
}

bool library_exists(std::string_view name) { return map_library_exists(name); }

bool dir_exists(std::string_view path) {
  int st = 0;
  vm::DEXIST(path, st);
  return !path.empty() && st == 0;
}

bool holds_vok_mero_dir(std::string_view dir) {
  char dirfile[vm::kPathWidth];
  int st = 0;
  vm::MERBD0(dir, "VOK", dirfile, st);
  return st == 0 && vm::base::is_file(vm::CFStr(dirfile).trimmed());
}

// The coverage path of a coverage-like name by its kind family.
std::string coverage_path(int kind, std::string_view name, std::string_view second) {
  const int family = kind >= 25 ? 25 : kind >= 21 ? 21 : 1;
  if (family == 1) return std::string(name);
  if (family == 25) return vokstorm_path(name);
  std::string library(name), layer(second);
  if (kind != 21) FUNNSP(name, library, layer);
  if (!library_exists(library)) return {};
  // A layer the library's list does not hold: the name itself is tested.
  std::string found;
  int st = 0;
  FUNLNM(library, layer, 1, found, st);
  return st == 0 ? found : std::string(name);
}

// The library service's answer is neither blank nor ".FALSE.".
bool library_answer(int request, vm::CFStr a, vm::CFStr b, vm::CFStr c, vm::CFStr d, vm::CFStr e) {
  char list[4096];
  int st = 0;
  vok::LIBRARY_LIST_F(request, 0, a, b, c, d, e, " ", 4096, list, st);
  if (st != 0) return false;
  const std::string answer = vm::base::upper(vm::CFStr(list).trimmed());
  return !answer.empty() && answer != ".FALSE.";
}

// The three parts a, b, c of a name "a@b@c", each "@" after position 1.
bool three_parts(std::string_view name, std::string& a, std::string& b, std::string& c) {
  const std::size_t p = name.find('@');
  if (p == std::string_view::npos || p == 0) return false;
  const std::size_t q = name.find('@', p + 1);
  if (q == std::string_view::npos) return false;
  a = std::string(name.substr(0, p));
  b = std::string(name.substr(p + 1, q - p - 1));
  c = std::string(name.substr(q + 1));
  return true;
}

[[noreturn]] void invalid_codes(int kind, int sub) {
  vm::MESINT(kind);
  vm::MESINT(sub);
  vm::MESRTN("FUNEXI");
  vm::FATAL("Invalid codes %1% %2% (FUNEXI)");
}

// A feature class (or its subclass) of a coverage path, at least NEED in the
// feature-class test (1 present, 2 with an attribute table).
bool feature_class(std::string_view cov, int sub, std::string_view subclass, int need) {
  if (!is_coverage(cov)) return false;
  std::string name(subclass);
  const bool walked = sub == 6 || sub == 7 || sub == 8 || sub == 11;
  if (walked && (name.empty() || vm::chrvwdC(name.c_str()) == 1)) {
    int ch = 0, st = 0;
    vm::COPEN(cov, sub, ch, st);
    if (st != 0) return false;
    std::string found;
    bool any = false;
    for (;;) {
      int cls = 0, attr = 0;
      char entry[33];
      vm::CENTRY(ch, cls, entry, attr);
      if (cls == 0) break;
      const std::string e = vm::CFStr(entry).str();
      if (name.empty() || vm::chrmwdC(e.c_str(), name.c_str()) == 0) {
        found = e;
        any = true;
        break;
      }
    }
    vm::CCLOSE(ch);
    if (!any) return false;
    name = found;
  } else if (sub == 6 && name == "-") {
    name.clear();
  }
  return vm::CFCEXI(cov, sub, name) >= need;
}

}  // namespace

std::string vokstorm_dataset_path(std::string_view name) {
  char path[vm::kPathWidth];
  int st = 0;
  vok::DATASET_PATH_F(name, path, st);
  return st == 0 ? vm::CFStr(path).str() : std::string();
}

bool map_library_exists(std::string_view name) {
  int flag = 0;
  vok::LDEXIS(name, flag);
  return flag != 0;
}

int dataset_word(std::string_view word, int& kind, int& sub) {
  std::string list;
  for (const Word& w : kWords) list += vm::padded(w.word, 17);
  const int k = vm::FNDLST(word, list, 17, static_cast<int>(kWords.size()));
  if (k >= 1) {
    kind = kWords[static_cast<std::size_t>(k - 1)].kind;
    sub = kWords[static_cast<std::size_t>(k - 1)].sub;
  }
  return k;
}

void FUNNSP(vm::CFStr text, std::string& name, std::string& second) {
  std::string_view v = text.trimmed();
  if (!v.empty() && v.front() == '.') v.remove_prefix(1);
  if (v.size() > 128) v = v.substr(0, 128);
  const std::size_t p = v.find('.');
  if (p != std::string_view::npos && p != 0 && p != v.size() - 1) {
    name = std::string(v.substr(0, p));
    second = std::string(v.substr(p + 1));
  } else {
    name = std::string(v);
    second.clear();
  }
}

void FUNSCK(int kind, int sub, vm::CFStr subclass, int& status) {
  status = 0;
  if (subclass.trimmed().empty()) return;
  if (kind >= 21 && kind <= 24) kind -= 20;
  else if (kind >= 25 && kind <= 28) kind -= 24;
  const bool allowed = (kind == 2 && (sub == 6 || sub == 7 || sub == 8 || sub == 11)) || (kind == 3 && sub == 6);
  if (!allowed) status = -1;
}

void FUNAEX(std::span<const std::string> args, std::string& name, std::string& second, int& kind, int& sub,
            int& status) {
  const int n = static_cast<int>(args.size());
  if (n < 1 || n > 5) {
    status = -2;
    return;
  }
  kind = 60;
  sub = 1;
  name = args[0];
  second.clear();
  status = 0;
  if (n == 1) return;
  std::string word;
  FUNNSP(args[1], word, second);
  int k = dataset_word(word, kind, sub);
  if (k == 31) k = dataset_word("-MERO", kind, sub);
  if (k < 1 || k == 33) {
    status = 2;
    return;
  }
  int st = 0;
  FUNSCK(kind, sub, second, st);
  if (st != 0) {
    status = 2;
    return;
  }
  if (kind == 21 || kind == 13) {
    FUNNSP(args[0], name, second);
  } else if (kind == 25) {
    if (vokstorm_path(args[0]).empty()) name.clear();
  } else if (kind >= 2 && kind <= 4) {
    const std::string path = vokstorm_path(args[0]);
    if (!path.empty()) {
      if (is_coverage(path)) kind += 24;
    } else {
      std::string first, rest;
      FUNNSP(args[0], first, rest);
      if (!rest.empty() && library_exists(first)) kind += 20;
    }
    return;
  }
  if (k == 34) {  // -VSDBMSTABLE
    if (n != 4) {
      status = -2;
      return;
    }
    name = args[2] + "@" + args[3] + "@" + args[0];
  } else if (kind == 16) {
    if (n == 4) {
      status = -2;
      return;
    }
    if (vokstorm_path(args[0]).empty()) sub = 14;
    if (n == 3) second = args[2];
    if (n == 5) {
      name = args[3] + "@" + args[4] + "@" + args[0];
      second = args[2];
      sub = 15;
    }
  } else if (kind == 17) {
    if (n > 3) {
      status = -2;
      return;
    }
    if (n == 3) {
      int k3 = 0, s3 = 0;
      if (dataset_word(args[2], k3, s3) < 1 || (k3 != 14 && k3 != 15 && k3 != 21 && k3 != 25)) {
        status = 3;
        return;
      }
      sub = k3 == 21 ? 25 : k3;
    }
  } else if (n > 2) {
    status = -2;
  }
}

void FUNEXI(vm::CFStr name_in, vm::CFStr second_in, const int& kind, const int& sub, int& exists) {
  exists = 0;
  const std::string name = trim_copy(name_in.view());
  const std::string second = trim_copy(second_in.view());
  if (name.empty()) return;
  bool yes = false;
  switch (kind) {
    case 1:
    case 21:
    case 25: {
      if (sub < 1 || sub > 3) invalid_codes(kind, sub);
      const std::string cov = coverage_path(kind, name, second);
      if (!is_coverage(cov)) break;
      if (sub == 1) yes = true;
      else if (sub == 2)
        yes = vm::base::is_file(vm::base::aname(cov, 21)) && vm::base::is_file(vm::base::aname(cov, 29));
      else yes = vm::base::is_file(vm::base::aname(cov, 43));
      break;
    }
    case 2:
    case 3:
    case 22:
    case 23:
    case 26:
    case 27: {
      if (sub < 1 || sub > 11 || sub == 10) invalid_codes(kind, sub);
      const std::string cov = coverage_path(kind, name, second);
      const bool annotation = kind == 3 || kind == 23 || kind == 27;
      yes = feature_class(cov, sub, second, annotation ? 1 : 2);
      break;
    }
    case 4:
    case 24:
    case 28: {
      if (sub != 4 && sub != 5) invalid_codes(kind, sub);
      const std::string cov = coverage_path(kind, name, second);
      yes = is_coverage(cov) && vm::CFCEXI(cov, 2, "") == 2 && vm::CFCEXI(cov, sub == 4 ? 3 : 1, "") == 2;
      break;
    }
    case 10: yes = library_exists(name); break;
    case 11: {
      std::string tile;
      int st = 0;
      FUNLNM(name, second, 2, tile, st);
      yes = st == 0;
      break;
    }
    case 12:
    case 13: {
      char location[vm::kPathWidth], node[64];
      int st = 0;
      vok::DATABASE_DEF_F(vm::base::lower(name), location, node, st);
      const std::string loc = vm::CFStr(location).str();
      // The status is the definition's number; -999 when there is none.
      if (st == -999 || !dir_exists(loc)) break;
      if (kind == 12) {
        yes = true;
        break;
      }
      char dir[vm::kPathWidth];
      vm::EJOIN(loc, second, dir, st);
      yes = st == 0 && !second.empty() && dir_exists(vm::CFStr(dir).trimmed()) &&
            holds_vok_mero_dir(vm::CFStr(dir).trimmed());
      break;
    }
    case 14: {
      char dir[vm::kPathWidth], user[8], table[32];
      if (vm::VS_MERPTH_F(name, dir, user, table) < 0) break;
      const int e = vm::MEREXF(table, dir, user);
      yes = e != 0 && e != -1;
      break;
    }
    case 15: {
      std::string a, b, c;
      yes = three_parts(name, a, b, c) && library_answer(19, "DBMSTABLE", a, b, c, " ");
      break;
    }
    case 16: {
      const bool version = !second.empty() && second != "#";
      const std::string v = version ? second : std::string(" ");
      const std::string available = version ? "AVAILABLE" : " ";
      if (sub == 25) {
        yes = library_answer(15, std::string_view("LAYER"), name, available, v, " ");
      } else if (sub == 14) {
        yes = library_answer(15, std::string_view("MEROTABLE"), name, available, v, " ");
      } else if (sub == 15) {
        std::string a, b, c;
        yes = three_parts(name, a, b, c) && library_answer(15, std::string_view("DBMSTABLE"), a, b, c, available);
      }
      break;
    }
    case 17: {
      void* handle = nullptr;
      int found = 0;
      vok::DSRV_DATABASE_FIND_F(name, 0, handle, found);
      yes = false;  // the dataset server finds nothing in these programs
      break;
    }
    case 18: yes = library_answer(16, name, " ", " ", " ", " "); break;
    case 19: yes = layer_feature_class(name) != 0; break;
    case 30: {
      int flag = 0;
      vok::TINEXI(name, flag);
      yes = flag != 0;
      break;
    }
    case 40:
      if (sub != 1 && sub != 2) invalid_codes(kind, sub);
      yes = vok::CLYEXI(name) != 0;
      if (yes && sub == 2) yes = vm::base::is_file(name + "/vat.adf");
      break;
    case 50: {
      char dir[vm::kPathWidth], user[8], table[32];
      int st = 0;
      vm::MERPTH(name, dir, user, table, st);
      if (st != 0) break;
      const int e = vm::MEREXF(table, dir, user);
      yes = e != 0 && e != -1;
      break;
    }
    case 60:
      if (sub == 1) yes = vm::base::is_file(vm::base::aname(name, -17));
      else if (sub == 2) yes = vm::base::is_dir(vm::base::aname(name, 0));
      else if (sub == 3)
        yes = vm::base::is_dir(vm::base::aname(name, 0)) && holds_vok_mero_dir(vm::base::aname(name, 0));
      else invalid_codes(kind, sub);
      break;
    case 70: yes = vok::STKEXI(name) != 0; break;
    case 80: {
      if (sub == 0) {
        int r = 0;
        // A file is tested by its extension, a directory as a grid or stack.
        vok::IS_IMAGE_FILE_F(name, dir_exists(name) ? 0 : 1, r);
        yes = r != 0;
      } else {
        std::string full;
        int type = 0;
        const int id = vok::img_identify(name.c_str(), full, type);
        yes = id >= 0 && (sub == 1 || type == sub - 1);
      }
      break;
    }
    default: invalid_codes(kind, sub);
  }
  exists = yes ? 1 : 0;
}

}  // namespace zep
