// The real VPF database among the shared test data, read through the
// property, primitive, relate, face and index routines. Skipped when absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

using namespace vpf;
namespace fs = std::filesystem;

const std::string kDatabase = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2";
const std::string kLibrary = kDatabase + "/texash";

bool have_db() { return fs::is_directory(kLibrary); }

struct Table {
  vpf_table_rec t;
  explicit Table(const std::string& p) : t(vpf_open_table(p, DISK, "rb", "")) {}
  ~Table() { vpf_close_table(t); }
};

std::string text_at(const vpf_table_rec& t, const vpf_row* row, const char* column) {
  int32_t n = 0;
  const int f = find_column(column, t);
  std::vector<unsigned char> v = get_table_element(f, row, t, nullptr, n);
  std::string s = v.empty() ? "" : reinterpret_cast<const char*>(v.data());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> coverages() {
  int32_t n = 0;
  return library_coverage_names(kLibrary, n);
}

// Every directory of a coverage that holds primitive tables: the coverage
// itself and its tile directories.
std::vector<std::string> primitive_dirs(const std::string& coverage) {
  std::vector<std::string> out;
  auto has = [](const fs::path& d) {
    for (const char* t : {"edg", "fac", "txt", "end", "cnd"})
      if (vpfexist_in(d.string(), t)) return true;
    return false;
  };
  if (has(coverage)) out.push_back(coverage);
  for (const auto& e : fs::recursive_directory_iterator(coverage))
    if (e.is_directory() && has(e.path())) out.push_back(e.path().string());
  return out;
}

TEST(VpfRealTopology, CoveragesAndFeatureClassesAsTheTablesGiveThem) {
  if (!have_db()) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  int32_t nlib = 0;
  const auto libs = database_library_names(kDatabase, nlib);
  ASSERT_GT(nlib, 0);
  EXPECT_TRUE(
      std::any_of(libs.begin(), libs.end(), [](const std::string& l) { return l == "texash" || l == "TEXASH"; }));
  const extent_type e = library_extent(kDatabase, "texash");
  EXPECT_DOUBLE_EQ(e[0], -97.75);
  EXPECT_DOUBLE_EQ(e[3], 31.25);
  testing::internal::CaptureStderr();
  EXPECT_EQ(library_projection(kLibrary).name, "Plate-Carree");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has_tileref(kLibrary));

  Table cat(kLibrary + "/cat");
  ASSERT_EQ(cat.t.status, 1);
  const auto covs = coverages();
  ASSERT_EQ(static_cast<int32_t>(covs.size()), cat.t.nrows);
  const std::map<std::string, int> kinds{{"edg", 1}, {"fac", 2}, {"txt", 3}, {"end", 4}, {"cnd", 5}};
  int classes = 0;
  for (int32_t r = 1; r <= cat.t.nrows; ++r) {
    row_type row = read_row_at(r, cat.t);
    const std::string& cov = covs[static_cast<std::size_t>(r - 1)];
    SCOPED_TRACE(cov);
    EXPECT_EQ(coverage_topology_level(kLibrary, cov),
              table_element_as_int(find_column("LEVEL", cat.t), row.get(), cat.t, 0));
    // The primitive kinds each class names in its schema rows.
    Table fcs(kLibrary + "/" + cov + "/fcs");
    std::map<std::string, std::set<int>> expected;
    for (int32_t i = 1; i <= fcs.t.nrows; ++i) {
      row_type fr = read_row_at(i, fcs.t);
      for (const char* col : {"TABLE1", "TABLE2"})
        if (auto k = kinds.find(text_at(fcs.t, fr.get(), col)); k != kinds.end())
          expected[text_at(fcs.t, fr.get(), "FEATURE_CLASS")].insert(k->second);
    }
    int32_t nfc = 0;
    const auto fcs_names = coverage_feature_class_names(kLibrary, cov, nfc);
    EXPECT_EQ(static_cast<std::size_t>(nfc), expected.size());
    for (const std::string& fc : fcs_names) {
      const feature_class_prims p = feature_class_primitive_type(kLibrary, cov, fc);
      std::set<int> got;
      for (int k = 1; k <= 5; ++k)
        if (p.flag(k)) got.insert(k);
      EXPECT_EQ(got, expected[fc]) << fc;
      EXPECT_EQ(get_relationship_type(kLibrary, cov, fc), 1) << fc;
      EXPECT_FALSE(feature_class_table(kLibrary, cov, fc).empty()) << fc;
      ++classes;
    }
  }
  EXPECT_GT(classes, 30);
}

TEST(VpfRealTopology, EveryPrimitiveReads) {
  if (!have_db()) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  int64_t edges = 0, faces = 0, nodes = 0, texts = 0;
  testing::internal::CaptureStderr();
  for (const std::string& cov : coverages()) {
    for (const std::string& dir : primitive_dirs(kLibrary + "/" + cov)) {
      SCOPED_TRACE(dir);
      if (vpfexist_in(dir, "edg")) {
        Table edg(dir + "/edg");
        ASSERT_EQ(edg.t.status, 1);
        for (int32_t r = 1; r <= edg.t.nrows; ++r, ++edges) {
          edge_rec e = get_edge_rec(edg.t, r, nullptr);
          ASSERT_EQ(e.id, r);
          ASSERT_GE(e.npts, 2);
          ASSERT_EQ(static_cast<int32_t>(e.coord.size()), e.npts);
          for (int32_t i = 0; i < e.npts; ++i) {
            const coord_xy c = edge_coord_at(i, e);
            ASSERT_TRUE(c.x > -98 && c.x < -97 && c.y > 30.9 && c.y < 31.4) << r;
          }
        }
      }
      if (vpfexist_in(dir, "fac")) {
        Table fac(dir + "/fac"), rng(dir + "/rng");
        ASSERT_EQ(rng.t.status, 1);
        for (int32_t r = 1; r <= fac.t.nrows; ++r, ++faces) {
          const face_rec f = get_face_rec(fac.t, r);
          ASSERT_EQ(f.id, r);
          if (r == 1) continue;
          ASSERT_GE(f.ring, 1);
          ASSERT_EQ(get_ring_rec(rng.t, f.ring).face, r);
        }
        Table edg(dir + "/edg");
        for (int32_t r = 1; r <= rng.t.nrows; ++r) {
          const ring_rec ring = get_ring_rec(rng.t, r);
          ASSERT_EQ(ring.id, r);
          ASSERT_TRUE(ring.face >= 1 && ring.face <= fac.t.nrows) << "ring " << r;
          if (ring.face > 1) {
            ASSERT_TRUE(ring.edge >= 1 && ring.edge <= edg.t.nrows) << "ring " << r;
          }
        }
      }
      for (const char* n : {"end", "cnd"}) {
        if (!vpfexist_in(dir, n)) continue;
        Table t(dir + "/" + n);
        for (int32_t r = 1; r <= t.t.nrows; ++r, ++nodes) {
          const node_rec nd = get_node_rec(t.t, r, nullptr);
          ASSERT_EQ(nd.id, r);
          ASSERT_TRUE(nd.x > -98 && nd.x < -97) << n << " " << r;
        }
      }
      if (vpfexist_in(dir, "txt")) {
        Table t(dir + "/txt");
        for (int32_t r = 1; r <= t.t.nrows; ++r, ++texts) {
          const text_rec tx = get_text_rec(t.t, r, nullptr);
          ASSERT_EQ(tx.id, r);
          ASSERT_GE(tx.npts, 1);
          ASSERT_FALSE(tx.string.empty());
        }
      }
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(edges, 1000);
  EXPECT_GT(faces, 100);
  EXPECT_GT(nodes, 100);
  EXPECT_GT(texts, 10);
}

// The tile directory of a tile id, from the tile reference coverage.
std::string tile_dir(int32_t tile) {
  static std::map<int32_t, std::string> cache;
  if (auto it = cache.find(tile); it != cache.end()) return it->second;
  Table aft(kLibrary + "/tileref/tileref.aft");
  row_type row = read_row_at(tile, aft.t);
  return cache[tile] = text_at(aft.t, row.get(), "TILE_NAME");
}

TEST(VpfRealTopology, EveryFeatureRelatesToItsPrimitives) {
  if (!have_db()) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  const char* prim[] = {"", "edg", "fac", "txt", "end", "cnd"};
  int64_t related = 0;
  testing::internal::CaptureStderr();
  for (const std::string& cov : coverages()) {
    int32_t n = 0;
    for (const std::string& fc : coverage_feature_class_names(kLibrary, cov, n)) {
      SCOPED_TRACE(cov + "/" + fc);
      const std::string table = feature_class_table(kLibrary, cov, fc);
      const std::string tname = table.substr(table.find_last_of('/') + 1);
      const feature_class_prims p = feature_class_primitive_type(kLibrary, cov, fc);
      for (int k = 1; k <= 5; ++k) {
        if (!p.flag(k)) continue;
        std::string c = kLibrary + "/" + cov;
        fc_relate_chain chain = select_feature_class_relate(c, fc, tname, prim[k], 0);
        ASSERT_EQ(chain.nchain, 2);
        const vpf_table_rec& ft = chain.table[0];
        ASSERT_EQ(ft.status, 1);
        const int tile_col = find_column("TILE_ID", ft);
        std::map<std::string, int32_t> prim_rows;
        for (int32_t r = 1; r <= ft.nrows; ++r) {
          row_type row = read_row_at(r, ft);
          ASSERT_TRUE(row);
          const int32_t tile = tile_col >= 0 ? table_element_as_int(tile_col, row.get(), ft, 0) : 0;
          const int32_t id = relate_one_row(row.get(), chain, tile);
          ASSERT_GT(id, 0) << "row " << r;
          // The primitive exists in the feature's tile.
          const std::string dir = c + (tile > 0 ? "/" + tile_dir(tile) : "");
          if (!prim_rows.count(dir)) {
            Table pt(dir + "/" + prim[k]);
            prim_rows[dir] = pt.t.nrows;
          }
          ASSERT_LE(id, prim_rows[dir]) << "row " << r;
          ++related;
        }
        close_feature_class_relate(chain);
      }
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(related, 500);
}

// A point just beside the middle of an edge's longest segment: on its right
// side (seen from start to end) or on its left.
coord_xy beside(edge_rec& e, bool right) {
  coord_xy a = edge_coord_first(e), best_a = a, best_b = a;
  double best = -1;
  for (int32_t i = 1; i < e.npts; ++i) {
    const coord_xy b = edge_coord_next(e);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > best) {
      best = len;
      best_a = a;
      best_b = b;
    }
    a = b;
  }
  const double dx = best_b.x - best_a.x, dy = best_b.y - best_a.y, eps = 1e-3;
  const double s = right ? 1 : -1;
  return {(best_a.x + best_b.x) / 2 + s * eps * dy, (best_a.y + best_b.y) / 2 - s * eps * dx};
}

TEST(VpfRealTopology, PointsBesideEachRingTestInsideTheFaceAndOutsideItsHoles) {
  if (!have_db()) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  int64_t tested = 0, holes = 0;
  for (const std::string& cov : coverages()) {
    for (const std::string& dir : primitive_dirs(kLibrary + "/" + cov)) {
      if (!vpfexist_in(dir, "fac")) continue;
      SCOPED_TRACE(dir);
      Table fac(dir + "/fac"), rng(dir + "/rng"), edg(dir + "/edg");
      for (int32_t f = 2; f <= fac.t.nrows; ++f) {
        const face_rec fr = get_face_rec(fac.t, f);
        for (int32_t r = fr.ring; r <= rng.t.nrows; ++r) {
          const ring_rec ring = get_ring_rec(rng.t, r);
          if (ring.face != f) break;
          // An edge of the ring with different faces on its two sides.
          int32_t id = ring.edge, node = 0;
          edge_rec e = get_edge_rec(edg.t, id, nullptr);
          node = e.start;
          for (int guard = 0; e.right == e.left && guard < edg.t.nrows; ++guard) {
            id = next_ring_edge(e, node, f);
            if (id <= 0 || id == ring.edge) break;
            e = get_edge_rec(edg.t, id, nullptr);
          }
          ASSERT_NE(e.right, e.left) << "face " << f;
          const bool face_on_right = e.right == f;
          const coord_xy in = beside(e, face_on_right), out = beside(e, !face_on_right);
          if (r == fr.ring) {
            EXPECT_EQ(face_contains_point(in.x, in.y, f, fac.t, rng.t, edg.t, nullptr), 1) << "face " << f;
            ++tested;
          } else {
            // Across an inner ring lies the hole.
            EXPECT_EQ(face_contains_point(out.x, out.y, f, fac.t, rng.t, edg.t, nullptr), 0) << "face " << f;
            EXPECT_EQ(face_contains_point(in.x, in.y, f, fac.t, rng.t, edg.t, nullptr), 1) << "face " << f;
            ++holes;
          }
        }
      }
    }
  }
  EXPECT_GT(tested, 100);
  EXPECT_GT(holes, 0);
}

TEST(VpfRealTopology, IndexesBuiltHereSearchLikeTheDatabasesOwn) {
  if (!have_db()) GTEST_SKIP() << "no VPF test database at " << kDatabase;
  vpftest::TempDir tmp;
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kLibrary)) {
    if (!entry.is_regular_file() || !vpftest::is_table_file(entry.path().filename().string())) continue;
    const std::string path = entry.path().string();
    Table t(path);
    if (t.t.status != 1) continue;
    for (const vpf_column_def& col : t.t.header) {
      if (col.tdx.empty() || !vpfexist_in(entry.path().parent_path().string(), col.tdx)) continue;
      SCOPED_TRACE(path + " " + col.name);
      const std::string theirs = entry.path().parent_path().string() + "/" + col.tdx;
      const std::string ours = tmp / (std::to_string(compared) + ".idx");
      std::string column = col.name, letters;
      create_thematic_index('I', path, ours, column, letters, TIDX_SHORT);
      thematic_index_handle a = open_thematic_index(theirs, false), b = open_thematic_index(ours, false);
      ASSERT_TRUE(a.fp && b.fp);
      // Some tables name an index that another table of the coverage owns.
      std::string owner = a.h.vpf_table_name;
      while (!owner.empty() && owner.back() == ' ') owner.pop_back();
      if (!vpftest::iequal(owner, entry.path().filename().string())) {
        close_thematic_index(a);
        close_thematic_index(b);
        continue;
      }
      ASSERT_EQ(a.h.nbins, b.h.nbins);
      for (const tidx_directory_entry& d : a.d) {
        std::vector<unsigned char> key = d.value;
        key.push_back(0);
        vpf_bitset x = search_open_thematic_index(a, key.data()), y = search_open_thematic_index(b, key.data());
        ASSERT_TRUE(set_same(x, y));
        ASSERT_GT(set_cardinality(y), 0);
        // The file search finds the same rows.
        ASSERT_TRUE(set_same(search_thematic_index(ours, key.data()), y));
      }
      close_thematic_index(a);
      close_thematic_index(b);
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
