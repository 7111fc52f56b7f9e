// vokdev img decode FILE [--type CODE] [--band N | --rgb R G B] [--kind 0|1]
//                   [--window COL ROW COLS ROWS] [--remap TEXT] [--option TEXT]
//                   [--memgrid GRID] [--partial] OUT
//   Opens the image through the image kernel (identified when no type is
//   given), reads the window's rows in order and writes the values delivered,
//   row by row, planes one after the other, 1, 2 or 4 bytes little-endian.
//   Prints "type T rows R cols C bands B bits N", "cmap K" and "I R G B"
//   lines, then "stretch MIN MAX SCALE" (one band) or "band K MIN MAX SCALE"
//   (three bands); exits 1 with the readers' messages when the image is
//   refused. A JPEG file that ends before its data does is an error too
//   (exit 1, the rows written as the decoder made them up) unless --partial
//   asks for what was decoded.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vplib/images.hpp"
#include "voklib/image_access.hpp"
#include "voklib/jfif.hpp"

namespace {

bool to_int(const std::string& s, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end) return false;
  v = static_cast<int>(x);
  return true;
}

// Writes n values little-endian; bytes go out as they are, wider values
// through one buffer kept for the whole image.
template <typename T>
void put_values(std::FILE* out, const T* values, int n, std::vector<unsigned char>& b) {
  if (n <= 0) return;
  if constexpr (sizeof(T) == 1) {
    std::fwrite(values, 1, static_cast<std::size_t>(n), out);
  } else {
    b.resize(static_cast<std::size_t>(n) * sizeof(T));
    unsigned char* p = b.data();
    for (int i = 0; i < n; ++i, p += sizeof(T))
      for (std::size_t k = 0; k < sizeof(T); ++k) p[k] = static_cast<unsigned char>(values[i] >> (8 * k));
    std::fwrite(b.data(), 1, b.size(), out);
  }
}

int decode_usage() {
  std::fprintf(stderr,
               "usage: vokdev img decode FILE [--type CODE] [--band N | --rgb R G B] [--kind 0|1]\n"
               "       [--window COL ROW COLS ROWS] [--remap TEXT] [--option TEXT] [--memgrid GRID] [--partial] OUT\n");
  return 2;
}

}  // namespace

int img_decode_grid(const std::string& file, int type, int band, bool rgb, const int (&bands)[3], int kind,
                    const std::string& remap, const std::string& option, const std::string& memgrid, bool window,
                    const int (&win)[4], const std::string& out_name);

int img_decode(const std::vector<std::string>& a) {
  // a[0] is "decode".
  std::string file, out_name;
  int type = 0, band = 0, kind = 0;
  bool rgb = false, window = false, partial = false;
  int rgb_bands[3] = {1, 2, 3}, win[4] = {0, 0, 0, 0};
  std::vector<std::string> plain;
  std::string remap, option, memgrid;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const std::string& w = a[i];
    auto need = [&](std::size_t n) { return i + n < a.size(); };
    if (w == "--type" && need(1)) {
      if (!to_int(a[++i], type)) return decode_usage();
    } else if (w == "--band" && need(1)) {
      if (!to_int(a[++i], band)) return decode_usage();
    } else if (w == "--kind" && need(1)) {
      if (!to_int(a[++i], kind)) return decode_usage();
    } else if (w == "--rgb" && need(3)) {
      rgb = true;
      for (int& b : rgb_bands)
        if (!to_int(a[++i], b)) return decode_usage();
    } else if (w == "--window" && need(4)) {
      window = true;
      for (int& v : win)
        if (!to_int(a[++i], v)) return decode_usage();
    } else if (w == "--remap" && need(1)) {
      remap = a[++i];
    } else if (w == "--option" && need(1)) {
      option = a[++i];
    } else if (w == "--memgrid" && need(1)) {
      memgrid = a[++i];
    } else if (w == "--partial") {
      partial = true;
    } else if (w.rfind("--", 0) == 0) {
      return decode_usage();
    } else {
      plain.push_back(w);
    }
  }
  if (plain.size() != 2) return decode_usage();
  file = plain[0];
  out_name = plain[1];
  if (type == 10 || type == 13)
    return img_decode_grid(file, type, band, rgb, rgb_bands, kind, remap, option, memgrid, window, win, out_name);
  if (type == 0) {
    std::string full;
    if (vok::img_identify(file.c_str(), full, type) != 1) {
      std::fprintf(stderr, "%s is not an image\n", file.c_str());
      return 1;
    }
    file = full;
  }
  vp::ImageContext ctx;
  const int opened = rgb ? vp::img_open_bands(ctx, file.c_str(), type, rgb_bands[0], rgb_bands[1], rgb_bands[2], kind,
                                              nullptr, nullptr)
                         : vp::img_open(ctx, file.c_str(), type, band, kind, nullptr, nullptr);
  auto close = [&] { rgb ? vp::img_close_bands(ctx) : vp::img_close(ctx); };
  if (opened != 1) {
    close();
    return 1;
  }
  std::printf("type %d rows %d cols %d bands %d bits %d\n", type, ctx.rows, ctx.cols, ctx.bands, ctx.bits);
  std::printf("cmap %d\n", ctx.cmap.red ? ctx.cmap.count : 0);
  if (ctx.cmap.red)
    for (int i = 0; i < ctx.cmap.count; ++i)
      std::printf("%d %d %d %d\n", i, ctx.cmap.red[i], ctx.cmap.green[i], ctx.cmap.blue[i]);
  if (rgb) {
    for (std::size_t k = 0; k < 3; ++k)
      std::printf("band %zu %lld %lld %g\n", k + 1, static_cast<long long>(ctx.cmap.band_min[k]),
                  static_cast<long long>(ctx.cmap.band_max[k]), double(ctx.cmap.band_scale[k]));
  } else {
    std::printf("stretch %lld %lld %g\n", static_cast<long long>(ctx.cmap.stretch_min),
                static_cast<long long>(ctx.cmap.stretch_max), double(ctx.cmap.stretch_scale));
  }
  if (!window) {
    win[2] = ctx.cols;
    win[3] = ctx.rows;
  }
  if (win[0] < 0 || win[1] < 0 || win[2] < 0 || win[3] < 0 || std::int64_t(win[0]) + win[2] > ctx.cols ||
      std::int64_t(win[1]) + win[3] > ctx.rows) {
    std::fprintf(stderr, "The window lies outside the image\n");
    close();
    return 1;
  }
  // A 1:1 window: the output columns are the window's columns.
  ctx.first_col = win[0];
  ctx.first_row = win[1];
  ctx.win_cols = ctx.out_cols = win[2];
  ctx.win_rows = ctx.out_rows = win[3];
  ctx.last_col = win[0] + win[2] - 1;
  ctx.last_row = win[1] + win[3] - 1;
  // The bytes the window spans in a stored row (the last byte is the one
  // that holds the last column's last bit).
  const std::int64_t bits = ctx.bits > 0 ? ctx.bits : 8;
  ctx.first_col_byte = static_cast<int>(ctx.first_col * bits / 8);
  ctx.first_col_bit = static_cast<int>(ctx.first_col * bits % 8);
  ctx.last_col_byte = static_cast<int>(((ctx.last_col + 1) * bits - 1) / 8);
  ctx.last_col_bit = static_cast<int>(ctx.last_col * bits % 8);
  ctx.win_row_bytes = ctx.win_cols > 0 ? ctx.last_col_byte - ctx.first_col_byte + 1 : 0;
  ctx.win_row_words = (ctx.win_row_bytes + 3) / 4;
  if ((rgb ? vp::img_alloc_band_rows(ctx) : vp::img_alloc_pixel_row(ctx)) != 1) {
    close();
    return 1;
  }
  vp::reset_row_fetch(ctx);
  std::FILE* out = std::fopen(out_name.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "Cannot write %s\n", out_name.c_str());
    close();
    return 1;
  }
  // Whole rows of a large image go out in big writes.
  std::vector<char> out_buffer(std::size_t{1} << 20);
  std::setvbuf(out, out_buffer.data(), _IOFBF, out_buffer.size());
  std::vector<unsigned char> wide;
  const int planes = (!rgb && kind == 0 && band == 0) ? ctx.bands : 1;
  int status = 0;
  for (int r = ctx.first_row; r <= ctx.last_row; ++r) {
    if (ctx.read_row(ctx, r) == -1) {
      std::fprintf(stderr, "Row %d cannot be read\n", r);
      status = 1;
      break;
    }
    if (rgb) {
      for (std::size_t k = 0; k < 3; ++k) {
        if (ctx.bits <= 8) {
          put_values(out, ctx.cur_band8[k], ctx.win_cols, wide);
        } else if (ctx.bits <= 16) {
          put_values(out, ctx.cur_band16[k], ctx.win_cols, wide);
        } else {
          put_values(out, ctx.cur_band32[k], ctx.win_cols, wide);
        }
      }
      continue;
    }
    for (int j = 0; j < planes; ++j) {
      const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(ctx.cols);
      if (ctx.bits <= 8) {
        put_values(out, ctx.cur_pixel8 + at, ctx.win_cols, wide);
      } else if (ctx.bits <= 16) {
        put_values(out, ctx.cur_pixel16 + at, ctx.win_cols, wide);
      } else {
        put_values(out, ctx.cur_pixel32 + at, ctx.win_cols, wide);
      }
    }
  }
  // A cut file's missing rows are the decoder's invention, not the image.
  if (status == 0 && vok::jfif_read_cut()) {
    if (partial) {
      std::fprintf(stderr, "%s is cut short: the rows past its end are made up\n", file.c_str());
    } else {
      std::fprintf(stderr, "%s is cut short: the rows past its end are made up (--partial takes them)\n", file.c_str());
      status = 1;
    }
  }
  // A short write (a full disk) is a failed decode, not a finished one.
  const bool written = !std::ferror(out);
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "Cannot write %s\n", out_name.c_str());
    status = 1;
  }
  close();
  return status;
}
