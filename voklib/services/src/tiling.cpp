#include "voklib/tiling.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <unordered_map>

#include "vmbase/bebytes.hpp"
#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"
#include "edit_hooks.hpp"
#include "voklib/item_channels.hpp"
#include "voklib/vslib.hpp"

namespace vok {
namespace fs = std::filesystem;

TilingScheme::~TilingScheme() {
  if (file > 0) {
    int st = 0;
    vm::VCLOSE(file, st);
  }
}

namespace {

[[noreturn]] void fatal(const char* routine, const char* text) {
  vm::mesrtnC(routine);
  vm::fatalC(text);
}

bool blank(const char* s) {
  if (s == nullptr) return true;
  for (; *s; ++s)
    if (*s != ' ') return false;
  return true;
}

int floor_log2(long long v) {
  int a = 0;
  while (v > 1) {
    v >>= 1;
    ++a;
  }
  return a;
}

// Words of a record, big-endian on disk.
std::vector<char> words_of(const std::vector<std::int32_t>& w) {
  std::vector<char> out(w.size() * 4);
  for (std::size_t i = 0; i < w.size(); ++i)
    vm::base::put_be32(reinterpret_cast<unsigned char*>(out.data() + 4 * i), w[i]);
  return out;
}

std::vector<char> header_record(const double extent[4], int level, int nodes) {
  std::vector<char> h(40);
  auto* u = reinterpret_cast<unsigned char*>(h.data());
  for (int i = 0; i < 4; ++i) vm::base::put_bef64(u + 8 * i, extent[i]);
  vm::base::put_be32(u + 32, level);
  vm::base::put_be32(u + 36, nodes);
  return h;
}

// The bit map of tile nodes as record words: bit k lies in word k/32.
std::vector<std::int32_t> bit_words(const std::vector<int>& nodes, int highest) {
  std::vector<std::int32_t> w(static_cast<std::size_t>(highest / 32 + 1), 0);
  for (int k : nodes)
    w[static_cast<std::size_t>(k / 32)] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(w[static_cast<std::size_t>(k / 32)]) | (1u << (k % 32)));
  return w;
}

// Texts packed into words, blank-padded to whole words.
std::vector<char> text_record(const std::string& t) {
  std::vector<char> r((t.size() + 3) / 4 * 4, ' ');
  std::memcpy(r.data(), t.data(), t.size());
  return r;
}

// Writes a whole scheme file: the bit map of `bits`, the header and the
// names "tile_1" to "tile_<tiles>".
int write_scheme(const char* file, const double extent[4], int level, int node_count, const std::vector<int>& bits,
                 int tiles) {
  int ch = 0, st = 0;
  vm::VCREAT(vm::CFStr(std::string_view(file)), kTilingFileType, 2, 1, 2, 0, ch, st);
  if (st != 0 || ch <= 0) return 1;
  const int highest = bits.empty() ? 0 : *std::max_element(bits.begin(), bits.end());
  const std::vector<char> map = words_of(bit_words(bits, highest));
  const std::vector<char> head = header_record(extent, level, node_count);
  vm::VWRITR(ch, 1, map.data(), static_cast<int>(map.size() / 4), st);
  bool ok = st == 0;
  vm::VWRITR(ch, 2, head.data(), static_cast<int>(head.size() / 4), st);
  ok = ok && st == 0;
  for (int t = 1; ok && t <= tiles; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "tile_%d", t);
    const std::vector<char> r = text_record(name);
    vm::VWRITR(ch, t + 2, r.data(), static_cast<int>(r.size() / 4), st);
    ok = st == 0;
  }
  vm::VCLOSE(ch, st);
  return ok && st == 0 ? 0 : 1;
}

// The coordinate of cell position c along an axis: the maximum less
// (divisions - c) cells, the product formed by repeated addition.
double cell_coord(const TilingScheme& s, int axis, int c) {
  double d = 0.0;
  for (int i = 0; i < s.divisions[axis] - c; ++i) d += s.cell_size[axis];
  return s.extent[axis + 2] - d;
}

}  // namespace

int boxcmpC(const double a[4], const double b[4]) {
  if (b[0] > a[2] || b[2] < a[0] || b[1] > a[3] || b[3] < a[1]) return 2;
  if (a[0] <= b[0] && a[1] <= b[1] && a[2] >= b[2] && a[3] >= b[3]) return 0;
  return 1;
}

int Tiling_Default(const char* file, const char* location, const double extent[4], int level) {
  if (blank(location)) fatal("Tiling_Default", "Blank location.");
  if (extent[3] < extent[1]) fatal("Tiling_Default", "Empty Extent.");  // the y range alone is tested
  if (level < 0 || level > kTilingMaxLevel) fatal("Tiling_Default", "Illegal level.");
  const int n = 1 << level;
  std::vector<int> bits;
  try {
    bits.reserve(static_cast<std::size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Bits n through 2n; bit 2n lies beyond the node count and is never read.
  for (int k = n; k <= 2 * n; ++k) bits.push_back(k);
  return write_scheme(file, extent, level, 2 * n - 1, bits, n);
}

// ------------------------------------------------------------ adaptive build

namespace {

struct TilingPoint {
  double x = 0, y = 0;
  int previous = 0, next = 0;  // point numbers, 0 none
  int weight = 0;
};

struct TilingNode {
  double box[4] = {};
  int node = 1;
  int depth = 0;
  int axis = 0;
  int count = 0;
  long long weight = 0;
  int first = 0;
  bool coincidence_due = true;
};

struct Build {
  std::vector<TilingPoint> pts{TilingPoint{}};  // numbered from 1
  double tol[2] = {};
  long long limit = 0;
  std::vector<TilingNode> work, done;

  void place(TilingNode&& n) {
    if (n.count <= 1 || n.weight <= limit) done.push_back(std::move(n));
    else work.push_back(std::move(n));
  }
  // Unlinks points lying strictly within the tolerances of an earlier
  // point still in the list; the total weight stays.
  void coincidence(TilingNode& n) {
    if (!(tol[0] > 0 && tol[1] > 0)) return;
    std::unordered_map<long long, std::vector<int>> cells;
    const auto key = [&](long long cx, long long cy) { return cx * 4000037LL + cy; };
    const auto cell_of = [&](double v, int axis) {
      const double c = std::floor(v / tol[axis]);
      return static_cast<long long>(std::clamp(c, -1e15, 1e15));
    };
    for (int p = n.first; p != 0;) {
      TilingPoint& pt = pts[static_cast<std::size_t>(p)];
      const int next = pt.next;
      const long long cx = cell_of(pt.x, 0), cy = cell_of(pt.y, 1);
      bool near = false;
      for (long long dx = -1; dx <= 1 && !near; ++dx)
        for (long long dy = -1; dy <= 1 && !near; ++dy) {
          const auto it = cells.find(key(cx + dx, cy + dy));
          if (it == cells.end()) continue;
          for (int q : it->second) {
            const TilingPoint& o = pts[static_cast<std::size_t>(q)];
            if (std::fabs(o.x - pt.x) < tol[0] && std::fabs(o.y - pt.y) < tol[1]) {
              near = true;
              break;
            }
          }
        }
      if (near) {
        if (pt.previous != 0) pts[static_cast<std::size_t>(pt.previous)].next = pt.next;
        else n.first = pt.next;
        if (pt.next != 0) pts[static_cast<std::size_t>(pt.next)].previous = pt.previous;
        --n.count;
      } else {
        cells[key(cx, cy)].push_back(p);
      }
      p = next;
    }
  }
  void split(TilingNode&& n) {
    if (n.count < 2 || n.depth >= kTilingMaxDepth) {
      done.push_back(std::move(n));
      return;
    }
    const TilingNode saved = n;
    const int a = n.axis;
    const double mid = (n.box[a] + n.box[a + 2]) * 0.5;
    TilingNode lower;
    std::copy(std::begin(n.box), std::end(n.box), lower.box);
    lower.box[a + 2] = mid;
    n.box[a] = mid;
    lower.node = 2 * n.node + 1;
    n.node = 2 * n.node;
    lower.depth = n.depth = n.depth + 1;
    lower.axis = n.axis = 1 - a;
    lower.coincidence_due = n.coincidence_due;
    // Points below the midpoint move, keeping their order.
    int kept_last = 0, moved_last = 0;
    int p = n.first;
    n.first = 0;
    while (p != 0) {
      TilingPoint& pt = pts[static_cast<std::size_t>(p)];
      const int next = pt.next;
      const double c = a == 0 ? pt.x : pt.y;
      TilingNode& to = c < mid ? lower : n;
      int& last = c < mid ? moved_last : kept_last;
      pt.previous = last;
      pt.next = 0;
      if (last != 0) pts[static_cast<std::size_t>(last)].next = p;
      else to.first = p;
      last = p;
      if (c < mid) {
        ++lower.count;
        lower.weight += pt.weight;
        --n.count;
        n.weight -= pt.weight;
      }
      p = next;
    }
    if (n.count > 0 && lower.count > 0) {
      place(std::move(n));
      place(std::move(lower));
      return;
    }
    TilingNode& full = n.count > 0 ? n : lower;
    TilingNode& empty = n.count > 0 ? lower : n;
    if (full.coincidence_due) {
      coincidence(full);
      full.coincidence_due = false;
      if (full.count == 1) {
        TilingNode back = saved;
        back.first = full.first;
        back.count = full.count;
        back.weight = full.weight;
        back.coincidence_due = false;
        done.push_back(std::move(back));
        return;
      }
    }
    done.push_back(std::move(empty));
    place(std::move(full));
  }
};

}  // namespace

int Tiling_Adaptive(const char* file, const char* location, const char* coverage, const char* item, int limit,
                    const double extent[4]) {
  const int labels = vm::labopnC(coverage, 1, 1);
  if (labels < 1) return 2;
  const int channel = getopnC(coverage, 3, item, "", "");
  if (channel < 1) {
    vm::labclsC(labels);
    return 9;
  }
  if (blank(location)) fatal("Tiling_Adaptive", "Blank location.");
  Build b;
  b.limit = limit;
  TilingNode root;
  std::copy(extent, extent + 4, root.box);
  root.axis = (extent[2] - extent[0]) >= (extent[3] - extent[1]) ? 0 : 1;
  int result = 0;
  try {
    vm::LabRecord rec{};
    int n = 0;
    while (vm::labrdC(labels, &n, &rec) == 0) {
      double value = 0;
      if (getvalC(channel, rec.id, &value) != 0 || !std::isfinite(value) || std::fabs(value) > 2e9) {
        result = 10;
        break;
      }
      TilingPoint pt;
      pt.x = rec.d[0];
      pt.y = rec.d[1];
      pt.weight = static_cast<int>(std::trunc(value));
      const int num = static_cast<int>(b.pts.size());
      pt.previous = num > 1 ? num - 1 : 0;
      if (num > 1) b.pts.back().next = num;
      b.pts.push_back(pt);
      if (root.first == 0) root.first = num;
      ++root.count;
      root.weight += pt.weight;
    }
  } catch (const std::bad_alloc&) {
    result = 5;
  }
  vm::labclsC(labels);
  getclsC(channel);
  if (result != 0) return result;
  b.tol[0] = (extent[2] - extent[0]) * std::ldexp(1.0, -10);
  b.tol[1] = (extent[3] - extent[1]) * std::ldexp(1.0, -10);
  std::vector<int> nodes;
  try {
    b.place(std::move(root));
    while (!b.work.empty()) {
      TilingNode n = std::move(b.work.back());
      b.work.pop_back();
      b.split(std::move(n));
    }
    for (const TilingNode& n : b.done) {
      if (n.node < 1) {
        vm::mesintC(n.node);
        fatal("Tiling_Adaptive", "Illegal node ID (%1%).");
      }
      nodes.push_back(n.node);
    }
  } catch (const std::bad_alloc&) {
    return 5;
  }
  std::sort(nodes.begin(), nodes.end());
  const int highest = nodes.empty() ? 1 : nodes.back();
  return write_scheme(file, extent, floor_log2(highest), highest, nodes, static_cast<int>(nodes.size()));
}

// ------------------------------------------------------------ loading

TilingPtr Tiling_Open(const char* file, int& reason) {
  TilingPtr s;
  try {
    s = std::make_unique<TilingScheme>();
  } catch (const std::bad_alloc&) {
    reason = 5;
    return nullptr;
  }
  int type = 0, info[4] = {}, st = 0;
  vm::VOPEN(vm::CFStr(std::string_view(file)), 1, 0, s->file, type, info, st);
  if (st != 0 || s->file <= 0) {
    s->file = 0;
    reason = 2;
    return nullptr;
  }
  if (type != kTilingFileType) {
    reason = 3;
    return nullptr;
  }
  std::array<unsigned char, 40> head{};
  int len = 0;
  vm::VREADR(s->file, 2, head.data(), 10, len, st);
  reason = 4;
  if (st != 0 || len != 10) return nullptr;
  for (int i = 0; i < 4; ++i) s->extent[i] = vm::base::get_bef64(head.data() + 8 * i);
  s->level = vm::base::get_be32(head.data() + 32);
  s->node_count = vm::base::get_be32(head.data() + 36);
  for (double v : s->extent)
    if (!std::isfinite(v)) return nullptr;
  // The level is the depth of the deepest node: the node count lies in
  // [2^level, 2^(level+1)).
  if (s->extent[2] < s->extent[0] || s->extent[3] < s->extent[1] || s->level < 0 || s->level > kTilingMaxLevel ||
      s->node_count < (1 << s->level) || s->node_count >= (2 << s->level))
    return nullptr;
  const long long records = vm::VNREC(s->file);
  s->tile_count = static_cast<int>(std::max<long long>(records - 2, 0));
  const int want = s->node_count / 32 + 1;
  std::vector<unsigned char> bits;
  try {
    bits.assign(static_cast<std::size_t>(want) * 4, 0);
    vm::VREADR(s->file, 1, bits.data(), want, len, st);
    if (st != 0) return nullptr;
    s->node_record.assign(static_cast<std::size_t>(s->node_count) + 2, 0);
    s->tile_node.assign(static_cast<std::size_t>(s->tile_count) + 2, 0);
  } catch (const std::bad_alloc&) {
    reason = 5;
    return nullptr;
  }
  int next = 3;
  for (int k = 1; k <= s->node_count; ++k) {
    const std::size_t w = static_cast<std::size_t>(k / 32);
    if (static_cast<int>(w) >= len) break;
    const std::uint32_t word = static_cast<std::uint32_t>(vm::base::get_be32(bits.data() + 4 * w));
    if ((word >> (k % 32) & 1u) == 0) continue;
    // More tile nodes than tile records: a damaged bit map.
    if (next - 2 > s->tile_count) return nullptr;
    s->node_record[static_cast<std::size_t>(k)] = next;
    s->tile_node[static_cast<std::size_t>(next - 2)] = k;
    ++next;
  }
  if (next - 3 != s->tile_count) return nullptr;
  const double w = s->extent[2] - s->extent[0], h = s->extent[3] - s->extent[1];
  s->major_axis = h > w ? 1 : 0;
  s->divisions[s->major_axis] = 1 << ((s->level + 1) / 2);
  s->divisions[1 - s->major_axis] = 1 << (s->level / 2);
  s->cell_size[0] = w / s->divisions[0];
  s->cell_size[1] = h / s->divisions[1];
  std::error_code ec;
  const fs::path where = fs::absolute(fs::path(file), ec);
  s->directory = (ec ? fs::path(file) : where).parent_path().string();
  reason = 0;
  return s;
}

void Tiling_Destroy(TilingPtr& scheme) { scheme.reset(); }

namespace {

struct Overlap {
  const TilingScheme& s;
  const double* query;
  int map = 0;
  int single = 0;

  void set(int tile) {
    if (map == 0) vm::BITCRE(map);
    vm::BITSET(tile, 1, map);
  }
  // Returns true once a single tile holds the query.
  bool descend(int k, const int cells[4], int axis) {
    const double box[4] = {cell_coord(s, 0, cells[0]), cell_coord(s, 1, cells[1]), cell_coord(s, 0, cells[2]),
                           cell_coord(s, 1, cells[3])};
    const int rel = boxcmpC(box, query);
    if (rel == 2) return false;
    const int rec = s.node_record[static_cast<std::size_t>(k)];
    if (rel == 0 && rec != 0) {
      single = rec - 2;
      return true;
    }
    if (rec != 0) {
      set(rec - 2);
      return false;
    }
    const int mid = (cells[axis] + cells[axis + 2]) / 2;
    if (2LL * k <= s.node_count) {
      int c[4] = {cells[0], cells[1], cells[2], cells[3]};
      c[axis] = mid;
      if (descend(2 * k, c, 1 - axis)) return true;
    }
    if (2LL * k + 1 <= s.node_count) {
      int c[4] = {cells[0], cells[1], cells[2], cells[3]};
      c[axis + 2] = mid;
      if (descend(2 * k + 1, c, 1 - axis)) return true;
    }
    return false;
  }
};

}  // namespace

int Tiling_OverlapBox(const TilingScheme& s, const double box[4]) {
  const int rel = boxcmpC(box, s.extent);
  if (boxcmpC(s.extent, box) == 2 || rel == 2) return 0;
  if (rel == 0) {
    if (s.level == 0 && std::equal(box, box + 4, s.extent)) return -1;
    int map = 0;
    vm::BITCRE(map);
    for (int t = 1; t <= s.tile_count; ++t) vm::BITSET(t, 1, map);
    return map;
  }
  Overlap o{s, box};
  const int cells[4] = {0, 0, s.divisions[0], s.divisions[1]};
  if (o.descend(1, cells, s.major_axis)) {
    if (o.map != 0) vm::BITCLS(o.map);
    return -o.single;
  }
  if (o.map == 0) return 0;
  int any = 0, first = 0;
  any = vm::BITNXT(1, first, o.map);
  if (any == 0) {
    vm::BITCLS(o.map);
    return 0;
  }
  return o.map;
}

int Tiling_TileBox(const TilingScheme& s, int tile, double box[4]) {
  if (tile < 1 || tile > s.tile_count) return 6;
  const int k = s.tile_node[static_cast<std::size_t>(tile)];
  if (k < 1) return 6;
  const int a = floor_log2(k);
  int I = 0, J = 0;
  for (int pos = a - 1, i = 0; pos >= 0; --pos, ++i) {
    const int bit = (k >> pos) & 1;
    if (i % 2 == 0) I = I * 2 + bit;
    else J = J * 2 + bit;
  }
  const int F = 1 << ((a + 1) / 2), E = 1 << (a / 2);
  const int maj = s.major_axis, min = 1 - maj;
  const int dm = s.divisions[maj] / F, dn = s.divisions[min] / E;
  const int idx[2] = {I, J};
  const int counts[2] = {F, E};
  const int steps[2] = {dm, dn};
  const int axes[2] = {maj, min};
  for (int q = 0; q < 2; ++q) {
    const int axis = axes[q];
    const int lo = s.divisions[axis] - (idx[q] + 1) * steps[q];
    const int hi = s.divisions[axis] - idx[q] * steps[q];
    box[axis] = idx[q] == counts[q] - 1 ? s.extent[axis] : cell_coord(s, axis, lo);
    box[axis + 2] = cell_coord(s, axis, hi);
  }
  return 0;
}

int tiling_tile_record(const TilingScheme& s, int tile, char* location, int size) {
  if (tile < 1 || tile > s.tile_count) return 6;
  // Locations are at most 255 characters: 64 words.
  std::array<char, 256> buf{};
  int len = 0, st = 0;
  vm::VREADR(s.file, tile + 2, buf.data(), 64, len, st);
  if (st != 0 || len < 0 || len > 64) return 6;
  if (size < len * 4) return 7;
  std::string text(buf.data(), static_cast<std::size_t>(len) * 4);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  const auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  std::string out = text.find('/') != std::string::npos || s.directory.empty() ? text : s.directory + "/" + text;
  if (static_cast<int>(out.size()) >= size) return 7;
  std::memcpy(location, out.c_str(), out.size() + 1);
  return 0;
}

void Tiling_Extent(const TilingScheme& s, double box[4]) { std::copy(s.extent, s.extent + 4, box); }

int Tiling_Information(const TilingScheme& s, int code) {
  if (code == 1) return s.tile_count;
  if (code == 2) return s.level;
  vm::mesintC(code);
  fatal("Tiling_Information", "Illegal information code %1%.");
}

int Tiling_2_Cover(const TilingScheme& s, const char* coverage) {
  const auto fail = [&]() {
    vm::cdeletC(coverage);
    return 8;
  };
  if (vm::ccreatC(coverage, 2) != 0) return 8;
  const int arcs = vm::arccreC(coverage);
  const int labels = vm::labcreC(coverage);
  const int table = vm::mercatC(coverage, 3, "", 0);
  if (arcs < 1 || labels < 1 || table < 1) {
    if (arcs > 0) vm::arcclsC(arcs);
    if (labels > 0) vm::labclsC(labels);
    if (table > 0) vm::merclsC(table);
    return fail();
  }
  vm::meradiC(table, 0, "tile-name", "", "", vm::feat::kChar, 32, 32, -1, 0, 0, 0, 0, 0, 0, 0);
  vm::meradiC(table, 0, "location", "", "", vm::feat::kChar, 128, 128, -1, 0, 0, 0, 0, 0, 0, 0);
  const std::string stem = fs::path(coverage).filename().string();
  int dn[5] = {}, did[5] = {}, dname[5] = {}, dloc[5] = {};
  const bool items = vm::merex2C(table, (stem + "#").c_str(), dn) > 0 &&
                     vm::merex2C(table, (stem + "-id").c_str(), did) > 0 &&
                     vm::merex2C(table, "tile-name", dname) > 0 && vm::merex2C(table, "location", dloc) > 0;
  bool ok = items;
  double smallest = s.extent[2 + s.major_axis] - s.extent[s.major_axis];
  const int reclen = vm::MERINF(table, 2);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)), ' ');
  for (int t = 1; ok; ++t) {
    double b[4];
    if (Tiling_TileBox(s, t, b) != 0) break;
    smallest = std::min({smallest, b[2] - b[0], b[3] - b[1]});
    vm::ArcRecord arc{};
    arc.n = 5;
    const double xy[10] = {b[0], b[1], b[0], b[3], b[2], b[3], b[2], b[1], b[0], b[1]};
    std::copy(xy, xy + 10, arc.xy);
    int an = 0;
    vm::arcwtC(arcs, &an, &arc);
    vm::LabRecord lab{};
    lab.id = t;
    lab.poly = 0;
    lab.d[0] = (b[0] + b[2]) * 0.5;
    lab.d[1] = (b[1] + b[3]) * 0.5;
    lab.d[2] = 1.0;
    int ln = 0;
    vm::labwtC(labels, &ln, &lab);
    char loc[256];
    const std::string where = tiling_tile_record(s, t, loc, sizeof loc) == 0 ? std::string(loc) : std::string();
    std::fill(rec.begin(), rec.end(), ' ');
    vm::merencC(dn[0], dn[1], dn[2], dn[3], ln, "", reclen, rec.data());
    vm::merencC(did[0], did[1], did[2], did[3], t, "", reclen, rec.data());
    vm::merencC(dname[0], dname[1], dname[2], dname[3], 0, fs::path(where).filename().c_str(), reclen, rec.data());
    vm::merencC(dloc[0], dloc[1], dloc[2], dloc[3], 0, where.c_str(), reclen, rec.data());
    ok = vm::merputC(table, ln, rec.data()) == 0;
  }
  vm::arcclsC(arcs);
  vm::labclsC(labels);
  vm::merclsC(table);
  if (!ok) return fail();
  vm::boxsetC(coverage, s.extent);
  MESSAG(0);
  const int clean = covcleanC(coverage, coverage, 0, 0, smallest * 0.25, 1);
  MESSAG(1);
  if (clean != 0) return fail();
  return 0;
}

// ------------------------------------------------------------ current scheme

namespace {

TilingPtr& current() {
  static TilingPtr c;
  return c;
}

const TilingScheme& loaded(const char* routine) {
  if (!current()) fatal(routine, "No tiling scheme currently loaded.");
  return *current();
}

std::array<TilingPtr, kTilingHandles>& handles() {
  static std::array<TilingPtr, kTilingHandles> h;
  return h;
}

TilingScheme& held(const int& handle, const char* routine) {
  if (handle < 0 || handle >= kTilingHandles || !handles()[static_cast<std::size_t>(handle)]) {
    vm::mesintC(handle);
    fatal(routine, "Bad tiling handle %1%.");
  }
  return *handles()[static_cast<std::size_t>(handle)];
}

int load_status(int reason) {
  switch (reason) {
    case 0: return 0;
    case 2: return -1;
    case 3: return -2;
    case 4: return -3;
    default: return -9999;
  }
}

}  // namespace

int tiling_load(const char* file) {
  int reason = 0;
  TilingPtr s = Tiling_Open(file, reason);
  if (!s) return load_status(reason == 0 ? 5 : reason);
  current() = std::move(s);
  return 0;
}

int tiling_overlap_box(const double box[4]) { return Tiling_OverlapBox(loaded("tiling_overlap_box"), box); }
int tiling_tile_box(int tile, double box[4]) {
  return Tiling_TileBox(loaded("tiling_tile_box"), tile, box) == 0 ? 0 : -1;
}
void tiling_extent(double box[4]) { Tiling_Extent(loaded("tiling_extent"), box); }
int tiling_2_cover(const char* coverage) { return Tiling_2_Cover(loaded("tiling_2_cover"), coverage) == 0 ? 0 : -1; }
int tiling_tile_location(int tile, char* location, int size) {
  const int r = tiling_tile_record(loaded("tiling_tile_location"), tile, location, size);
  return r == 0 ? 0 : r == 7 ? -2 : -1;
}
int tiling_info(int code) {
  if (code == 0) return current() ? 1 : 0;
  return Tiling_Information(loaded("tiling_info"), code);
}
void tiling_unload() { current().reset(); }

void TILING_OPEN_F(int& handle, vm::CFStr file, int& status) {
  handle = -1;
  auto& h = handles();
  int free = -1;
  for (int i = 0; i < kTilingHandles && free < 0; ++i)
    if (!h[static_cast<std::size_t>(i)]) free = i;
  if (free < 0) {
    status = -4;
    return;
  }
  int reason = 0;
  const std::string path(file.trimmed());
  TilingPtr s = Tiling_Open(path.c_str(), reason);
  if (!s) {
    status = load_status(reason == 0 ? 5 : reason);
    return;
  }
  h[static_cast<std::size_t>(free)] = std::move(s);
  handle = free;
  status = 0;
}

void TILING_OVERLAPBOX_F(const int& handle, const double (&box)[4], int& result) {
  result = Tiling_OverlapBox(held(handle, "TILING_OVERLAPBOX_F"), box);
}

void TILING_TILELOCATION_F(const int& handle, const int& tile, vm::FStr location, int& status) {
  const TilingScheme& s = held(handle, "TILING_TILELOCATION_F");
  char buf[257];
  const int r = tiling_tile_record(s, tile, buf, sizeof buf);
  location.blank();
  if (r == 6) {
    status = -1;
    return;
  }
  if (r == 7 || std::strlen(buf) > static_cast<std::size_t>(location.n)) {
    status = -2;
    return;
  }
  location.assign(buf);
  status = 0;
}

void TILING_TILEBOX_F(const int& handle, const int& tile, double (&box)[4], int& status) {
  status = Tiling_TileBox(held(handle, "TILING_TILEBOX_F"), tile, box) == 0 ? 0 : -1;
}

void TILING_EXTENT_F(const int& handle, double (&box)[4]) { Tiling_Extent(held(handle, "TILING_EXTENT_F"), box); }

int TILING_INFORMATION_F(const int& handle, const int& code) {
  return Tiling_Information(held(handle, "TILING_EXTENT_F"), code);
}

void TILING_DESTROY_F(const int& handle) {
  held(handle, "TILING_EXTENT_F");
  handles()[static_cast<std::size_t>(handle)].reset();
}

TilingScheme* FHANDLE2TILING(const int& handle) { return &held(handle, "FHANDLE2TILING"); }

}  // namespace vok
