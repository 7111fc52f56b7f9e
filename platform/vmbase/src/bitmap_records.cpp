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
