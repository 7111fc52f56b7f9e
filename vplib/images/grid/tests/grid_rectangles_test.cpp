// Rectangle reads of grids into the cell buffers: a read given the rectangle
// rows wanted fills those rows as the whole read does and leaves the others
// as they were; a list out of order or out of range is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vmfix/vmfix.hpp"
#include "vplib/grid_readers.hpp"
#include "vplib/grid_rectangles.hpp"
#include "vplib/images.hpp"

namespace {

constexpr int kCols = 9, kRows = 8;

// A grid of kCols x kRows: runs of equal cells along the rows, values from
// `low` in steps of `step`, and a cell without value.
std::string grid_text(const char* name, int low, int step) {
  std::string text = std::string("grid ws/") + name + " cell=30 origin=0,0 type=int\n";
  for (int r = 0; r < kRows; ++r) {
    text += " row";
    for (int c = 0; c < kCols; ++c) {
      if (r == 2 && c == 4) {
        text += " *";
        continue;
      }
      text += " " + std::to_string(low + step * ((r * 3 + c / 3 * 5) % 11));
    }
    text += "\n";
  }
  return text;
}

std::string workspace() {
  return "workspace ws\n" + grid_text("wide", -300, 70) + grid_text("wide2", -20, 90) + grid_text("wide3", 5, 60) +
         grid_text("byte", 10, 20) + grid_text("byte2", 0, 23) + grid_text("byte3", 3, 17) +
         "stack ws/widestack : ws/wide ws/wide2 ws/wide3\n" + "stack ws/bytestack : ws/byte ws/byte2 ws/byte3\n";
}

using Read = int (*)(vp::ImageContext&, int, int, int, int, std::span<const std::int32_t>);

struct Case {
  const char* name;
  const char* grid;
  bool bands;
  int bits;
  Read read;
};

struct Opened {
  vp::ImageContext ctx;
  bool bands = false;
  ~Opened() { bands ? vp::grid_close_bands(ctx) : vp::grid_close(ctx); }
};

constexpr std::int32_t kMark32 = 0x5a5a5a5a;
constexpr std::uint8_t kMark8 = 0xa5;

// Every cell buffer the reads write, each with rows `stride` elements apart
// (the run counts one element a row).
struct Buffers {
  std::vector<vp::CellBuffer<std::int32_t>*> wide;
  std::vector<vp::CellBuffer<std::uint8_t>*> bytes;
  vp::CellBuffer<std::uint16_t>* lengths16 = nullptr;
  vp::CellBuffer<std::int32_t>* counts = nullptr;
};

Buffers size_buffers(vp::CellLayer& c, int stride, int rows) {
  const auto n = static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows);
  c.buf_cols = stride;
  c.buf_rows = rows;
  Buffers b;
  for (auto* v : {&c.cell_values32, &c.cell_block, &c.band_values32[0], &c.band_values32[1], &c.band_values32[2]}) {
    v->resize(n);
    b.wide.push_back(v);
  }
  for (auto* v : {&c.cell_values8, &c.band_values8[0], &c.band_values8[1], &c.band_values8[2]}) {
    v->resize(n);
    b.bytes.push_back(v);
  }
  c.cell_block16.resize(n);
  b.lengths16 = &c.cell_block16;
  c.cell_row_list.resize(static_cast<std::size_t>(rows));
  b.counts = &c.cell_row_list;
  return b;
}

void mark(const Buffers& b) {
  for (auto* v : b.wide) v->assign(v->size(), kMark32);
  for (auto* v : b.bytes) v->assign(v->size(), kMark8);
  b.lengths16->assign(b.lengths16->size(), 0xa5a5);
  b.counts->assign(b.counts->size(), kMark32);
}

// The rows of every buffer, as bytes, rows[buffer][row].
std::vector<std::vector<std::vector<std::uint8_t>>> snapshot(const Buffers& b, int stride, int rows) {
  std::vector<std::vector<std::vector<std::uint8_t>>> out;
  const auto add = [&](const auto& v, int per_row) {
    auto& rows_of = out.emplace_back();
    for (int r = 0; r < rows; ++r) {
      const auto* p = reinterpret_cast<const std::uint8_t*>(v.data() + static_cast<std::size_t>(r) * per_row);
      rows_of.emplace_back(p, p + sizeof(v[0]) * static_cast<std::size_t>(per_row));
    }
  };
  for (auto* v : b.wide) add(*v, stride);
  for (auto* v : b.bytes) add(*v, stride);
  add(*b.lengths16, stride);
  add(*b.counts, 1);
  return out;
}

TEST(GridRectangles, ReadsOfWantedRowsFillThemAsTheWholeReadAndLeaveTheOthers) {
  vmfix::TempWorkspace w(workspace());
  ASSERT_TRUE(w.ok()) << w.error();
  const Case cases[] = {
      {"cells", "ws/wide", false, 32, vp::grid_read_rect},
      {"runs", "ws/wide", false, 32, vp::grid_read_rect_runs},
      {"rgb", "ws/widestack", true, 32, vp::grid_read_rgb_rect},
      {"byte cells", "ws/byte", false, 8, vp::grid_read_byte_rect},
      {"byte runs", "ws/byte", false, 8, vp::grid_read_byte_rect_runs},
      {"byte rgb", "ws/bytestack", true, 8, vp::grid_read_rgb_byte_rect},
  };
  // A rectangle inside the window, the buffers wider and deeper than it.
  constexpr int c0 = 1, r0 = 1, cols = 7, rows = 6, stride = 10, buffer_rows = 8;
  const std::vector<std::int32_t> wanted{0, 0, 2, 3, 3, 3, 5};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const char* remap : {"LINEAR", ""}) {
      SCOPED_TRACE(remap);
      Opened o;
      o.bands = k.bands;
      std::string colours = k.bands ? "RGB" : "GRAY";
      const std::string path = w / k.grid;
      ASSERT_EQ(k.bands ? vp::grid_open_bands(o.ctx, path.c_str(), 1, 2, 3, 1, remap, colours.c_str())
                        : vp::grid_open_image(o.ctx, path.c_str(), 1, 1, remap, colours),
                1);
      ASSERT_EQ(o.ctx.bits, k.bits);
      ASSERT_EQ(vp::grid_set_window(o.ctx, 0, 0, kCols, kRows), 1);
      const Buffers b = size_buffers(o.ctx.grid_block->cell, stride, buffer_rows);

      mark(b);
      ASSERT_EQ(k.read(o.ctx, c0, r0, cols, rows, {}), 1);
      const auto whole = snapshot(b, stride, buffer_rows);
      mark(b);
      const auto untouched = snapshot(b, stride, buffer_rows);
      ASSERT_EQ(k.read(o.ctx, c0, r0, cols, rows, wanted), 1);
      const auto some = snapshot(b, stride, buffer_rows);
      for (std::size_t buffer = 0; buffer < whole.size(); ++buffer)
        for (int r = 0; r < buffer_rows; ++r) {
          const bool used = std::find(wanted.begin(), wanted.end(), r) != wanted.end();
          const auto& expected =
              used ? whole[buffer][static_cast<std::size_t>(r)] : untouched[buffer][static_cast<std::size_t>(r)];
          EXPECT_EQ(some[buffer][static_cast<std::size_t>(r)], expected) << "buffer " << buffer << " row " << r;
        }
      // The whole read wrote every rectangle row of its values.
      EXPECT_NE(whole, untouched);

      // Lists out of order or beyond the rectangle read nothing.
      mark(b);
      for (const std::vector<std::int32_t>& bad :
           {std::vector<std::int32_t>{3, 1}, std::vector<std::int32_t>{0, rows}, std::vector<std::int32_t>{-1, 2}}) {
        EXPECT_EQ(k.read(o.ctx, c0, r0, cols, rows, bad), -1);
        EXPECT_EQ(snapshot(b, stride, buffer_rows), untouched);
      }
    }
  }
}

}  // namespace
