#include "vmbase/cforms.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>

#include "vmbase/bitmap.hpp"
#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/fileinfo.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"

namespace vm {
namespace {

std::string_view sv(const char* s) { return s ? std::string_view(s) : std::string_view(); }

int store(std::string_view r, char* out) {
  if (!out) return -1;
  if (r.size() > static_cast<std::size_t>(kPathWidth)) {
    out[0] = '\0';
    return -1;
  }
  std::memcpy(out, r.data(), r.size());
  out[r.size()] = '\0';
  return 0;
}

// A fixed-width routine's result field turned into a NUL-terminated text.
template <class F>
int via_field(const char* path, char* out, F fn) {
  if (!path) return -1;
  char field[kPathWidth];
  fn(CFStr(sv(path)), FStr(field));
  return store(FStr(field).trimmed(), out);
}

void copy_trimmed(const char* field, int length, char* out, int size) {
  if (!out || size <= 0) return;
  int n = field ? std::max(length, 0) : 0;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  n = std::min(n, size - 1);
  if (n > 0) std::memmove(out, field, static_cast<std::size_t>(n));
  out[n] = '\0';
}

}  // namespace

int edirC(const char* path, char* dir) {
  if (path && std::strlen(path) > static_cast<std::size_t>(kPathWidth)) return store("", dir), -1;
  return via_field(path, dir, [](CFStr p, FStr f) { EDIR(p, f); });
}
int efileC(const char* path, char* file) {
  if (path && std::strlen(path) > static_cast<std::size_t>(kPathWidth)) return store("", file), -1;
  return via_field(path, file, [](CFStr p, FStr f) { EFILE(p, f); });
}
int eextsnC(const char* path, char* ext) {
  if (path && std::strlen(path) > static_cast<std::size_t>(kPathWidth)) return store("", ext), -1;
  return via_field(path, ext, [](CFStr p, FStr f) { EEXTSN(p, f); });
}

void GENNAM(CFStr prefix, CFStr suffix, const int&, FStr name, int& status) {
  // A random part, so that the name cannot be guessed ahead of its use.
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kDigits) - 2);
  status = -1;
  name.blank();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string n(prefix.trimmed());
    for (int i = 0; i < 8; ++i) n += kDigits[pick(rd)];
    n += suffix.trimmed();
    if (static_cast<int>(n.size()) > name.n) return;
    if (::access(n.c_str(), F_OK) != 0) {
      name.assign(n);
      status = 0;
      return;
    }
  }
}
int gennamC(const char* prefix, const char* suffix, int kind, char* name) {
  char field[kPathWidth];
  int st = 0;
  GENNAM(CFStr(sv(prefix)), CFStr(sv(suffix)), kind, FStr(field), st);
  if (st != 0) return store("", name), -1;
  return store(FStr(field).trimmed(), name);
}

int VexistC(const char* path) { return path && base::is_file(sv(path)) ? 1 : 0; }
int mexistC(const char* path) { return VexistC(path); }
int dexistC(const char* path) { return path && base::is_dir(sv(path)) ? 1 : 0; }
int aexistC(const char* path) {
  if (!path) return 0;
  int st = 0;
  AEXIST(CFStr(sv(path)), st);
  return st == 0 ? 1 : 0;
}
int dcreatC(const char* path) {
  if (!path) return -1;
  int st = 0;
  DCREAT(CFStr(sv(path)), st);
  return st;
}
int adeletC(const char* path) {
  if (!path) return -1;
  int st = 0;
  ADELET(CFStr(sv(path)), st);
  return st;
}
int acopyC(const char* from, const char* to) {
  if (!from || !to) return -1;
  int st = 0;
  VCOPY(CFStr(sv(from)), CFStr(sv(to)), st);
  return st == 0 ? 0 : -1;
}

int QNAMOK(CFStr name, const int& kind) {
  if (kind != 6) {
    base::not_implemented("QNAMOK");
    return 0;
  }
  const std::string_view n = name.trimmed();
  if (n.empty() || n.size() > 16 || !std::isalpha(static_cast<unsigned char>(n[0]))) return 0;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '#' && c != '-') return 0;
  return 1;
}
int qnamokC(const char* name, int kind) { return QNAMOK(CFStr(sv(name)), kind); }

void FC2COD(CFStr text, int& code, FStr subclass) {
  const std::string_view t = text.trimmed();
  const std::size_t dot = t.find('.');
  const std::string word = base::upper(t.substr(0, dot));
  subclass.blank();
  if (dot != std::string_view::npos) subclass.assign(t.substr(dot + 1));
  struct Name {
    const char* word;
    int code;
  };
  static constexpr Name kNames[] = {{"POINT", 1}, {"LINE", 2}, {"ARC", 2},    {"POLY", 3},       {"POLYGON", 3},
                                    {"NODE", 4},  {"TIC", 5},  {"ANNO", 6},   {"ANNOTATION", 6}, {"SECTION", 7},
                                    {"ROUTE", 8}, {"LINK", 9}, {"REGION", 11}};
  code = -1;
  for (const Name& n : kNames)
    if (word == n.word) code = n.code;
}
int fc2codC(const char* text, int* code, char* subclass) {
  if (!text || !code) return -1;
  char field[kPathWidth];
  FC2COD(CFStr(sv(text)), *code, FStr(field));
  if (subclass) store(FStr(field).trimmed(), subclass);
  return *code < 0 ? -1 : 0;
}

void chrcasC(char* text) {
  for (char* c = text; c && *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}
void chrflwC(char* text) {
  for (char* c = text; c && *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}
void chrlowC(char* text) { chrflwC(text); }
void chrfcsC(char* text) { chrcasC(text); }

void f772c(const char* field, int length, char* out, int size) { copy_trimmed(field, length, out, size); }
void strchC(const char* field, int length, char* out, int size) { copy_trimmed(field, length, out, size); }
std::string VM_StrDup(std::string_view text) { return std::string(text); }

int bitcreC() {
  int map = 0;
  BITCRE(map);
  return map;
}
int bitnxtC(int map, int start) {
  int number = 0;
  return BITNXT(start, number, map) ? number : 0;
}
void bitsetC(int map, int number, int value) { BITSET(number, value, map); }
void bitclsC(int map) { BITCLS(map); }

void f772ceearr(const char* fields, int width, int count, char* const* names) {
  if (!fields || !names || width < 0) return;
  for (int i = 0; i < count; ++i)
    copy_trimmed(fields + static_cast<std::size_t>(i) * static_cast<std::size_t>(width), width, names[i], width + 1);
}

FStrings make_fstrings(std::span<const char* const> texts, int width) {
  FStrings r;
  r.count = static_cast<int>(texts.size());
  r.width = std::max(width, 1);
  for (const char* t : texts) {
    const std::size_t n = t ? std::strlen(t) : 0;
    r.lengths.push_back(static_cast<int>(n));
    r.width = std::max(r.width, static_cast<int>(n));
  }
  r.fields.assign(texts.size() * static_cast<std::size_t>(r.width), ' ');
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i])
      std::memcpy(r.fields.data() + i * static_cast<std::size_t>(r.width), texts[i],
                  static_cast<std::size_t>(r.lengths[i]));
  return r;
}

void free_fstrings(FStrings& strings) { strings = FStrings(); }

}  // namespace vm
