// Ring clean-up: a multi-ring point list cut into closed rings wherever a
// point repeats an earlier one; degenerate loops (the links between rings
// among them) are dropped; the rings can be oriented and the outer one put
// first. The points not yet cut out form a stack without repeats, so the
// nearest earlier equal point is found through a hash of the stack.
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "polydice/polydice.hpp"

namespace vp {

namespace {

template <class T>
struct Key {
  T x, y;
  bool operator==(const Key& o) const { return x == o.x && y == o.y; }
};

template <class T>
struct KeyHash {
  std::size_t operator()(const Key<T>& k) const {
    auto bits = [](T v) -> std::uint64_t {
      if constexpr (std::is_floating_point_v<T>) {
        if (v == 0) v = 0;  // -0 and +0 are equal
        return std::bit_cast<std::uint32_t>(static_cast<float>(v));
      } else {
        return static_cast<std::uint32_t>(v);
      }
    };
    const std::uint64_t h = bits(k.x) * 0x9E3779B97F4A7C15ull ^ (bits(k.y) + 0x632BE59BD9B4E019ull);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

template <class T>
void clean(int n, std::span<T> xy, int& r, std::span<int> lens, std::span<T> xout, std::span<T> yout, int dedup,
           int keepclose, int outerfirst, int orient) {
  r = 0;
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), xy.size() / 2);
  // 1. Repeated consecutive points.
  if (dedup != 0 && count > 1) {
    std::size_t w = 1;
    for (std::size_t i = 1; i < count; ++i) {
      if (xy[2 * i] == xy[2 * (w - 1)] && xy[2 * i + 1] == xy[2 * (w - 1) + 1]) continue;
      xy[2 * w] = xy[2 * i];
      xy[2 * w + 1] = xy[2 * i + 1];
      ++w;
    }
    count = w;
  }
  // 2. Ring cutting. The stack is the list's front part (positions below
  // the walk), held in place in XY.
  std::unordered_map<Key<T>, std::size_t, KeyHash<T>> where;
  where.reserve(count);
  std::size_t top = 0;   // stack size
  std::size_t used = 0;  // points written to XOUT and YOUT
  const std::size_t max_rings = lens.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Key<T> p{xy[2 * i], xy[2 * i + 1]};
    const auto it = where.find(p);
    if (it == where.end()) {
      xy[2 * top] = p.x;
      xy[2 * top + 1] = p.y;
      where.emplace(p, top);
      ++top;
      continue;
    }
    const std::size_t j = it->second;
    const std::size_t len = top - j;  // points j .. i-1 of the list
    if (len > 2) {
      const std::size_t out = len + (keepclose != 0 ? 1 : 0);
      if (static_cast<std::size_t>(r) < max_rings && used + out <= xout.size() && used + out <= yout.size()) {
        for (std::size_t k = 0; k < len; ++k) {
          xout[used + k] = xy[2 * (j + k)];
          yout[used + k] = xy[2 * (j + k) + 1];
        }
        if (keepclose != 0) {
          xout[used + len] = p.x;
          yout[used + len] = p.y;
        }
        lens[static_cast<std::size_t>(r)] = static_cast<int>(out);
        ++r;
        used += out;
      }
    }
    for (std::size_t k = j + 1; k < top; ++k) where.erase(Key<T>{xy[2 * k], xy[2 * k + 1]});
    top = j + 1;  // point i, equal to point j, stands at j
  }
  // 3. Orientation and the outer ring.
  if (r > 1 || orient != 0) {
    std::size_t outer = 0, at = 0;
    double ow = 0, oh = 0;
    std::vector<std::size_t> starts;
    for (int k = 0; k < r; ++k) {
      const std::size_t len = static_cast<std::size_t>(lens[static_cast<std::size_t>(k)]);
      starts.push_back(at);
      double sum = 0;
      T x0 = xout[at], x1 = xout[at], y0 = yout[at], y1 = yout[at];
      for (std::size_t q = 0; q < len; ++q) {
        const std::size_t a = at + q;
        x0 = std::min(x0, xout[a]);
        x1 = std::max(x1, xout[a]);
        y0 = std::min(y0, yout[a]);
        y1 = std::max(y1, yout[a]);
        if (q + 1 < len)
          sum += (static_cast<double>(yout[a + 1]) + yout[a]) * (static_cast<double>(xout[a + 1]) - xout[a]);
      }
      if (keepclose == 0 && len > 0)
        sum +=
            (static_cast<double>(yout[at]) + yout[at + len - 1]) * (static_cast<double>(xout[at]) - xout[at + len - 1]);
      const double w = static_cast<double>(x1) - x0, h = static_cast<double>(y1) - y0;
      if (k == 0 || w > ow || h > oh) {
        outer = static_cast<std::size_t>(k);
        ow = w;
        oh = h;
      }
      lens[static_cast<std::size_t>(k)] = static_cast<int>(len) * (sum < 0 ? -1 : 1);
      at += len;
    }
    // Signs carried the orientation; restore the lengths.
    std::vector<bool> ccw(static_cast<std::size_t>(r));
    for (int k = 0; k < r; ++k) {
      ccw[static_cast<std::size_t>(k)] = lens[static_cast<std::size_t>(k)] < 0;
      lens[static_cast<std::size_t>(k)] = std::abs(lens[static_cast<std::size_t>(k)]);
    }
    // 4. Orientation: the outer ring clockwise, every other counter-clockwise.
    if (orient != 0) {
      for (int k = 0; k < r; ++k) {
        const bool want_ccw = static_cast<std::size_t>(k) != outer;
        if (ccw[static_cast<std::size_t>(k)] == want_ccw) continue;
        const std::size_t s = starts[static_cast<std::size_t>(k)],
                          len = static_cast<std::size_t>(lens[static_cast<std::size_t>(k)]);
        std::reverse(xout.begin() + static_cast<std::ptrdiff_t>(s),
                     xout.begin() + static_cast<std::ptrdiff_t>(s + len));
        std::reverse(yout.begin() + static_cast<std::ptrdiff_t>(s),
                     yout.begin() + static_cast<std::ptrdiff_t>(s + len));
      }
    }
    // 5. The outer ring first; XY serves as scratch.
    if (r > 1 && outer != 0 && outerfirst != 0) {
      const std::size_t s = starts[outer], len = static_cast<std::size_t>(lens[outer]);
      std::vector<T> tx(xout.begin() + static_cast<std::ptrdiff_t>(s),
                        xout.begin() + static_cast<std::ptrdiff_t>(s + len));
      std::vector<T> ty(yout.begin() + static_cast<std::ptrdiff_t>(s),
                        yout.begin() + static_cast<std::ptrdiff_t>(s + len));
      std::copy_backward(xout.begin(), xout.begin() + static_cast<std::ptrdiff_t>(s),
                         xout.begin() + static_cast<std::ptrdiff_t>(s + len));
      std::copy_backward(yout.begin(), yout.begin() + static_cast<std::ptrdiff_t>(s),
                         yout.begin() + static_cast<std::ptrdiff_t>(s + len));
      std::copy(tx.begin(), tx.end(), xout.begin());
      std::copy(ty.begin(), ty.end(), yout.begin());
      const int l = lens[outer];
      for (std::size_t k = outer; k > 0; --k) lens[k] = lens[k - 1];
      lens[0] = l;
    }
  }
}

}  // namespace

void ringclean_real(int n, std::span<float> xy, int& r, std::span<int> lens, std::span<float> xout,
                    std::span<float> yout, int dedup, int keepclose, int outerfirst, int orient) {
  clean<float>(n, xy, r, lens, xout, yout, dedup, keepclose, outerfirst, orient);
}

void ringclean_int(int n, std::span<std::int32_t> xy, int& r, std::span<int> lens, std::span<std::int32_t> xout,
                   std::span<std::int32_t> yout, int dedup, int keepclose, int outerfirst, int orient) {
  clean<std::int32_t>(n, xy, r, lens, xout, yout, dedup, keepclose, outerfirst, orient);
}

}  // namespace vp
