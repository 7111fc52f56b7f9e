// Half-word swaps, bit fields of word arrays and the search places of
// symbol files.
#include <cstdint>
#include <filesystem>
#include <string>

#include "vmbase/bitmap.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/path.hpp"

namespace vm {

void SWPWRD(int* v, const int& n) {
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::uint32_t>(v[i]);
    v[i] = static_cast<int>((u << 16) | (u >> 16));
  }
}

void INIMAP(int* map, const int& bits) {
  if (!map || bits <= 0) return;
  for (int i = 0; i < (bits + 31) / 32; ++i) map[i] = 0;
}

int GETMAP(const int* map, const int& at, const int& width) {
  if (!map || at < 0 || width < 1 || width > 32) return 0;
  std::uint32_t v = 0;
  for (int k = width - 1; k >= 0; --k) {
    const std::int64_t bit = std::int64_t(at) + k;
    v = v << 1 | ((static_cast<std::uint32_t>(map[bit / 32]) >> (bit % 32)) & 1u);
  }
  return static_cast<int>(v);
}

void SETMAP(int* map, const int& at, const int& width, const int& value) {
  if (!map || at < 0 || width < 1 || width > 32) return;
  for (int k = 0; k < width; ++k) {
    const std::int64_t bit = std::int64_t(at) + k;
    auto& w = reinterpret_cast<std::uint32_t&>(map[bit / 32]);
    const std::uint32_t mask = 1u << (bit % 32);
    if ((static_cast<std::uint32_t>(value) >> k) & 1u) {
      w |= mask;
    } else {
      w &= ~mask;
    }
  }
}

void SYMNAM(const int& kind, const int& place, CFStr name, FStr path, int& status) {
  status = -1;
  const std::string_view n = name.trimmed();
  if (n.empty() || kind < 1) return;
  std::filesystem::path where;
  if (place == 1) {
    where = std::filesystem::path(".") / std::string(n);
  } else if (place == 2) {
    where = std::filesystem::path(base::vok_home()) / "symbols" / std::string(n);
  } else {
    return;
  }
  if (path.assign(where.string())) status = 0;
}

}  // namespace vm
