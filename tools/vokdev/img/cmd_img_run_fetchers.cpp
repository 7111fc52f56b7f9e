// "vokdev img run": the row fetchers and converters that the readers
// install in an image context's read_row and unpack_row, by their names.
// A fetcher or converter is called on a context whose open installed it
// (any other is refused: it would read the context's buffers as another
// reader lays them out). A fetcher prints what read_row prints; a converter
// prints the rows it leaves: the window's values of one band, the three
// band rows, or the planes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "img_run_display_aids.hpp"

namespace vokdev::img_run::display_aids {

namespace {

using Fetch = int (*)(ImageContext&, int);
using Convert = void (*)(ImageContext&);

// What a converter leaves for the display.
enum class Rows { kOne, kThree, kPlanes, kSplit };

std::vector<double> values_of(const ImageContext& x, std::size_t at, std::size_t n, int bits) {
  std::vector<double> v;
  if (bits <= 8 && x.cur_pixel8) v.assign(x.cur_pixel8 + at, x.cur_pixel8 + at + n);
  else if (bits > 8 && bits <= 16 && x.cur_pixel16) v.assign(x.cur_pixel16 + at, x.cur_pixel16 + at + n);
  else if (bits > 16 && x.cur_pixel32) v.assign(x.cur_pixel32 + at, x.cur_pixel32 + at + n);
  return v;
}

std::vector<double> band_of(const ImageContext& x, std::size_t b, std::size_t n) {
  std::vector<double> v;
  if (x.bits <= 8 && x.cur_band8[b]) v.assign(x.cur_band8[b], x.cur_band8[b] + n);
  else if (x.bits > 8 && x.bits <= 16 && x.cur_band16[b]) v.assign(x.cur_band16[b], x.cur_band16[b] + n);
  else if (x.bits > 16 && x.cur_band32[b]) v.assign(x.cur_band32[b], x.cur_band32[b] + n);
  return v;
}

void out_rows(Call& c, const ImageContext& x, Rows rows) {
  const std::size_t width = static_cast<std::size_t>(std::max(x.win_cols, 0));
  const std::size_t cols = static_cast<std::size_t>(std::max(x.cols, 0));
  switch (rows) {
    case Rows::kOne: c.out_array(values_of(x, 0, width, x.bits)); break;
    case Rows::kThree:
      for (std::size_t b = 0; b < 3; ++b) c.out_array(band_of(x, b, width));
      break;
    case Rows::kPlanes:
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(x.bands, 0)); ++k)
        c.out_array(values_of(x, k * cols, cols, x.bits));
      break;
    case Rows::kSplit:
      for (std::size_t k = 0; k < 3; ++k) c.out_array(values_of(x, k * cols, width, 8));
      break;
  }
}

// NAME CTX ROW: RESULT [the window's values of the row]
gkscript::Routine fetcher(const char* name, Fetch f) {
  return [name, f](Call& c) {
    ImageContext& x = ctx_of(c);
    const int row = c.integer();
    if (x.read_row != f) throw std::runtime_error(std::string("the context's image is not read by ") + name);
    out_fetched_row(c, x, f(x, row));
  };
}

// NAME CTX: the rows the converter leaves
gkscript::Routine converter(const char* name, Convert f, Rows rows) {
  return [name, f, rows](Call& c) {
    ImageContext& x = ctx_of(c);
    if (x.unpack_row != f || !x.raw_row) throw std::runtime_error(std::string("the context's rows are not ") + name);
    f(x);
    out_rows(c, x, rows);
  };
}

// NAME CTX: the rows the remap hook leaves
gkscript::Routine row_hook(const char* name, void (*f)(ImageContext&), Rows rows) {
  return [name, f, rows](Call& c) {
    ImageContext& x = ctx_of(c);
    if (x.remap_row != f) throw std::runtime_error(std::string("the context's rows are not remapped by ") + name);
    f(x);
    out_rows(c, x, rows);
  };
}

bool byte_encoded(const ImageContext& x) {
  return x.read_row == vp::rle_read_row || x.read_row == vp::rle_read_row_rgb24 || x.read_row == vp::rle_read_row_rgb32;
}

// NAME CTX [BYTES]: [the window's values], the nibbles of the window's bytes
gkscript::Routine nibbles(void (*f)(const ImageContext&, const unsigned char*, unsigned char*)) {
  return [f](Call& c) {
    const ImageContext& x = ctx_of(c);
    const std::vector<unsigned char> in = bytes(c);
    const std::size_t n = static_cast<std::size_t>(std::max(x.win_row_bytes, 0));
    if (n == 0 || in.size() < n) throw std::runtime_error("fewer bytes than the window spans");
    std::vector<unsigned char> out(2 * n);
    f(x, in.data(), out.data());
    out.resize(std::min(out.size(), static_cast<std::size_t>(std::max(x.win_cols, 0))));
    c.out_array(out);
  };
}

}  // namespace

void routines_from_file_read_row_window(Table& into) {
  // clang-format off
  into.insert({
      // The fetchers of the simple formats.
      {"file_read_row_window", fetcher("file_read_row_window", vp::file_read_row_window)},
      {"file_read_row_rgb24", fetcher("file_read_row_rgb24", vp::file_read_row_rgb24)},
      {"file_read_row_rgb32", fetcher("file_read_row_rgb32", vp::file_read_row_rgb32)},
      {"rle_read_row", fetcher("rle_read_row", vp::rle_read_row)},
      {"rle_read_row_rgb24", fetcher("rle_read_row_rgb24", vp::rle_read_row_rgb24)},
      {"rle_read_row_rgb32", fetcher("rle_read_row_rgb32", vp::rle_read_row_rgb32)},
      {"file_read_row_band", fetcher("file_read_row_band", vp::file_read_row_band)},
      {"file_read_row_full", fetcher("file_read_row_full", vp::file_read_row_full)},
      {"erdas_read_row_nibbles", fetcher("erdas_read_row_nibbles", vp::erdas_read_row_nibbles)},
      {"rlc_read_row", fetcher("rlc_read_row", vp::rlc_read_row)},
      {"graphic_read_row", fetcher("graphic_read_row", vp::graphic_read_row)},
      {"graphic_read_row_packed", fetcher("graphic_read_row_packed", vp::graphic_read_row_packed)},
      {"svf_read_row", fetcher("svf_read_row", vp::svf_read_row)},
      {"lattice_read_row", fetcher("lattice_read_row", vp::lattice_read_row)},
      // rle_skip_to CTX P: RESULT CARRY POSITION, on a byte-encoded image
      {"rle_skip_to", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const auto p = static_cast<std::int64_t>(c.num());
         if (!byte_encoded(x)) throw std::runtime_error("the context's image is not byte-encoded");
         c.out(vp::rle_skip_to(x, p));
         c.out(int(x.carry_byte));
         c.out(static_cast<double>(x.fetch_position));
       }},
      // rle_decode_span CTX S N: RESULT [bytes], on a byte-encoded image
      {"rle_decode_span", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const auto s = static_cast<std::int64_t>(c.num());
         const int n = c.integer();
         if (!byte_encoded(x)) throw std::runtime_error("the context's image is not byte-encoded");
         if (n < 0 || n > (1 << 20)) throw std::runtime_error("N must be 0 to 1048576");
         std::vector<unsigned char> out(static_cast<std::size_t>(n));
         c.out(vp::rle_decode_span(x, s, n, out.data()));
         c.out_array(out);
       }},
      // rlc_skip_rows CTX ROW: RESULT, on an RLC image
      {"rlc_skip_rows", [](Call& c) {
         ImageContext& x = ctx_of(c);
         const int row = c.integer();
         if (x.type != 1 || !x.file) throw std::runtime_error("the context's image is not an RLC image");
         c.out(vp::rlc_skip_rows(x, row));
       }},
      {"nibbles_low_first", nibbles(vp::nibbles_low_first)},
      {"nibbles_high_first", nibbles(vp::nibbles_high_first)},

      // The converters of the simple formats.
      {"unpack_point8", converter("unpack_point8", vp::unpack_point8, Rows::kOne)},
      {"unpack_bits", converter("unpack_bits", vp::unpack_bits, Rows::kOne)},
      {"unpack_bits_window", converter("unpack_bits_window", vp::unpack_bits_window, Rows::kOne)},
      {"unpack_nibbles_lo", converter("unpack_nibbles_lo", vp::unpack_nibbles_lo, Rows::kOne)},
      {"unpack_be16", converter("unpack_be16", vp::unpack_be16, Rows::kOne)},
      {"unpack_be32", converter("unpack_be32", vp::unpack_be32, Rows::kOne)},
      {"unpack_swap16", converter("unpack_swap16", vp::unpack_swap16, Rows::kOne)},
      {"unpack_swap32", converter("unpack_swap32", vp::unpack_swap32, Rows::kOne)},
      {"unpack_record16", converter("unpack_record16", vp::unpack_record16, Rows::kOne)},
      {"unpack_record32", converter("unpack_record32", vp::unpack_record32, Rows::kOne)},
      {"unpack_pack_rgb24", converter("unpack_pack_rgb24", vp::unpack_pack_rgb24, Rows::kOne)},
      {"unpack_split_rgb24", converter("unpack_split_rgb24", vp::unpack_split_rgb24, Rows::kSplit)},
      {"unpack_split_rgb32", converter("unpack_split_rgb32", vp::unpack_split_rgb32, Rows::kSplit)},
      {"unpack_rgb8", converter("unpack_rgb8", vp::unpack_rgb8, Rows::kThree)},
      {"unpack_rgb_nibbles_lo", converter("unpack_rgb_nibbles_lo", vp::unpack_rgb_nibbles_lo, Rows::kThree)},
      {"unpack_rgb16", converter("unpack_rgb16", vp::unpack_rgb16, Rows::kThree)},
      {"unpack_rgb32", converter("unpack_rgb32", vp::unpack_rgb32, Rows::kThree)},
      {"unpack_svf16", converter("unpack_svf16", vp::unpack_svf16, Rows::kOne)},
      {"unpack_svf4", converter("unpack_svf4", vp::unpack_svf4, Rows::kOne)},
      {"unpack_lattice12", converter("unpack_lattice12", vp::unpack_lattice12, Rows::kOne)},
      {"unpack_lattice8", converter("unpack_lattice8", vp::unpack_lattice8, Rows::kOne)},

      // The converters of the BMP, JFIF and raster product readers.
      {"bmp_bits", converter("bmp_bits", vp::bmp_bits, Rows::kOne)},
      {"bmp_nibbles", converter("bmp_nibbles", vp::bmp_nibbles, Rows::kOne)},
      {"bmp_pick_band", converter("bmp_pick_band", vp::bmp_pick_band, Rows::kOne)},
      {"bmp_split_rgb", converter("bmp_split_rgb", vp::bmp_split_rgb, Rows::kSplit)},
      {"bmp_rgb", converter("bmp_rgb", vp::bmp_rgb, Rows::kThree)},
      {"jfif_rgb_planes", converter("jfif_rgb_planes", vp::jfif_rgb_planes, Rows::kThree)},
      // The row hooks of the band-interleaved reader's stretch: NAME CTX,
      // on a row the context's remap hook is that routine for.
      {"bil_scale_row16", row_hook("bil_scale_row16", vp::bil_scale_row16, Rows::kOne)},
      {"bil_scale_row32", row_hook("bil_scale_row32", vp::bil_scale_row32, Rows::kOne)},
      {"bil_scale_rgb16", row_hook("bil_scale_rgb16", vp::bil_scale_rgb16, Rows::kThree)},
      {"bil_scale_rgb32", row_hook("bil_scale_rgb32", vp::bil_scale_rgb32, Rows::kThree)},
      {"udf_unpack_bits", converter("udf_unpack_bits", vp::udf_unpack_bits, Rows::kOne)},
      {"udf_unpack_nibbles", converter("udf_unpack_nibbles", vp::udf_unpack_nibbles, Rows::kOne)},
      {"udf_point8", converter("udf_point8", vp::udf_point8, Rows::kOne)},
      {"udf_point16", converter("udf_point16", vp::udf_point16, Rows::kOne)},
      {"udf_point32", converter("udf_point32", vp::udf_point32, Rows::kOne)},
      {"udf_unpack_bits_range", converter("udf_unpack_bits_range", vp::udf_unpack_bits_range, Rows::kOne)},
      {"udf_unpack_nibbles_range", converter("udf_unpack_nibbles_range", vp::udf_unpack_nibbles_range, Rows::kOne)},
      {"udf_point8_range", converter("udf_point8_range", vp::udf_point8_range, Rows::kOne)},
      {"udf_point16_range", converter("udf_point16_range", vp::udf_point16_range, Rows::kOne)},
      {"udf_point32_range", converter("udf_point32_range", vp::udf_point32_range, Rows::kOne)},
      {"udf_point16_stretch", converter("udf_point16_stretch", vp::udf_point16_stretch, Rows::kOne)},
      {"udf_point32_stretch", converter("udf_point32_stretch", vp::udf_point32_stretch, Rows::kOne)},

      // The band-interleaved fetchers and converters.
      {"band_read_row_window", fetcher("band_read_row_window", vp::band_read_row_window)},
      {"band_read_row_full", fetcher("band_read_row_full", vp::band_read_row_full)},
      {"bsq_read_row_bands", fetcher("bsq_read_row_bands", vp::bsq_read_row_bands)},
      {"unpack_nibbles_hi", converter("unpack_nibbles_hi", vp::unpack_nibbles_hi, Rows::kOne)},
      {"bip_band4", converter("bip_band4", vp::bip_band4, Rows::kOne)},
      {"bip_band8", converter("bip_band8", vp::bip_band8, Rows::kOne)},
      {"bip_band16", converter("bip_band16", vp::bip_band16, Rows::kOne)},
      {"bip_band32", converter("bip_band32", vp::bip_band32, Rows::kOne)},
      {"rgb_nibbles_hi", converter("rgb_nibbles_hi", vp::rgb_nibbles_hi, Rows::kThree)},
      {"rgb_stretch16", converter("rgb_stretch16", vp::rgb_stretch16, Rows::kThree)},
      {"rgb_stretch32", converter("rgb_stretch32", vp::rgb_stretch32, Rows::kThree)},
      {"bip_rgb4", converter("bip_rgb4", vp::bip_rgb4, Rows::kThree)},
      {"bip_rgb8", converter("bip_rgb8", vp::bip_rgb8, Rows::kThree)},
      {"bip_rgb16", converter("bip_rgb16", vp::bip_rgb16, Rows::kThree)},
      {"bip_rgb32", converter("bip_rgb32", vp::bip_rgb32, Rows::kThree)},
      {"bil_planes4", converter("bil_planes4", vp::bil_planes4, Rows::kPlanes)},
      {"bil_planes8", converter("bil_planes8", vp::bil_planes8, Rows::kPlanes)},
      {"bil_planes16", converter("bil_planes16", vp::bil_planes16, Rows::kPlanes)},
      {"bil_planes32", converter("bil_planes32", vp::bil_planes32, Rows::kPlanes)},
      {"bip_planes4", converter("bip_planes4", vp::bip_planes4, Rows::kPlanes)},
      {"bip_planes8", converter("bip_planes8", vp::bip_planes8, Rows::kPlanes)},
      {"bip_planes16", converter("bip_planes16", vp::bip_planes16, Rows::kPlanes)},
      {"bip_planes32", converter("bip_planes32", vp::bip_planes32, Rows::kPlanes)},

      // The GRASS reader's fetchers and converters.
      {"grass_read_row_plain", fetcher("grass_read_row_plain", vp::grass_read_row_plain)},
      {"grass_read_row_packed_v1", fetcher("grass_read_row_packed_v1", vp::grass_read_row_packed_v1)},
      {"grass_read_row_packed", fetcher("grass_read_row_packed", vp::grass_read_row_packed)},
      {"grass_value_row8", converter("grass_value_row8", vp::grass_value_row8, Rows::kOne)},
      {"grass_value_row16", converter("grass_value_row16", vp::grass_value_row16, Rows::kOne)},
      {"grass_value_row24", converter("grass_value_row24", vp::grass_value_row24, Rows::kOne)},
      {"grass_value_row32", converter("grass_value_row32", vp::grass_value_row32, Rows::kOne)},
      {"grass_index_row8", converter("grass_index_row8", vp::grass_index_row8, Rows::kOne)},
      {"grass_index_row16", converter("grass_index_row16", vp::grass_index_row16, Rows::kOne)},
      {"grass_index_row24", converter("grass_index_row24", vp::grass_index_row24, Rows::kOne)},
      {"grass_index_row32", converter("grass_index_row32", vp::grass_index_row32, Rows::kOne)},
  });
  // clang-format on
}

}  // namespace vokdev::img_run::display_aids
