// The shade state array: the table with the current symbol, layer and scale
// as native 32-bit words, in four versions of the entry layout.
#include <cstring>

#include "vmbase/msg.hpp"
#include "vplib/shade.hpp"

namespace vp {

namespace {

constexpr int kMark = 99904;
constexpr int kEntryWords = 29;

// Entry record word of each array offset 2..24 (symbol and layer at 0, 1;
// the tile at 25..28).
constexpr int kRecordWord[25] = {
    -1,           -1,       kShType,      kShPattern,   kShColour,    kShColour + 1,  kShColour + 2, kShInt1,  kShDist1,
    kShDist1 + 1, kShReal1, kShDist1 + 2, kShDist1 + 3, kShDist1 + 4, kShDist1 + 5,   kShInt2,       kShReal2, kShDist7,
    kShDist7 + 1, kShInt3,  kShInt4,      kShPen,       kShColour2,   kShColour2 + 1, kShColour2 + 2};

int entry_size(int mark) {
  switch (mark) {
    case 99901: return 19;
    case 99902: return 21;
    case 99903: return 22;
    case 99904: return 29;
    default: return 0;
  }
}

[[noreturn]] void bad_array() {
  vm::MESRTN("CSHRST");
  vm::FATAL("Bad CSHSYS State Array");
}

std::int32_t bits_of(float v) {
  std::int32_t w;
  std::memcpy(&w, &v, 4);
  return w;
}

float real_of(std::int32_t w) {
  float v;
  std::memcpy(&v, &w, 4);
  return v;
}

}  // namespace

void CSHSAV(std::int32_t* array, const int& size, int& used) {
  const ShadeTable& t = cshcmn;
  if (!array || size < 6) {
    vm::MESRTN("CSHSAV");
    vm::FATAL("Not enough room to save CSHSYS state.");
  }
  array[0] = kMark;
  array[2] = t.cursym;
  array[3] = t.curlay;
  array[4] = bits_of(t.aux_real);
  array[5] = bits_of(t.scale);
  int n = 6;
  for (int i = 1; i <= t.count; ++i) {
    const ShadeEntry& e = t.entry[i];
    if (e.rec.w[kShType] <= 0) continue;
    if (n + kEntryWords > size) {
      vm::MESRTN("CSHSAV");
      vm::FATAL("Not enough room to save CSHSYS state.");
    }
    std::int32_t* a = array + n;
    a[0] = e.symbol;
    a[1] = e.layer;
    for (int k = 2; k < 25; ++k) a[k] = e.rec.w[static_cast<std::size_t>(kRecordWord[k])];
    std::memcpy(a + 25, e.rec.tile.data(), 16);
    n += kEntryWords;
  }
  array[1] = n;
  used = n;
}

int shade_state_entries(const std::int32_t* array, int size) {
  // The mark, the words used against the array, the entry count against the
  // table, and each entry's symbol (it indexes `first`); the entries are
  // otherwise taken as they stand.
  if (!array || size < 6) return -1;
  const int m = entry_size(array[0]);
  const std::int64_t words = array[1];
  if (m == 0 || words < 6 || (words - 6) % m != 0 || words > size) return -1;
  const int count = static_cast<int>((words - 6) / m);
  if (count > kShadeMax) return -1;
  for (int i = 0; i < count; ++i) {
    const std::int32_t* a = array + 6 + std::int64_t(i) * m;
    if (a[0] < 0 || a[0] > kShadeMax) return -1;
  }
  return count;
}

void CSHRST(const std::int32_t* array, const int& size) {
  // Everything is checked before the table changes.
  const int count = shade_state_entries(array, size);
  if (count < 0) bad_array();
  const int m = entry_size(array[0]);
  ShadeTable& t = cshcmn;
  t.cursym = array[2];
  t.curlay = array[3];
  t.aux_real = real_of(array[4]);
  t.scale = real_of(array[5]);
  t.first.fill(0);
  t.count = count;
  const int carried = m == 29 ? 25 : m;  // array offsets below this one are in the version
  for (int i = 1; i <= count; ++i) {
    const std::int32_t* a = array + 6 + std::int64_t(i - 1) * m;
    ShadeEntry& e = t.entry[i];
    e.symbol = a[0];
    e.layer = a[1];
    if (t.first[e.symbol] == 0) t.first[e.symbol] = i;
    for (int k = 2; k < carried; ++k) e.rec.w[static_cast<std::size_t>(kRecordWord[k])] = a[k];
    if (m == 29) std::memcpy(e.rec.tile.data(), a + 25, 16);
  }
  SYWMRK(3, -1);
}

}  // namespace vp
