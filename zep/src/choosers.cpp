// The chooser dialogue and the choosers of the GET functions, with the
// listers and validators of files, map libraries, database objects,
// symbols and layers.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/cmdusage.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dataset_names.hpp"
#include "voklib/map_libraries.hpp"
#include "zep/choosers.hpp"
#include "zep/host_graphics.hpp"
#include "zep/smgsys.hpp"
#include "functions.hpp"
#include "zep/workers.hpp"
#include "choosers_internal.hpp"

namespace zep {
namespace {

// What differs between the choosers in the common dialogue.
struct Dialogue {
  int flags = 0;
  PopupPosition position{};
  std::string prompt;  // the prompt argument as given
  int min_width = 7, max_width = 80;
  int typed_width = 128;
  std::string default_prompt;
  std::string invalid;
  bool invalid_is_error = false;
  bool typed_entry = true;
  // A typed value: true (and the value changed to the answer) when valid.
  std::function<bool(std::string&)> validate;
  // The answer of pick K: a status (0 with the answer).
  std::function<int(int, std::string&)> take;
  // A chooser of its own in place of the list's popup: the pick for the
  // title (the unquoted prompt); no list is made or sorted then.
  std::function<int(const std::string&)> popup;
};

int run_dialogue(Dialogue& d, std::string& result) {
  result.clear();
  if (d.flags >= 4 && !d.popup) {
    int st = 0;
    FUNSORTLIST(st);
  }
  std::string shown = unquote_text(d.prompt);
  if (shown.size() > 64) shown.resize(64);
  const int width = std::clamp(funget.width, d.min_width, std::max(d.min_width, d.max_width));
  for (;;) {
    funget.pick = kPickCancel;
    if (d.popup) funget.pick = d.popup(shown);
    else SMGPOP(funget.count, width, d.flags, d.position, shown, funget.pick);
    const int pick = funget.pick;
    if (pick == kPickNone || pick == kPickCancel || (pick == kPickOther && !d.typed_entry)) return 0;
    if (pick >= 1) {
      std::string answer;
      const int st = d.take ? d.take(pick, answer) : 0;
      if (st != 0) return st;
      if (answer.size() > 1024) return -1;
      result = answer;
      return 0;
    }
    // Typed entry until a valid value, or a blank answer back to the list.
    const std::string ask = trim_copy(d.prompt).empty() ? d.default_prompt : shown;
    for (;;) {
      char reply[1025];
      int len = 0, st = 0;
      FUNRSP(ask, " ", 1, vm::FStr(reply, d.typed_width), len, st);
      std::string typed =
          st == 0 ? std::string(reply, static_cast<std::size_t>(std::clamp(len, 0, d.typed_width))) : std::string();
      if (trim_copy(typed).empty()) break;
      if (d.validate(typed)) {
        if (typed.size() > 1024) return -1;
        result = typed;
        return 0;
      }
      if (d.invalid_is_error) vm::NONFTL(d.invalid);
      else vm::INFORM(d.invalid);
    }
  }
}

// Pick K answers entry K (of WIDTH characters) as it stands.
std::function<int(int, std::string&)> entry_of(int width) {
  return [width](int k, std::string& answer) {
    answer = chooser_entry(k, width);
    return 0;
  };
}

// The dialogue of a chooser's options: their flags, position and prompt,
// the built-in prompt and message of typed entry, whose values VALIDATOR
// (typed value, options, status) checks; a pick answers its entry.
template <class Options, class Validator>
Dialogue dialogue_for(const Options& o, std::string ask, std::string invalid, Validator validator) {
  Dialogue d;
  d.flags = o.flags;
  d.position = o.position;
  d.prompt = o.prompt;
  d.default_prompt = std::move(ask);
  d.invalid = std::move(invalid);
  d.validate = [&o, validator](std::string& t) {
    int s = 0;
    validator(t, o, s);
    return s == 0;
  };
  d.take = entry_of(128);
  return d;
}

// The decoded texts of items of a table record.
struct ItemReader {
  int ch = 0;
  int reclen = 0;
  std::vector<char> rec;
  bool find(std::string_view item, int (&def)[5]) const {
    int ans = 0;
    vm::MEREX2(ch, item, def, ans);
    return ans != 0;
  }
  std::string text(const int (&def)[5]) const {
    double v = 0;
    char t[321];
    int st = 0;
    vm::MERDEC(rec.data(), reclen, def[0], def[1], def[2], def[3], v, vm::FStr(t, 320), st);
    return st == 0 ? trim_copy(std::string_view(t, 320)) : std::string();
  }
};

struct TableChannel {
  int ch = 0;
  ~TableChannel() {
    if (ch > 0) vm::MERCLS(ch);
  }
};

// The dataset built-in prompts and messages by kind and sub-code.
void dataset_texts(int kind, int sub, std::string& prompt, std::string& message) {
  struct Row {
    int kind, sub;
    const char* prompt;
    const char* message;
  };
  static constexpr Row kRows[] = {
      {1, 1, "Enter a cover name", "Invalid cover."},
      {1, 3, "Enter an address cover", "Invalid addres cover"},
      {2, 1, "Enter a point cover name", "Invalid point cover."},
      {2, 2, "Enter a line cover name", "Invalid line cover."},
      {2, 3, "Enter a polygon cover name", "Invalid polygon cover."},
      {2, 4, "Enter a node cover name", "Invalid node cover."},
      {2, 5, "Enter a cover name", "Invalid cover."},
      {2, 6, "Enter a annotation cover name", "Invalid annotation cover."},
      {3, 6, "Enter a annotation cover name", "Invalid annotation cover."},
      {2, 7, "Enter a section cover name", "Invalid section cover."},
      {2, 8, "Enter a route cover name", "Invalid route cover."},
      {2, 11, "Enter a region cover name", "Invalid region cover."},
      {4, 4, "Enter a network coverage name", "Invalid network coverage."},
      {4, 5, "Enter a link coverage name", "Invalid link coverage."},
  };
  prompt = "Enter a cover name";
  message = "Invalid cover.";
  if (kind == 30) prompt = "Enter a tin name", message = "Invalid tin.";
  else if (kind == 40) prompt = "Enter a real value grid name", message = "Invalid real value grid.";
  else if (kind == 70) prompt = "Enter a stack name", message = "Invalid stack.";
  else if (kind == 80) prompt = "Enter an image name", message = "Invalid image name.";
  else
    for (const Row& r : kRows)
      if (r.kind == kind && r.sub == sub) prompt = r.prompt, message = r.message;
}

std::string full_lower(const std::string& path) { return vm::base::lower(vm::base::aname(path, -5)); }

// The directory of a library's tables and the library's location.
bool library_location(std::string_view library, std::string& location) {
  char loc[vm::kPathWidth];
  int st = 0;
  vok::LDREAD(vm::base::upper(trim_copy(library)).substr(0, 32), loc, st);
  location = vm::CFStr(loc).str();
  return st == 0;
}

// Every row of a library's tile index with a location: its tile name.
bool tile_names(const std::string& location, std::vector<std::string>& tiles) {
  int ch = 0, records = 0, descriptor = 0, st = 0;
  vok::MLOPEN(location, 1, ch, records, descriptor, st);
  if (st != 0) return false;
  TableChannel guard{ch};
  ItemReader r{ch, vm::MERINF(ch, 2), {}};
  r.rec.resize(static_cast<std::size_t>(std::max(r.reclen, 1)) + 4);
  int tdef[5] = {}, ldef[5] = {};
  if (!r.find("TILE-NAME", tdef) || !r.find("LOCATION", ldef)) return true;
  for (int k = 2; k <= records; ++k) {
    vm::MERGET(ch, k, r.rec.data(), st);
    if (st != 0 || r.text(ldef).empty()) continue;
    tiles.push_back(vm::base::upper(r.text(tdef)));
  }
  return true;
}

// The layers of a layer list at LOCATION: name and coverage.
bool layer_rows(const std::string& location, std::vector<std::pair<std::string, std::string>>& rows) {
  int ch = 0, records = 0, descriptor = 0, st = 0;
  vok::MLOPEN(location, 2, ch, records, descriptor, st);
  if (st != 0) return false;
  TableChannel guard{ch};
  ItemReader r{ch, vm::MERINF(ch, 2), {}};
  r.rec.resize(static_cast<std::size_t>(std::max(r.reclen, 1)) + 4);
  int ndef[5] = {}, cdef[5] = {};
  if (!r.find("NAME", ndef) || !r.find("COVERAGE", cdef)) return true;
  for (int k = 1; k <= records; ++k) {
    vm::MERGET(ch, k, r.rec.data(), st);
    if (st != 0) continue;
    rows.emplace_back(r.text(ndef).substr(0, 16), r.text(cdef).substr(0, 32));
  }
  return true;
}

std::string layer_coverage(const std::string& location, const std::string& coverage) {
  char full[vm::kPathWidth];
  int st = 0;
  vm::MLNAME(location, coverage, 0, full, st);
  return st == 0 ? vm::CFStr(full).str() : std::string();
}

// The layer of a scan of the layer list at LOCATION: its coverage.
bool scan_layer(const std::string& location, std::string_view name, std::string& coverage) {
  const std::string want = vm::base::upper(trim_copy(name)).substr(0, 16);
  const std::array<vm::CFStr, 1> names = {vm::CFStr(want)};
  int st = 0;
  vok::MLLSTA(location, names, st);
  if (st != 0) return false;
  char layer[16], cov[32];
  int flags = 0;
  vok::MLLNXT(layer, cov, flags, st);
  vok::MLLEND();
  coverage = vm::CFStr(cov, 32).str();
  return st == 0;
}

int coverage_exists(const std::string& cov, std::string_view subclass, int kind, int sub) {
  int exists = 0;
  FUNEXI(cov, subclass, kind, sub, exists);
  return exists;
}

void status_of_list(int st, int& status) { status = st == 0 ? 0 : st == -14 ? 1 : 98; }

}  // namespace

// ---- dataset choosers -------------------------------------------------------------------

void FUNVCV(std::string& typed, const DatasetOptions& o, int& status) {
  const std::string t = trim_copy(typed);
  const std::string name = (!trim_copy(o.place).empty() && dir_part(t).empty()) ? join_path(o.place, t) : t;
  int exists = 0;
  FUNEXI(name, o.subclass, o.kind, o.sub, exists);
  if (!exists) {
    status = -1;
    return;
  }
  typed = full_lower(name);
  status = 0;
}

void FUNVTN(std::string& typed, const DatasetOptions& o, int& status) {
  const std::string name = join_path(o.place, trim_copy(typed));
  int exists = 0;
  FUNEXI(name, " ", 30, 1, exists);
  status = exists ? 0 : -1;
  if (exists) typed = vm::base::upper(name);
}

void FUNCOV(const DatasetOptions& o, std::string& result, int& status) {
  result.clear();
  if (trim_copy(o.place).empty()) {
    status = 1;
    return;
  }
  int count = 0, width = 0, st = 0;
  FUNLCV(o.place, o.pattern, o.subclass, o.kind, o.sub, count, width, st);
  if (st != 0) {
    status_of_list(st, status);
    return;
  }
  std::string ask, invalid;
  dataset_texts(o.kind, o.sub, ask, invalid);
  Dialogue d = dialogue_for(o, ask, invalid, FUNVCV);
  d.take = [&](int k, std::string& answer) {
    answer = full_lower(join_path(o.place, chooser_entry(k, 128)));
    return 0;
  };
  status = run_dialogue(d, result);
}

// ---- items and unique values ----------------------------------------------------------------

void FUNITM(const ItemOptions& o, std::string& result, int& status) {
  result.clear();
  int count = 0, ordinary = 0, width = 0, st = 0;
  FUNLIT(o, count, ordinary, width, st);
  if (st == -11 || st == -12) {
    status = 1;
    return;
  }
  if (st != 0) {
    status = 98;
    return;
  }
  Dialogue d = dialogue_for(o, "Enter item", "Invalid item", FUNVIT);
  status = run_dialogue(d, result);
}

void FUNUNI(const UniqueOptions& o, std::string& result, int& status) {
  result.clear();
  if (trim_copy(o.name).empty()) {
    status = 1;
    return;
  }
  if (trim_copy(o.item).empty()) {
    status = 3;
    return;
  }
  int count = 0, width = 0, st = 0;
  FUNLUI(o.name, o.subclass, o.kind, o.sub, o.item, count, width, st);
  if (st != 0) {
    status = st == -11 ? 98 : st;
    return;
  }
  // The item's type decides whether the answer is left-justified.
  int type = 0;
  {
    int ch = 0, s = 0;
    FUNOTB(o.name, o.subclass, o.kind, o.sub, ch, s);
    TableChannel guard{ch};
    int def[5] = {}, ans = 0;
    if (s == 0) vm::MEREX2(ch, vm::base::upper(trim_copy(o.item)), def, ans);
    type = def[2];
  }
  Dialogue d = dialogue_for(o, "Enter item value ", "Invalid item value", FUNVUN);
  d.max_width = 1 << 20;
  d.typed_width = 80;
  d.invalid_is_error = true;
  d.take = [type](int k, std::string& answer) {
    answer = chooser_entry(k, 80);
    if (type != vm::feat::kChar) answer = trim_copy(answer);
    return 0;
  };
  status = run_dialogue(d, result);
}

// ---- files ----------------------------------------------------------------------------------

void FUNVFL(std::string& typed, const FileOptions& o, int& status) {
  status = -1;
  const std::string t = trim_copy(typed);
  const std::string place = trim_copy(o.place).empty() ? std::string("*") : trim_copy(o.place);
  if (o.kind == 60) {
    if (o.sub == 4) {
      status = 0;
      return;
    }
    std::string candidate = join_path(dir_part(trim_copy(o.place)), t);
    if (o.noext) {
      const std::string full = vm::base::aname(place, -17);
      const std::string dir = dir_part(full);
      std::string ext = file_part(full);
      const auto dot = ext.rfind('.');
      ext = dot == std::string::npos ? std::string(".*") : vm::base::lower(ext.substr(dot));
      const std::string want = vm::base::lower(stem_of(file_part(t)));
      const std::string wild = want + ext;
      int ch = 0, st = 0;
      vm::DOPEN(dir, ch, st);
      if (st != 0) return;
      std::string found;
      for (;;) {
        char name[256];
        int kind = 0;
        vm::DENTSC(ch, name, kind, st);
        if (st != 0) break;
        const bool sort_ok = o.sub == 3 ? kind != vm::kEntryFile : kind == o.sub;
        const std::string e = vm::CFStr(name).str().substr(0, 32);
        if (sort_ok && (e == want || vm::chrmwdC(e.c_str(), wild.c_str()) == 0)) {
          found = e;
          break;
        }
      }
      vm::DCLOSE(ch);
      if (found.empty()) return;
      candidate = join_path(dir_part(trim_copy(o.place)), found);
    }
    const std::string full = vm::base::aname(candidate, -17);
    bool exists = false;
    if (o.sub == 1) exists = vm::base::is_file(full);
    else if (o.sub == 2) exists = vm::base::is_dir(full);
    else exists = coverage_exists(full, " ", 60, 3) != 0;
    if (!exists) return;
    typed = vm::base::lower(vm::base::aname(candidate, o.sub == 1 ? -17 : 0));
    status = 0;
    return;
  }
  // MERO tables.
  std::string pdir, puser, ptable;
  split_mero_pattern(place, pdir, puser, ptable);
  if (o.noext) {
    const std::string dir = vm::base::aname(pdir.empty() ? "." : pdir, 0);
    const std::string want = vm::base::upper(t);
    const std::string wild = want + ".*";
    char dirfile[vm::kPathWidth];
    int st = 0, unit = 0;
    vm::MERBD0(dir, puser, dirfile, st);
    if (st == 0) vm::MEROD0(vm::CFStr(dirfile).trimmed(), 1, unit, st);
    if (st != 0) return;
    std::string found;
    for (int n = 1;; ++n) {
      char rec[vm::feat::kDirRecord];
      vm::IRDDIR(unit, n, rec, st);
      if (st != 0) break;
      if (vm::feat::dir_record_free(rec)) continue;
      const std::string name(vm::feat::dir_record_name(rec));
      if (name == want || vm::chrmwdC(name.c_str(), wild.c_str()) == 0) {
        found = name;
        break;
      }
    }
    vm::ICLOSE(unit);
    if (found.empty()) return;
    typed = vm::base::lower(dir + "!" + puser + "!" + found);
    status = 0;
    return;
  }
  // A VokStorm name is one that names a table of a defined database.
  char vdir[vm::kPathWidth], vuser[8], vtable[32], vpath[vm::kPathWidth];
  int vst = 0;
  vok::DATASET_PATH_F(t, vpath, vst);
  if (vst == 0 && vm::VS_MERPTH_F(t, vdir, vuser, vtable) >= 0) {
    const std::string dir = vm::CFStr(vdir).str(), user = vm::CFStr(vuser, 8).str(),
                      table = vm::CFStr(vtable, 32).str();
    const int e = vm::MEREXF(table, dir, user);
    if (e == 0 || e == -1) return;
    typed = vm::base::lower(t);
    status = 0;
    return;
  }
  std::string dir, user, table;
  split_mero_pattern(t, dir, user, table);
  if (place != "*") dir = pdir, user = puser;
  dir = vm::base::aname(dir.empty() ? "." : dir, 0);
  const int e = vm::MEREXF(table, dir, user);
  if (e == 0 || e == -1) return;
  typed = vm::base::lower(dir + "!" + user + "!" + table);
  status = 0;
}

void FUNFIL(const FileOptions& o, std::string& result, int& status) {
  result.clear();
  int count = 0, width = 0, st = 0;
  FUNLFL(o.place, o.kind, o.sub, o.noext, count, width, st);
  if (st != 0) {
    status_of_list(st, status);
    return;
  }
  static constexpr const char* kPrompts[] = {"Enter file", "Enter directory", "Enter workspace", "Enter mero file"};
  static constexpr const char* kInvalid[] = {"Invalid file", "Invalid directory", "Invalid workspace",
                                             "Invalid MERO file"};
  const int index = o.kind == 60 ? std::clamp(o.sub, 1, 4) : 4;
  Dialogue d =
      dialogue_for(o, kPrompts[index - 1], kInvalid[index - 1], [](std::string& t, const FileOptions& f, int& s) {
        FUNVFL(t, f, s);
        t = vm::base::lower(t);
      });
  d.take = [&](int k, std::string& answer) {
    std::string entry = chooser_entry(k, 256);
    std::string check = entry;
    int s = 0;
    FUNVFL(check, o, s);
    if (s != 0) return s;
    if (o.kind == 50) {
      answer = vm::base::lower(check);
    } else {
      const std::string place = trim_copy(o.place).empty() ? std::string("*") : trim_copy(o.place);
      answer = vm::base::lower(join_path(dir_part(vm::base::aname(place, -17)), entry));
    }
    return 0;
  };
  status = run_dialogue(d, result);
}

// ---- map libraries ----------------------------------------------------------------------------

void FUNLLB(std::string_view name_in, int kind, int& count, int& width, int& status) {
  chooser_list_reset();
  count = width = 0;
  const std::string name = vm::base::upper(trim_copy(name_in));
  if (kind == 10) {
    char dir[vm::kPathWidth];
    int st = 0, ch = 0, nrec = 0, reclen = 0;
    vm::MLNAME("", "", 101, dir, st);
    if (st == 0) vm::MEROPN("LIBRARIES", vm::CFStr(dir).trimmed(), "VOK", 1, ch, nrec, reclen);
    if (ch < 1) {
      vm::NONFTL("Error accessing LIBRARIES");
      status = -12;
      return;
    }
    TableChannel guard{ch};
    ItemReader r{ch, reclen, std::vector<char>(static_cast<std::size_t>(std::max(reclen, 1)) + 4)};
    int ndef[5] = {}, ldef[5] = {};
    const std::string pattern = name.empty() ? std::string("*") : name;
    if (r.find("NAME", ndef) && r.find("LOCATION", ldef)) {
      for (int k = 1; k <= nrec; ++k) {
        vm::MERGET(ch, k, r.rec.data(), st);
        if (st != 0) continue;
        char local[vm::kPathWidth];
        vm::UNIX2WIN(r.text(ldef), local);
        const std::string lib = vm::base::upper(r.text(ndef));
        if (vm::base::is_dir(vm::CFStr(local).trimmed()) && vm::chrmwdC(lib.c_str(), pattern.c_str()) == 0)
          chooser_list_add(lib);
      }
    }
  } else if (kind == 11) {
    std::string location;
    if (!library_location(name, location)) {
      vm::NONFTL("Library does not exist");
      status = -14;
      return;
    }
    std::vector<std::string> tiles;
    if (!tile_names(location, tiles)) {
      vm::NONFTL("Error accessing INDEX.PAT");
      status = -13;
      return;
    }
    for (const std::string& t : tiles) chooser_list_add(t);
  } else {
    vm::MESRTN("FUNLLB");
    vm::FATAL("Invalid CODE (FUNLLB)");
  }
  count = funget.count;
  width = funget.width;
  status = 0;
}

void FUNLLY(std::string_view library, std::string_view subclass, int kind, int sub, int& count, int& width,
            int& status) {
  chooser_list_reset();
  count = width = 0;
  const std::string name = vm::base::upper(trim_copy(library)).substr(0, 32);
  std::string location;
  if (!library_location(name, location)) {
    vm::MESCHR(name);
    vm::NONFTL("Library %1% does not exist");
    status = -12;
    return;
  }
  std::vector<std::pair<std::string, std::string>> rows;
  if (!layer_rows(location, rows)) {
    vm::NONFTL("Cannot open layer file");
    status = -13;
    return;
  }
  for (const auto& [layer, coverage] : rows) {
    if (kind != 21 && !coverage_exists(layer_coverage(location, coverage), subclass, kind - 20, sub)) continue;
    chooser_list_add(vm::base::upper(layer));
  }
  count = funget.count;
  width = funget.width;
  status = 0;
}

void FUNVLB(std::string& typed, const LibraryOptions& o, int& status) {
  const std::string library = vm::base::upper(trim_copy(o.name));
  const std::string t = vm::base::upper(trim_copy(typed));
  bool valid = false;
  if (o.kind == 10) {
    valid = coverage_exists(t, " ", 10, 1) != 0;
  } else if (o.kind == 11) {
    std::string location;
    std::vector<std::string> tiles;
    valid = library_location(library, location) && tile_names(location, tiles) &&
            std::find(tiles.begin(), tiles.end(), t) != tiles.end();
  } else {
    std::string location, coverage;
    valid = library_location(library, location) && scan_layer(location, t, coverage) &&
            (o.kind == 21 || coverage_exists(layer_coverage(location, coverage), o.subclass, o.kind - 20, o.sub));
  }
  status = valid ? 0 : -1;
  if (valid) typed = t;
}

void FUNLIB(const LibraryOptions& o, std::string& result, int& status) {
  result.clear();
  if (o.kind < 10 || o.kind > 24) {
    status = 2;
    return;
  }
  if (trim_copy(o.name).empty() && o.kind != 10) {
    status = 1;
    return;
  }
  int count = 0, width = 0, st = 0;
  if (o.kind <= 11) FUNLLB(o.name, o.kind, count, width, st);
  else FUNLLY(o.name, o.subclass, o.kind, o.sub, count, width, st);
  if (st != 0) {
    status_of_list(st, status);
    return;
  }
  Dialogue d = dialogue_for(o,
                            o.kind == 10   ? "Enter library"
                            : o.kind == 11 ? "Enter tile"
                                           : "Enter layer",
                            o.kind == 10   ? "Invalid library"
                            : o.kind == 11 ? "Invalid tile"
                                           : "Invalid layer",
                            FUNVLB);
  status = run_dialogue(d, result);
}

// ---- database objects ---------------------------------------------------------------------------

void FUNLDB(std::string_view name_in, std::string_view second_in, int kind, int sub, int& count, int& width,
            int& status) {
  chooser_list_reset();
  count = width = 0;
  status = 0;
  // A blank pattern stands for every name.
  const std::string name = trim_copy(name_in).empty() && kind == 12 ? std::string("*") : trim_copy(name_in);
  const std::string second = trim_copy(second_in).empty() && (kind == 13 || kind == 14 || kind == 17)
                                 ? std::string("*")
                                 : trim_copy(second_in);
  char list[4097];
  int st = 0;
  const std::string blank = " ";
  auto ask = [&](int mode, int submode, std::string_view a, std::string_view b, std::string_view c) {
    vok::LIBRARY_LIST_F(mode, submode, a.empty() ? blank : a, b.empty() ? blank : b, c.empty() ? blank : c, blank,
                        blank, blank, 4096, vm::FStr(list, 4096), st);
  };
  vm::FStr(list, 4096).blank();
  switch (kind) {
    case 12: ask(2, 1, name, "", ""); break;
    case 13: ask(4, 2, name, second, ""); break;
    case 14: ask(8, 2, name, second, ""); break;
    case 15: {
      const auto at = name.find('@');
      if (at == std::string::npos || at == 0) return;
      ask(9, 3, name.substr(0, at), name.substr(at + 1), second);
      if (st > 1) st -= 1;
      break;
    }
    case 17:
      if (sub == 25 || sub == 14 || sub == 15)
        ask(13, 2, second, sub == 25 ? "LAYER" : sub == 14 ? "MEROTABLE" : "DBMSTABLE", "");
      else ask(13, 1, second, "", "");
      break;
    case 18: ask(1, 0, "NOSRV", "", ""); break;
    default: vm::MESRTN("FUNLDB"); vm::FATAL("Invalid CODE (FUNLDB)");
  }
  if (st != 0) {
    const bool first = st == 1;
    if (kind == 12 || kind == 17 || st == 2) {
      vm::MESCHR(kind == 12 ? name : second);
      vm::NONFTL("Invalid wild card: %1%.");
    } else if (first) {
      vm::MESCHR(name);
      vm::NONFTL(std::string_view(kind == 13   ? "Invalid database: %1%."
                                  : kind == 14 ? "Invalid database or library: %1%."
                                               : "Invalid database or connection: %1%."));
    }
    status = st;
    return;
  }
  const std::string all = vm::base::upper(vm::CFStr(list, 4096).str());
  std::size_t p = 0;
  while (p <= all.size()) {
    const auto q = all.find(',', p);
    const std::string piece = trim_copy(all.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (!piece.empty()) chooser_list_add(piece);
    if (q == std::string::npos) break;
    p = q + 1;
  }
  count = funget.count;
  width = funget.width;
}

void FUNLAL(std::string_view name_in, std::string_view subclass, int kind, int sub, int& count, int& width,
            int& status) {
  chooser_list_reset();
  count = width = 0;
  const std::string name = trim_copy(name_in).substr(0, 32);
  std::string library = name, pattern = "*";
  if (vm::chrvwdC(name.c_str()) == 1) {
    const auto dot = name.rfind('.');
    pattern = vm::base::upper(dot == std::string::npos ? name : name.substr(dot + 1));
    library = dot == std::string::npos ? std::string() : name.substr(0, dot);
  }
  char dir[vm::kPathWidth];
  int st = 0;
  vok::DATABASE_PATH_F(vm::base::upper(trim_copy(library)), dir, st);
  std::vector<std::pair<std::string, std::string>> rows;
  const std::string location = vm::CFStr(dir).str();
  if (st != 0 || !layer_rows(location, rows)) {
    vm::NONFTL("Cannot open layer file");
    status = -13;
    return;
  }
  int feature = kind - 20;
  if (feature > 4) feature = kind - 24;
  for (const auto& [layer, coverage] : rows) {
    if (vm::chrmwdC(coverage.c_str(), pattern.c_str()) != 0) continue;
    if (feature >= 2 && feature <= 4 && !coverage_exists(layer_coverage(location, coverage), subclass, feature, sub))
      continue;
    chooser_list_add(layer.substr(0, 16));
  }
  count = funget.count;
  width = funget.width;
  status = 0;
}

void FUNVDB(std::string& typed, const DatabaseOptions& o, int& status) {
  const std::string name = vm::base::upper(trim_copy(o.name));
  const std::string t = vm::base::upper(trim_copy(typed));
  bool valid = false;
  switch (o.kind) {
    case 12: valid = coverage_exists(t, " ", 12, 1) != 0; break;
    case 13:
    case 14:
    case 15:
    case 17: valid = coverage_exists(name, t, o.kind, o.sub) != 0; break;
    case 18: valid = coverage_exists(name, " ", 18, 1) != 0; break;
    default:
      if (o.kind >= 25 && o.kind <= 28) {
        char dir[vm::kPathWidth];
        int st = 0;
        vok::DATABASE_PATH_F(name, dir, st);
        std::string coverage;
        const std::string location = vm::CFStr(dir).str();
        valid = st == 0 && scan_layer(location, t, coverage) &&
                (o.kind == 25 || coverage_exists(layer_coverage(location, coverage), o.second, o.kind - 24, o.sub));
      }
  }
  status = valid ? 0 : -1;
  if (valid) typed = t;
}

void FUNDBE(const DatabaseOptions& o, std::string& result, int& status) {
  result.clear();
  if (o.kind < 12 || o.kind > 28) {
    status = 2;
    return;
  }
  if (trim_copy(o.name).empty() && o.kind != 12 && o.kind != 17 && o.kind != 18) {
    status = 1;
    return;
  }
  int count = 0, width = 0, st = 0;
  if (o.kind > 20) FUNLAL(o.name, o.subclass, o.kind, o.sub, count, width, st);
  else FUNLDB(o.name, o.second, o.kind, o.sub, count, width, st);
  if (st != 0) {
    status_of_list(st, status);
    return;
  }
  struct Texts {
    const char* prompt;
    const char* invalid;
  };
  Texts t{"Enter layer", "Invalid layer"};
  if (o.kind == 12 || o.kind == 18) t = {"Enter database", "Invalid database"};
  else if (o.kind == 13) t = {"Enter library", "Invalid library"};
  else if (o.kind == 14) t = {"Enter MERO table", "Invalid MERO table"};
  else if (o.kind == 15) t = {"Enter DBMS table", "Invalid DBMS table"};
  else if (o.kind == 17) t = {"Enter historical view", "Invalid historical view"};
  Dialogue d = dialogue_for(o, t.prompt, t.invalid, FUNVDB);
  status = run_dialogue(d, result);
}

// ---- symbols --------------------------------------------------------------------------------

void FUNRNG(std::string_view range, std::size_t& p, int& first, int& last, int& status) {
  auto number = [&](int& v) {
    const std::size_t a = p;
    while (p < range.size() && range[p] >= '0' && range[p] <= '9') ++p;
    if (p == a) {
      // A sign before digits is a negative number, anything else unreadable.
      return (p < range.size() && range[p] == '-') ? -1 : 1;
    }
    if (p - a > 9) return 2;
    v = std::stoi(std::string(range.substr(a, p - a)));
    return 0;
  };
  status = number(first);
  if (status != 0) return;
  last = first;
  if (p < range.size() && range[p] == '-') {
    ++p;
    if (p < range.size() && range[p] == '>') ++p;
    status = number(last);
    if (status != 0) return;
  }
  if (p < range.size()) {
    if (range[p] != ',' && range[p] != '-') {
      status = 1;
      return;
    }
    ++p;
  }
}

// Symbol N of a kind may be offered: 0 always, any number while no graphics
// device is open, else only a symbol the device defines.
namespace {
bool symbol_offered(int kind, int n, bool device_open) { return n == 0 || !device_open || symbol_exists(kind, n); }
}  // namespace

void FUNLSY(int kind, std::string_view range, int& count, int& width, int& status) {
  chooser_list_reset();
  count = width = 0;
  const bool device_open = graphics_device() != 0;
  const std::string r = trim_copy(range);
  std::size_t p = 0;
  while (p < r.size()) {
    int first = 0, last = 0;
    FUNRNG(r, p, first, last, status);
    if (status != 0) return;
    if (first > 1035 || last > 1035) {
      status = -1;
      return;
    }
    for (int n = first; n <= last; ++n)
      if (symbol_offered(kind, n, device_open)) chooser_list_add(std::to_string(n));
  }
  count = funget.count;
  width = funget.width;
  status = 0;
}

void FUNVSY(std::string& typed, int kind, std::string_view range, int& status) {
  int value = 0, st = 0;
  vm::DECINT(trim_copy(typed), value, st);
  status = -1;
  if (st != 0) return;
  const std::string r = trim_copy(range);
  std::size_t p = 0;
  int width = 0;
  while (p < r.size()) {
    int first = 0, last = 0;
    FUNRNG(r, p, first, last, st);
    if (st != 0 || first > 1035 || last > 1035) return;
    width = std::max(
        {width, static_cast<int>(std::to_string(first).size()), static_cast<int>(std::to_string(last).size())});
    if (value >= first && value <= last) {
      // The first range that holds the number decides.
      if (!symbol_offered(kind, value, graphics_device() != 0)) return;
      typed = trim_copy(typed);
      if (static_cast<int>(typed.size()) < width) typed.resize(static_cast<std::size_t>(width), ' ');
      status = 0;
      return;
    }
  }
}

void FUNSYM(const SymbolOptions& o, std::string& result, int& status) {
  result.clear();
  Dialogue d = dialogue_for(o, "Enter a symbol number", "Invalid symbol number",
                            [](std::string& t, const SymbolOptions& s, int& sym_st) {
                              FUNVSY(t, s.kind, s.range, sym_st);
                              t = trim_copy(t);
                            });
  if (graphics_device() == 9999) {
    // On the display the symbols themselves are shown to choose from; the
    // chooser hands back the symbol picked.
    auto picked = std::make_shared<std::string>();
    d.popup = [&o, picked](const std::string& title) {
      char reply[1024];
      int pick = kPickCancel;
      SM2SYM(o.kind, o.range, o.number_mode, o.flags & 3, title, vm::FStr(reply, 1024), pick);
      *picked = trim_copy(std::string_view(reply, 1024));
      return pick;
    };
    d.take = [picked](int, std::string& answer) {
      answer = *picked;
      return 0;
    };
    status = run_dialogue(d, result);
    return;
  }
  int count = 0, width = 0, st = 0;
  FUNLSY(o.kind, o.range, count, width, st);
  if (st != 0) {
    status = 98;
    return;
  }
  status = run_dialogue(d, result);
}

// ---- layers of the layer manager ---------------------------------------------------------------

namespace {

LayerManagerHooks& layer_manager() {
  static LayerManagerHooks h;
  return h;
}

// Lists the names that NEXT gives, one a call, into the chooser's store;
// the status is 0 at the end of the list, else the manager's failure.
template <class Next>
int list_names(Next next) {
  chooser_list_reset();
  std::string name;
  for (int restart = 0;; restart = 1) {
    int st = 1;
    name.clear();
    if (!next(restart, name, st)) return 0;
    if (st == 1) return 0;
    if (st != 0) return st;
    chooser_list_add(name.substr(0, std::min<std::size_t>(name.size(), 128)));
  }
}

}  // namespace

void set_layer_manager_hooks(const LayerManagerHooks& hooks) { layer_manager() = hooks; }

SelectionHooks& selection_hooks() {
  static SelectionHooks h;
  return h;
}
void set_selection_hooks(const SelectionHooks& hooks) { selection_hooks() = hooks; }

int layer_feature_class(std::string_view layer) {
  return layer_manager().feature_class ? layer_manager().feature_class(layer) : 0;
}

void FUNVLC(std::string_view layer, int& status) {
  const auto& h = layer_manager();
  status = list_names([&](int restart, std::string& name, int& st) {
    if (!h.columns) return false;
    h.columns(trim_copy(layer), restart, name, st);
    return true;
  });
}
void FUNVLS(std::string_view class_text, std::string_view source_text, int& status) {
  const auto& h = layer_manager();
  status = list_names([&](int restart, std::string& name, int& st) {
    if (!h.layers) return false;
    h.layers(restart, trim_copy(source_text), trim_copy(class_text), name, st);
    return true;
  });
}
void FUNVDL(std::string_view dataset, int& status) {
  const auto& h = layer_manager();
  status = list_names([&](int restart, std::string& name, int& st) {
    if (!h.data_layers) return false;
    h.data_layers(trim_copy(dataset), restart, name, st);
    return true;
  });
}

int FUNTOK(std::string_view text) {
  int starts[2], ends[2], count = 0, st = 0;
  vm::CHRTKN(std::string(text), 2, starts, ends, count, st);
  return st == 0 && count == 1 ? 0 : -1;
}

void FUNLLC(std::string& typed, PopupPosition& position, int& status) {
  status = FUNTOK(typed);
  if (status != 0) return;
  typed = trim_copy(typed);
  position = {0, 0, 0, 0};
}
void FUNLDL(std::string& typed, PopupPosition& position, int& status) { FUNLLC(typed, position, status); }

void FUNLLS(std::string_view name, std::string_view class_text, std::string_view source_text, int& status) {
  status = -1;
  const auto& h = layer_manager();
  if (!h.layers) return;
  const std::string wanted = trim_copy(name);
  std::string got;
  for (int restart = 0;; restart = 1) {
    int st = 1;
    h.layers(restart, trim_copy(source_text), trim_copy(class_text), got, st);
    if (st != 0) return;
    if (trim_copy(got) == wanted) {
      status = 0;
      return;
    }
  }
}

void FUNALY(int& time) { time = layer_manager().stamp ? layer_manager().stamp() : 0; }

namespace {
void layer_dialogue(std::string& result, int& status) {
  Dialogue d;
  d.flags = 0;
  d.typed_entry = false;
  d.take = entry_of(256);
  status = run_dialogue(d, result);
}
}  // namespace

void FUNLAYERCOLS(std::string_view layer, std::string& result, int& status) {
  FUNVLC(layer, status);
  layer_dialogue(result, status);
}
void FUNLAYERS(const LayerOptions& o, std::string& result, int& status) {
  FUNVLS(o.class_text, o.source_text, status);
  layer_dialogue(result, status);
}
void FUNDATALAYERS(std::string_view dataset, std::string& result, int& status) {
  FUNVDL(dataset, status);
  layer_dialogue(result, status);
}

}  // namespace zep
