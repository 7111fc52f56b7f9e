// Small helpers shared by the listing, item and chooser sources.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/dirservices.hpp"
#include "vmbase/file_sort.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmbase/zepaids.hpp"
#include "vmfeat/mero.hpp"

namespace zep {

// What GETCHOICE's option parser gathered: the displayed and value texts,
// the variable, the prompt, the flags (1 -NONE, 2 -OTHER, 4 -SORT), a
// status and the argument it failed on.
struct Parsed {
  std::vector<std::string> display, values;
  bool has_values = false;
  std::string variable, prompt;
  bool has_prompt = false;
  int flags = 0;
  int status = 0;
  std::string offending;
  bool has_offending = false;
};
void getchoice_parse(const std::vector<std::string>& args, Parsed& p);

// The function library's sorts: the base library's file sort in a work
// area of 32,000 words, records of LENGTH words, the two record buffers at
// words 0 and LENGTH, the pointers from word 2 * LENGTH and the records
// after them, (32,000 - 2 * LENGTH) / (LENGTH + 1) records a pass unless
// PER_PASS gives fewer. The sort's status (0, or below 0 when it failed).
int sort_in_work_area(int length, const vm::SortRead& read, const vm::SortCompare& compare, const vm::SortWrite& write,
                      int per_pass = 0);

// Sorts the string list's entries (each read as READ_WIDTH characters)
// in the collating order of their first LENGTH characters, one record of
// LENGTH words each; DROP_DUPLICATES keeps one of equal entries. The
// count becomes the entries kept; the sort's status.
int sort_string_list(int length, int read_width, bool drop_duplicates);

// A text of WIDTH characters packed into a record and back.
void pack_text(std::string_view text, int width, std::int32_t* record);
std::string unpack_text(const std::int32_t* record, int width);

inline std::string trim_copy(std::string_view v) { return vm::base::trim_field(v); }

// The directory part of a path (blank when there is none) and its last
// component.
inline std::string dir_part(std::string_view path) {
  char d[vm::kPathWidth + 1];
  vm::EDIR(std::string(path), vm::FStr(d, vm::kPathWidth));
  return vm::CFStr(d, vm::kPathWidth).str();
}
inline std::string file_part(std::string_view path) {
  char f[1024];
  vm::EFILE(std::string(path), vm::FStr(f, sizeof f));
  return vm::CFStr(f, sizeof f).str();
}
// A name without its extension.
inline std::string stem_of(std::string_view name) {
  char n[1024];
  vm::ENAME(std::string(name), vm::FStr(n, sizeof n));
  return vm::CFStr(n, sizeof n).str();
}
// NAME in DIR; a name from the root stays as it is.
inline std::string join_path(std::string_view dir, std::string_view name) {
  const std::string n = trim_copy(name);
  if (!n.empty() && n[0] == '/') return n;
  char p[1024];
  int st = 0;
  vm::EJOIN(std::string(dir), n, vm::FStr(p, sizeof p), st);
  return vm::CFStr(p, sizeof p).str();
}

// The position of WORD among ENTRIES of WIDTH characters (unique
// abbreviations allowed): 0 none, -1 ambiguous.
inline int match_word(vm::CFStr key, std::initializer_list<const char*> entries, int width) {
  std::string list;
  for (const char* e : entries) list += vm::padded(e, width);
  return vm::FNDLST(key, list, width, static_cast<int>(entries.size()));
}

// A word of a table of option words with their dataset kind codes.
struct KindWord {
  const char* word;
  int kind, sub;
};
// The position of WORD in WORDS (entries of WIDTH characters, unique
// abbreviations allowed), with its kind and sub-code; 0 none, -1 ambiguous.
template <std::size_t N>
int find_kind_word(std::string_view key, const KindWord (&words)[N], int width, int& kind, int& sub) {
  std::string list;
  for (const KindWord& w : words) list += vm::padded(w.word, static_cast<std::size_t>(width));
  const int k = vm::FNDLST(key, list, width, static_cast<int>(N));
  if (k >= 1) {
    kind = words[k - 1].kind;
    sub = words[k - 1].sub;
  }
  return k;
}

// A dataset place split into its directory and wildcard: "*" or nothing is
// the current directory; a last component without wildcard characters is
// part of the directory.
inline void listing_place(std::string_view spec_in, std::string& dir, std::string& pattern) {
  const std::string spec = trim_copy(spec_in);
  if (spec.empty() || spec == "*") {
    dir = vm::base::aname(".", 0);
    pattern = "*";
    return;
  }
  const std::string full = vm::base::aname(spec, -17);
  pattern = file_part(full);
  dir = dir_part(full);
  if (vm::chrvwdC(pattern.c_str()) == 0) {
    dir = full;
    pattern = "*";
  }
}

// A MERO table name or wildcard split as MERPTH splits it: directory, user
// ("VOK" by default) and the table part, upper-cased.
inline void split_mero_pattern(std::string_view name_in, std::string& dir, std::string& user, std::string& table) {
  const std::string name = trim_copy(name_in);
  const auto b1 = name.find('!');
  user = "VOK";
  if (b1 != std::string::npos) {
    dir = name.substr(0, b1);
    const auto b2 = name.find('!', b1 + 1);
    if (b2 == std::string::npos) {
      table = name.substr(b1 + 1);
    } else {
      user = vm::base::upper(name.substr(b1 + 1, b2 - b1 - 1));
      table = name.substr(b2 + 1);
      if (user.empty()) user = "VOK";
    }
  } else {
    const auto slash = name.rfind('/');
    dir = slash == std::string::npos ? std::string() : name.substr(0, slash == 0 ? 1 : slash);
    table = slash == std::string::npos ? name : name.substr(slash + 1);
  }
  table = vm::base::upper(table);
  if (table.empty()) table = "*";
}

// The macro language's unquoting (CHRUNQ).
std::string unquote_text(std::string_view text);

// A listing's lines joined with SEP into VALUE (status -1 past 1,024
// characters); or, when FILE is named, written one a line into it, VALUE
// then the count, or "-1" when the file cannot be created.
void lines_to_value(const std::vector<std::string>& lines, char sep, std::string_view file, std::string& value,
                    int& status);

// The path of a VokStorm name of a defined database, or empty; whether a
// map library is defined.
std::string vokstorm_dataset_path(std::string_view name);
bool map_library_exists(std::string_view name);

// The selection hooks the program installed (empty when it has none).
struct SelectionHooks;
SelectionHooks& selection_hooks();

}  // namespace zep
