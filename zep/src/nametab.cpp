#include "zep/nametab.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vmbase/zepaids.hpp"

namespace zep {

Zepdir zepdir;
Zepfun zepfun;

namespace {

struct DirEntry {
  const char* name;
  int code;
  bool full;
};

// In table order; short forms are marked false.
constexpr DirEntry kDirectives[kDirEntries] = {
    {"&ABBREVIATIONS", 1, true}, {"&ZEPPATH", 34, true},
    {"&ARGS", 2, true},          {"&ATOOL", 54, true},
    {"&CALL", 3, true},          {"&CODEPAGE", 66, true},
    {"&COMMANDS", 56, true},     {"&Conv_Watch_To_Zep", 32, true},
    {"&CWTZ", 32, false},        {"&DALINES", 47, true},
    {"&DATA", 37, true},         {"&Date_ForMaT", 57, true},
    {"&DelVar", 58, true},       {"&DESCRIBE", 40, true},
    {"&DFMT", 57, false},        {"&DO", 5, true},
    {"&DV", 58, false},          {"&ECHO", 6, true},
    {"&ELSE", 7, true},          {"&ENABLE", 67, true},
    {"&ENCODE", 62, true},       {"&END", 8, true},
    {"&FLUSHPOINTS", 53, true},  {"&FORMAT", 51, true},
    {"&FULLSCREEN", 48, true},   {"&GETLASTPOINT", 24, true},
    {"&GETPOINT", 41, true},     {"&GOTO", 10, true},
    {"&HELP", 11, true},         {"&IACRETURN", 64, true},
    {"&IF", 12, true},           {"&L", 14, false},
    {"&LABEL", 13, true},        {"&LC", 49, false},
    {"&LF", 44, false},          {"&LG", 16, false},
    {"&ListChar", 49, true},     {"&ListFiles", 44, true},
    {"&ListGlobal", 16, true},   {"&ListLocal", 15, true},
    {"&ListProgram", 60, true},  {"&ListVar", 14, true},
    {"&LL", 15, false},          {"&LP", 60, false},
    {"&LV", 14, false},          {"&M", 38, false},
    {"&Menu", 38, true},         {"&MENUPATH", 46, true},
    {"&MESSAGES", 17, true},     {"&OTHERWISE", 36, true},
    {"&OS", 65, true},           {"&PAUSE", 9, true},
    {"&POPUP", 59, true},        {"&PT", 19, true},
    {"&PUSHPOINT", 42, true},    {"&R", 21, false},
    {"&RETURN", 18, true},       {"&ROUTINE", 20, true},
    {"&Run", 21, true},          {"&RunWatch", 22, true},
    {"&RW", 22, false},          {"&S", 25, false},
    {"&SC", 45, false},          {"&SELECT", 23, true},
    {"&SET", 25, false},         {"&SetChar", 45, true},
    {"&SetVar", 25, true},       {"&SEVERITY", 43, true},
    {"&SHOW", 50, true},         {"&STATION", 52, true},
    {"&STOP", 27, true},         {"&SV", 25, false},
    {"&SYSTEM", 28, true},       {"&TB", 29, true},
    {"&TERMINAL", 39, true},     {"&TEST", 4, true},
    {"&THREAD", 61, true},       {"&TRANSLATE", 63, true},
    {"&TTY", 30, true},          {"&TYPE", 33, true},
    {"&USAGE", 55, true},        {"&W", 31, false},
    {"&Watch", 31, true},        {"&WHEN", 35, true},
    {"&WORKSPACE", 26, true},
};

struct FunEntry {
  const char* name;
  int code;
};

// In alphabetical (table) order.
constexpr FunEntry kFunctions[kFunEntries] = {
    {"ABS", 48},          {"ACCESS", 90},     {"ACOS", 44},        {"AFTER", 8},         {"ANGRAD", 53},
    {"ASIN", 43},         {"ATAN", 45},       {"ATAN2", 46},       {"BEFORE", 7},        {"CALC", 20},
    {"CLOSE", 27},        {"COPY", 76},       {"COS", 41},         {"CVTDISTANCE", 57},  {"DATE", 17},
    {"DELETE", 56},       {"DIGNUM", 62},     {"DIR", 14},         {"ENTRYNAME", 15},    {"EXISTS", 21},
    {"EXP", 93},          {"EXTRACT", 61},    {"FILELIST", 70},    {"FORMAT", 66},       {"FORMATDATE", 92},
    {"GETCHAR", 23},      {"GETCHOICE", 60},  {"GETCOVER", 32},    {"GETDATABASE", 84},  {"GETDATALAYER", 97},
    {"GETDEFLAYERS", 98}, {"GETFILE", 59},    {"GETGRID", 72},     {"GETIMAGE", 75},     {"GETITEM", 33},
    {"GETLAYERCOLS", 99}, {"GETLIBRARY", 58}, {"GETSTACK", 74},    {"GETSYMBOL", 71},    {"GETTIN", 67},
    {"GETUNIQUE", 69},    {"IACCLOSE", 91},   {"IACCONNECT", 80},  {"IACDISCONNEC", 82}, {"IACOPEN", 83},
    {"IACREQUEST", 81},   {"INDEX", 4},       {"INVANGLE", 55},    {"INVDISTANCE", 54},  {"ITEMINFO", 65},
    {"JOINFILE", 77},     {"KEYWORD", 64},    {"LENGTH", 2},       {"LISTFILE", 88},     {"LISTITEM", 35},
    {"LISTUNIQUE", 87},   {"LOCASE", 68},     {"LOG", 94},         {"LOG10", 95},        {"MAX", 38},
    {"MENU", 34},         {"MIN", 37},        {"MOD", 1},          {"NULL", 9},          {"OKANGLE", 51},
    {"OKDISTANCE", 50},   {"OPEN", 24},       {"PATHNAME", 16},    {"QUERY", 18},        {"QUOTE", 12},
    {"QUOTEEXISTS", 100}, {"RADANG", 52},     {"RANDOM", 96},      {"READ", 25},         {"RENAME", 78},
    {"RESPONSE", 19},     {"ROUND", 29},      {"SCRATCHNAME", 79}, {"SEARCH", 5},        {"SHOW", 39},
    {"SIN", 40},          {"SORT", 86},       {"SQRT", 47},        {"SUBST", 22},        {"SUBSTR", 3},
    {"TAN", 42},          {"TASK", 63},       {"TOKEN", 89},       {"TRANSLATE", 10},    {"TRIM", 11},
    {"TRUNCATE", 28},     {"TYPE", 49},       {"UNQUOTE", 13},     {"UPCASE", 85},       {"USERNAME", 36},
    {"VALUE", 30},        {"VARIABLE", 31},   {"VERIFY", 6},       {"WRITE", 26},
};

void put(char* field, int width, std::string_view s) { vm::FStr(field, width).assign(s); }

void upper(char* field, int width) {
  for (int i = 0; i < width; ++i) field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(field[i])));
}

// The answers of the two lookups by word (upper case): the tables never
// change once built, and every line asks for its directive word. Bounded; a
// table built anew starts it again.
struct Memo {
  std::unordered_map<std::string, int> answers;
  template <class F>
  int get(std::string_view word, F&& lookup) {
    std::string key(word);
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (auto it = answers.find(key); it != answers.end()) return it->second;
    const int r = lookup();
    if (answers.size() >= 4096) answers.clear();
    answers.emplace(std::move(key), r);
    return r;
  }
};
Memo& directive_memo() {
  static Memo m;
  return m;
}
Memo& function_memo() {
  static Memo m;
  return m;
}

}  // namespace

void DIRBD() {
  directive_memo().answers.clear();
  zepdir.count = 0;
  for (int i = 0; i < kDirEntries; ++i) {
    const DirEntry& e = kDirectives[i];
    put(zepdir.names[i], kDirWidth, e.name);
    put(zepdir.display[i], kDirWidth, "");
    zepdir.codes[i] = e.code;
    zepdir.count += 1;
    if (e.full) {
      std::memcpy(zepdir.display[i], zepdir.names[i], kDirWidth);
      upper(zepdir.names[i], kDirWidth);
    }
  }
}

void FUNBD() {
  function_memo().answers.clear();
  for (int& p : zepfun.positions) p = 0;
  for (int i = 0; i < kFunEntries; ++i) {
    put(zepfun.names[i], kFunWidth, kFunctions[i].name);
    zepfun.codes[i] = kFunctions[i].code;
    zepfun.positions[kFunctions[i].code] = i + 1;
  }
}

int dirpos(vm::CFStr key) {
  return directive_memo().get(key.trimmed(), [&] {
    return vm::FNDLST(key, vm::CFStr(&zepdir.names[0][0], kDirEntries * kDirWidth), kDirWidth, zepdir.count);
  });
}

int dircod(vm::CFStr key) {
  const int pos = dirpos(key);
  return pos >= 1 ? zepdir.codes[pos - 1] : pos;
}

const char* dirnam(int code) {
  static char name[kDirWidth + 1];
  for (int i = 0; i < kDirEntries; ++i) {
    if (zepdir.codes[i] != code || !kDirectives[i].full) continue;
    const std::string_view n = vm::CFStr(zepdir.names[i], kDirWidth).trimmed();
    std::memcpy(name, n.data(), n.size());
    name[n.size()] = '\0';
    return name;
  }
  return "";
}

int FUNFND(vm::CFStr name) {
  // Names are kept cut to 12 characters; a longer name is looked up by those.
  const vm::CFStr key(name.p, std::min(name.n, kFunWidth));
  const int pos = function_memo().get(key.trimmed(), [&] {
    return vm::FNDLST(key, vm::CFStr(&zepfun.names[0][0], kFunEntries * kFunWidth), kFunWidth, kFunEntries);
  });
  return pos >= 1 ? zepfun.codes[pos - 1] : pos;
}

void FUNNAM(const int& code, vm::FStr name) {
  if (code < 1 || code > kFunCodes || zepfun.positions[code] == 0) {
    name.blank();
    return;
  }
  name.assign(vm::CFStr(zepfun.names[zepfun.positions[code] - 1], kFunWidth).trimmed());
}

}  // namespace zep
