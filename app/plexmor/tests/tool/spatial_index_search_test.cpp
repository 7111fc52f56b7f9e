// The query over spatial index files, run as `vokdev vpf sindex search`:
// on the esi, fsi, nsi and csi of an exported grid of cells and scattered
// points, and on the indexes of the real sample library, each answer is
// checked against the primitives' own boxes for random query boxes, and
// against GDAL's OGDI driver with the same box as its spatial filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plexmor/spatial_index_search.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path kData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
const fs::path kSample = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2/texash";

// Corners are lower left and upper right. A NaN x1 marks an entry with nothing to compare, which
// check_index passes over.
struct Box {
  double x1, y1, x2, y2;
};

// A k x k grid of cells with jittered corners (polygons, their arcs and
// nodes) and a point coverage of n scattered points.
std::string grid_description(std::mt19937& rng, int k, int n) {
  // Cells are 10 units wide and a corner moves by at most 3 each way, so neighbouring corners stay
  // at least 4 apart along their row or column and the cells can't fold over.
  std::uniform_real_distribution<double> jitter(-3.0, 3.0), where(0.0, 10.0 * k);
  // Node numbers run from 1 along each row, from the bottom up: with k = 14, node(0, 0) is 1,
  // node(0, 14) is 15 and node(1, 0) is 16.
  auto node = [&](int r, int c) { return 1 + r * (k + 1) + c; };
  // One entry more than there are nodes, so that a node number is its own index and entry 0 stays
  // unused.
  std::vector<double> nx((k + 1) * (k + 1) + 1), ny(nx.size());
  for (int r = 0; r <= k; ++r)
    for (int c = 0; c <= k; ++c) {
      // Nodes on the rim keep their exact places, so the outline is the square 0..10k that the bnd
      // line and the universe's box state.
      const bool edge = r == 0 || c == 0 || r == k || c == k;
      nx[static_cast<std::size_t>(node(r, c))] = 10.0 * c + (edge ? 0 : jitter(rng));
      ny[static_cast<std::size_t>(node(r, c))] = 10.0 * r + (edge ? 0 : jitter(rng));
    }
  // Polygon 1 is the universe, which stands for whatever lies off the grid, so callers may ask for
  // a neighbour without checking for the rim. With k = 14 the cells run from 2 to 197.
  auto cell = [&](int r, int c) { return r < 0 || c < 0 || r >= k || c >= k ? 1 : 2 + r * k + c; };
  // Arcs that share a node all get its position from here, so its text is the same digit for digit
  // in each and their ends coincide despite the stream's rounding.
  auto xy = [&](int nd) {
    std::ostringstream o;
    o << nx[static_cast<std::size_t>(nd)] << " " << ny[static_cast<std::size_t>(nd)];
    return o.str();
  };
  std::ostringstream d;
  d << "workspace ws\ncoverage ws/grid precision=double\n  bnd 0 0 " << 10 * k << " " << 10 * k << "\n  tic 1 0 0\n";
  // Horizontal arcs h(r, c) = 1 + r * k + c, vertical v(r, c) after them.
  const int nh = (k + 1) * k;
  // With k = 14 there are 15 * 14 = 210 horizontal arcs, numbered 1 to 210; the vertical ones
  // follow as 211 to 420. The aat below writes its records in the same order.
  auto h = [&](int r, int c) { return 1 + r * k + c; };
  auto v = [&](int r, int c) { return 1 + nh + r * (k + 1) + c; };
  for (int r = 0; r <= k; ++r)
    for (int c = 0; c < k; ++c) {
      // A bend half way along every other arc.
      const int a = node(r, c), b = node(r, c + 1);
      // Horizontal arcs run towards larger x, so the cell above, in row r, is on the left and the
      // one below, in row r - 1, on the right. On the bottom row the right side is polygon 1.
      d << "  arc " << h(r, c) << " from=" << a << " to=" << b << " left=" << cell(r, c) << " right=" << cell(r - 1, c)
        << " : " << xy(a);
      // The bend lifts the middle by 1.5, so an arc's box can be higher than the box of its two
      // nodes. Arcs on the rim stay straight to keep the outline square.
      if ((r + c) % 2 == 0 && r > 0 && r < k)
        d << ", " << (nx[static_cast<std::size_t>(a)] + nx[static_cast<std::size_t>(b)]) / 2 << " "
          << (ny[static_cast<std::size_t>(a)] + ny[static_cast<std::size_t>(b)]) / 2 + 1.5;
      d << ", " << xy(b) << "\n";
    }
  for (int r = 0; r < k; ++r)
    for (int c = 0; c <= k; ++c) {
      const int a = node(r, c), b = node(r + 1, c);
      // Vertical arcs run upwards, which puts column c - 1 on the left and column c on the right.
      d << "  arc " << v(r, c) << " from=" << a << " to=" << b << " left=" << cell(r, c - 1) << " right=" << cell(r, c)
        << " : " << xy(a) << ", " << xy(b) << "\n";
    }
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const double cx = (nx[static_cast<std::size_t>(node(r, c))] + nx[static_cast<std::size_t>(node(r + 1, c + 1))]) /
                        2,
                   cy = (ny[static_cast<std::size_t>(node(r, c))] + ny[static_cast<std::size_t>(node(r + 1, c + 1))]) /
                        2;
      // Label ids are one less than the polygon number, since the universe has no label; the
      // GRID-ID values of the pat follow the same rule.
      d << "  label " << cell(r, c) - 1 << " poly=" << cell(r, c) << " : " << cx << " " << cy << " 0 0 0 0\n";
    }
  // The universe: the outer arcs counterclockwise.
  d << "  pal box=0,0," << 10 * k << "," << 10 * k << " :";
  bool first = true;
  // Writes one side of a polygon: the arc, negative when walked against its own direction, the
  // node where that walk starts, and the polygon across it. `first` must be set again before each
  // new pal line, or its list would open with a comma.
  auto entry = [&](int arc, int from, int other) {
    d << (first ? " " : ", ") << arc << " " << from << " " << other;
    first = false;
  };
  for (int c = 0; c < k; ++c) entry(-h(0, c), node(0, c + 1), cell(0, c));
  for (int r = 0; r < k; ++r) entry(v(r, 0), node(r, 0), cell(r, 0));
  for (int c = k - 1; c >= 0; --c) entry(h(k, c), node(k, c), cell(k - 1, c));
  for (int r = k - 1; r >= 0; --r) entry(-v(r, k), node(r + 1, k), cell(r, k - 1));
  d << "\n";
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      double bx1 = 1e30, by1 = 1e30, bx2 = -1e30, by2 = -1e30;
      for (int nd : {node(r, c), node(r, c + 1), node(r + 1, c), node(r + 1, c + 1)}) {
        bx1 = std::min(bx1, nx[static_cast<std::size_t>(nd)]);
        by1 = std::min(by1, ny[static_cast<std::size_t>(nd)]);
        bx2 = std::max(bx2, nx[static_cast<std::size_t>(nd)]);
        // The 1.5 makes room for a bend in the top arc. It is added whether or not that arc has
        // one, so the box encloses the cell but may be higher than needed.
        by2 = std::max(by2, ny[static_cast<std::size_t>(nd)] + 1.5);
      }
      // With k = 2, cell (0, 0) lists "7 1 1, 3 4 4, -8 5 3, -1 2 1": up arc 7 from node 1 with
      // the universe beyond, along arc 3 from node 4, then arcs 8 and 1 backwards from nodes 5 and
      // 2.
      d << "  pal box=" << bx1 << "," << by1 << "," << bx2 << "," << by2 << " :";
      first = true;
      // Clockwise: up the left side, along the top, down the right side,
      // back along the bottom.
      entry(v(r, c), node(r, c), cell(r, c - 1));
      entry(h(r + 1, c), node(r + 1, c), cell(r + 1, c));
      entry(-v(r, c + 1), node(r + 1, c + 1), cell(r, c + 1));
      entry(-h(r, c), node(r, c + 1), cell(r - 1, c));
      d << "\n";
    }
  d << "  table pat\n    item NAME C 10 10 -1\n    rec AREA=0 PERIMETER=0 GRID#=1 GRID-ID=0\n";
  for (int p = 2; p <= k * k + 1; ++p)
    d << "    rec AREA=1 PERIMETER=1 GRID#=" << p << " GRID-ID=" << p - 1 << " NAME=\"c" << p << "\"\n";
  d << "  table aat\n    item NAME C 10 10 -1\n";
  for (int a = 1; a <= nh + k * (k + 1); ++a)
    d << "    rec GRID#=" << a << " GRID-ID=" << a << " NAME=\"a" << a << "\"\n";
  d << "coverage ws/pts precision=double\n  bnd 0 0 " << 10 * k << " " << 10 * k << "\n  tic 1 0 0\n";
  // The operands of a << chain are evaluated from left to right since C++17, so x is drawn before
  // y and a given seed gives the same points.
  for (int i = 1; i <= n; ++i) d << "  label " << i << " poly=0 : " << where(rng) << " " << where(rng) << " 0 0 0 0\n";
  d << "  table pat\n    item KIND C 8 8 -1\n";
  for (int i = 1; i <= n; ++i)
    d << "    rec AREA=0 PERIMETER=0 PTS#=" << i << " PTS-ID=" << i << " KIND=\"p" << i << "\"\n";
  return d.str();
}

// The boxes of the primitives of an index's table, by id (entry 0 unused);
// faces leave out the universe face.
std::vector<Box> primitive_boxes(const fs::path& dir, std::string index, bool universe = false) {
  // Files on a CD carry a "." after their names.
  const std::string dot = !index.empty() && index.back() == '.' ? "." : "";
  if (!dot.empty()) index.pop_back();
  // An index holds only ids and coarse cell boxes, so the exact boxes come from the table it was
  // built over: the bounding rectangle tables for edges and faces, the node tables themselves for
  // the two node indexes.
  const std::string table = index == "esi" ? "ebr" : index == "fsi" ? "fbr" : index == "nsi" ? "end" : "cnd";
  if (!fs::exists(dir / (table + dot))) return {};
  vpf::vpf_table_rec t = vpf::vpf_open_table((dir / (table + dot)).string(), vpf::DISK, "rb", "");
  // The unused entry 0 makes row r land at out[r], so that ids from a search can be used as
  // subscripts directly.
  std::vector<Box> out(1, Box{0, 0, 0, 0});
  if (!t.fp) return {};
  const bool mbr = table == "ebr" || table == "fbr";
  int cols[4] = {-1, -1, -1, -1};
  const char* names[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  for (int i = 0; i < 4 && mbr; ++i) cols[i] = vpf::find_column(names[i], t);
  const int coord = mbr ? -1 : vpf::find_column("COORDINATE", t);
  for (std::int32_t r = 1; r <= t.nrows; ++r) {
    vpf::row_type row = vpf::read_row_at(r, t);
    if (!row) break;
    Box b{0, 0, 0, 0};
    if (mbr) {
      b = {vpf::table_element_as_double(cols[0], row.get(), t, 0),
           vpf::table_element_as_double(cols[1], row.get(), t, 0),
           vpf::table_element_as_double(cols[2], row.get(), t, 0),
           vpf::table_element_as_double(cols[3], row.get(), t, 0)};
    } else {
      // A node has no rectangle, so its coordinate serves as a box of no size. B and Y columns
      // hold doubles and the others are read as floats; x and y come first, and a z after them is
      // left alone.
      const char type = t.header[static_cast<std::size_t>(coord)].type;
      const auto& v = (*row)[static_cast<std::size_t>(coord)].value;
      if (type == 'B' || type == 'Y') {
        double p[2];
        std::memcpy(p, v.data(), 16);
        b = {p[0], p[1], p[0], p[1]};
      } else {
        float p[2];
        std::memcpy(p, v.data(), 8);
        b = {p[0], p[1], p[0], p[1]};
      }
    }
    out.push_back(b);
  }
  vpf::vpf_close_table(t);
  // Row 1 is blanked and not erased, since erasing it would shift the other faces away from their
  // ids.
  if (table == "fbr" && out.size() > 1 && !universe) out[1] = Box{NAN, NAN, NAN, NAN};
  return out;
}

struct Header {
  std::int32_t count = 0;
  float extent[4] = {0, 0, 0, 0};
};

// Reads the count from bytes 0 to 3 and the extent, as xmin, ymin, xmax, ymax, from bytes 4 to 19,
// in the machine's own byte order. A file shorter than the 24 byte header gives a count of 0,
// which check_index refuses.
Header header_of(const fs::path& file) {
  const std::string f = testkit::slurp(file);
  Header h;
  if (f.size() < 24) return h;
  std::memcpy(&h.count, f.data(), 4);
  std::memcpy(h.extent, f.data() + 4, 16);
  return h;
}

// The id sets that `vokdev vpf sindex search` gives for each box (or the
// routine itself, when `direct`).
std::vector<std::set<std::int32_t>> search_all(const testkit::TempDir& dir, const fs::path& index,
                                               const std::vector<Box>& boxes, bool direct = false) {
  if (direct) {
    std::vector<std::set<std::int32_t>> out;
    for (const Box& b : boxes) {
      const vpf::vpf_bitset ids =
          plx::spatial_index_search(index.string(), static_cast<float>(b.x1), static_cast<float>(b.y1),
                                    static_cast<float>(b.x2), static_cast<float>(b.y2));
      std::set<std::int32_t> s;
      // Ids start at 1 and go up to and including size. A failed search has size -1, so it yields
      // an empty set here.
      for (std::int32_t id = 1; id <= ids.size; ++id)
        if (vpf::set_contains(ids, id)) s.insert(id);
      out.push_back(s);
    }
    return out;
  }
  std::ostringstream list;
  // Nine significant digits are enough to tell any two floats apart, so the text loses nothing at
  // the float precision of the routine's arguments.
  list.precision(9);
  for (const Box& b : boxes) list << b.x1 << " " << b.y1 << " " << b.x2 << " " << b.y2 << "\n";
  // The list stays in the directory after the call: the OGDI comparison reads this same file, so
  // both sides see the same boxes in the same order.
  testkit::spit(dir / "boxes", list.str());
  // One shell runs the tool once per box. A run that fails adds the line "failed", which the
  // parser below rejects, so it can't pass for an empty answer.
  const testkit::Outcome r =
      testkit::run_shell("cd '" + dir.path() + "' && while read a b c d; do '" + testkit::vokdev() +
                         "' vpf sindex search '" + index.string() + "' $a $b $c $d || echo failed; done < boxes 2>&1");
  std::vector<std::set<std::int32_t>> out;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("primitives: ", 0) != 0) {
      ADD_FAILURE() << "unexpected line: " << line;
      return {};
    }
    const long n = std::stol(line.substr(12));
    std::string ids;
    // The id line is read even when it's blank, as an answer of no primitives takes two lines as
    // well. Skipping it would put the reader out of step for the remaining boxes.
    std::getline(in, ids);
    std::istringstream is(ids);
    std::set<std::int32_t> s;
    for (std::int32_t id; is >> id;) s.insert(id);
    // As the ids went into a set, this also catches an id that is printed twice.
    EXPECT_EQ(static_cast<long>(s.size()), n) << ids;
    out.push_back(s);
  }
  return out;
}

// Random query boxes over an extent and somewhat beyond: small and large
// ones, points, whole rows and columns, and one holding the whole extent.
std::vector<Box> random_boxes(std::mt19937& rng, const float (&e)[4], int n) {
  const double w = e[2] - e[0], h = e[3] - e[1];
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Box> out;
  for (int i = 0; i < n; ++i) {
    // The lower left corner falls between a tenth of the extent before it and a tenth past it. For
    // an extent of 0 to 140 that is -14 to 154, so some boxes miss the data altogether.
    const double x = e[0] - 0.1 * w + 1.2 * w * u(rng), y = e[1] - 0.1 * h + 1.2 * h * u(rng);
    const int kind = i % 5;
    double bw = kind == 0 ? 0 : kind == 1 ? 0.02 * w * u(rng) : kind == 2 ? 0.3 * w * u(rng) : w * u(rng);
    double bh = kind == 0 ? 0 : kind == 1 ? 0.02 * h * u(rng) : kind == 2 ? 0.3 * h * u(rng) : h * u(rng);
    // Applies to i = 9, 19, 29 and so on. Twice the width reaches past the right edge wherever the
    // box starts.
    if (kind == 4 && i % 2) bw = 2 * w;
    out.push_back({x, y, x + bw, y + bh});
  }
  // The answer thus has n + 1 boxes, and the last is sure to take the whole extent branch of
  // check_index.
  out.push_back({e[0] - 1, e[1] - 1, e[2] + 1, e[3] + 1});
  return out;
}

// Boxes that merely touch count as meeting, which the query boxes of no size rely on. A NaN corner
// makes it false.
bool meets(const Box& a, const Box& q) { return a.x1 <= q.x2 && a.x2 >= q.x1 && a.y1 <= q.y2 && a.y2 >= q.y1; }

// The cell coordinates of a box as the index holds it (the writer's rule,
// with the query's bounds): a primitive lies within them, so none that
// meets the query can be missed, and none outside them may be given.
int cell(double v, float lo, float hi, bool high) {
  // Over an extent of 0 to 140 the scale is about 1.82, so 70 falls at 127.5: cell 127 as a low
  // bound and 128 as a high one. An extent of no width takes a scale of 255 instead of dividing by
  // zero, and values outside are clamped to the end cells.
  const float scale = hi == lo ? 255.0f : static_cast<float>(255.0 / (static_cast<double>(hi) - lo));
  const double c = (v - lo) * scale + (high ? 1 : 0);
  return static_cast<int>(std::clamp(c, 0.0, 255.0));
}
bool meets_in_cells(const Box& a, const Box& q, const float (&e)[4]) {
  // Low bounds round down and high bounds round up, on both boxes, so boxes that meet also meet in
  // cells. The reverse needn't hold: boxes a fraction of a cell apart can share one.
  return cell(a.x1, e[0], e[2], false) <= cell(q.x2, e[0], e[2], true) &&
         cell(a.x2, e[0], e[2], true) >= cell(q.x1, e[0], e[2], false) &&
         cell(a.y1, e[1], e[3], false) <= cell(q.y2, e[1], e[3], true) &&
         cell(a.y2, e[1], e[3], true) >= cell(q.y1, e[1], e[3], false);
}

// Running totals for the printed summary only; no test fails on them. `exact` counts answers equal
// to the boxes that truly meet, `extra` the ids given beyond that number.
struct Tally {
  long answers = 0, exact = 0, given = 0, extra = 0;
};

// Every answer holds each primitive whose box meets the query, and, for a
// file of our own writer, only primitives whose cell box meets the query's
// cell box (another writer may round a cell coordinate otherwise).
void check_index(const testkit::TempDir& dir, const fs::path& index, const std::vector<Box>& prims, std::mt19937& rng,
                 int n, Tally& tally, bool own = true) {
  SCOPED_TRACE(index.string());
  const Header h = header_of(index);
  ASSERT_GT(h.count, 0);
  const std::vector<Box> queries = random_boxes(rng, h.extent, n);
  // Files of another writer are searched by calling the routine in this process, not by starting
  // the tool for each box.
  const auto answers = search_all(dir, index, queries, !own);
  ASSERT_EQ(answers.size(), queries.size());
  for (std::size_t q = 0; q < queries.size(); ++q) {
    const Box& b = queries[q];
    const bool whole = h.extent[0] >= b.x1 && h.extent[2] <= b.x2 && h.extent[1] >= b.y1 && h.extent[3] <= b.y2;
    // The answer has to lie between these two sets: `must` from the exact boxes, `may` from the
    // boxes rounded out to cells.
    std::set<std::int32_t> must, may;
    for (std::int32_t id = 1; id < static_cast<std::int32_t>(prims.size()); ++id) {
      const Box& p = prims[static_cast<std::size_t>(id)];
      // This has to come before meets_in_cells, since converting a NaN to int is undefined.
      if (std::isnan(p.x1)) continue;
      if (meets(p, b)) must.insert(id);
      if (meets_in_cells(p, b, h.extent)) may.insert(id);
    }
    const std::set<std::int32_t>& got = answers[q];
    for (std::int32_t id : must) EXPECT_TRUE(got.count(id)) << "box " << q << " misses " << id;
    if (!whole && own) {
      for (std::int32_t id : got) EXPECT_TRUE(may.count(id)) << "box " << q << " gives " << id;
    }
    if (whole) {
      EXPECT_EQ(static_cast<std::int32_t>(got.size()), h.count) << "the whole extent gives every primitive";
    }
    ++tally.answers;
    tally.exact += got == must;
    tally.given += static_cast<long>(got.size());
    // The sizes are unsigned, so the min keeps an answer with fewer ids than `must` from wrapping
    // round to a huge number.
    tally.extra += static_cast<long>(got.size() - std::min(got.size(), must.size()));
  }
}

TEST(SpatialIndexSearch, ExportedIndexesGiveEveryPrimitiveThatMeetsTheBox) {
  testkit::TempDir dir("plx-sis-");
  std::mt19937 rng(7111);
  testkit::spit(dir / "f.vmfix", grid_description(rng, 14, 300));
  ASSERT_EQ(tooltest::run(dir, "vmfix", {"build", "f.vmfix", "."}).code, 0);
  for (const char* cov : {"grid", "pts"}) {
    fs::copy_file(kData / "geo.prj", fs::path(dir.path()) / "ws" / cov / "prj.adf");
    // The coverage's own spatial bins: the export indexes the classes that have them.
    for (const char* kind : {"1", "2", "3"})
      ASSERT_EQ(tooltest::run(dir, "vokdev", {"bincov", "ws/" + std::string(cov), kind}).code, 0);
    const testkit::Outcome r = tooltest::run(dir, "vokrun",
                                             {"plexmor", "VPFEXPORT", "COVER", "ws/" + std::string(cov),
                                              dir / ("db/lib/" + std::string(cov)), "", "", "0", "0"});
    ASSERT_NE(r.out.find("status: AOK"), std::string::npos) << r.out;
  }
  const fs::path grid = dir / "db/lib/grid", pts = dir / "db/lib/pts";
  Tally tally;
  for (const auto& [cov, index] : {std::pair{grid, "esi"}, {grid, "fsi"}, {grid, "csi"}, {pts, "nsi"}}) {
    ASSERT_TRUE(fs::exists(cov / index)) << index << " was not written";
    const std::vector<Box> prims = primitive_boxes(cov, index);
    ASSERT_GT(prims.size(), 100u) << index;
    // Entry 0 is not a primitive, nor is the universe face in our own face index: 197 rows in fbr
    // make 198 entries and an expected count of 196.
    EXPECT_EQ(header_of(cov / index).count,
              static_cast<std::int32_t>(prims.size() - (std::string(index) == "fsi" ? 2 : 1)));
    check_index(dir, cov / index, prims, rng, 200, tally);
  }
  std::printf("exported: %ld answers, %ld exact, %ld primitives given, %ld beside the box within a cell\n",
              tally.answers, tally.exact, tally.given, tally.extra);

  // GDAL's OGDI driver with the same boxes as its spatial filter: every
  // feature it finds has a box that meets the query, and is one of the
  // primitives the index gives.
  if (!testkit::have_gdal_python())
    GTEST_SKIP() << "GDAL's Python bindings are not installed; the OGDI comparison is skipped";
  // Prints one line per box, even when nothing is found, so the line number gives the query. Its
  // arguments are the library's path, the start of the layer name, the file of boxes and the field
  // that holds the primitive's id.
  testkit::spit(dir / "ogr.py",
                "import sys\nfrom osgeo import ogr\n"
                "ds = ogr.Open('gltp:/vrf' + sys.argv[1])\n"
                "for line in open(sys.argv[3]):\n"
                "    b = [float(v) for v in line.split()]\n"
                "    out = []\n"
                "    for i in range(ds.GetLayerCount()):\n"
                "        layer = ds.GetLayerByIndex(i)\n"
                "        if not layer.GetName().startswith(sys.argv[2]):\n"
                "            continue\n"
                "        layer.SetSpatialFilterRect(b[0], b[1], b[2], b[3])\n"
                "        layer.ResetReading()\n"
                "        for f in layer:\n"
                "            out.append(str(f.GetField(sys.argv[4])))\n"
                "    print('features %d: %s' % (len(out), ' '.join(out)))\n");
  for (const auto& [layer, index, key] : {std::tuple{"line@grid", "esi", "edg_id"}, {"area@grid", "fsi", "fac_id"}}) {
    SCOPED_TRACE(index);
    const Header h = header_of(grid / index);
    std::vector<Box> queries = random_boxes(rng, h.extent, 40);
    // Must run before the script, which reads the "boxes" file written by this call.
    const auto answers = search_all(dir, grid / index, queries);
    ASSERT_EQ(answers.size(), queries.size());
    const testkit::Outcome o = testkit::run_shell("cd '" + dir.path() + "' && /usr/bin/python3 ogr.py '" +
                                                  (dir / "db") + "/lib' '" + layer + "' boxes " + key + " 2>&1");
    std::istringstream in(o.out);
    std::string line;
    std::size_t q = 0;
    long found = 0, same = 0;
    const std::vector<Box> prims = primitive_boxes(grid, index);
    while (std::getline(in, line) && q < answers.size()) {
      // A Python error arrives on the same stream and fails here, with the whole output shown.
      ASSERT_EQ(line.rfind("features ", 0), 0u) << o.out;
      std::istringstream ids(line.substr(line.find(':') + 1));
      std::set<std::int32_t> features;
      for (std::int32_t id; ids >> id; ++found) {
        EXPECT_TRUE(answers[q].count(id)) << "box " << q << " feature " << id;
        features.insert(id);
      }
      std::set<std::int32_t> must;
      for (std::int32_t id = 1; id < static_cast<std::int32_t>(prims.size()); ++id)
        if (!std::isnan(prims[static_cast<std::size_t>(id)].x1) &&
            meets(prims[static_cast<std::size_t>(id)], queries[q]))
          must.insert(id);
      // GDAL tests the geometry itself: a feature of its answer has a box
      // that meets the query.
      for (std::int32_t id : features) EXPECT_TRUE(must.count(id)) << "box " << q << " feature " << id;
      // Only counted, not required: a box can meet the query where the geometry inside it doesn't,
      // as in the empty corner beside a bent arc.
      same += features == must;
      ++q;
    }
    std::printf("%s: %zu boxes, GDAL's features the same as the boxes that meet the query for %ld\n", index, q, same);
    EXPECT_EQ(q, answers.size()) << o.out;
    // Without this, a layer name that matches nothing would give empty lines throughout and pass
    // the checks above.
    EXPECT_GT(found, 0);
  }
}

TEST(SpatialIndexSearch, TheSampleLibrarysOwnIndexesGiveEveryPrimitiveThatMeetsTheBox) {
  if (!fs::exists(kSample)) GTEST_SKIP() << kSample << " is not there";
  testkit::TempDir dir("plx-sis-real-");
  std::mt19937 rng(7112);
  Tally tally;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(kSample)) {
    const std::string name = e.path().filename().string();
    if (name != "esi." && name != "fsi." && name != "nsi." && name != "csi.") continue;
    // This library's face indexes hold the universe face as well.
    const std::vector<Box> prims = primitive_boxes(e.path().parent_path(), name, true);
    // A missing table gives no entries and an empty one only the unused entry 0; neither leaves a
    // primitive to check.
    if (prims.size() < 2) continue;
    check_index(dir, e.path(), prims, rng, 200, tally, false);
    ++files;
  }
  // Guards against a walk that finds few or no indexes and so passes with hardly a check made.
  EXPECT_GE(files, 20);
  std::printf("sample: %d files, %ld answers, %ld exact, %ld primitives given, %ld beside the box within a cell\n",
              files, tally.answers, tally.exact, tally.given, tally.extra);
}

TEST(SpatialIndexSearch, DamagedAndMissingFilesGiveAnEmptySet) {
  testkit::TempDir dir("plx-sis-bad-");
  // Size -1 means the file couldn't be used, as opposed to a search that ran and found nothing,
  // which keeps a size of 0 or more.
  EXPECT_EQ(plx::spatial_index_search((dir / "none"), 0, 0, 1, 1).size, -1);
  const testkit::Outcome none = tooltest::run(dir, "vokdev", {"vpf", "sindex", "search", "none", "0", "0", "1", "1"});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.out.find("Cannot open spatial index file (none)"), std::string::npos) << none.out;
  // The file is missing here too, yet the code is 2 and not 1: a coordinate that isn't a number is
  // reported ahead of the file.
  EXPECT_EQ(tooltest::run(dir, "vokdev", {"vpf", "sindex", "search", "none", "0", "x", "1", "1"}).code, 2);
  // A header that promises more than the file holds, a negative count, a
  // directory entry that points past the records.
  auto file = [&](std::int32_t count, std::int32_t cells, std::vector<std::int32_t> dirs, std::size_t records) {
    // Builds a small index: the 24 byte header with count, extent and number of cells, then the
    // directory of offset and count pairs, then 8 byte records of four cell bounds and an id. The
    // bounds 0, 0, 255, 255 span the whole extent, so a record that is read at all meets the
    // query.
    std::string f(24, '\0');
    const float e[4] = {0, 0, 10, 10};
    std::memcpy(f.data(), &count, 4);
    std::memcpy(f.data() + 4, e, 16);
    std::memcpy(f.data() + 20, &cells, 4);
    for (std::int32_t v : dirs) f.append(reinterpret_cast<const char*>(&v), 4);
    for (std::size_t i = 0; i < records; ++i) {
      const unsigned char rec[4] = {0, 0, 255, 255};
      const std::int32_t id = static_cast<std::int32_t>(i + 1);
      f.append(reinterpret_cast<const char*>(rec), 4);
      f.append(reinterpret_cast<const char*>(&id), 4);
    }
    testkit::spit(dir / "x", f);
    return plx::spatial_index_search((dir / "x"), 1, 1, 2, 2);
  };
  EXPECT_EQ(file(5, 1, {0, 5}, 2).size, -1);
  EXPECT_EQ(file(-1, 1, {0, 0}, 0).size, -1);
  // A million directory entries of 8 bytes would take 8 MB, while the file holds a single entry
  // and two records.
  EXPECT_EQ(file(2, 1000000, {0, 2}, 2).size, -1);
  // The two records fill 16 bytes, so two more read from offset 8 would run past the end. The
  // header itself is consistent, so the size is still the count of 2.
  const vpf::vpf_bitset past = file(2, 1, {8, 2}, 2);
  EXPECT_EQ(past.size, 2);
  EXPECT_EQ(vpf::set_cardinality(past), 0) << "a cell whose records lie past the end is skipped";
  // Differs from the file before only in the offset, which shows that the empty answer there came
  // from the offset and not from the records.
  const vpf::vpf_bitset sound = file(2, 1, {0, 2}, 2);
  EXPECT_EQ(vpf::set_cardinality(sound), 2);
  // The name with a "." added, as a VPF file on a CD is named.
  fs::rename(dir / "x", dir / "y.");
  EXPECT_EQ(vpf::set_cardinality(plx::spatial_index_search((dir / "y"), 1, 1, 2, 2)), 2);
}

}  // namespace
