// The chooser list and its popup, the sort of the list, the directory
// listers and the FILELIST and LISTFILE functions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/scratch.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/mero.hpp"
#include "zep/choosers.hpp"
#include "zep/records.hpp"
#include "zep/smgsys.hpp"
#include "functions.hpp"
#include "zep/workers.hpp"
#include "choosers_internal.hpp"

namespace zep {

Funget funget;

namespace {

std::vector<std::string>& script() {
  static std::vector<std::string> s;
  return s;
}
std::size_t& script_next() {
  static std::size_t n = 0;
  return n;
}
bool& scripted() {
  static bool on = false;
  return on;
}

// The kind words of FILELIST and LISTFILE, 17 characters each.
constexpr KindWord kKinds[] = {
    {"-COVERAGE", 1, 1},
    {"-LIBRARY", 10, 1},
    {"-TILE", 11, 1},
    {"-LAYER", 21, 1},
    {"-VSDATABASE", 12, 1},
    {"-VSLIBRARY", 13, 1},
    {"-VSLAYER", 25, 1},
    {"-TIN", 30, 1},
    {"-GRID", 40, 1},
    {"-VAT", 40, 2},
    {"-MERO", 50, 1},
    {"-MEROTABLE", 50, 1},
    {"-FILE", 60, 1},
    {"-DIRECTORY", 60, 2},
    {"-WORKSPACE", 60, 3},
    {"-STACK", 70, 1},
    {"-IMAGE", 80, 1},
    {"-VSMEROTABLE", 14, 1},
    {"-VSHISTORICALVIEW", 17, 1},
    {"-VSHVIEW", 17, 1},
};

// The feature-class words of the listings, 12 characters each.
constexpr KindWord kClasses[] = {
    {"-ALL", 1, 1},  {"-ADDRESS", 1, 3}, {"-POINT", 2, 1},   {"-LINE", 2, 2},    {"-POLYGON", 2, 3},
    {"-NODE", 2, 4}, {"-TIC", 2, 5},     {"-TAT", 2, 6},     {"-SECTION", 2, 7}, {"-ROUTE", 2, 8},
    {"-ARC", 2, 2},  {"-REGION", 2, 11}, {"-NETWORK", 4, 4}, {"-LINK", 4, 5},    {"-ANNOTATIONS", 3, 6},
};

// The class word after the kind word of a listing, for ARGS[at] (from 0).
// False when it is not one (STATUS then says why, for FILELIST).
bool class_word(std::span<const std::string> args, std::size_t at, ListArgs& a, int& status) {
  const std::string& arg = args[at];
  const int pos = static_cast<int>(at) + 1;
  if (a.kind == 1 || a.kind == 21 || a.kind == 25) {
    std::string word, subclass;
    FUNNSP(arg, word, subclass);
    int kind = 0, sub = 0;
    if (find_kind_word(word, kClasses, 12, kind, sub) < 1) {
      status = pos;
      return false;
    }
    if (a.kind == 1) {
      a.kind = kind;
      a.sub = sub;
    } else {
      if (kind == 1 && sub == 3) {
        status = pos;
        return false;
      }
      a.kind = kind + a.kind - 1;
      a.sub = sub;
    }
    int st = 0;
    FUNSCK(a.kind, a.sub, subclass, st);
    if (st != 0) {
      status = pos;
      return false;
    }
    a.second = subclass;
    return true;
  }
  if (a.kind == 17) {
    int kind = 0, sub = 0;
    if (dataset_word(arg, kind, sub) >= 1) {
      a.sub = (kind == 14 || kind == 30) ? 14 : kind == 15 ? 15 : (kind == 21 || kind == 25) ? 25 : 1;
    }
    return true;
  }
  if (a.kind == 13) return true;
  status = pos;
  return false;
}

// The directory of a listing with -FULL, and the lister's run.
struct Listing {
  std::string dir;
  bool dir_known = false;
  int status = 0;
};

Listing run_lister(const ListArgs& a) {
  Listing l;
  int count = 0, width = 0;
  const std::string spec = trim_copy(a.spec);
  switch (a.kind) {
    case 50:
    case 60:
      FUNLFL(spec, a.kind, a.sub, 0, count, width, l.status);
      if (a.kind == 60) {
        l.dir = spec == "*" ? vm::base::aname(".", 0) : dir_part(vm::base::aname(spec, -17));
        l.dir_known = true;
      }
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 30:
    case 40:
    case 70:
    case 80: {
      std::string dir, pattern;
      listing_place(spec, dir, pattern);
      FUNLCV(dir, pattern, a.second, a.kind, a.sub, count, width, l.status);
      l.dir = dir;
      l.dir_known = true;
      break;
    }
    case 10:
    case 11: FUNLLB(spec, a.kind, count, width, l.status); break;
    case 21:
    case 22:
    case 23:
    case 24: FUNLLY(spec, a.second, a.kind, a.sub, count, width, l.status); break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 17:
    case 18: {
      std::string name = spec, second = a.second;
      if (a.kind == 13) FUNNSP(spec, name, second);
      if (a.kind == 17) second = spec;
      FUNLDB(name, second, a.kind, a.sub, count, width, l.status);
      break;
    }
    case 25:
    case 26:
    case 27:
    case 28: FUNLAL(spec, a.second, a.kind, a.sub, count, width, l.status); break;
    default: vm::MESRTN("FUNLIS"); vm::FATAL("Invalid CODE (FUNLIS)");
  }
  return l;
}

// The lines of a listing, as FILELIST and LISTFILE write them.
std::vector<std::string> listing_lines(const ListArgs& a, const Listing& l, int entry_width) {
  std::vector<std::string> lines;
  std::string mero_dir, mero_user;
  if (a.full && a.kind == 50) {
    std::string pattern;
    split_mero_pattern(trim_copy(a.spec), mero_dir, mero_user, pattern);
    mero_dir = trim_copy(a.spec).empty() ? std::string(" ") : vm::base::aname(mero_dir.empty() ? "." : mero_dir, 0);
  }
  for (int k = 1; k <= funget.count; ++k) {
    const std::string e = chooser_entry(k, entry_width);
    std::string line;
    if (a.full && a.kind == 50) {
      line = vm::base::lower(mero_dir + "!" + mero_user + "!" + e);
    } else if (a.full && l.dir_known) {
      char joined[vm::kPathWidth];
      int st = 0;
      vm::EJOIN(l.dir, e, joined, st);
      line = vm::base::lower(st == 0 ? vm::CFStr(joined).str() : e);
    } else {
      line = a.kind == 50 ? vm::base::upper(e) : vm::base::lower(e);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// FILELIST and LISTFILE after their parsers: the list written to the file
// or joined into the value.
void list_to_value(const ListArgs& a, int entry_width, bool to_file, std::string& value, int& status) {
  status = 0;
  value.clear();
  const Listing l = run_lister(a);
  if (l.status == -11) {
    value = "-2";
    return;
  }
  if (l.status != 0) {
    status = 1;
    return;
  }
  int st = 0;
  FUNSORTLIST(st);
  const std::vector<std::string> lines = listing_lines(a, l, entry_width);
  lines_to_value(lines, ',', to_file ? a.file : std::string(), value, status);
}

}  // namespace

// ---- the list and its popup ---------------------------------------------------------

void lines_to_value(const std::vector<std::string>& lines, char sep, std::string_view file, std::string& value,
                    int& status) {
  status = 0;
  value.clear();
  if (trim_copy(file).empty()) {
    for (const std::string& line : lines) {
      if (value.size() + (value.empty() ? 0 : 1) + line.size() > 1024) {
        status = -1;
        value.clear();
        return;
      }
      if (!value.empty()) value += sep;
      value += line;
    }
    return;
  }
  const std::string path = vm::base::aname(trim_copy(file), -17);
  std::remove(path.c_str());
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
  if (!f) {
    value = "-1";
    return;
  }
  for (const std::string& line : lines) std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
  value = std::to_string(lines.size());
}

void chooser_list_reset() {
  funget.count = 0;
  funget.width = 0;
}

void chooser_list_add(std::string_view entry) {
  std::string_view e = entry.substr(0, std::min<std::size_t>(entry.size(), 256));
  while (!e.empty() && e.back() == ' ') e.remove_suffix(1);
  funget.count += 1;
  zep_strlist_put(e, funget.count);
  funget.width = std::max(funget.width, static_cast<int>(e.size()));
}

std::string chooser_entry(int k, int width) {
  char e[256];
  zep_strlist_get(e, k);
  std::string_view v(e, static_cast<std::size_t>(std::clamp(width, 0, 256)));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return std::string(v);
}

void set_popup_script(std::vector<std::string> picks) {
  script() = std::move(picks);
  script_next() = 0;
  scripted() = true;
}

void clear_popup_script() {
  script().clear();
  script_next() = 0;
  scripted() = false;
}

bool popup_scripted() { return scripted(); }

void SMGPOP(int count, int width, int flags, const PopupPosition& position, std::string_view prompt, int& pick) {
  (void)width;
  pick = kPickCancel;
  if (smgsys.display_class == 2) {
    SM2POP(count, flags, position, prompt, pick);
    return;
  }
  if (smgsys.display_class != 1) {
    vm::MESRTN("SMGPOP");
    vm::MESINT(smgsys.display_class);
    vm::FATAL("Invalid DCLASS %1%");
  }
  if (!scripted()) return;
  std::vector<std::string> shown;
  if (flags & kFlagOther) shown.emplace_back("_other_");
  if (flags & kFlagNone) shown.emplace_back("_none_");
  for (int k = 1; k <= count; ++k) shown.push_back(chooser_entry(k, 80));
  std::string line = "popup: ";
  if (count == 0 && !(flags & kFlagOther)) {
    line += "Nothing to select";
    pick = kPickNone;
  } else {
    for (std::size_t k = 0; k < shown.size(); ++k) line += (k ? "," : "") + shown[k];
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (count == 0 && !(flags & kFlagOther)) return;
  if (script_next() >= script().size()) return;
  const std::string p = script()[script_next()++];
  if (p == "o" || p == "O") pick = kPickOther;
  else if (p == "c" || p == "C") pick = kPickCancel;
  else {
    char* end = nullptr;
    const long v = std::strtol(p.c_str(), &end, 10);
    pick = (!p.empty() && *end == '\0' && v >= 0 && v <= count) ? static_cast<int>(v) : kPickCancel;
  }
}

int sort_in_work_area(int length, const vm::SortRead& read, const vm::SortCompare& compare, const vm::SortWrite& write,
                      int per_pass) {
  constexpr int kWork = 32000;
  if (length < 1 || 2 * length >= kWork) return -1;
  std::vector<std::int32_t> work(kWork);
  const int fits = (kWork - 2 * length) / (length + 1);
  const int pass = per_pass > 0 ? std::min(per_pass, fits) : fits;
  std::int32_t* const pointers = work.data() + 2 * length;
  int count = 0, status = 0;
  vm::SRTFIL(length, pass, pointers, pointers + pass, work.data(), work.data() + length, read, compare, write, count,
             status);
  return status;
}

void pack_text(std::string_view text, int width, std::int32_t* record) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  char* bytes = reinterpret_cast<char*>(record);
  const std::size_t n = std::min(text.size(), w);
  std::copy_n(text.data(), n, bytes);
  std::fill(bytes + n, bytes + w, ' ');
}

std::string unpack_text(const std::int32_t* record, int width) {
  return std::string(reinterpret_cast<const char*>(record), static_cast<std::size_t>(std::max(width, 0)));
}

int sort_string_list(int length, int read_width, bool drop_duplicates) {
  const int n = funget.count;
  funget.cursor = 0;
  const int sorted = sort_in_work_area(
      length,
      [&](const int&, std::int32_t* record, int& end) {
        end = funget.cursor >= n;
        if (end) {
          funget.cursor = 0;
          return;
        }
        pack_text(chooser_entry(++funget.cursor, read_width), length, record);
      },
      [length](const std::int32_t* a, const std::int32_t* b) {
        return vm::CHRCOL(unpack_text(a, length), unpack_text(b, length));
      },
      [&](const int&, const std::int32_t* record) {
        std::string e = unpack_text(record, length);
        e.erase(e.find_last_not_of(' ') + 1);
        // An entry equal to the one stored before it overwrites it.
        if (drop_duplicates && funget.cursor > 0 && chooser_entry(funget.cursor, 80) == e) return;
        funget.cursor += 1;
        zep_strlist_put(e, funget.cursor);
      });
  funget.count = funget.cursor;
  funget.cursor = 0;
  return sorted;
}

void FUNSORTLIST(int& status) {
  status = 0;
  if (funget.count < 2) return;
  // A record of w words holds the w characters of an entry.
  if (sort_string_list(std::clamp(funget.width, 1, 80), 80, true) != 0) status = -1;
}

// ---- directory listers -------------------------------------------------------------

void FUNLCV(std::string_view dir_in, std::string_view pattern, std::string_view second, int kind, int sub, int& count,
            int& width, int& status) {
  chooser_list_reset();
  count = width = 0;
  status = 0;
  const std::string dir = trim_copy(dir_in);
  const bool is_dir = vm::base::is_dir(dir);
  int ws = 0;
  vm::WRKEXI(dir, ws);
  if (kind == 30 || kind == 80) {
    if (!is_dir) {
      vm::NONFTL("Directory does not exist");
      status = -14;
      return;
    }
  } else if (ws == 0) {
    if (!is_dir) {
      vm::NONFTL("Directory does not exist");
      status = -14;
    }
    return;
  }
  int ch = 0, st = 0;
  vm::DOPEN(dir, ch, st);
  if (st != 0) {
    vm::NONFTL("Error opening directory");
    status = -12;
    return;
  }
  const std::string pat = trim_copy(pattern).empty() ? std::string("*") : trim_copy(pattern);
  for (;;) {
    char name[256];
    int type = 0;
    vm::DENTSC(ch, name, type, st);
    if (st == -1) break;
    if (st != 0) {
      vm::DCLOSE(ch);
      vm::NONFTL("Error reading directory entry");
      status = -13;
      return;
    }
    if (!(type == vm::kEntryDir || (kind == 80 && type == vm::kEntryFile))) continue;
    const std::string e = vm::CFStr(name).str();
    if (vm::chrmwdC(e.c_str(), pat.c_str()) != 0) continue;
    int exists = 0;
    FUNEXI(join_path(dir, e), second, kind, sub, exists);
    if (exists) chooser_list_add(e);
  }
  vm::DCLOSE(ch);
  count = funget.count;
  width = funget.width;
}

void FUNLFI(std::string_view pattern, std::string_view dir_in, int type, int name_mode, int& count, int& width,
            int& status) {
  status = 0;
  if (type == 4) {
    int n = funget.count;
    zep_strlist_drives(n);
    for (int k = funget.count + 1; k <= n; ++k) funget.width = std::max(funget.width, 3);
    funget.count = n;
    count = funget.count;
    width = funget.width;
    return;
  }
  const std::string dir = trim_copy(dir_in).empty() ? vm::base::aname(".", 0) : trim_copy(dir_in);
  if (!vm::base::is_dir(dir)) {
    status = -14;
    return;
  }
  int ch = 0, st = 0;
  vm::DOPEN(dir, ch, st);
  if (st != 0) {
    status = -12;
    return;
  }
  const std::string pat = trim_copy(pattern).empty() ? std::string("*") : trim_copy(pattern);
  for (;;) {
    char name[256];
    int kind = 0;
    vm::DENTSC(ch, name, kind, st);
    if (st == -1) break;
    if (st != 0) {
      status = -13;
      break;
    }
    if (type == 1 ? kind != vm::kEntryFile : kind != vm::kEntryDir) continue;
    std::string e = vm::CFStr(name).str();
    if (vm::chrmwdC(e.c_str(), pat.c_str()) != 0) continue;
    if (type == 3) {
      int exists = 0;
      FUNEXI(join_path(dir, e), " ", 60, 3, exists);
      if (!exists) continue;
    }
    if (name_mode == 1) e = stem_of(e);
    chooser_list_add(e);
  }
  vm::DCLOSE(ch);
  count = funget.count;
  width = funget.width;
}

void FUNLIN(std::string_view dir, std::string_view user, std::string_view pattern, int name_mode, int& count,
            int& width, int& status) {
  status = 0;
  char dirfile[vm::kPathWidth];
  int st = 0, unit = 0;
  vm::MERBD0(trim_copy(dir), trim_copy(user).empty() ? std::string("VOK") : trim_copy(user), dirfile, st);
  if (st == 0) vm::MEROD0(vm::CFStr(dirfile).trimmed(), 1, unit, st);
  if (st != 0) {
    vm::NONFTL("Error opening MERO directory");
    status = -12;
    return;
  }
  const std::string pat = trim_copy(pattern).empty() ? std::string("*") : trim_copy(pattern);
  for (int n = 1;; ++n) {
    char rec[vm::feat::kDirRecord];
    vm::IRDDIR(unit, n, rec, st);
    if (st != 0) break;
    if (vm::feat::dir_record_free(rec)) continue;
    std::string name(vm::feat::dir_record_name(rec));
    if (vm::chrmwdC(name.c_str(), pat.c_str()) != 0) continue;
    if (name_mode == 1) name = stem_of(name);
    chooser_list_add(name);
  }
  vm::ICLOSE(unit);
  count = funget.count;
  width = funget.width;
}

void FUNLFL(std::string_view place_in, int kind, int sub, int noext, int& count, int& width, int& status) {
  chooser_list_reset();
  count = width = 0;
  std::string place = trim_copy(place_in);
  if (place.empty()) place = "*";
  if (kind == 50) {
    std::string dir, user, pattern;
    split_mero_pattern(place, dir, user, pattern);
    FUNLIN(vm::base::aname(dir.empty() ? "." : dir, 0), user, pattern, noext, count, width, status);
    return;
  }
  const std::string full = vm::base::aname(place, -17);
  FUNLFI(file_part(full), dir_part(full), sub, noext, count, width, status);
}

// ---- FILELIST and LISTFILE ----------------------------------------------------------

void FUNAFS(std::span<const std::string> args, ListArgs& a, int& status) {
  status = 0;
  a = ListArgs{};
  const std::size_t n = args.size();
  if (n < 3 || n > 5) {
    status = -2;
    return;
  }
  a.spec = args[0];
  a.file = args[1];
  std::size_t at = 2;
  if (vm::FNDLST(args[2], "-FULL", 5, 1) == 1) {
    a.full = true;
    at = 3;
    if (n < 4) {
      status = -2;
      return;
    }
  }
  if (find_kind_word(args[at], kKinds, 17, a.kind, a.sub) < 1) {
    status = static_cast<int>(at) + 1;
    return;
  }
  if (a.kind == 17) a.second = a.spec;
  if (at + 2 == n) class_word(args, at + 1, a, status);
}

void FUNALF(std::span<const std::string> args, ListArgs& a, int& status) {
  status = 0;
  a = ListArgs{};
  const std::size_t n = args.size();
  if (n < 2 || n > 5) {
    status = -2;
    return;
  }
  a.spec = args[0];
  if (find_kind_word(args[1], kKinds, 17, a.kind, a.sub) < 1) {
    status = 2;
    return;
  }
  if (a.kind == 17) a.second = a.spec;
  std::size_t at = 2;
  if (at < n && (a.kind == 1 || a.kind == 21 || a.kind == 25 || a.kind == 13 || a.kind == 17) &&
      vm::FNDLST(args[at], "-FULL", 5, 1) != 1) {
    ListArgs trial = a;
    int st = 0;
    std::string token, subclass;
    FUNNSP(args[at], token, subclass);
    int k = 0, s = 0;
    const bool known =
        a.kind == 17 ? dataset_word(args[at], k, s) >= 1 : find_kind_word(token, kClasses, 12, k, s) >= 1;
    if (known && class_word(args, at, trial, st)) {
      a = trial;
      ++at;
    } else if (known && st != 0) {
      status = st;
      return;
    }
  }
  if (at < n && vm::FNDLST(args[at], "-FULL", 5, 1) == 1) {
    a.full = true;
    ++at;
  }
  // Only a single argument left is the output file; more are ignored.
  if (n - at == 1) a.file = args[at];
}

void FUNFLS(const ListArgs& a, std::string& value, int& status) { list_to_value(a, 80, true, value, status); }

void FUNLSF(const ListArgs& a, std::string& value, int& status) {
  list_to_value(a, 256, !trim_copy(a.file).empty(), value, status);
}

}  // namespace zep
