// The rings of a polygon with islands found again and repaired for the dot
// and marker patterns, and the bitmap tiles of the tile fills.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapcomp/shade_drawing.hpp"
#include "mapcomp/symbol_drawing.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ftext.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/geometry.hpp"
#include "vplib/shade.hpp"
#include "vplib/symbols/pattern_bitmap.hpp"
#include "vplib/workstations.hpp"

namespace mc {

namespace {

struct Crossing {
  float x = 0, y = 0;
  int i = -1, j = -1;  // the two segments, by their first point
};

bool same(std::span<const float> x, std::span<const float> y, int a, int b) {
  return x[static_cast<std::size_t>(a)] == x[static_cast<std::size_t>(b)] &&
         y[static_cast<std::size_t>(a)] == y[static_cast<std::size_t>(b)];
}

// Every crossing of two segments of the ring F..L that are not neighbours,
// each segment tested against the next M of its ring.
void ring_crossings(std::span<const float> x, std::span<const float> y, int f, int l, std::vector<Crossing>& out) {
  const int m = std::clamp((l - f) / 5, 10, 500);
  const auto at = [](std::span<const float> v, int k) { return static_cast<double>(v[static_cast<std::size_t>(k)]); };
  for (int i = f; i < l; ++i) {
    for (int j = i + 2; j <= i + m && j < l; ++j) {
      if (i == f && j == l - 1) continue;
      double xi = 0, yi = 0;
      if (vm::DCROSS(at(x, i), at(y, i), at(x, i + 1), at(y, i + 1), at(x, j), at(y, j), at(x, j + 1), at(y, j + 1), xi,
                     yi) != 0)
        out.push_back({static_cast<float>(xi), static_cast<float>(yi), i, j});
    }
  }
}

}  // namespace

std::vector<std::array<int, 2>> repair_rings(int& n, std::span<float> x, std::span<float> y) {
  n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
  std::vector<std::array<int, 2>> rings;
  if (n <= 5) {
    if (n > 0) rings.push_back({0, n - 1});
    return rings;
  }
  // Repeated points go.
  constexpr float kGone = -999.999f;
  for (int i = 0; i + 1 < n; ++i)
    if (same(x, y, i, i + 1)) x[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] = kGone;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (x[k] == kGone && y[k] == kGone) continue;
    x[static_cast<std::size_t>(kept)] = x[k];
    y[static_cast<std::size_t>(kept)] = y[k];
    ++kept;
  }
  n = kept;
  // Rings: the outer one ends at the first return to point 1; each island
  // lies between two later returns.
  int previous = -1;
  for (int i = 3; i < n; ++i) {
    if (!same(x, y, i, 0)) continue;
    if (rings.empty()) rings.push_back({0, i});
    else if (i - previous >= 5) rings.push_back({previous + 1, i - 1});
    previous = i;
  }
  if (n > 10000) return rings;

  std::vector<Crossing> c;
  for (const auto& [f, l] : rings) ring_crossings(x, y, f, l, c);
  // Two crossings on one segment are taken from the far one first.
  for (std::size_t k = 0; k + 1 < c.size();) {
    if (c[k].i == c[k + 1].i) {
      std::swap(c[k], c[k + 1]);
      k += 2;
    } else {
      ++k;
    }
  }
  const auto put = [&](int point, float px, float py) {
    x[static_cast<std::size_t>(point)] = px;
    y[static_cast<std::size_t>(point)] = py;
  };
  c.push_back(Crossing{});  // the sentinel matches nothing
  for (std::size_t k = 0; k + 1 < c.size();) {
    const Crossing& a = c[k];
    const Crossing& b = c[k + 1];
    const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    if (a.i == b.i) {
      put(a.j, mx, my);
      k += 2;
    } else if (a.j == b.j) {
      put(b.i, mx, my);
      k += 2;
    } else if (b.i > a.i && b.j < a.j) {
      // A loop: cut off at the middle of its two crossings.
      put(b.i, mx, my);
      put(a.j, mx, my);
      k += 2;
    } else {
      // A twist: the two points between the crossing segments change places.
      std::swap(x[static_cast<std::size_t>(a.i + 1)], x[static_cast<std::size_t>(a.j)]);
      std::swap(y[static_cast<std::size_t>(a.i + 1)], y[static_cast<std::size_t>(a.j)]);
      ++k;
    }
  }
  return rings;
}

// ---- bitmap tiles ----

namespace {

constexpr std::string_view kMissingTile = "NOTFOUND.BMP";
constexpr int kTileKind = 6;

std::string tile_path(std::string_view name, int place) {
  std::string path;
  int status = 0;
  vm::SYMNAM(kTileKind, place, vm::CFStr(name), vm::FStr(path, 128), status);
  return status == 0 ? std::string(vm::CFStr(path).trimmed()) : std::string();
}

bool exists(const std::string& path) {
  if (path.empty()) return false;
  int status = 0;
  vm::AEXIST(vm::CFStr(path), status);
  return status == 0;
}

struct Bitmap {
  int width = 0, height = 0, words = 0;
  std::array<std::int32_t, 2048> data{};
};

bool read_tile(const std::string& path, Bitmap& b) {
  int status = 0;
  vp::PATRDF(vm::CFStr(path), b.height, b.width, b.words, b.data.data(), status);
  return status == 0;
}

}  // namespace

void CSHTLD(std::array<char, 16>& name, int& tile) {
  vp::ShadeTiles& t = vp::cshtil;
  const vm::FStr field(name.data(), static_cast<int>(name.size()));
  const int length = vm::LENCHR(vm::CFStr(name.data(), static_cast<int>(name.size())));
  vm::CHRCAS(field);
  const std::string_view wanted(name.data(), static_cast<std::size_t>(length));
  tile = 0;
  for (int s = 1; s <= std::min(t.in_use, 100); ++s) {
    const auto k = static_cast<std::size_t>(s - 1);
    const auto len = static_cast<std::size_t>(std::clamp(t.length[k], 0, 16));
    if (std::string_view(t.name[k].data(), len) == wanted) {
      tile = s;
      return;
    }
  }
  if (t.next_slot == -1) {
    vm::WARN("Tile table full.");
    return;
  }
  std::string file(wanted);
  std::string path = tile_path(file, 1);
  if (!exists(path)) path = tile_path(file, 2);
  if (!exists(path)) {
    file = kMissingTile;
    tile = 1;
    path = tile_path(kMissingTile, 2);
  }
  if (tile == 1 && t.not_found != 0) return;
  Bitmap b;
  if (!read_tile(path, b)) {
    file = kMissingTile;
    tile = 1;
    if (t.not_found != 0) return;
    b = Bitmap{};
    read_tile(tile_path(kMissingTile, 2), b);
  }
  record_call("TILE " + file + " " + std::to_string(tile == 1 ? 1 : t.next_slot));
  if (tile == 1) {
    vp::TILDLD(1, b.width, b.height, b.words, b.data);
    t.not_found = 1;
    return;
  }
  const int slot = std::clamp(t.next_slot, 2, 100);
  const auto k = static_cast<std::size_t>(slot - 1);
  t.name[k].fill(' ');
  std::copy_n(file.begin(), std::min<std::size_t>(file.size(), 16), t.name[k].begin());
  t.length[k] = static_cast<int>(std::min<std::size_t>(file.size(), 16));
  vp::TILDLD(slot, b.width, b.height, b.words, b.data);
  tile = slot;
  if (t.in_use < slot) ++t.in_use;
  t.next_slot = t.in_use + 1 > 100 ? -1 : t.in_use + 1;
}

}  // namespace mc
