/*
 * Captures random roads, writes them to a graphic image file and reads them back, comparing
 * features, raster size and bytes; further tests try file names and files that were cut or
 * altered. The capture state is global, so the fixture sets up its host before each test and frees
 * the list afterwards. A test calls capture(), then writes, then reads, and seen() flattens the
 * result for comparison. Since seen() looks at window 1 alone, query_all() has to run before it.
 */
#include "vplib/displaylist/gri.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "messages.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/displaylist/capture.hpp"

namespace {

// Holds copies instead of pointers, so a snapshot stays valid after cap_clist_free(). Layer and
// cover are positions in their lists, so a changed order shows up as a difference.
struct Seen {
  int layer, cover;
  std::int32_t recno, ymin, xmin, ymax, xmax, selected;
  std::vector<std::int32_t> commands;
  bool operator==(const Seen&) const = default;
};

// Every feature of window 1 of every cover entry, in order.
std::vector<Seen> seen() {
  std::vector<Seen> out;
  int layer = 0;
  for (const auto& e : vp::capture_state().list) {
    int cover = 0;
    for (const auto& c : e->covers) {
      vp::FeatureWalk walk(c->list->window[0].featureTree.get());
      for (const vp::FeatureEntry* f; (f = walk.next());)
        out.push_back({layer, cover, f->recno, f->ymin, f->xmin, f->ymax, f->xmax, f->isSelected, f->commands});
      ++cover;
    }
    ++layer;
  }
  return out;
}

// The rectangle takes height before width. The function returns void because a fatal gtest
// assertion can be used only in such functions.
void query_all() {
  const vp::CaptureState& st = vp::capture_state();
  for (const auto& e : st.list)
    for (const auto& c : e->covers) ASSERT_EQ(vp::WindowQuery(c->list.get(), 1, {0, 0, st.height, st.width}), 1);
}

class GraphicImage : public ::testing::Test {
 protected:
  void SetUp() override {
    vp::capture_host() = {};
    vp::capture_host().window_size = [](int& w, int& h) { w = 300, h = 200; };
    vm::MESOFF(1);
  }
  void TearDown() override {
    vp::cap_clist_free();
    vm::MESON();
  }
  // Two layers: roads with two coverages of random polylines, then an empty
  // annotation layer.
  void capture() {
    // Scale 2 on the 300 x 200 window gives a raster of 600 x 400, so the points below, with x up
    // to 600 and y up to 400, can fall on its far edges.
    vp::cap_init(2, {100, 200, 400, 400});
    int number = 0, status = 0;
    // Seeded anew in each call, so repeated captures hold the same features.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, 600), y(0, 400), n(1, 6);
    vp::cap_clist_init("roads", 2, 2, "ALL", number, status);
    for (const char* cov : {"/data/roads.1", "/data/roads.2"}) {
      vp::cap_cov_start(cov, "", status);
      for (int recno = 1; recno <= 40; ++recno) {
        vp::cap_feat_start(recno, recno % 5 == 0, status);
        vp::CaptureSimpleCommand(vp::kOpLineColour, recno);
        std::vector<std::int32_t> points;
        const int count = n(rng);
        for (int k = 0; k < count; ++k) points.push_back(x(rng)), points.push_back(y(rng));
        // Odd record numbers become polylines and even ones polygons, with one to six points, so a
        // command of a single point is possible too.
        vp::CaptureMultiPointCommand(recno % 2 ? vp::kOpPolyline : vp::kOpPolygon, count, points);
        vp::cap_feat_end(status);
        ASSERT_EQ(status, 0);
      }
      vp::cap_cov_env();
    }
    vp::cap_clist_init("labels", 6, 6, "", number, status);
    query_all();
  }
  testkit::TempDir dir_;
};

TEST_F(GraphicImage, WrittenAndReadBackToTheSameFeaturesAndBytes) {
  capture();
  const std::vector<Seen> before = seen();
  // Two coverages of 40 features each; the annotation layer adds none.
  ASSERT_EQ(before.size(), 80u);
  vp::cap_gri_write(dir_ / "plan");
  const auto bytes = testkit::read_bytes(dir_ / "plan.gri");
  ASSERT_FALSE(bytes.empty());
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 makes the
  // expected mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(dir_ / "plan.gri").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0664 & ~mask));

  vp::cap_clist_free();
  // Status starts at -1, so the 0 checked below must have been set by the read.
  int scale = 0, status = -1;
  vp::cap_gri_read(dir_ / "plan", scale, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(scale, 2);
  const vp::CaptureState& st = vp::capture_state();
  EXPECT_EQ(st.width, 600);
  EXPECT_EQ(st.height, 400);
  EXPECT_EQ(st.extent, (std::array<double, 4>{100, 200, 400, 400}));
  ASSERT_EQ(st.list.size(), 2u);
  EXPECT_EQ(st.list[1]->on, 1);
  EXPECT_EQ(st.list[1]->kind, 6);
  EXPECT_TRUE(st.list[1]->covers.empty());
  EXPECT_EQ(st.list[0]->covers[1]->coverage, "/data/roads.2");
  // Window 1 is queried over the whole raster just as capture() did it, so that both snapshots
  // show the same window.
  query_all();
  EXPECT_EQ(seen(), before);
  // The next layer is numbered after the file's count.
  int number = 0;
  vp::cap_clist_init("more", 1, 1, "", number, status);
  EXPECT_EQ(number, 3);
  // Takes the extra layer out again; the second file could not match the first byte for byte with
  // three layers in it.
  vp::cap_clist_drop();

  vp::cap_gri_write(dir_ / "again.gri");
  EXPECT_EQ(testkit::read_bytes(dir_ / "again.gri"), bytes);
}

TEST_F(GraphicImage, NamesTakeTheExtensionUnlessTheyHoldIt) {
  struct Case {
    const char *given, *used;
  } cases[] = {{"plan", "plan.gri"}, {"plan.gri", "plan.gri"}, {"old.gri.bak", "old.gri.bak"}, {"a.GRI", "a.GRI.gri"}};
  // The extension may stand anywhere in the name, as in old.gri.bak, and its case matters, so
  // a.GRI gets another one.
  for (const Case& c : cases) EXPECT_EQ(vp::gri_file_name(c.given), c.used);
  dltest::Messages messages;
  capture();
  // Switched off when written, on when read.
  vp::capture_state_mutable().list.back()->on = 0;
  vp::cap_gri_write(dir_ / "off");
  int scale = 0, status = 0;
  vp::cap_gri_read(dir_ / "off", scale, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(vp::capture_state().list.back()->on, 1);
  const std::string long_name = dir_ / std::string(130, 'n');
  vp::cap_gri_write(long_name);
  EXPECT_TRUE(messages.has("File name too long"));
  vp::cap_gri_read(long_name, scale, status);
  EXPECT_EQ(status, -1);
  // An empty capture writes no file.
  vp::cap_clist_free();
  vp::cap_gri_write(dir_ / "none");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.gri"));
}

TEST_F(GraphicImage, DamagedFilesAreRefusedWithTheirMessages) {
  capture();
  vp::cap_gri_write(dir_ / "good");
  const auto good = testkit::read_bytes(dir_ / "good.gri");
  // Each call overwrites bad.gri and returns just the status; effects on the capture list are
  // checked by the caller.
  auto read = [&](const std::vector<unsigned char>& bytes) {
    testkit::write_bytes(dir_ / "bad.gri", bytes);
    int scale = 0, status = 0;
    vp::cap_gri_read(dir_ / "bad.gri", scale, status);
    return status;
  };
  // Copies the four bytes in the machine's own order; memcpy also works where the offset is not
  // aligned for an integer.
  auto put = [](std::vector<unsigned char>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, 4); };

  // Cut at every 7th byte: a header cut short keeps the list, any later cut
  // releases it.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    // An earlier pass may have released the list, so each cut starts from a full one.
    capture();
    const int status = read(std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(cut)));
    // The header is 156 bytes long: a cut at 154 falls inside it, and the next one, at 161, is
    // past it.
    if (cut < 156) {
      EXPECT_EQ(status, -1) << cut;
      EXPECT_EQ(vp::capture_state().list.size(), 2u) << cut;
    } else {
      // Whole records up to the end of a cover list entry read as a file.
      EXPECT_NE(status, -1) << cut;
      if (status != 0) {
        EXPECT_TRUE(vp::capture_state().list.empty()) << cut;
      }
    }
  }
  // The first feature's size word sits after the header, the cover list
  // record, the cover record and the feature record.
  const std::size_t size_word = 156 + 548 + 268 + 36;
  struct Case {
    const char* what;
    std::size_t at;
    std::int32_t value;
    // Status -1 means the header was refused and the old list kept; 1 means the read failed later,
    // when that list was already gone.
    int status;
    const char* message;
  } cases[] = {
      {"mark", 0, 9996, -1, "File not in graphic image format"},
      {"no width", 132, 0, -1, "File not in graphic image format"},
      {"size past the file", size_word, 0x7FFFFFF0, 1, "Error reading command entry"},
      {"size a little past the file", size_word, static_cast<std::int32_t>(good.size()), 1,
       "Error reading command entry"},
      {"size not whole words", size_word, 63, 1, "Error reading command entry"},
      {"negative size", size_word, -8, 1, "Error reading command entry"},
      {"polyline count past its area", size_word + 12, 1000, 1, "Error reading command entry"},
      {"negative polyline count", size_word + 12, -1, 1, "Error reading command entry"},
  };
  for (const Case& c : cases) {
    // A new collector in each pass clears the reports, so a message from the case before cannot
    // satisfy this one.
    dltest::Messages messages;
    capture();
    auto bytes = good;
    put(bytes, c.at, c.value);
    EXPECT_EQ(read(bytes), c.status) << c.what;
    EXPECT_TRUE(messages.has(c.message)) << c.what << ": " << messages.text();
    EXPECT_EQ(vp::capture_state().list.empty(), c.status == 1) << c.what;
  }
  // Names that do not end within their field.
  for (std::size_t at : {std::size_t{156 + 4}, std::size_t{156 + 548}}) {
    capture();
    auto bytes = good;
    // The 129 bytes from offset 160 or 704 all become x, which leaves the name there without its
    // terminating zero.
    std::memset(&bytes[at], 'x', 129);
    EXPECT_EQ(read(bytes), 1) << at;
  }
  // A header alone is an empty capture.
  EXPECT_EQ(read(std::vector<unsigned char>(good.begin(), good.begin() + 156)), 0);
  EXPECT_TRUE(vp::capture_state().list.empty());
}

}  // namespace
