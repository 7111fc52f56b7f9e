#include "vmbase/plotfile.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace {

struct Record {
  int code;
  float x, y;
  int value;
  std::string text;
};

std::vector<Record> read_all(const std::string& path, int& last_status) {
  std::vector<Record> out;
  int ch = 0, st = 0;
  vm::PTOPEN(ch, path, st);
  EXPECT_EQ(st, 0);
  while (true) {
    Record r{};
    std::array<float, 2> xy{};
    vm::PTREAD(ch, r.code, xy, r.value, r.text, st);
    if (st != 0) break;
    r.x = xy[0];
    r.y = xy[1];
    out.push_back(r);
  }
  last_status = st;
  vm::PTCLOS(ch);
  return out;
}

}  // namespace

TEST(PlotFile, RecordsAndBoundsComeBackInOrder) {
  testkit::TempDir dir;
  const std::string path = dir / "a.plt";
  int ch = 0, st = 0;
  vm::PTCREA(ch, path, st);
  ASSERT_EQ(st, 0);
  vm::PTWRIT(ch, 0, {0, 0}, 3, " ", 1, st);
  vm::PTWRIT(ch, 2, {1.5f, -2.25f}, 0, " ", 1, st);
  vm::PTWRIT(ch, -5, {4, 5}, 0, "HELLOXYZ", 5, st);
  vm::PTWRIT(ch, -8, {4, 5}, 0, "ABCDEFGHIJ", 12, st);  // cut to 8
  EXPECT_EQ(st, 0);
  vm::PTCLOS(ch);
  vm::PTBNDW(path, -1, -2, 3, 4, st);
  EXPECT_EQ(st, 0);

  const auto bytes = testkit::read_bytes(path);
  ASSERT_EQ(bytes.size(), 24u + 4 * 28u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "VOKPLT01");
  // Record 2 starts at byte 52: code 2, big-endian.
  EXPECT_EQ(bytes[52 + 3], 2);
  EXPECT_EQ(bytes[52 + 16 + 3], 1);  // its text length

  float b[4];
  vm::PTBNDR(path, b[0], b[1], b[2], b[3], st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(std::vector<float>(b, b + 4), (std::vector<float>{-1, -2, 3, 4}));
  vm::PTEXIS(path, st);
  EXPECT_EQ(st, 0);

  int last = 0;
  const auto recs = read_all(path, last);
  EXPECT_EQ(last, 1);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].value, 3);
  EXPECT_EQ(recs[1].x, 1.5f);
  EXPECT_EQ(recs[1].y, -2.25f);
  EXPECT_EQ(recs[2].text, "HELLO");
  EXPECT_EQ(recs[3].text, "ABCDEFGH");
}

TEST(PlotFile, DamagedFilesStopTheReader) {
  testkit::TempDir dir;
  const std::string path = dir / "b.plt";
  int ch = 0, st = 0;
  vm::PTCREA(ch, path, st);
  vm::PTWRIT(ch, 1, {1, 1}, 0, " ", 1, st);
  vm::PTWRIT(ch, 2, {2, 2}, 0, " ", 1, st);
  vm::PTCLOS(ch);
  auto good = testkit::read_bytes(path);

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int records;
    int status;
  };
  auto cut = good;
  cut.resize(cut.size() - 5);
  auto badlen = good;
  badlen[24 + 28 + 19] = 9;
  auto neglen = good;
  neglen[24 + 16] = 0xff;
  const Case cases[] = {{"cut_short", cut, 1, -2},
                        {"text_length_nine", badlen, 1, -2},
                        {"text_length_negative", neglen, 0, -2},
                        {"whole", good, 2, 1}};
  for (const Case& c : cases) {
    const std::string p = dir / c.name;
    testkit::write_bytes(p, c.bytes);
    int last = 0;
    EXPECT_EQ(read_all(p, last).size(), static_cast<std::size_t>(c.records)) << c.name;
    EXPECT_EQ(last, c.status) << c.name;
  }
}

TEST(PlotFile, OtherFilesAndClosedChannelsAreRefused) {
  testkit::TempDir dir;
  const std::string other = dir / "other";
  testkit::spit(other, "VOKPLT0");  // shorter than a header
  int ch = 0, st = 0;
  vm::PTOPEN(ch, other, st);
  EXPECT_EQ(st, -2);
  EXPECT_EQ(ch, -1);
  vm::PTEXIS(other, st);
  EXPECT_NE(st, 0);
  vm::PTEXIS(dir / "missing", st);
  EXPECT_NE(st, 0);
  vm::PTOPEN(ch, dir / "missing", st);
  EXPECT_EQ(st, -1);
  float b[4];
  vm::PTBNDR(other, b[0], b[1], b[2], b[3], st);
  EXPECT_NE(st, 0);
  vm::PTBNDW(other, 0, 0, 1, 1, st);
  EXPECT_NE(st, 0);
  EXPECT_EQ(testkit::slurp(other), "VOKPLT0");  // left as it was
  vm::PTWRIT(-1, 2, {0, 0}, 0, " ", 1, st);
  EXPECT_EQ(st, -1);
  int code = 0, value = 0;
  std::array<float, 2> xy{};
  std::string text;
  vm::PTREAD(7, code, xy, value, text, st);
  EXPECT_EQ(st, -1);
  vm::PTCLOS(7);  // nothing open: nothing happens

  // Channels run out and come back when closed.
  std::vector<int> open;
  for (int i = 0; i < vm::kPlotChannels; ++i) {
    vm::PTCREA(ch, dir / ("c" + std::to_string(i)), st);
    ASSERT_EQ(st, 0);
    open.push_back(ch);
  }
  vm::PTCREA(ch, dir / "one-more", st);
  EXPECT_EQ(st, -2);
  for (int c : open) vm::PTCLOS(c);
  vm::PTCREA(ch, dir / "one-more", st);
  EXPECT_EQ(st, 0);
  vm::PTCLOS(ch);
}
