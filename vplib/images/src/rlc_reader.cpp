// The RLC reader (image type 1): one-bit images of runs. A 4-byte header
// holds the rows and the columns (big-endian 16-bit); each row is a pair
// count p and p pairs (start, end) of big-endian 16-bit positions counted
// from the right end of the row, each a run of set pixels start <= x' < end.
// Rows are read in order: the fetcher cannot go back.
#include <cstring>
#include <vector>

#include "vplib/images.hpp"

namespace vp {

namespace {

// The header of the last RLC file opened.
struct RlcState {
  unsigned char header[4] = {0, 0, 0, 0};
  bool present = false;
} g_rlc;

std::uint16_t be16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

int read_count(ImageContext& ctx, int& p) {
  unsigned char b[2];
  if (std::fread(b, 1, 2, ctx.file) != 2) return -1;
  p = be16(b);
  return 0;
}

// Consumes the rows before `row`, then reads row `row`'s pairs into
// raw_row: 2p values and a sentinel start of cols + 1. -1 for a row asked
// twice or out of order, a short file, or more pairs than the row holds.
int read_pairs(ImageContext& ctx, int row, int& p, bool check) {
  if (!ctx.raw_row || row >= ctx.rows || rlc_skip_rows(ctx, row) != 0) return -1;
  if (read_count(ctx, p) != 0) return -1;
  ++ctx.rows_delivered;
  // The buffer holds cols + 1 values: 2p of them and the sentinel.
  if (2 * std::int64_t{p} > ctx.cols && check) return -1;
  if ((2 * std::size_t(p) + 1) * 2 > ctx.raw_row_bytes) return -1;
  auto* v = reinterpret_cast<std::uint16_t*>(ctx.raw_row.get());
  unsigned char b[4];
  for (int i = 0; i < p; ++i) {
    if (std::fread(b, 1, 4, ctx.file) != 4) return -1;
    v[2 * i] = be16(b);
    v[2 * i + 1] = be16(b + 2);
  }
  v[2 * p] = static_cast<std::uint16_t>(ctx.cols + 1);
  return 0;
}

}  // namespace

int rlc_skip_rows(ImageContext& ctx, int row) {
  if (!ctx.file || row < ctx.rows_delivered) return -1;
  while (ctx.rows_delivered < row) {
    int skip = 0;
    if (read_count(ctx, skip) != 0 || std::fseek(ctx.file, 4L * skip, SEEK_CUR) != 0) return -1;
    ++ctx.rows_delivered;
  }
  return 0;
}

int rlc_open(ImageContext& ctx, const char* path, int) {
  ctx.type = 1;
  ctx.file = path ? std::fopen(path, "rb") : nullptr;
  if (!ctx.file) return -1;
  if (std::fread(g_rlc.header, 1, 4, ctx.file) != 4) return -1;
  g_rlc.present = true;
  ctx.rows = be16(g_rlc.header);
  ctx.cols = be16(g_rlc.header + 2);
  ctx.bits = 1;
  ctx.raw_row_bytes = (std::size_t(ctx.cols) + 1) * 2;
  ctx.raw_row = vok::img_calloc_words(ctx.raw_row_bytes);
  if (!ctx.raw_row) return -1;
  ctx.read_row = rlc_read_row;
  ctx.unpack_row = nullptr;
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  return 1;
}

int rlc_read_row(ImageContext& ctx, int row) {
  int p = 0;
  if (read_pairs(ctx, row, p, true) != 0) return -1;
  const auto* v = reinterpret_cast<const std::uint16_t*>(ctx.raw_row.get());
  // The value of window column i: walking the window from its last column,
  // x' grows, and the pairs are passed in order.
  const auto walk = [&](auto&& put) {
    int k = 0;
    for (int i = ctx.win_cols - 1; i >= 0; --i) {
      const int x = ctx.cols - 1 - (ctx.first_col + i);
      while (k < p && x >= v[2 * k + 1]) ++k;
      put(i, k < p && x >= v[2 * k] ? 1 : 0);
    }
  };
  const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
  if (ctx.direct_mode && map && ctx.cur_out_row) {
    std::vector<unsigned char> window(std::size_t(ctx.win_cols > 0 ? ctx.win_cols : 0));
    walk([&](int i, int value) { window[std::size_t(i)] = static_cast<unsigned char>(value); });
    for (int k = 0; k < ctx.out_cols; ++k) {
      const std::uint32_t c = map[k];
      ctx.cur_out_row[k] = c < window.size() ? window[c] : 0;
    }
  } else if (ctx.cur_pixel8) {
    walk([&](int i, int value) { ctx.cur_pixel8[i] = static_cast<unsigned char>(value); });
  }
  return 0;
}

int rlc_read_runs(ImageContext& ctx, int row, int& run_count, std::uint16_t* runs, unsigned char* colours) {
  int p = 0;
  run_count = 0;
  if (read_pairs(ctx, row, p, false) != 0 || !runs || !colours) return -1;
  const auto* v = reinterpret_cast<const std::uint16_t*>(ctx.raw_row.get());
  const auto add = [&](int length, unsigned char value) {
    if (length <= 0) return;
    runs[run_count] = static_cast<std::uint16_t>(length);
    colours[run_count] = value;
    ++run_count;
  };
  if (p == 0) {
    add(ctx.cols, 0);
    return 0;
  }
  // From the left edge: the gap after the last pair, then each pair from the
  // last to the first with the gap before it.
  add(ctx.cols - v[2 * p - 1], 0);
  for (int k = p - 1; k >= 0; --k) {
    add(v[2 * k + 1] - v[2 * k], 1);
    add(v[2 * k] - (k > 0 ? v[2 * k - 1] : 0), 0);
  }
  return 1;
}

int rlc_has_runs(const ImageContext& ctx) { return g_rlc.present && ctx.type == 1 ? 1 : 0; }

int rlc_use_runs(ImageContext& ctx) {
  if (!rlc_has_runs(ctx)) return -1;
  ctx.read_runs = rlc_read_runs;
  ctx.unpack_row = nullptr;
  return 1;
}

int rlc_get_header(const ImageContext& ctx, std::uint32_t& word_out, ColourMap* cmap_out) {
  if (!g_rlc.present) return -1;
  std::memcpy(&word_out, g_rlc.header, 4);
  if (cmap_out && cmap_copy(ctx.cmap, *cmap_out) == -1) return -1;
  return 0;
}

void rlc_clear_header() { g_rlc.present = false; }

}  // namespace vp
