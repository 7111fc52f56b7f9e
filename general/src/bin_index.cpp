#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "general/bincov.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/components.hpp"
#include "vmbase/file_sort.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/path.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/feature_counts.hpp"
#include "vmfeat/geometry.hpp"

namespace gen {

namespace {

constexpr int kPerRecord = 100;
constexpr int kFoldLimit = 8;
// The file sort's work area, 128,000 words: the pointers and the 3-word
// records of one pass.
constexpr int kSortArea = 128000;
constexpr int kSortRecords = 31998;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// One build's working state.
struct BinState {
  int count = 0;
  int depth = 10;
  float extent[4] = {};
  double sx = 255, sy = 255;
  std::vector<int> counts;  // per node, 2^D
  // One record per feature (node, packed box, feature number), in an
  // unnamed temporary file so that no feature is held in memory.
  std::unique_ptr<std::FILE, FileCloser> scratch;
  bool scratch_failed = false;
} g;

// A bin from a scaled coordinate, truncated toward zero and held in 0..255:
// a box reaching beyond the extent (or not a number) is filed at the edge
// rather than wrapping into another cell.
int bin_of(double v) {
  if (!(v > 0)) return 0;
  if (v > 255) return 255;
  return static_cast<int>(v);
}

}  // namespace

int bincov_depth(int c) {
  int d = 17, limit = 524288;
  while (d > 10 && c <= limit) {
    --d;
    limit /= 2;
  }
  return d;
}

unsigned bincov_bins(const double (&b)[4], const float (&e)[4]) {
  const double w = static_cast<double>(e[2]) - e[0], h = static_cast<double>(e[3]) - e[1];
  const double sx = w != 0 ? 255.0 / w : 255.0, sy = h != 0 ? 255.0 / h : 255.0;
  const unsigned bx0 = static_cast<unsigned>(bin_of((b[0] - e[0]) * sx));
  const unsigned by0 = static_cast<unsigned>(bin_of((b[1] - e[1]) * sy));
  const unsigned bx1 = static_cast<unsigned>(bin_of((b[2] - e[0]) * sx + 1));
  const unsigned by1 = static_cast<unsigned>(bin_of((b[3] - e[1]) * sy + 1));
  return (bx0 & 0xff) << 24 | (by0 & 0xff) << 16 | (bx1 & 0xff) << 8 | (by1 & 0xff);
}

int bincov_init(int count, const float (&extent)[4]) {
  g = BinState{};
  g.count = count;
  g.depth = bincov_depth(count);
  std::copy_n(extent, 4, g.extent);
  g.counts.assign(std::size_t{1} << g.depth, 0);
  g.scratch.reset(std::tmpfile());
  return g.scratch ? 0 : -1;
}

int bincov_add(int feature, const double (&box)[4]) {
  if (g.counts.empty()) return -1;  // no bincov_init: nothing to file into
  const unsigned packed = bincov_bins(box, g.extent);
  const int b[4] = {static_cast<int>(packed >> 24), static_cast<int>(packed >> 16 & 0xff),
                    static_cast<int>(packed >> 8 & 0xff), static_cast<int>(packed & 0xff)};
  int node = 1;
  int lo[2] = {0, 0}, hi[2] = {256, 256};
  for (int level = 1; level <= g.depth - 1; ++level) {
    const int axis = (level - 1) % 2;  // x at the root
    const int mid = (lo[axis] + hi[axis]) / 2;
    if (b[axis] > mid) {
      node = 2 * node;
      lo[axis] = mid;
    } else if (b[axis + 2] <= mid) {
      node = 2 * node + 1;
      hi[axis] = mid;
    } else {
      break;
    }
  }
  ++g.counts[static_cast<std::size_t>(node)];
  const std::int32_t rec[3] = {node, static_cast<std::int32_t>(packed), feature};
  if (!g.scratch || std::fwrite(rec, 4, 3, g.scratch.get()) != 3) g.scratch_failed = true;
  return 0;
}

int bincov_write(const std::string& file, int code, int precision) {
  if (g.counts.empty()) return -1;  // nothing set up since the last write
  std::vector<int>& c = g.counts;
  const int slots = static_cast<int>(c.size());
  auto grandchild = [&](int k) {
    for (int j = 4 * k; j <= 4 * k + 3; ++j)
      if (j < slots && c[static_cast<std::size_t>(j)] != 0) return true;
    return false;
  };
  // Fold leaves into their parents while together they hold at most 8.
  for (int level = g.depth - 1; level >= 2; --level) {
    for (int k = 1 << (level - 1); k <= (1 << level) - 1; ++k) {
      int& e = c[static_cast<std::size_t>(k)];
      int& c0 = c[static_cast<std::size_t>(2 * k)];
      int& c1 = c[static_cast<std::size_t>(2 * k + 1)];
      const int s = std::max(c0, 0) + std::max(c1, 0);
      bool fold = false;
      if (e == 0) {
        if (c0 == -1 || c1 == -1 || s > kFoldLimit) e = -1;
        else if (s == 0) continue;
        else if (grandchild(k)) e = -1;
        else fold = true;
      } else if (e > 0 && e < kFoldLimit) {
        fold = e + s <= kFoldLimit && !grandchild(k);
      }
      if (fold) {
        e += s;
        c0 = c1 = 0;
      }
    }
  }
  int n = 0;
  for (int k = slots - 1; k >= 1; --k)
    if (c[static_cast<std::size_t>(k)] > 0) {
      n = k;
      break;
    }
  std::vector<std::int32_t> dir(2 * static_cast<std::size_t>(n), 0);
  for (int k = 1; k <= n; ++k) dir[2 * static_cast<std::size_t>(k) - 1] = std::max(c[static_cast<std::size_t>(k)], 0);
  // Pages: depth first, a node before the subtrees of 2k and 2k + 1.
  std::vector<int> map(static_cast<std::size_t>(slots), 0);
  int counter = 1, current = 0;
  std::vector<int> stack{1};
  while (!stack.empty()) {
    const int k = stack.back();
    stack.pop_back();
    const int m = c[static_cast<std::size_t>(k)];
    if (m > 0) {
      current = ++counter;
      if (m > kPerRecord) counter += (m - 1) / kPerRecord;
      if (k <= n) dir[2 * static_cast<std::size_t>(k) - 2] = current;
    }
    map[static_cast<std::size_t>(k)] = current;
    if (2 * k + 1 < slots) stack.push_back(2 * k + 1);
    if (2 * k < slots) stack.push_back(2 * k);
  }

  if (!g.scratch) return -1;
  const int kind_word = precision == 2 ? -code : code;
  std::error_code gone;
  std::filesystem::remove(file, gone);
  vm::base::RecordFile out;
  // A file that cannot be made or written is reported with the system's
  // reason.
  const auto failed = [&](std::string why) {
    if (why.empty()) why = "cannot write";
    vm::MESCHR(vm::CFStr(why));
    vm::MESCHR(vm::CFStr(file));
    vm::MESRTN("index file");
    vm::NONFTL("%1%: %2%");
    g = BinState{};
    return -1;
  };
  if (!out.create(file, kind_word, {0, 0, 0, 0})) return failed(out.error());
  const auto words = [](const std::vector<std::int32_t>& w) {
    return std::span<const char>(reinterpret_cast<const char*>(w.data()), w.size() * 4);
  };
  auto be = [](std::vector<std::int32_t> w) {
    vm::SWI4NB(w.data(), static_cast<int>(w.size()));
    return w;
  };
  const std::vector<std::int32_t> d = be(dir);
  bool ok = out.write(1, words(d));
  std::vector<std::int32_t> entries;
  int last = 0, next_rec = 0;
  auto flush = [&]() {
    if (entries.empty()) return;
    ok = out.write(next_rec++, words(be(entries))) && ok;
    entries.clear();
  };
  // The scratch records by the record of their node, in filing order.
  ok = ok && !g.scratch_failed && std::fflush(g.scratch.get()) == 0;
  std::rewind(g.scratch.get());
  std::vector<std::int32_t> area(kSortArea);
  std::int32_t first[3], second[3];
  const int sorted = vm::srtfilC(
      3, kSortRecords, area.data(), area.data() + kSortRecords, first, second,
      [&](const int&, std::int32_t* r, int& end) {
        end = std::fread(r, 4, 3, g.scratch.get()) != 3;
        if (!end) r[0] = map[static_cast<std::size_t>(r[0])];
      },
      [](const std::int32_t* a, const std::int32_t* b) { return a[0] < b[0]   ? -1
                                                                : a[0] > b[0] ? 1
                                                                              : 0; },
      [&](const int&, const std::int32_t* r) {
        if (r[0] != last) {
          flush();
          last = r[0];
          next_rec = r[0];
        } else if (static_cast<int>(entries.size()) == 2 * kPerRecord) {
          flush();
        }
        entries.push_back(r[1]);
        entries.push_back(r[2]);
      });
  ok = ok && sorted == 0;
  flush();
  // The header: the count and the extent.
  std::vector<std::int32_t> header{g.count};
  vm::SWI4NB(header.data(), 1);
  for (int i = 0; i < 4; ++i) {
    if (precision == 2) {
      double v = g.extent[i];
      vm::SWD8NB(&v, 1);
      std::int32_t w[2];
      std::memcpy(w, &v, 8);
      header.insert(header.end(), w, w + 2);
    } else {
      float v = g.extent[i];
      vm::SWR4NB(&v, 1);
      std::int32_t w;
      std::memcpy(&w, &v, 4);
      header.push_back(w);
    }
  }
  ok = out.append(words(header)) > 0 && ok;
  const std::string why = out.error();
  ok = out.close() && ok;
  if (!ok) return failed(why.empty() ? out.error() : why);
  g = BinState{};
  return 0;
}

namespace {

bool extent_of(vm::CFStr cov, float (&e)[4]) {
  double box[4];
  int st = 0;
  vm::BNDGET(cov, box, st);
  if (st != 0) vm::BOXGET(cov, box, st);
  if (st != 0) return false;
  for (int i = 0; i < 4; ++i) e[i] = static_cast<float>(box[i]);
  return true;
}

// Builders: 0, -1 no source, -2 the index could not be built, -3 polygon
// features without topology.
template <class Rec, class Open, class Count, class Read, class Close, class Box>
int build_one(vm::CFStr cov, vm::CFStr sub, int kind, const float (&e)[4], Open open, Count count, Read read,
              Close close, Box box_of) {
  int unit = 0;
  if (!open(unit)) return -1;
  if (bincov_init(count(unit), e) != 0) {
    close(unit);
    return -2;
  }
  auto rec = std::make_unique<Rec>();
  int n = 0;
  while (read(unit, n, *rec)) {
    double b[4];
    if (box_of(*rec, b)) bincov_add(n, b);
  }
  close(unit);
  int st = 0;
  BINWRT(cov, sub, kind, st);
  return st == 0 ? 0 : -2;
}

int lab_index(vm::CFStr cov, const float (&e)[4]) {
  return build_one<vm::LabRecord>(
      cov, " ", 1, e,
      [&](int& u) {
        int st = 0;
        vm::LABOPN(u, cov, 1, 1, st);
        return st == 0;
      },
      [](int u) {
        int c = 0;
        vm::LABREC(u, c);
        return c;
      },
      [](int u, int& n, vm::LabRecord& r) {
        int st = 0;
        vm::LABRD(u, n, r, st);
        return st == 0;
      },
      [](int u) { vm::LABCLS(u); },
      [](const vm::LabRecord& r, double(&b)[4]) {
        b[0] = b[2] = r.d[0];
        b[1] = b[3] = r.d[1];
        return true;
      });
}

int arc_index(vm::CFStr cov, const float (&e)[4]) {
  return build_one<vm::ArcRecord>(
      cov, " ", 2, e,
      [&](int& u) {
        int st = 0;
        vm::ARCOPN(u, cov, 1, 1, st);
        return st == 0;
      },
      [](int u) {
        int c = 0;
        vm::ARCREC(u, c);
        return c;
      },
      [](int u, int& n, vm::ArcRecord& r) {
        int st = 0;
        vm::ARCRD(u, n, r, st);
        return st == 0;
      },
      [](int u) { vm::ARCCLS(u); },
      [](const vm::ArcRecord& r, double(&b)[4]) {
        if (r.n < 1) return false;
        vm::BOXFD2(r.xy, r.n, b);
        return true;
      });
}

int pal_index(vm::CFStr cov, vm::CFStr sub, int kind, const float (&e)[4]) {
  const bool region = kind == 5;
  const int r = build_one<vm::PalRecord>(
      cov, sub, kind, e,
      [&](int& u) {
        int st = 0;
        if (region) vm::PALOPN3(u, cov, sub, 1, st);
        else vm::PALOPN(u, cov, 1, 1, st);
        return st == 0;
      },
      [](int u) {
        int c = 0;
        vm::PALREC(u, c);
        return c;
      },
      [](int u, int& n, vm::PalRecord& rec) {
        int st = 0;
        vm::PALRD(u, n, rec, st);
        return st == 0;
      },
      [](int u) { vm::PALCLS(u); },
      [](const vm::PalRecord& rec, double(&b)[4]) {
        std::copy_n(rec.box, 4, b);
        return true;
      });
  if (r == -1 && !region && vm::ARCEXI(cov) == 1) return -3;
  return r;
}

int ann_index(vm::CFStr cov, vm::CFStr sub, const float (&e)[4]) {
  return build_one<vm::AnnoRecord>(
      cov, sub, 4, e,
      [&](int& u) {
        int st = 0;
        vm::ANNOPN(u, cov, sub, 1, 1, st);
        return st == 0;
      },
      [](int u) {
        int c = 0;
        vm::ANNREC(u, c);
        return c;
      },
      [](int u, int& n, vm::AnnoRecord& r) {
        int st = 0;
        vm::ANNRD(u, n, r, st);
        return st == 0;
      },
      [](int u) { vm::ANNCLS(u); },
      [](const vm::AnnoRecord& r, double(&b)[4]) {
        const int p = std::min(r.npts, vm::kAnnoMaxPoints);
        const double h = r.height, len = r.nchar * h;
        // No placement point: nothing to file.
        if (p < 1) return false;
        const double x1 = r.pts[0], y1 = r.pts[1];
        if (p == 1) {
          b[0] = x1, b[1] = y1, b[2] = x1 + len, b[3] = y1 + h;
          return true;
        }
        if (p == 2) {
          const double dx = r.pts[2] - x1, dy = r.pts[3] - y1, L = std::sqrt(dx * dx + dy * dy);
          const double f = L != 0 ? len / L : 0;
          const double ex = x1 + f * dx, ey = y1 + f * dy;
          b[0] = std::min(x1, ex), b[1] = std::min(y1, ey), b[2] = std::max(x1, ex), b[3] = std::max(y1, ey);
        } else {
          vm::BOXFD2(r.pts, p, b);
        }
        b[0] -= h, b[1] -= h, b[2] += h, b[3] += h;
        return true;
      });
}

// Annotation (class 6) or region (class 11) subclasses, each indexed.
int by_subclass(vm::CFStr cov, int cls, const float (&e)[4]) {
  int ch = 0, st = 0;
  vm::COPEN(cov, cls, ch, st);
  if (st != 0) {
    vm::MESCHR(cov.trimmed());
    vm::NONFTL("Cannot open %1% for scanning");
    return -1;
  }
  bool failed = false;
  for (;;) {
    int c = 0, attr = 0;
    char sub[33];
    vm::CENTRY(ch, c, sub, attr);
    if (c == 0) break;
    if (c != cls) continue;
    if (cls == 6) {
      if (ann_index(cov, sub, e) == -2) failed = true;
      continue;
    }
    // A region subclass whose cross-references have no region polygons yet.
    if (vm::RXPPRL(cov, sub) == 1) {
      vm::MESCHR(cov.trimmed());
      vm::MESCHR(vm::CFStr(sub).trimmed());
      vm::WARN("Coverage %1% does not contain region topology for subclass %2%");
      continue;
    }
    if (pal_index(cov, sub, 5, e) == -2) failed = true;
  }
  vm::CCLOSE(ch);
  // A subclass whose source cannot be read is skipped; one whose index
  // could not be made or written fails the kind.
  return failed ? -2 : 0;
}

void report(const char* text, vm::CFStr cov, bool warn) {
  vm::MESCHR(cov.trimmed());
  if (warn) vm::WARN(std::string_view(text));
  else vm::NONFTL(std::string_view(text));
}

}  // namespace

void BINLAB(vm::CFStr coverage, const float (&extent)[4], int& status) { status = lab_index(coverage, extent); }
void BINARC(vm::CFStr coverage, const float (&extent)[4], int& status) { status = arc_index(coverage, extent); }
void BINPAL(vm::CFStr coverage, const float (&extent)[4], int& status) { status = pal_index(coverage, " ", 3, extent); }
void BINANN(vm::CFStr coverage, const float (&extent)[4], int& status) { status = by_subclass(coverage, 6, extent); }
void BINREG(vm::CFStr coverage, const float (&extent)[4], int& status) { status = by_subclass(coverage, 11, extent); }

void BINWRT(vm::CFStr coverage, vm::CFStr subclass, const int& kind, int& status) {
  const int code = kind == 5 ? 93 : 45 + kind;
  const std::string file = vm::base::component_file(std::string(coverage.trimmed()), subclass.trimmed(), code);
  // Nothing set up (no bincov_init since the last write): nothing to write.
  status = file.empty() || g.counts.empty() ? -1 : bincov_write(file, code, vm::CTYPE(coverage));
  g = BinState{};
}

namespace {

// BINCOV's work. `failed` tells a coverage without its extent or an index
// that could not be made (reported as an error) from a kind that has
// nothing to index (warned).
int bincov_run(vm::CFStr cov, int kind, bool& failed) {
  // An error fails the build; a warning says there is nothing to index.
  const auto error = [&](const char* text) {
    report(text, cov, false);
    failed = true;
    return -2;
  };
  const auto nothing = [&](const char* text) {
    report(text, cov, true);
    return -2;
  };
  failed = false;
  float e[4];
  if (!extent_of(cov, e)) {
    error("Coverage %1% does not exist.");
    return -1;
  }
  int r = 0;
  if (kind == 0 || kind == 1) {
    BINLAB(cov, e, r);
    if (r == -2) return error("Cannot create label index for %1%.");
    if (r == -1 && kind == 1) return nothing("Coverage %1% does not contain label points");
  }
  if (kind == 0 || kind == 2) {
    BINARC(cov, e, r);
    if (r == -2) return error("Cannot create arc index for %1%.");
    if (r == -1 && kind == 2) return nothing("Coverage %1% does not contain arcs");
  }
  if (kind == 0 || kind == 3) {
    BINPAL(cov, e, r);
    if (r == -2) return error("Cannot create polygon index for %1%.");
    if (r == -3 || (r == -1 && kind == 3)) {
      nothing("Coverage %1% does not contain polygon topology");
      if (kind == 3) return -2;
    }
  }
  if (kind == 0 || kind == 4) {
    BINANN(cov, e, r);
    if (r == -1 || r == -2) return error("Cannot create annotation index for %1%.");
  }
  if (kind == 0 || kind == 5) {
    BINREG(cov, e, r);
    if (r == -1 || r == -2) return error("Cannot create region index for %1%.");
  }
  return 0;
}

}  // namespace

void BINCOV(vm::CFStr cov, const int& kind, int& status) {
  bool failed = false;
  status = bincov_run(cov, kind, failed);
}

int bincovC(const char* coverage, int kind) {
  int st = 0;
  BINCOV(std::string_view(coverage ? coverage : ""), kind, st);
  return st;
}

int bincov_made(const char* coverage, int kind) {
  bool failed = false;
  bincov_run(std::string_view(coverage ? coverage : ""), kind, failed);
  return failed ? -1 : 0;
}

}  // namespace gen
