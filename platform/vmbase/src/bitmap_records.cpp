#include <cstdint>
#include <vector>

#include "vmbase/bitmap.hpp"
#include "vmbase/vfile.hpp"

namespace vm {

void BITRDR(const int& ch, const int& recno, int& map, int& st) {
  map = 0;
  int len = 0;
  std::uint32_t probe = 0;
  VREADR(ch, recno, &probe, 0, len, st);
  if (st != 0) return;
  std::vector<std::uint32_t> words(static_cast<std::size_t>(len));
  VREADR(ch, recno, words.data(), len, len, st);
  if (st != 0) return;
  BITCRE(map);
  for (std::size_t w = 0; w < words.size(); ++w)
    for (int b = 0; b < 32; ++b)
      if ((words[w] >> b) & 1u) BITSET(static_cast<int>(w * 32 + static_cast<std::size_t>(b)) + 1, 1, map);
}

}  // namespace vm

namespace vm {

void BITWTR(const int& ch, const int& map, int& recno, int& st) {
  st = -1;
  if (map <= 0) return;
  std::vector<std::uint32_t> words;
  int number = 0;
  for (int start = 1; BITNXT(start, number, map) == 1 && number >= start; start = number + 1) {
    const std::size_t w = static_cast<std::size_t>(number - 1) / 32;
    if (w >= words.size()) words.resize(w + 1, 0u);
    words[w] |= 1u << ((number - 1) % 32);
    if (number == 2147483647) break;
  }
  if (words.empty()) words.push_back(0u);
  const int n = static_cast<int>(words.size());
  if (recno > 0) {
    VWRITR(ch, recno, words.data(), n, st);
    return;
  }
  VWRITE(ch, words.data(), n, recno);
  st = recno > 0 ? 0 : -3;
}

}  // namespace vm
