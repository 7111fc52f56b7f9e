// The drawing layer of the interpreter: the 3x3 solve, ordered lists, the
// trapezoid fill against an exact even-odd area, the primitives through a
// recording host, and whole metafiles drawn onto the framebuffer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/cgm.hpp"
#include "vplib/cgm_canvas.hpp"
#include "vplib/cgm_dump.hpp"
#include "vplib/iglsta.hpp"
#include "vplib/kernel.hpp"

namespace {

using namespace vp::cgm;

// ---------------------------------------------------------------------------
// A small binary metafile builder at the default precisions: 16-bit VDC
// integers, integers and indexes, 8-bit colour indexes and components.
struct Cgm {
  std::vector<unsigned char> out;
  std::vector<unsigned char> ops;
  Cgm& i16(int v) {
    ops.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    ops.push_back(static_cast<unsigned char>(v & 0xff));
    return *this;
  }
  Cgm& u8(int v) {
    ops.push_back(static_cast<unsigned char>(v & 0xff));
    return *this;
  }
  Cgm& p(int x, int y) { return i16(x).i16(y); }
  Cgm& s(const std::string& t) {
    u8(static_cast<int>(t.size()));
    for (char c : t) u8(c);
    return *this;
  }
  Cgm& ieee(float v) {  // a 32-bit floating-point real
    std::uint32_t w = 0;
    std::memcpy(&w, &v, 4);
    return i16(static_cast<int>(w >> 16)).i16(static_cast<int>(w & 0xffff));
  }
  Cgm& el(int cls, int id) {
    const std::size_t n = ops.size();
    if (n < 31) {
      const int w = (cls << 12) | (id << 5) | static_cast<int>(n);
      out.push_back(static_cast<unsigned char>(w >> 8));
      out.push_back(static_cast<unsigned char>(w & 0xff));
    } else {
      const int w = (cls << 12) | (id << 5) | 31;
      out.push_back(static_cast<unsigned char>(w >> 8));
      out.push_back(static_cast<unsigned char>(w & 0xff));
      out.push_back(static_cast<unsigned char>((n >> 8) & 0x7f));
      out.push_back(static_cast<unsigned char>(n & 0xff));
    }
    out.insert(out.end(), ops.begin(), ops.end());
    if (n % 2) out.push_back(0);
    ops.clear();
    return *this;
  }
  // BEGIN METAFILE, VERSION 1, BEGIN PICTURE, VDC EXTENT, BEGIN PICTURE BODY.
  Cgm& begin(int x2 = 1000, int y2 = 1000, std::function<void(Cgm&)> descriptor = {}) {
    s("t").el(0, 1);
    i16(1).el(1, 1);
    s("p").el(0, 3);
    p(0, 0).p(x2, y2).el(2, 6);
    if (descriptor) descriptor(*this);
    return el(0, 4);
  }
  Cgm& end() { return el(0, 5).el(0, 2); }
};

std::string write(const testkit::TempDir& dir, const std::string& name, const Cgm& c) {
  const std::string path = dir / name;
  testkit::write_bytes(path, c.out);
  return path;
}

// ---------------------------------------------------------------------------
// A recording host: every drawing call with its points.
struct Call {
  int slot;
  std::vector<double> xy;
  int colour_index = 0;
  Rgb rgb;
  int style = -1;
};
struct Recorder {
  std::vector<Call> calls;
  std::vector<int> statuses;
  CgmContext* ctx = nullptr;
  double min_size_device = 0;
};

template <int N>
void rec_draw(void* data, std::span<CgmCell> a, int& status) {
  auto* r = static_cast<Recorder*>(data);
  status = 0;
  Call c;
  c.slot = N;
  const std::size_t n_at = (N == 23) ? 2 : 1;
  const auto* xy = static_cast<const double*>(a[n_at + 1].p);
  c.xy.assign(xy, xy + 2 * a[n_at].i);
  if constexpr (N == 23) {
    const auto* f = static_cast<const FillAttributes*>(a[1].p);
    c.colour_index = f->colour_index;
    c.rgb = f->rgb;
    c.style = f->interior_style;
  } else {
    const auto* l = static_cast<const LineAttributes*>(a[0].p);
    c.colour_index = l->colour_index;
    c.rgb = l->rgb;
  }
  r->calls.push_back(std::move(c));
  r->min_size_device = r->ctx->min_size_device;
}
void rec_report(void* data, std::span<CgmCell> a, int& status) {
  status = 0;
  static_cast<Recorder*>(data)->statuses.push_back(static_cast<int>(a[0].i));
}

Recorder run(const std::vector<unsigned char>& bytes) {
  Recorder rec;
  CgmHostCallbacks host;
  host.slot[23] = &rec_draw<23>;
  host.slot[25] = &rec_draw<25>;
  host.slot[78] = &rec_report;
  int argc = 1, st = 0;
  CgmCell cells[8];
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, st);
  rec.ctx = ctx;
  argc = 5;
  cells[0] = CgmCell::of_text("4.18");
  cells[1] = CgmCell::of_addr(&host);
  cells[2] = CgmCell::of_addr(&rec);
  cells[3] = CgmCell::of_int(1);
  cells[4] = CgmCell::of_int(1);
  cgx_control(ctx, 2, argc, cells, st);
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  argc = 3;
  cells[0] = CgmCell::of_addr(f);
  cells[1] = CgmCell::of_int(1);
  cells[2] = CgmCell::of_int(80);
  cgx_control(ctx, 1, argc, cells, st);
  argc = 2;
  cells[0] = CgmCell::of_int(1);
  cells[1] = CgmCell::of_int(0);
  cgx_control(ctx, 3, argc, cells, st);
  argc = 0;
  cgx_control(ctx, 4, argc, cells, st);
  cgx_control(ctx, 6, argc, cells, st);
  std::fclose(f);
  rec.ctx = nullptr;
  return rec;
}

// Sets the output of a new interpreter to `host` (with `data`, one
// workstation of type `type`), draws the first picture of `bytes`, hands
// the context to `check` and destroys it.
void draw_with(const CgmHostCallbacks& host, void* data, int type, const std::vector<unsigned char>& bytes,
               const std::function<void(CgmContext&)>& check) {
  int argc = 1, st = 0;
  CgmCell cells[5];
  CgmContext* ctx = cgx_control(nullptr, 0, argc, cells, st);
  ASSERT_NE(ctx, nullptr);
  argc = 5;
  cells[0] = CgmCell::of_text("4.18");
  cells[1] = CgmCell::of_addr(&host);
  cells[2] = CgmCell::of_addr(data);
  cells[3] = CgmCell::of_int(1);
  cells[4] = CgmCell::of_int(type);
  cgx_control(ctx, 2, argc, cells, st);
  EXPECT_EQ(st, 0);
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  argc = 3;
  cells[0] = CgmCell::of_addr(f);
  cells[1] = CgmCell::of_int(1);
  cells[2] = CgmCell::of_int(80);
  cgx_control(ctx, 1, argc, cells, st);
  argc = 2;
  cells[0] = CgmCell::of_int(1);
  cells[1] = CgmCell::of_int(0);
  cgx_control(ctx, 3, argc, cells, st);
  check(*ctx);
  argc = 0;
  cgx_control(ctx, 6, argc, {}, st);
  std::fclose(f);
}

// The runs of a cell array reach the host as its colour capability takes
// colours: indices as device indices, the runs of a row that meet at one
// device index merged (here every colour but the background maps to slot 1
// on a two-colour device); or indices as their RGB from the colour table.
struct CellHost {
  int flag_a = 1, device_colours = 256;
  std::vector<double> runs;
};
void cell_capability(void* data, std::span<CgmCell> a, int& status) {
  status = 0;
  auto* h = static_cast<CellHost*>(data);
  auto* cap = static_cast<ColourCapability*>(const_cast<void*>(a[1].p));
  cap->flag_a = h->flag_a;
  cap->device_colours = h->device_colours;
}
void cell_runs(void* data, std::span<CgmCell> a, int& status) {
  status = 0;
  auto* h = static_cast<CellHost*>(data);
  const auto* v = static_cast<const double*>(a[15].p);
  h->runs.assign(v, v + a[16].i);
  a[20].i = 0;
}

TEST(CgmCells, RunsReachTheHostAsItTakesColours) {
  // A 3 x 1 packed array of colours 2, 3, 3 (8-bit indices).
  Cgm c;
  c.begin();
  c.p(0, 0).p(300, 100).p(300, 0).i16(3).i16(1).i16(8).i16(1).u8(2).u8(3).u8(3).el(4, 9);
  c.end();
  struct Case {
    const char* what;
    int flag_a, device_colours;
    std::vector<double> runs;
  };
  const std::vector<Case> cases = {
      {"device indices", 1, 256, {1, 2, 2, 3}},
      {"device indices merged", 1, 2, {3, 1}},
      {"RGB of the colour table", 0, 256, {1, 1, 0, 0, 2, 0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CellHost h;
    h.flag_a = k.flag_a;
    h.device_colours = k.device_colours;
    CgmHostCallbacks host;
    host.slot[21] = &cell_runs;
    host.slot[44] = &cell_capability;
    draw_with(host, &h, 1, c.out, [](CgmContext&) {});
    EXPECT_THAT(h.runs, testing::ElementsAreArray(k.runs));
  }
}

// An array of more than 1200 values is read row by row, one pass a row,
// unless the cell buffer already holds that many: after a 700 x 1 array
// (1400 values, its one row kept) a 25 x 25 array (1250 values) is read in
// one pass; without the wide array before it, in 25.
std::vector<long long>* pass_rows = nullptr;
void count_passes(void*, std::span<CgmCell> a, int& status) {
  status = 0;
  pass_rows->push_back(a[14].i);
  a[20].i = 0;
}

TEST(CgmCells, TheCellBufferKeepsItsSizeFromOneArrayToTheNext) {
  const auto square = [](Cgm& c) {
    c.p(0, 200).p(250, 450).p(250, 200).i16(25).i16(25).i16(8).i16(1);
    for (int r = 0; r < 25; ++r) {
      for (int k = 0; k < 25; ++k) c.u8(1 + (k + r) % 3);
      c.u8(0);  // rows begin on a word
    }
    c.el(4, 9);
  };
  Cgm wide_first;
  wide_first.begin();
  wide_first.p(0, 0).p(700, 100).p(700, 0).i16(700).i16(1).i16(8).i16(1);
  for (int k = 0; k < 700; ++k) wide_first.u8(1 + k % 2);
  wide_first.el(4, 9);
  square(wide_first);
  wide_first.end();
  Cgm alone;
  alone.begin();
  square(alone);
  alone.end();
  CgmHostCallbacks host;
  host.slot[21] = &count_passes;
  std::vector<long long> rows;
  pass_rows = &rows;
  draw_with(host, nullptr, 1, wide_first.out, [](CgmContext&) {});
  EXPECT_THAT(rows, testing::ElementsAre(1, 25));
  rows.clear();
  draw_with(host, nullptr, 1, alone.out, [](CgmContext&) {});
  EXPECT_EQ(rows, std::vector<long long>(25, 1));
  pass_rows = nullptr;
}

// A picture extent callback that answers 0 has the workstations described
// again before the picture is set up; one that answers 1 keeps them.
struct Described {
  int calls = 0;
  int answer = 1;
};
void describe_count(void* data, std::span<CgmCell> a, int& status) {
  status = 0;
  auto* d = static_cast<Described*>(data);
  ++d->calls;
  static_cast<WorkstationDescription*>(const_cast<void*>(a[1].p))->width = 500.0f + static_cast<float>(d->calls);
}
void extent_answer(void* data, std::span<CgmCell> a, int& status) {
  status = 0;
  a[6].i = static_cast<Described*>(data)->answer;
}

TEST(CgmSetup, AnExtentAnswerOfZeroHasTheWorkstationsDescribedAgain) {
  Cgm c;
  c.begin();
  c.p(0, 0).p(100, 100).el(4, 1);
  c.end();
  for (const int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    Described d;
    d.answer = answer;
    CgmHostCallbacks host;
    host.slot[43] = &describe_count;
    host.slot[72] = &extent_answer;
    draw_with(host, &d, 7, c.out, [&](CgmContext& ctx) {
      EXPECT_EQ(d.calls, answer == 0 ? 2 : 1);
      EXPECT_FLOAT_EQ(ctx.workstations[0]->width, 500.0f + static_cast<float>(d.calls));
    });
  }
}

// ---------------------------------------------------------------------------
TEST(CgmSolve, GaussJordanWithFullPivoting) {
  {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float b[6] = {1, 2, 3, 4, 5, 6};
    cgxs3b3(m, b, 2);
    EXPECT_THAT(b, testing::ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_THAT(m, testing::ElementsAre(1, 0, 0, 0, 1, 0, 0, 0, 1));
  }
  {
    // (0,0) (1,0) (0,1) to (10,20) (12,20) (10,23).
    float m[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    float b[6] = {10, 12, 10, 20, 20, 23};
    cgxs3b3(m, b, 2);
    const float want[6] = {2, 0, 10, 0, 3, 20};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], want[k], 1e-5) << k;
    // The matrix is replaced by its inverse.
    const float a[9] = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float sum = 0;
        for (int k = 0; k < 3; ++k) sum += a[i * 3 + k] * m[k * 3 + j];
        EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-5);
      }
  }
  {
    float m[9] = {0, 0, 1, 1, 1, 1, 2, 2, 1};
    float b[3] = {1, 2, 3};
    testing::internal::CaptureStdout();
    cgxs3b3(m, b, 1);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("cgxs3b3:Singular Matrix\n"));
  }
}

// ---------------------------------------------------------------------------
bool less_int(const void* a, const void* b) { return *static_cast<const int*>(a) < *static_cast<const int*>(b); }

std::vector<int> items(OrderedList* l) {
  std::vector<int> v;
  for (ListNode* n = l->head.next; n != &l->tail; n = n->next) v.push_back(*static_cast<int*>(n->data));
  return v;
}

TEST(CgmLists, OrderInsertionSortAndClear) {
  ASSERT_EQ(list_pools_create(), 0);
  int v[] = {3, 1, 2, 2, 5, 4};
  OrderedList* l = list_new();
  ASSERT_NE(l, nullptr);
  list_insert_ordered(l, nullptr, &v[0], less_int);
  list_insert_ordered(l, nullptr, &v[1], less_int);
  ListNode* two = list_insert_ordered(l, nullptr, &v[2], less_int);
  EXPECT_EQ(items(l), (std::vector<int>{1, 2, 3}));
  // An equal item goes after its equals; a hint walks backwards too.
  ListNode* again = list_insert_ordered(l, nullptr, &v[3], less_int);
  EXPECT_EQ(again->prev, two);
  list_insert_ordered(l, two, &v[1], less_int);
  EXPECT_EQ(items(l), (std::vector<int>{1, 1, 2, 2, 3}));
  EXPECT_EQ(l->count, 5u);
  // Inserting before the head sentinel inserts after it.
  list_insert_before(l, &l->head, &v[4]);
  list_insert_after(l, &l->tail, &v[5]);
  EXPECT_EQ(items(l), (std::vector<int>{5, 1, 1, 2, 2, 3, 4}));
  list_sort(l, less_int);
  EXPECT_EQ(items(l), (std::vector<int>{1, 1, 2, 2, 3, 4, 5}));
  list_remove(l, l->head.next);
  EXPECT_EQ(l->count, 6u);

  OrderedList* big = list_new();
  std::vector<int> many(40);
  std::mt19937 rng(5);
  for (int& x : many) {
    x = static_cast<int>(rng() % 100);
    list_insert_before(big, &big->tail, &x);
  }
  list_sort(big, less_int);
  std::vector<int> sorted = many;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(items(big), sorted);
  list_clear(big);
  EXPECT_EQ(big->count, 0u);
  EXPECT_EQ(big->head.next, &big->tail);
  OrderedList* empty = list_new();
  list_sort(empty, less_int);
  EXPECT_EQ(empty->count, 0u);
  list_delete(empty);
  list_delete(big);
  list_delete(l);
  list_pools_destroy();
}

// ---------------------------------------------------------------------------
// The exact even-odd area of closed rings: between consecutive breakpoints
// (vertex ys and crossings of edges) the covered length is linear in y, so
// its value at the middle of each band times the band's height is exact.
double even_odd_area(const std::vector<std::vector<double>>& rings) {
  struct Seg {
    double x1, y1, x2, y2;
  };
  std::vector<Seg> segs;
  std::vector<double> ys;
  for (const auto& r : rings) {
    const std::size_t n = r.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      segs.push_back({r[2 * i], r[2 * i + 1], r[2 * j], r[2 * j + 1]});
      ys.push_back(r[2 * i + 1]);
    }
  }
  for (std::size_t a = 0; a < segs.size(); ++a)
    for (std::size_t b = a + 1; b < segs.size(); ++b) {
      const Seg &p = segs[a], &q = segs[b];
      const double d = (p.x2 - p.x1) * (q.y2 - q.y1) - (p.y2 - p.y1) * (q.x2 - q.x1);
      if (d == 0) continue;
      const double t = ((q.x1 - p.x1) * (q.y2 - q.y1) - (q.y1 - p.y1) * (q.x2 - q.x1)) / d;
      const double u = ((q.x1 - p.x1) * (p.y2 - p.y1) - (q.y1 - p.y1) * (p.x2 - p.x1)) / d;
      if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(p.y1 + t * (p.y2 - p.y1));
    }
  std::sort(ys.begin(), ys.end());
  double area = 0;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y = (ys[k] + ys[k + 1]) / 2, h = ys[k + 1] - ys[k];
    if (h <= 0) continue;
    std::vector<double> xs;
    for (const Seg& s : segs)
      if ((s.y1 <= y) != (s.y2 <= y)) xs.push_back(s.x1 + (y - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1));
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) area += (xs[i + 1] - xs[i]) * h;
  }
  return area;
}

double shoelace(const std::vector<double>& xy) {
  double a = 0;
  const std::size_t n = xy.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return std::fabs(a) / 2;
}

struct Pieces {
  std::vector<std::vector<double>> polygons;
};
void collect(void* user, int n, const double* xy, int& status) {
  status = 0;
  static_cast<Pieces*>(user)->polygons.emplace_back(xy, xy + 2 * n);
}

double fill_area(const std::vector<double>& xy, const std::vector<int>& flags, Pieces& out, int working = 1024) {
  const int n = static_cast<int>(xy.size() / 2);
  EXPECT_EQ(fill_polygon_set(&out, n, xy.data(), flags.empty() ? nullptr : flags.data(), working, collect), 0);
  double a = 0;
  for (const auto& p : out.polygons) {
    EXPECT_GE(p.size(), 8u);
    // Closed: the last point is the first, within the fill's tolerance.
    EXPECT_NEAR(p[0], p[p.size() - 2], 1e-5);
    EXPECT_NEAR(p[1], p[p.size() - 1], 1e-5);
    a += shoelace(std::vector<double>(p.begin(), p.end() - 2));
  }
  return a;
}

TEST(CgmFill, TrapezoidsOfSimpleShapes) {
  {
    Pieces p;
    EXPECT_NEAR(fill_area({0, 0, 10, 0, 10, 10, 0, 10}, {}, p), 100, 1e-9);
    ASSERT_EQ(p.polygons.size(), 1u);
    EXPECT_EQ(p.polygons[0].size(), 10u);  // 4 corners and the closing point
  }
  {
    // A bow-tie: two triangles meeting at the crossing.
    Pieces p;
    EXPECT_NEAR(fill_area({0, 0, 10, 10, 10, 0, 0, 10}, {}, p), 50, 1e-9);
    EXPECT_EQ(p.polygons.size(), 2u);
  }
  {
    // A square with a square hole as a polygon set (closing flags).
    Pieces p;
    const std::vector<double> xy = {0, 0, 10, 0, 10, 10, 0, 10, 3, 3, 7, 3, 7, 7, 3, 7};
    EXPECT_NEAR(fill_area(xy, {1, 1, 1, 3, 1, 1, 1, 3}, p), 84, 1e-9);
    for (const auto& poly : p.polygons)
      for (std::size_t k = 0; k + 1 < poly.size(); k += 2)
        EXPECT_FALSE(poly[k] > 3 + 1e-9 && poly[k] < 7 - 1e-9 && poly[k + 1] > 3 + 1e-9 && poly[k + 1] < 7 - 1e-9);
  }
  {
    // Flat: nothing at all.
    Pieces p;
    EXPECT_EQ(fill_area({0, 5, 3, 5, 9, 5}, {}, p), 0);
    EXPECT_TRUE(p.polygons.empty());
  }
  {
    // A tall aligned polygon is cut once a chain passes the working size.
    std::vector<double> xy;
    for (int k = 0; k <= 200; ++k) xy.insert(xy.end(), {0.0 + (k % 2) * 0.01, static_cast<double>(k)});
    for (int k = 200; k >= 0; --k) xy.insert(xy.end(), {10.0 - (k % 2) * 0.01, static_cast<double>(k)});
    Pieces p;
    EXPECT_NEAR(fill_area(xy, {}, p, 64), shoelace(xy), 1e-6);
    EXPECT_GT(p.polygons.size(), 4u);
    for (const auto& poly : p.polygons) EXPECT_LE(poly.size() / 2, 66u);
  }
}

TEST(CgmFill, RandomPolygonsCoverTheEvenOddArea) {
  std::mt19937 rng(88);
  std::uniform_real_distribution<double> u(0, 100);
  for (int t = 0; t < 200; ++t) {
    SCOPED_TRACE("polygon " + std::to_string(t));
    const int rings = 1 + static_cast<int>(rng() % 3);
    std::vector<std::vector<double>> rs;
    std::vector<double> xy;
    std::vector<int> flags;
    for (int r = 0; r < rings; ++r) {
      const int n = 3 + static_cast<int>(rng() % 12);
      std::vector<double> ring;
      for (int k = 0; k < n; ++k) ring.insert(ring.end(), {u(rng), u(rng)});
      rs.push_back(ring);
      xy.insert(xy.end(), ring.begin(), ring.end());
      for (int k = 0; k < n; ++k) flags.push_back(k + 1 == n ? 3 : 1);
    }
    Pieces p;
    const double want = even_odd_area(rs);
    EXPECT_NEAR(fill_area(xy, flags, p), want, 1e-6 * want);
  }
}

// ---------------------------------------------------------------------------
TEST(CgmPrimitives, PointsReachTheHostInDeviceCoordinates) {
  // VDC 0..1000 on the unit square of the default viewport.
  Cgm c;
  c.begin();
  c.p(0, 0).p(1000, 0).p(1000, 500).el(4, 1);        // POLYLINE
  c.p(0, 0).p(10, 0).p(20, 20).p(30, 20).el(4, 2);   // DISJOINT POLYLINE
  c.p(100, 100).p(200, 100).p(200, 200).el(4, 7);    // POLYGON, closed by the interpreter
  c.p(0, 0).p(500, 0).p(500, 500).p(0, 0).el(4, 7);  // already closed
  c.p(100, 200).p(300, 400).el(4, 11);               // RECTANGLE
  c.p(0, 0).p(10, 10).el(4, 7);                      // two points: -35
  c.end();
  const Recorder r = run(c.out);
  ASSERT_GE(r.calls.size(), 5u);
  EXPECT_EQ(r.calls[0].slot, 25);
  EXPECT_THAT(r.calls[0].xy, testing::Pointwise(testing::DoubleNear(1e-6), std::vector<double>{0, 0, 1, 0, 1, 0.5}));
  EXPECT_EQ(r.calls[1].slot, 25);
  EXPECT_EQ(r.calls[1].xy.size(), 4u);
  EXPECT_EQ(r.calls[2].xy.size(), 4u);
  EXPECT_EQ(r.calls[3].slot, 23);
  EXPECT_THAT(r.calls[3].xy,
              testing::Pointwise(testing::DoubleNear(1e-6), std::vector<double>{.1, .1, .2, .1, .2, .2, .1, .1}));
  EXPECT_EQ(r.calls[4].xy.size(), 8u);
  EXPECT_THAT(r.calls[5].xy, testing::Pointwise(testing::DoubleNear(1e-6),
                                                std::vector<double>{.1, .2, .1, .4, .3, .4, .3, .2, .1, .2}));
  EXPECT_THAT(r.statuses, testing::Contains(-35));
}

TEST(CgmPrimitives, SegmentsDrawInDeviceCoordinatesAndRestoreThePicture) {
  // VDC 0..1000 on the unit square; inside a segment the points pass as they
  // are, a nested BEGIN SEGMENT included, and END SEGMENT brings back the
  // picture's transform.
  Cgm c;
  c.begin();
  c.p(0, 0).p(1000, 500).el(4, 1);
  c.i16(7).el(0, 6);  // BEGIN SEGMENT 7
  c.p(0, 0).p(3, 4).el(4, 1);
  c.i16(8).el(0, 6);  // nested
  c.p(1, 2).p(5, 6).el(4, 1);
  c.el(0, 7);  // END SEGMENT
  c.p(0, 0).p(500, 1000).el(4, 1);
  c.el(0, 7);  // END SEGMENT without a segment restores nothing
  c.p(200, 0).p(1000, 0).el(4, 1);
  c.end();
  const Recorder r = run(c.out);
  const std::vector<std::vector<double>> want = {
      {0, 0, 1, 0.5}, {0, 0, 3, 4}, {1, 2, 5, 6}, {0, 0, 0.5, 1}, {0.2, 0, 1, 0}};
  ASSERT_EQ(r.calls.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_THAT(r.calls[k].xy, testing::Pointwise(testing::DoubleNear(1e-6), want[k])) << k;
}

TEST(CgmPrimitives, MarkersEdgesAndPolygonSets) {
  Cgm c;
  c.begin();
  c.i16(2).el(5, 6);       // MARKER TYPE plus
  c.p(500, 500).el(4, 3);  // POLYMARKER: two strokes
  c.i16(7).el(5, 6);       // unknown type: asterisk, three strokes
  c.p(500, 500).el(4, 3);
  c.i16(1).el(5, 30);  // EDGE VISIBILITY on
  c.i16(4).el(5, 22);  // INTERIOR STYLE empty: only the edge
  c.p(100, 100).p(300, 300).el(4, 11);
  c.i16(1).el(5, 22);  // solid
  // A polygon set whose last vertex closes visibly back to the first.
  c.p(0, 0).i16(1).p(100, 0).i16(1).p(100, 100).i16(1).p(0, 100).i16(3).el(4, 8);
  c.end();
  const Recorder r = run(c.out);
  std::vector<int> slots;
  for (const Call& k : r.calls) slots.push_back(k.slot);
  // 2 + 3 marker strokes; the empty rectangle as an area of style EMPTY and
  // its edge; the set's fill and its closed edge.
  ASSERT_EQ(slots, (std::vector<int>{25, 25, 25, 25, 25, 23, 25, 23, 25})) << testing::PrintToString(slots);
  EXPECT_EQ(r.calls[5].style, 4);
  EXPECT_EQ(r.calls[6].xy.size(), 10u);
  EXPECT_EQ(r.calls[7].style, 1);
  EXPECT_NEAR(shoelace(std::vector<double>(r.calls[7].xy.begin(), r.calls[7].xy.end())), 0.01, 1e-9);
  EXPECT_THAT(r.calls[8].xy,
              testing::Pointwise(testing::DoubleNear(1e-6), std::vector<double>{0, 0, .1, 0, .1, .1, 0, .1, 0, 0}));
}

TEST(CgmPrimitives, CircleSegmentsFollowTheTolerance) {
  Cgm c;
  c.begin();
  c.p(500, 500).i16(100).el(4, 12);  // CIRCLE radius 0.1 device
  c.p(500, 500).i16(0).el(4, 12);    // radius below the smallest size: nothing
  c.end();
  const Recorder r = run(c.out);
  ASSERT_EQ(r.calls.size(), 1u);
  const double m = r.min_size_device;
  ASSERT_GT(m, 0);
  const double sweep = 6.283185f;
  const long long n = std::max(6LL, 2 * static_cast<long long>(sweep * 0.1 / (12 * m)));
  const long long k = std::max(3LL, std::min(n / 2 - 2, static_cast<long long>(sweep / 6.2831853 * 360 + 0.5)));
  const auto& xy = r.calls[0].xy;
  EXPECT_EQ(static_cast<long long>(xy.size() / 2), k + 1);
  for (std::size_t i = 0; i < xy.size(); i += 2) EXPECT_NEAR(std::hypot(xy[i] - .5, xy[i + 1] - .5), 0.1, 1e-6);
}

TEST(CgmPrimitives, NegativeRunCountOfACellArrayIsRefused) {
  Cgm c;
  c.begin();
  // P, Q, R; nx 2, ny 1; colour precision 0; run-length mode; runs (-3, 1).
  c.p(0, 0).p(100, 100).p(100, 0).i16(2).i16(1).i16(0).i16(0).i16(-3).u8(1).el(4, 9);
  c.p(0, 0).p(100, 100).p(100, 0).i16(2).i16(1).i16(0).i16(0).i16(2).u8(1).el(4, 9);
  c.end();
  const Recorder r = run(c.out);
  EXPECT_THAT(r.statuses, testing::Contains(-51));
  // The good one is drawn as one run of two cells.
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_THAT(r.calls[0].xy,
              testing::Pointwise(testing::DoubleNear(1e-6), std::vector<double>{0, 0, .1, 0, .1, .1, 0, .1, 0, 0}));
}

// ---------------------------------------------------------------------------
// Whole metafiles on the framebuffer: 200 x 200 pixels for VDC 0..1000, so
// a VDC unit is 0.2 pixel and (500, 500) is pixel (100, 99).
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  bool ink(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && px[y * w + x] != 0xffffff; }
  std::vector<std::pair<int, int>> inked() const {
    std::vector<std::pair<int, int>> v;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (ink(x, y)) v.emplace_back(x, y);
    return v;
  }
};

Image draw(const testkit::TempDir& dir, const std::string& name, const Cgm& c, int size = 200) {
  const std::string path = write(dir, name + ".cgm", c);
  CanvasResult r = cgm_draw_canvas(path, size, size, false, dir / (name + ".png"), true);
  EXPECT_EQ(r.code, 0) << name;
  EXPECT_TRUE(r.error.empty()) << r.error;
  return Image{r.width, r.height, std::move(r.pixels)};
}

// Pixel centre of a VDC point.
double pxx(double x) { return x * 0.2; }
double pxy(double y) { return 199 - y * 0.2; }

struct PixelCase {
  const char* name;
  std::function<void(Cgm&)> body;
  std::function<bool(double x, double y)> on_geometry;  // where ink may be
  std::vector<std::pair<int, int>> must;                // pixels that must be inked
};

TEST(CgmCanvas, ClassFourElementsDrawTheirGeometry) {
  testkit::TempDir dir;
  const double cx = pxx(500), cy = pxy(500);
  auto near_radius = [=](double r) {
    return [=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) <= 1.0; };
  };
  auto near_segment = [](double x1, double y1, double x2, double y2) {
    return [=](double x, double y) {
      const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / l2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      return std::hypot(x - x1 - t * dx, y - y1 - t * dy) <= 1.0;
    };
  };
  const std::vector<PixelCase> table = {
      {"polyline",
       [](Cgm& c) { c.p(100, 100).p(900, 900).el(4, 1); },
       near_segment(pxx(100), pxy(100), pxx(900), pxy(900)),
       {{20, 179}, {100, 99}, {180, 19}}},
      {"disjoint",
       [](Cgm& c) { c.p(100, 500).p(400, 500).p(600, 500).p(900, 500).el(4, 2); },
       [=](double x, double y) { return std::fabs(y - cy) <= 1 && (x <= 81 || x >= 119); },
       {{30, 99}, {170, 99}}},
      {"marker",
       [](Cgm& c) { c.i16(5).el(5, 6).p(500, 500).el(4, 3); },
       [=](double x, double y) { return std::fabs(std::fabs(x - cx) - std::fabs(y - cy)) <= 1; },
       {{100, 99}}},
      {"polygon",
       [](Cgm& c) { c.i16(1).el(5, 22).p(100, 100).p(900, 100).p(500, 900).el(4, 7); },
       [=](double x, double y) {
         // Inside the triangle, a pixel of slack.
         const double yb = pxy(100), yt = pxy(900);
         if (y > yb + 1 || y < yt - 1) return false;
         const double half = (yb - y) / (yb - yt) * 0 + (y - yt) / (yb - yt) * 80;
         return std::fabs(x - cx) <= half + 1.5;
       },
       {{100, 120}, {30, 178}, {170, 178}, {100, 30}}},
      {"polygon_set",
       [](Cgm& c) {
         c.i16(1).el(5, 22);
         c.p(100, 100).i16(1).p(900, 100).i16(1).p(900, 900).i16(1).p(100, 900).i16(2);
         c.p(300, 300).i16(1).p(700, 300).i16(1).p(700, 700).i16(1).p(300, 700).i16(2).el(4, 8);
       },
       [](double x, double y) {
         const bool outer = x >= 19 && x <= 181 && y >= 18 && y <= 180;
         const bool hole = x >= 61 && x <= 139 && y >= 60 && y <= 138;
         return outer && !hole;
       },
       {{30, 30}, {170, 170}, {100, 40}}},
      {"rectangle",
       [](Cgm& c) { c.i16(1).el(5, 22).p(200, 200).p(800, 600).el(4, 11); },
       [](double x, double y) { return x >= 39 && x <= 161 && y >= pxy(600) - 1 && y <= pxy(200) + 1; },
       {{100, 120}, {41, 158}, {159, 81}}},
      {"circle",
       [](Cgm& c) { c.p(500, 500).i16(250).el(4, 12); },
       near_radius(50),
       {{150, 99}, {50, 99}, {100, 49}, {100, 149}}},
      {"arc_centre",
       [](Cgm& c) { c.p(500, 500).i16(1).i16(0).i16(0).i16(1).i16(250).el(4, 15); },
       [=](double x, double y) { return near_radius(50)(x, y) && x >= cx - 1 && y <= cy + 1; },
       {{150, 99}, {100, 49}}},
      {"arc_three_point",
       [](Cgm& c) { c.p(750, 500).p(500, 250).p(250, 500).el(4, 13); },
       [=](double x, double y) { return near_radius(50)(x, y) && y >= cy - 1; },
       {{150, 99}, {100, 149}, {50, 99}}},
      {"arc_close_pie",
       [](Cgm& c) { c.p(500, 500).i16(1).i16(0).i16(0).i16(1).i16(250).i16(0).el(4, 16); },
       [=](double x, double y) {
         return (near_radius(50)(x, y) && x >= cx - 1 && y <= cy + 1) ||
                (std::fabs(y - cy) <= 1 && x >= cx - 1 && x <= cx + 51) ||
                (std::fabs(x - cx) <= 1 && y <= cy + 1 && y >= cy - 51);
       },
       {{125, 99}, {100, 74}}},
      {"ellipse",
       [](Cgm& c) { c.p(500, 500).p(900, 500).p(500, 700).el(4, 17); },
       [=](double x, double y) {
         const double a = 80, b = 40, r = std::hypot((x - cx) / a, (y - cy) / b);
         return std::fabs(r - 1) * b <= 1.2;
       },
       {{180, 99}, {20, 99}, {100, 59}, {100, 139}}},
      {"elliptical_arc",
       [](Cgm& c) { c.p(500, 500).p(900, 500).p(500, 700).i16(1).i16(0).i16(0).i16(1).el(4, 18); },
       [=](double x, double y) {
         const double r = std::hypot((x - cx) / 80, (y - cy) / 40);
         return std::fabs(r - 1) * 40 <= 1.2 && x >= cx - 1 && y <= cy + 1;
       },
       {{180, 99}, {100, 59}}},
      {"cell_array",
       [](Cgm& c) {
         // 2 x 2 packed cells of colour indexes 1 (black) and 0 (white).
         c.p(0, 1000).p(1000, 0).p(1000, 1000).i16(2).i16(2).i16(8).i16(1).u8(1).u8(0).u8(0).u8(1).el(4, 9);
       },
       [](double x, double y) { return (x <= 100.5 && y <= 100.5) || (x >= 98.5 && y >= 98.5); },
       {{10, 10}, {190, 190}}},
  };
  for (const PixelCase& pc : table) {
    SCOPED_TRACE(pc.name);
    Cgm c;
    c.begin();
    pc.body(c);
    c.end();
    const Image img = draw(dir, pc.name, c);
    ASSERT_EQ(img.w, 200);
    const auto ink = img.inked();
    EXPECT_GT(ink.size(), 3u);
    int off = 0;
    for (auto [x, y] : ink)
      if (!pc.on_geometry(x, y)) ++off;
    EXPECT_EQ(off, 0) << "ink away from the geometry";
    for (auto [x, y] : pc.must) EXPECT_TRUE(img.ink(x, y) || img.ink(x + 1, y) || img.ink(x, y + 1)) << x << "," << y;
  }
}

TEST(CgmCanvas, TwoPicturesAtTheCallersScaleAndMeasuring) {
  testkit::TempDir dir;
  // Two pictures, each a line across the lower half of its own extent.
  Cgm c;
  c.s("t").el(0, 1).i16(1).el(1, 1);
  for (int k = 0; k < 2; ++k) {
    c.s("p").el(0, 3).p(0, 0).p(1000, 1000).el(2, 6).el(0, 4);
    c.p(0, 250 + 500 * k).p(1000, 250 + 500 * k).el(4, 1).el(0, 5);
  }
  c.el(0, 2);
  const Image img = draw(dir, "two", c);
  int low = 0, high = 0;
  for (auto [x, y] : img.inked()) (y > 100 ? low : high)++;
  EXPECT_GT(low, 150);
  EXPECT_GT(high, 150);

  // A metric picture: VDC 0..254 at 1 mm a unit is 10 inches square.
  Cgm m;
  m.s("t").el(0, 1).i16(1).el(1, 1);
  m.s("p").el(0, 3).i16(1).ieee(1.0f).el(2, 1).p(0, 0).p(254, 254).el(2, 6).el(0, 4);
  m.p(0, 0).p(254, 254).el(4, 1).el(0, 5).el(0, 2);
  const std::string path = write(dir, "metric.cgm", m);
  const CanvasResult r = cgm_draw_canvas(path, 100, 100, true, dir / "never.png", true);
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.extent,
              testing::Pointwise(testing::DoubleNear(1e-6), std::vector<double>{0.00001, 0.00001, 10.00001, 10.00001}));
  EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
  double x1, y1, x2, y2;
  EXPECT_EQ(cgmimp_draw(path.c_str(), 1, 0, 0, x1, y1, x2, y2, true), 0);
  EXPECT_NEAR(x2, 10.00001, 1e-9);
  // An abstract picture measures zeros.
  const std::string two = dir / "two.cgm";
  EXPECT_EQ(cgmimp_draw(two.c_str(), 1, 0, 0, x1, y1, x2, y2, true), 0);
  EXPECT_EQ(x2, 0);
}

TEST(CgmCanvas, DeviceRecordOptionBits) {
  int st = -1;
  CgmDeviceRecord* d = cgmimp_device_create(st);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d->options, 0u);
  d->options = 0xff;
  cgmimp_device_init(d, st);
  EXPECT_EQ(d->options, 0xf0u);  // only the four option bits are cleared
  EXPECT_EQ(d->stream, stdout);
  // Flags 1, 2, 4 and 8 stand for option bits 0, 2, 3 and 1; an unset flag
  // clears its bit.
  const struct {
    int flags;
    unsigned bits;
  } cases[] = {{1, 0xf1}, {2, 0xf4}, {4, 0xf8}, {8, 0xf2}, {15, 0xff}, {0, 0xf0}, {5, 0xf9}};
  for (const auto& c : cases) {
    d->options = 0xf0 | (~c.bits & 0xf);
    EXPECT_EQ(cgmimp_device_options(d, c.flags, stderr, st), stderr);
    EXPECT_EQ(d->options, c.bits) << c.flags;
    EXPECT_EQ(d->stream, stderr);
  }
  st = -1;
  cgmimp_device_name(d, "Default", st);
  EXPECT_EQ(st, 0);
  cgmimp_device_destroy(d, st);
  EXPECT_EQ(st, 0);
}

TEST(CgmCanvas, ColourWordsAndResults) {
  std::int16_t v[6];
  cgmimp_colour_words(Rgb{1, 1, 1}, 1, v);
  EXPECT_THAT(v, testing::ElementsAre(-1, 0, 0, 0, 0, 0));
  cgmimp_colour_words(Rgb{0, 0, 0}, 0, v);
  EXPECT_THAT(v, testing::ElementsAre(-1, 0, 0, 0, 32000, 0));
  cgmimp_colour_words(Rgb{}, 5, v);
  EXPECT_THAT(v, testing::ElementsAre(5, 0, 0, 0, 0, 0));

  testkit::TempDir dir;
  double a, b, c, d;
  EXPECT_EQ(cgmimp_draw((dir / "missing.cgm").c_str(), 1, 0, 0, a, b, c, d, false), 8);
  testkit::write_bytes(dir / "text.cgm", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(cgmimp_draw((dir / "text.cgm").c_str(), 1, 0, 0, a, b, c, d, false), 8);
  // A file cut inside its first picture: reported, not a failure of the drawing.
  Cgm cut;
  cut.begin();
  cut.p(0, 0).p(1000, 1000).el(4, 1);
  cut.out.resize(cut.out.size() - 3);
  testkit::write_bytes(dir / "cut.cgm", cut.out);
  EXPECT_EQ(cgmimp_draw((dir / "cut.cgm").c_str(), 1, 0, 0, a, b, c, d, false), 0);
}

// Every kind of primitive in one picture.
Cgm all_primitives() {
  Cgm c;
  c.begin();
  c.p(100, 100).p(900, 900).p(500, 100).el(4, 1);
  c.p(100, 500).p(400, 500).p(600, 500).p(900, 500).el(4, 2);
  c.i16(4).el(5, 6).p(500, 500).p(600, 600).el(4, 3);
  c.i16(1).el(5, 22).i16(1).el(5, 30);
  c.p(100, 100).p(900, 100).p(500, 900).el(4, 7);
  c.p(100, 100).i16(1).p(900, 100).i16(1).p(900, 900).i16(3).p(300, 300).i16(1).p(700, 300).i16(1).p(700, 700).i16(2);
  c.el(4, 8);
  c.p(200, 200).p(800, 600).el(4, 11);
  c.p(500, 500).i16(250).el(4, 12);
  c.p(750, 500).p(500, 250).p(250, 500).i16(1).el(4, 14);
  c.p(500, 500).i16(1).i16(0).i16(0).i16(1).i16(250).i16(0).el(4, 16);
  c.p(500, 500).p(900, 500).p(500, 700).el(4, 17);
  c.p(500, 500).p(900, 500).p(500, 700).i16(1).i16(0).i16(0).i16(1).i16(1).el(4, 19);
  c.p(0, 1000).p(1000, 0).p(1000, 1000).i16(2).i16(2).i16(8).i16(1).u8(1).u8(0).u8(0).u8(1).el(4, 9);
  c.i16(7).i16(2).p(1, 2).p(3, 4).s("data").el(4, 10);
  c.end();
  return c;
}

// What the dump of metafile C prints (its run expected to end 0).
std::string dumped(const Cgm& c) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::fwrite(c.out.data(), 1, c.out.size(), in);
  std::rewind(in);
  EXPECT_EQ(cgm_dump(in, out, 0), 0);
  std::rewind(out);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
  std::fclose(in);
  std::fclose(out);
  return text;
}

TEST(CgmCanvas, DumpShowsTheDrawingCalls) {
  const Cgm c = all_primitives();
  const std::string text = dumped(c);
  for (const char* s :
       {"slot 72 0 0 0 0 1000 1000 1\n", "slot 25 @ 3 @ 0 : 0.1,0.1 0.9,0.9 0.5,0.1\n",
        "slot 34 @ 4 @ 0 : 0.1,0.5 0.4,0.5 0.6,0.5 0.9,0.5\n", "slot 26 @ 2 @ 0 : 0.5,0.5 0.6,0.6\n",
        "slot 24 @ @ 6 @ @ 0 : 0.1,0.1", "slot 36 @ @ 0.2 0.2 0.8 0.6 0\n", "slot 28 @ @ 0.5 0.5", "slot 30 @ @",
        "slot 31 @ @ @ 0.5 0.5 0.9 0.5 0.5 0.7", "slot 21 0 1 1 0 1 1", "slot 22 7 @ @ @ @ @ 2 @ 4 \"data\"\n"})
    EXPECT_THAT(text, testing::HasSubstr(s));
  EXPECT_EQ(text.find("status "), std::string::npos) << text;
}

// The map-graphics host gives the kernel its colours in the kernel's colour
// words: the mode value (-1, a CMYK colour) in the high half of the first
// word, then cyan, magenta, yellow, black and the spare value. The default
// line colour of a metafile drawn on white paper is black.
TEST(CgmCanvas, HostColourWordsAreTheKernels) {
  Cgm c;
  c.begin();
  c.p(100, 100).p(900, 900).el(4, 1);
  c.end();
  testkit::TempDir dir;
  testkit::write_bytes(dir / "line.cgm", c.out);
  double a, b, x, y;
  vp::iglsta.line_colour = {0, 0, 0};
  ASSERT_EQ(cgmimp_draw((dir / "line.cgm").c_str(), 1, 0, 0, a, b, x, y, false), 0);
  const vp::Colour& w = vp::iglsta.line_colour;
  const auto half = [&](int i) {
    const auto u = static_cast<std::uint32_t>(w[static_cast<std::size_t>(i / 2)]);
    return static_cast<std::int16_t>(i % 2 == 0 ? u >> 16 : u & 0xffffu);
  };
  EXPECT_EQ(half(0), -1);
  EXPECT_EQ(half(1), 0);
  EXPECT_EQ(half(2), 0);
  EXPECT_EQ(half(3), 0);
  EXPECT_EQ(half(4), 32000);
  int index = 0, status = 0;
  vp::CLRHDW(w, index, status);
  EXPECT_EQ(status, -1);  // a process colour, not a device index
}

// CLIP INDICATOR in an open picture sends the clip to the host at once,
// also before the picture's first primitive; CLIP RECTANGLE there is only
// kept (it goes with the picture set-up).
TEST(CgmCanvas, ClipIndicatorInAnOpenPictureSendsTheClip) {
  const auto slot12 = [](const Cgm& c) {
    const std::string text = dumped(c);
    int count = 0;
    for (std::size_t at = text.find("slot 12 "); at != std::string::npos; at = text.find("slot 12 ", at + 1)) ++count;
    return count;
  };
  Cgm indicator;
  indicator.begin();
  indicator.i16(0).el(3, 6);
  indicator.end();
  EXPECT_EQ(slot12(indicator), 1);
  Cgm rectangle;
  rectangle.begin();
  rectangle.p(0, 0).p(500, 500).el(3, 5);
  rectangle.end();
  EXPECT_EQ(slot12(rectangle), 0);
}

// A circle has no close type: slot 28 receives -1 for CIRCLE and for an
// ELLIPSE whose conjugate diameters make it a circle.
TEST(CgmCanvas, CirclesHaveNoCloseType) {
  Cgm c;
  c.begin();
  c.p(500, 500).i16(250).el(4, 12);
  c.p(500, 500).p(700, 500).p(500, 700).el(4, 17);
  c.end();
  const std::string text = dumped(c);
  std::vector<std::string> calls;
  for (std::size_t at = text.find("slot 28 "); at != std::string::npos; at = text.find("slot 28 ", at + 1))
    calls.push_back(text.substr(at, text.find('\n', at) - at));
  ASSERT_EQ(calls.size(), 2u) << text;
  for (const std::string& call : calls) {
    std::istringstream words(call);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    ASSERT_GE(w.size(), 11u) << call;
    EXPECT_EQ(w[10], "-1") << call;  // slot, 28, two records, centre, start, sweep, radius, close type
  }
}

TEST(CgmCanvas, DamagedMetafilesNeverCrash) {
  testkit::TempDir dir;
  const Cgm c = all_primitives();
  std::mt19937 rng(8808);
  for (int t = 0; t < 300; ++t) {
    std::vector<unsigned char> bytes = c.out;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bytes[rng() % bytes.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
    if (t % 3 == 0) bytes.resize(rng() % bytes.size());
    testkit::write_bytes(dir / "bad.cgm", bytes);
    const CanvasResult r = cgm_draw_canvas(dir / "bad.cgm", 64, 64, false, "");
    EXPECT_TRUE(r.code == 0 || (r.code >= 8 && r.code <= 11)) << t << ": " << r.code;
  }
}

}  // namespace
