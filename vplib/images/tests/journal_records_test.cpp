#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_fixture.hpp"
#include "testkit/temp_dir.hpp"
#include "vmgridio/packed_rows.hpp"
#include "voklib/capture_files.hpp"
#include "vplib/images.hpp"

namespace {

struct Record {
  int opcode = 0;
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
};

void raw(int opcode, std::vector<std::int32_t> ints, std::vector<float> reals = {}) {
  std::vector<std::int32_t> v = ints;
  for (float r : reals) v.push_back(std::bit_cast<std::int32_t>(r));
  const float limits[4] = {0, 0, 1000, 1000};
  ASSERT_EQ(vok::cpwritC(opcode, int(ints.size()), int(reals.size()), v.empty() ? nullptr : v.data(), limits), 0);
}

// A small image: rows x cols values, row r column c = r * 16 + c (or a
// run-friendly pattern).
std::vector<std::uint32_t> pixels(int rows, int cols) {
  std::vector<std::uint32_t> p;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) p.push_back(std::uint32_t(c < cols / 2 ? r : r * 16 + c));
  return p;
}

}  // namespace

class JournalRecords : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    open();
    gdu_world();
    vok::pgecmn.values[1] = 100.0;
    vok::pgecmn.values[2] = 100.0;
  }
  void TearDown() override {
    for (int c : channels) vok::cpclosC(c);
    KernelTest::TearDown();
  }
  void create(const std::string& name) { ASSERT_EQ(vp::capture_create((dir / name)), 0); }
  int read_channel(const std::string& name) {
    int chan = 0;
    float state[8], block[220];
    EXPECT_EQ(vok::cpopenC(&chan, (dir / name).c_str(), 1, state, block), 0);
    channels.push_back(chan);
    return chan;
  }
  // Records up to the end marker.
  std::vector<Record> all(int chan) {
    std::vector<Record> out;
    std::vector<std::int32_t> v(20000);
    for (;;) {
      Record r;
      int ni = 0, nr = 0;
      if (vok::cpreadC(chan, &r.opcode, &ni, &nr, v.data(), int(v.size())) != 0 || r.opcode <= 0) break;
      r.ints.assign(v.begin(), v.begin() + ni);
      for (int i = 0; i < nr; ++i) r.reals.push_back(std::bit_cast<float>(v[std::size_t(ni + i)]));
      out.push_back(r);
    }
    return out;
  }
  // One group of class `cls` (0 plain rows, else packed rows with maps).
  void write_group(int cls, int rows, int cols, bool draped = false, int pairs = 1) {
    raw(930, {});
    const double t[6] = {2, 0, 0, -2, 10, 90};
    const double box[4] = {10, 90 - 2.0 * rows, 10 + 2.0 * cols, 90};
    ASSERT_EQ(draped ? vp::img_write_drape_marker() : vp::img_write_transform(t), 1);
    ASSERT_EQ(vp::img_write_box(box), 1);
    ASSERT_EQ(vp::img_write_size(rows, cols), 1);
    ASSERT_EQ(vp::img_write_colour(cls, cls ? 4 : 0), 1);
    if (cls) {
      const unsigned char r[4] = {0, 255, 10, 20}, g[4] = {1, 2, 3, 4}, b[4] = {9, 8, 7, 6};
      ASSERT_EQ(vp::img_write_maps(4, r, g, b), 1);
    }
    const auto p = pixels(rows, cols);
    for (int i = 0; i < rows; ++i) {
      std::span<const std::uint32_t> row(p.data() + i * cols, std::size_t(cols));
      if (cls == 0) {
        std::vector<std::int32_t> v(row.begin(), row.end());
        ASSERT_EQ(vp::img_write_row(v), 1);
      } else {
        const auto packed = vm::CompressRow(row);
        std::vector<std::int32_t> v(packed.begin(), packed.end());
        ASSERT_EQ(vp::img_write_row(v), 1);
      }
      if (draped) {
        std::vector<float> xy(2 * std::size_t(pairs), 1.5f);
        ASSERT_EQ(vp::img_write_drape(-1, pairs, xy), 1);
      }
    }
    ASSERT_EQ(vp::img_write_end(), 1);
  }

  testkit::TempDir dir{"vplib-image-journal-"};
  std::vector<int> channels;
};

TEST_F(JournalRecords, ImagesReadBackAsTypeHundredPlainAndPacked) {
  for (int cls : {0, 1, 2}) {
    SCOPED_TRACE(cls);
    create("img");
    write_group(cls, 5, 300);
    raw(100, {7});
    vp::capture_close();
    const int chan = read_channel("img");
    std::vector<std::int32_t> skip(16);
    int op = 0, ni = 0, nr = 0;
    ASSERT_EQ(vok::cpreadC(chan, &op, &ni, &nr, skip.data(), 16), 0);
    ASSERT_EQ(op, 930);
    double t[6], box[4];
    ASSERT_EQ(vp::img_read_transform(chan, t), 1);
    EXPECT_EQ(t[0], 2);
    EXPECT_EQ(t[3], -2);
    EXPECT_EQ(t[5], 90);
    ASSERT_EQ(vp::img_read_box(chan, box), 1);
    EXPECT_EQ(box[2], 610);
    vp::ImageContext ctx;
    ASSERT_EQ(vp::img_open(ctx, "GRA", 100, chan, 1, " ", " "), 1);
    EXPECT_EQ(ctx.rows, 5);
    EXPECT_EQ(ctx.cols, 300);
    EXPECT_EQ(ctx.bits, 32);
    EXPECT_EQ(ctx.cmap.colour_class, cls);
    EXPECT_EQ(ctx.cmap.count, cls ? 4 : 0);
    if (cls) {
      EXPECT_EQ(ctx.cmap.red[1], 255);
    }
    const auto p = pixels(5, 300);
    ctx.first_col = 100;
    // Rows asked out of order fail; later rows skip the ones between.
    ASSERT_EQ(ctx.read_row(ctx, 1), 0);
    for (int c = 0; c < 200; ++c) ASSERT_EQ(ctx.cur_pixel32[c], p[std::size_t(300 + 100 + c)]);
    EXPECT_EQ(ctx.read_row(ctx, 0), -1);
    ASSERT_EQ(ctx.read_row(ctx, 3), 0);
    EXPECT_EQ(ctx.cur_pixel32[150], p[std::size_t(900 + 250)]);
    img_close(ctx);
    // The close has read through the group's end.
    ASSERT_EQ(vok::cpreadC(chan, &op, &ni, &nr, skip.data(), 16), 0);
    EXPECT_EQ(op, 100);
    vok::cpclosC(chan);
    channels.clear();
  }
}

TEST_F(JournalRecords, TransformMarkerMapsAndTheSizeQuery) {
  create("img");
  raw(120, {1, 2, 3});
  write_group(2, 2, 3, true);
  // Map values past 255 are taken modulo 256.
  raw(935, {256, 257, 511});
  raw(935, {0, 0, 0});
  raw(935, {0, 0, 300});
  vp::capture_close();
  const int chan = read_channel("img");
  double t[6];
  int status = 0;
  vp::IMGTRN(chan, t, status);
  EXPECT_EQ(status, -2);
  const auto first = all(chan);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].opcode, 120);  // the record stayed unread
  vok::cpclosC(chan);
  channels.clear();

  const int c2 = read_channel("img");
  std::vector<std::int32_t> v(16);
  int op = 0, ni = 0, nr = 0;
  vok::cpreadC(c2, &op, &ni, &nr, v.data(), 16);
  vok::cpreadC(c2, &op, &ni, &nr, v.data(), 16);
  ASSERT_EQ(op, 930);
  vp::IMGTRN(c2, t, status);
  EXPECT_EQ(status, 1);  // DRAPEIMAGE
  double box[4];
  vp::IMGBOX(c2, box, status);
  EXPECT_EQ(status, 0);
  int rows = 0, cols = 0;
  // A draped image's rows are followed by its entry lists: the size query
  // reads through them to the group's end.
  vp::IMGSIZ(c2, rows, cols, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 3);
  unsigned char r[3], g[3], b[3];
  ASSERT_EQ(vp::img_read_maps(c2, 3, r, g, b), 1);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[2], 255);
  EXPECT_EQ(b[2], 44);
}

TEST_F(JournalRecords, CopyOfADrapedGroupAndTheCopyBuffers) {
  create("src");
  write_group(0, 3, 4, true);
  write_group(1, 2, 4);
  vp::capture_close();
  const int chan = read_channel("src");
  create("copy");
  std::vector<std::int32_t> v(16);
  int op = 0, ni = 0, nr = 0, status = 0;
  vok::cpreadC(chan, &op, &ni, &nr, v.data(), 16);
  vp::IMGDES(chan, status);
  EXPECT_EQ(status, 0);
  vok::cpreadC(chan, &op, &ni, &nr, v.data(), 16);
  EXPECT_EQ(op, 930);
  vp::IMGDES(chan, status);
  EXPECT_EQ(status, 0);
  vp::capture_close();
  const auto copied = all(read_channel("copy"));
  std::vector<int> ops;
  for (const auto& r : copied) ops.push_back(r.opcode);
  const std::vector<int> want = {931, 932, 933, 934, 936, 938, 938, 936, 938, 938, 936, 938,
                                 938, 937, 931, 932, 933, 934, 935, 935, 935, 936, 936, 937};
  EXPECT_EQ(ops, want);
  // The copy equals the source record for record (without its 930s).
  const auto source = all(read_channel("src"));
  std::vector<Record> body;
  for (const auto& r : source)
    if (r.opcode != 930) body.push_back(r);
  ASSERT_EQ(body.size(), copied.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    EXPECT_EQ(body[i].ints, copied[i].ints) << i;
    EXPECT_EQ(body[i].reals, copied[i].reals) << i;
  }
}

TEST_F(JournalRecords, DamagedGroupsFailTheCopyAndTheReader) {
  struct Case {
    const char* name;
    void (*write)();
  };
  const Case cases[] = {
      {"row longer than the copy buffer",
       [] {
         raw(931, {}, {1, 0, 0, 1, 0, 0});
         raw(932, {}, {0, 0, 1, 1});
         raw(933, {1, 2});
         raw(934, {0, 0});
         raw(936, std::vector<std::int32_t>(9, 1));  // 2 x 2 + 4 = 8
         raw(937, {0});
       }},
      {"entry of eleven pairs",
       [] {
         ASSERT_EQ(vp::img_write_drape_marker(), 1);
         raw(932, {}, {0, 0, 1, 1});
         raw(933, {1, 2});
         raw(934, {0, 0});
         raw(936, {1, 2});
         raw(938, {-1, 11});
         raw(938, {}, std::vector<float>(22, 0.5f));
         raw(937, {0});
       }},
      {"missing end",
       [] {
         raw(931, {}, {1, 0, 0, 1, 0, 0});
         raw(932, {}, {0, 0, 1, 1});
         raw(933, {1, 2});
         raw(934, {0, 0});
         raw(936, {1, 2});
       }},
      {"wrong opcode",
       [] {
         raw(931, {}, {1, 0, 0, 1, 0, 0});
         raw(932, {}, {0, 0, 1, 1});
         raw(934, {0, 0});
       }},
      {"count past the row",
       [] {
         raw(931, {}, {1, 0, 0, 1, 0, 0});
         raw(932, {}, {0, 0, 1, 1});
         raw(933, {1, 2});
         raw(934, {2, 5});
         raw(935, {1, 2, 3});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    create("bad");
    c.write();
    vp::capture_close();
    const int chan = read_channel("bad");
    create("copy");
    int status = 0;
    vp::IMGDES(chan, status);
    EXPECT_EQ(status, -1);
    vp::capture_close();
    vok::cpclosC(chan);
    channels.clear();
  }
}

TEST_F(JournalRecords, PackedRowsPastTheirRecordFail) {
  create("packed");
  raw(931, {}, {1, 0, 0, 1, 0, 0});
  raw(932, {}, {0, 0, 8, 1});
  raw(933, {1, 8});
  raw(934, {1, 1});
  raw(935, {0});
  raw(935, {0});
  raw(935, {0});
  raw(936, {0x7F000000});  // 128 values announced
  raw(937, {0});
  vp::capture_close();
  const int chan = read_channel("packed");
  double t[6], box[4];
  ASSERT_EQ(vp::img_read_transform(chan, t), 1);
  ASSERT_EQ(vp::img_read_box(chan, box), 1);
  vp::ImageContext ctx;
  ASSERT_EQ(vp::img_open(ctx, "GRA", 100, chan, 1, " ", " "), 1);
  EXPECT_EQ(ctx.read_row(ctx, 0), -1);
  img_close(ctx);
}
