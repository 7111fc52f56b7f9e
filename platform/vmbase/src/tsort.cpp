#include "vmbase/tsort.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace vm {

void TSORT(int n, std::span<int> order, const std::function<int(int, int)>& compare) {
  const std::size_t count = std::min<std::size_t>(n > 0 ? static_cast<std::size_t>(n) : 0, order.size());
  std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), 1);
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](int a, int b) { return compare(a, b) < 0; });
}

namespace {
template <class T>
int three_way(const void* a, const void* b) {
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : (y < x ? 1 : 0);
}
}  // namespace

int DATCMP(int type, const void* a, const void* b) {
  if (type == 2) return three_way<std::int32_t>(a, b);
  if (type == 3) return three_way<float>(a, b);
  return 0;
}

}  // namespace vm
