#include "voklib/selection_queries.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/selection_state.hpp"
#include "vmbase/text.hpp"

namespace vok {

namespace {

constexpr int kHeaderWords = 40;

std::string upper(std::string_view s) { return vm::base::upper(s); }

std::string field(const char* p, std::size_t n) {
  std::string s(p, n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string text_of(const std::array<char, 128>& a) { return field(a.data(), a.size()); }

// A full path for a directory or dataset name, empty when it has none.
std::string full_path(std::string_view name) {
  char full[128];
  if (vm::ANAME(vm::CFStr(name), full, 0) != 0) return {};
  return std::string(vm::CFStr(full).trimmed());
}

std::string designation(std::string_view dir, std::string_view user, std::string_view table) {
  return upper(full_path(dir) + "!" + std::string(user) + "!" + std::string(table));
}

// The designation of a table given as a path (MERPTH), empty when it is none.
std::string table_designation(vm::CFStr cover) {
  char dir[128], user[8], table[32];
  int st = 0;
  vm::MERPTH(cover, dir, user, table, st);
  if (st != 0) return {};
  return designation(vm::CFStr(dir).trimmed(), vm::CFStr(user).trimmed(), vm::CFStr(table).trimmed());
}

// The designation of the attribute table of a feature class of a coverage.
std::string attribute_designation(const std::string& cover, int cls, const std::string& subclass) {
  char dir[128], user[8], stem[32], table[32];
  int st = 0;
  vm::MERARC(vm::CFStr(cover), dir, user, stem, st);
  if (st != 0) return {};
  vm::MERCOV(vm::CFStr(cover), cls, vm::CFStr(subclass), table, st);
  if (st != 0) return {};
  return designation(vm::CFStr(dir).trimmed(), vm::CFStr(user).trimmed(), vm::CFStr(table).trimmed());
}

struct SetHeader {
  std::string cover;
  int cls = 0, count = 0, largest = 0, context = 0;
  std::string subclass;
};

// Reads the header of saved set i: 0, 1 when it reads as absent.
int read_header(int i, SetHeader& h) {
  std::array<std::int32_t, kHeaderWords> w{};
  int len = 0, st = 0;
  vm::VREADR(selcmn.temp_channel, 3 * i - 2, w.data(), kHeaderWords, len, st);
  if (st == -2 || st == 1) return 1;
  if (st != 0 || len < kHeaderWords) {
    vm::MESCHR("(SELSEK)");
    vm::FATAL("Error in reading selection file. %1% !");
  }
  const char* c = reinterpret_cast<const char*>(w.data());
  h.cover = field(c, 128);
  h.cls = w[32];
  h.count = w[33];
  h.largest = w[34];
  h.subclass = field(c + 35 * 4, 16);
  h.context = w[39];
  return 0;
}

bool subclassed(int cls) { return cls == 6 || cls == 7 || cls == 8 || cls == 11; }

}  // namespace

int VALSEL(const int& code) {
  switch (code) {
    case 1: return selcmn.largest;
    case 2: return selcmn.selected;
    case 3: return selcmn.cls;
    case 4: return selcmn.lookup_context;
    case 5: return selcmn.flag5 != 0 ? 1 : 0;
    case 6: return selcmn.saved_count;
    case 7: return selcmn.value7;
    case 8: return selcmn.value8;
    case 9: return selcmn.saved_index;
    case 13: return selcmn.set_context;
    default:
      vm::MESRTN("VALSEL");
      vm::MESINT(code);
      vm::FATAL("Illegal option code: %1%");
  }
}

void VALSEL2(const int& code, int& value, vm::FStr text) {
  text.blank();
  value = 0;
  if ((code >= 1 && code <= 9) || code == 13) {
    value = VALSEL(code);
    return;
  }
  switch (code) {
    case 10: text.assign(text_of(selcmn.subclass)); return;
    case 11: text.assign(text_of(selcmn.cover)); return;
    case 12: text.assign(text_of(selcmn.temp_name)); return;
    default:
      vm::MESRTN("VALSEL2");
      vm::MESINT(code);
      vm::FATAL("Illegal option code: %1%");
  }
}

int SELOPT(const int& value) {
  selcmn.lookup_context = value;
  return value;
}

void SELSEK(vm::CFStr cover, const int& cls, vm::CFStr subclass, const int& context, int& count, int& largest,
            int& found) {
  count = 0;
  largest = 0;
  found = 0;
  const int k = cls == -1 ? 0 : cls;
  const std::string want = selection_key(cover, k);
  const std::string sub = upper(std::string(subclass.trimmed()));
  const int n = selcmn.saved_count;
  if (n < 1) return;
  // A saved index outside 1 to the saved count starts the round at set 1.
  int i = selcmn.saved_index < 1 || selcmn.saved_index > n ? 1 : selcmn.saved_index;
  int remembered = 0;
  for (int visited = 0; visited < n; ++visited, i = i % n + 1) {
    selcmn.saved_index = i;
    SetHeader h;
    if (read_header(i, h) != 0) continue;
    if (!want.empty() && h.cover == want && h.cls == k && h.context == context &&
        (!subclassed(h.cls) || upper(h.subclass) == sub)) {
      count = h.count;
      largest = h.largest;
      found = 1;
      return;
    }
    if (cls == -1 && remembered == 0 && h.cls != 0 && !want.empty() &&
        attribute_designation(h.cover, h.cls, h.subclass) == want) {
      remembered = i;
      count = h.count;
      largest = h.largest;
    }
  }
  if (cls == -1 && remembered != 0) {
    selcmn.saved_index = remembered;
    found = 1;
  }
}

void SELDSC(vm::CFStr cover, const int& cls, vm::CFStr subclass, int& count, int& largest, int& found) {
  const int keep = selcmn.saved_index;
  SELSEK(cover, cls, subclass, selcmn.lookup_context, count, largest, found);
  selcmn.saved_index = keep;
}

void SELGIB(vm::CFStr name, vm::CFStr dir, vm::CFStr user, int& bitmap) {
  bitmap = 0;
  const std::string want = designation(dir.trimmed(), user.trimmed(), name.trimmed());
  const std::string cur = text_of(selcmn.cover);
  const bool current =
      (selcmn.cls == 0 && !cur.empty() && upper(cur) == want) ||
      (selcmn.cls != 0 && !cur.empty() && attribute_designation(cur, selcmn.cls, text_of(selcmn.subclass)) == want);
  if (current) {
    int from = 0;
    SELBIT(from);
    vm::BITCRE(bitmap);
    if (from != 0) vm::BITCPY(from, bitmap);
    return;
  }
  const int keep = selcmn.saved_index;
  int count = 0, largest = 0, found = 0;
  SELSEK(vm::CFStr(want), -1, vm::CFStr(""), selcmn.lookup_context, count, largest, found);
  if (found == 1) {
    int st = 0;
    vm::BITRDR(selcmn.temp_channel, 3 * selcmn.saved_index - 1, bitmap, st);
    if (st != 0) {
      vm::MESRTN("SELGIB");
      vm::FATAL("Error in reading selection file.");
    }
  }
  selcmn.saved_index = keep;
}

std::string selection_key(vm::CFStr cover, int cls) {
  return cls != 0 ? upper(full_path(cover.trimmed())) : table_designation(cover);
}

int valselC(int code) { return VALSEL(code); }

void valsel2C(int code, int* value, char* text) {
  char buf[128];
  int v = 0;
  VALSEL2(code, v, buf);
  if (value) *value = v;
  if (text) {
    const std::string_view t = vm::CFStr(buf).trimmed();
    std::memcpy(text, t.data(), t.size());
    text[t.size()] = '\0';
  }
}

int selsetC(int value) { return SELOPT(value); }

int selsekC(const char* cover, int cls, const char* subclass, int context, int* count, int* largest) {
  int c = 0, l = 0, f = 0;
  SELSEK(vm::CFStr(std::string_view(cover ? cover : "")), cls, vm::CFStr(std::string_view(subclass ? subclass : "")),
         context, c, l, f);
  if (count) *count = c;
  if (largest) *largest = l;
  return f;
}

int seldscC(const char* cover, int cls, const char* subclass, int* count, int* largest) {
  int c = 0, l = 0, f = 0;
  SELDSC(vm::CFStr(std::string_view(cover ? cover : "")), cls, vm::CFStr(std::string_view(subclass ? subclass : "")), c,
         l, f);
  if (count) *count = c;
  if (largest) *largest = l;
  return f;
}

}  // namespace vok
