// The TIFF reader (TIFF 6.0 baseline, first image file directory): opening,
// the directory and its checks, strip access and the row converters.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vmbase/text.hpp"
#include "reader_messages.hpp"
#include "vmgridio/fax_expand.hpp"
#include "vplib/images.hpp"

namespace vp {

namespace {

struct TiffState {
  vok::TiffHandle tiff;
  const vok::TiffDirectory* directory = nullptr;
  TiffDescription d;
  bool open_flag = false;
  bool photometric_flip = false;
  int samples = 1;     // planes read per strip
  int strip_mode = 0;  // the open kind
  bool three_band = false;
  std::int64_t current_strip = -1;
  int last_row = 0;
  const unsigned char* strip_data = nullptr;
  std::size_t strip_bytes = 0;           // decoded bytes of each plane region
  std::size_t raw_region = 0;            // bytes per plane region in raw_row
  std::size_t decoded_region = 0;        // bytes per plane region in second_row
  std::int64_t plane_row_bytes = 0;      // bytes of one stored row of the data read
  std::vector<std::size_t> plane_bytes;  // bytes held for each region of the current strip
};

TiffState st;

}  // namespace

namespace {

template <typename T>
std::unique_ptr<T[]> zeroed(std::size_t n) {
  try {
    return std::make_unique<T[]>(n ? n : 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<std::uint8_t[]> tiff_alloc_bytes(std::size_t n) { return zeroed<std::uint8_t>(n); }
std::unique_ptr<std::uint16_t[]> tiff_alloc_shorts(std::size_t n) { return zeroed<std::uint16_t>(n); }
std::unique_ptr<std::uint32_t[]> tiff_alloc_longs(std::size_t n) { return zeroed<std::uint32_t>(n); }

void tiff_default_description(TiffDescription& d) { d = TiffDescription{}; }
void tiff_free_description(TiffDescription& d) { tiff_default_description(d); }

std::int64_t tiff_file_size(vok::TiffRecord* t) {
  if (!t || !t->file) return 0;
  const long here = std::ftell(t->file);
  if (here < 0 || std::fseek(t->file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(t->file);
  std::fseek(t->file, here, SEEK_SET);
  return size < 0 ? 0 : size;
}

namespace {

std::string read_text(vok::TiffRecord* t, const vok::TiffDirectory* dir, std::uint16_t tag, std::uint32_t count) {
  // count + 1 is formed in 64 bits, so a count of 2^32 - 1 cannot wrap.
  const std::uint64_t bytes = std::uint64_t(count) + 1;
  if (count == 0 || bytes > std::uint64_t(t->file_size) + 1) return {};
  const auto text = tiff_alloc_bytes(static_cast<std::size_t>(bytes));
  if (!text || vok::tifGetTagValues(t, dir, tag, 0, text.get(), count, count, 2) != 1) return {};
  return std::string(reinterpret_cast<const char*>(text.get()));
}

}  // namespace

bool tiff_tag_array(vok::TiffRecord* t, const vok::TiffDirectory* dir, std::uint16_t tag, std::uint16_t type,
                    std::uint32_t count, std::uint32_t value, std::unique_ptr<std::uint32_t[]>& out) {
  if (count == 0) return false;
  const int size = vok::tifTypeSize(type);
  if (size == 0 || std::uint64_t(count) * size > std::uint64_t(t->file_size)) return false;
  out = tiff_alloc_longs(count);
  if (!out) return false;
  if (count == 1) {
    out[0] = value;
    return true;
  }
  std::vector<unsigned char> scratch(std::size_t(count) * size);
  if (vok::tifGetTagValues(t, dir, tag, 0, scratch.data(), scratch.size(), count, 2) != 1) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (size == 2) {
      std::uint16_t v;
      std::memcpy(&v, scratch.data() + 2 * i, 2);
      out[i] = v;
    } else if (size == 4) {
      std::memcpy(&out[i], scratch.data() + 4 * i, 4);
    } else {
      out[i] = scratch[std::size_t(i) * size];
    }
  }
  return true;
}

namespace {

std::uint64_t whole_image_bytes(const TiffDescription& d) {
  const std::uint64_t spp = d.planar_configuration == 1 ? d.samples_per_pixel : 1;
  return (spp * d.width * d.length * d.bits_per_sample + 7) / 8;
}

}  // namespace

void tiff_raise_byte_count(TiffDescription& d) {
  if (d.byte_count_count == 1 && d.compression == 1 && d.strip_byte_counts) {
    const std::uint64_t want = whole_image_bytes(d);
    if (d.strip_byte_counts[0] < want) d.strip_byte_counts[0] = static_cast<std::uint32_t>(want);
  }
}

const vok::TiffDirectory* tiff_read_directory(vok::TiffRecord* t, TiffDescription& d) {
  tiff_default_description(d);
  st.photometric_flip = false;
  if (!t) return nullptr;
  std::uint16_t n = 0;
  const vok::TiffDirectory* dir = vok::tifReadIFD(t, n);
  if (!dir) return nullptr;
  for (int i = 0; i < n; ++i) {
    std::uint16_t tag = 0, type = 0;
    std::uint32_t count = 0, value = 0;
    if (vok::tifGetEntry(t, dir, i, tag, type, count, value) != 1) return nullptr;
    switch (tag) {
      case 254: d.new_subfile_type = value; break;
      case 255: d.subfile_type = value; break;
      case 256: d.width = value; break;
      case 257: d.length = value; break;
      case 259: d.compression = value; break;
      case 262: d.photometric = value; break;
      case 263: d.threshholding = value; break;
      case 264: d.cell_width = value; break;
      case 265: d.cell_length = value; break;
      case 266: d.fill_order = value; break;
      case 274: d.orientation = value; break;
      case 277: d.samples_per_pixel = value; break;
      case 278: d.rows_per_strip = value; break;
      case 280: d.min_sample_value = value; break;
      case 281: d.max_sample_value = value; break;
      case 284: d.planar_configuration = value; break;
      case 293: d.t6_options = value; break;
      case 296: d.resolution_unit = value; break;
      case 317: d.predictor = value; break;
      case 258: {
        d.bits_per_sample = value;
        if (count != 1) {
          std::uint32_t v[4] = {0, 0, 0, 0};
          const std::uint32_t take = count < 4 ? count : 4;
          std::uint16_t s[4] = {0, 0, 0, 0};
          if (vok::tifTypeSize(type) == 2) {
            if (vok::tifGetTagValues(t, dir, tag, 0, s, sizeof s, take, 2) == 1)
              for (int k = 0; k < 4; ++k) v[k] = s[k];
          } else if (vok::tifTypeSize(type) == 4) {
            vok::tifGetTagValues(t, dir, tag, 0, v, sizeof v, take, 2);
          }
          // Several depths are true colour: three samples of 8 bits.
          if (count == 3 && v[0] == 8 && v[1] == 8 && v[2] == 8) {
            d.bits_per_sample = 8;
          } else {
            vok::img_report("Non_Standard true color image (%d,%d,%d)\n", static_cast<int>(v[0]),
                            static_cast<int>(v[1]), static_cast<int>(v[2]));
            return nullptr;
          }
        }
        break;
      }
      case 269: d.document_name = read_text(t, dir, tag, count); break;
      case 270: d.image_description = read_text(t, dir, tag, count); break;
      case 272: d.model = read_text(t, dir, tag, count); break;
      case 305: d.software = read_text(t, dir, tag, count); break;
      case 271:
        d.make = read_text(t, dir, tag, count);
        if (vm::base::upper(d.make).rfind("OPTI", 0) == 0) st.photometric_flip = true;
        break;
      case 273:
        d.strip_count = count;
        if (!tiff_tag_array(t, dir, tag, type, count, value, d.strip_offsets)) return nullptr;
        break;
      case 279:
        d.byte_count_count = count;
        if (!tiff_tag_array(t, dir, tag, type, count, value, d.strip_byte_counts)) return nullptr;
        tiff_raise_byte_count(d);
        break;
      case 282:
      case 283: {
        std::uint32_t r[2] = {0, 0};
        if (vok::tifGetTagValues(t, dir, tag, 0, r, sizeof r, 1, 2) == 1 && r[0] && r[1])
          (tag == 282 ? d.x_resolution : d.y_resolution) = double(r[0]) / double(r[1]);
        break;
      }
      case 320: {
        if (count == 0 || std::uint64_t(count) * 2 > std::uint64_t(t->file_size)) return nullptr;
        d.colour_map_count = count;
        d.colour_map = tiff_alloc_shorts(count);
        if (!d.colour_map ||
            vok::tifGetTagValues(t, dir, tag, 0, d.colour_map.get(), std::size_t(count) * 2, count, 2) != 1)
          return nullptr;
        break;
      }
      case 322:
      case 323:
      case 324:
      case 325: d.tiled = true; break;
      case 34442: {
        const std::string text = read_text(t, dir, tag, count);
        double a = 0, b = 0;
        if (std::sscanf(text.c_str(), "%lf%*f%*f%lf", &a, &b) == 2 && a != 0 && b != 0) {
          d.x_resolution = std::abs(1 / a);
          d.y_resolution = std::abs(1 / b);
        }
        break;
      }
      default:
        if (tag >= 32801 && tag < 32810) st.photometric_flip = true;
        break;
    }
  }
  return dir;
}

int tiff_check_description(vok::TiffRecord* t, TiffDescription& d) {
  if (!t) return -1;
  if (d.tiled || d.strip_count == 0 || !d.strip_offsets) {
    vok::img_report("Tiled TIFF images are not supported\n");
    return -1;
  }
  const std::int64_t size = t->file_size;
  const auto counts = [&d](std::uint32_t n) {
    d.strip_byte_counts = tiff_alloc_longs(n);
    if (!d.strip_byte_counts) vok::img_report("Unable to allocate memory for StripByteCount\n");
    return static_cast<bool>(d.strip_byte_counts);
  };
  if (!d.strip_byte_counts && d.compression == 1 && d.strip_count == 1) {
    if (!counts(1)) return -1;
    d.strip_byte_counts[0] = static_cast<std::uint32_t>(whole_image_bytes(d));
    d.byte_count_count = 1;
  } else if (!d.strip_byte_counts && d.strip_count >= 2) {
    if (!counts(d.strip_count)) return -1;
    for (std::uint32_t i = 0; i + 1 < d.strip_count; ++i)
      d.strip_byte_counts[i] =
          d.strip_offsets[i + 1] > d.strip_offsets[i] ? d.strip_offsets[i + 1] - d.strip_offsets[i] : 0;
    const std::uint32_t last = d.strip_offsets[d.strip_count - 1];
    d.strip_byte_counts[d.strip_count - 1] = last < size ? static_cast<std::uint32_t>(size - last) : 0;
    d.byte_count_count = d.strip_count;
  } else if (d.strip_count == 1) {
    const std::int64_t c = size - std::int64_t(d.strip_offsets[0]);
    const bool had = d.strip_byte_counts != nullptr;
    if (!had || std::int64_t(d.strip_byte_counts[0]) > c) {
      const std::uint32_t v = c > 0 ? static_cast<std::uint32_t>(c) : 0;
      if (!counts(1)) return -1;
      d.strip_byte_counts[0] = v;
      vok::img_report("StripByteCount is Adjusted to: %d\n", static_cast<int>(v));
    }
    d.byte_count_count = 1;
  }
  if (d.byte_count_count != d.strip_count) {
    vok::img_report("StripByteCounts and StripOffsets differ in length\n");
    return -1;
  }
  // Stored as they are, the samples of one row must lie within the file.
  const std::uint64_t spp = d.planar_configuration == 1 ? d.samples_per_pixel : 1;
  if (d.compression == 1 && (spp * d.width * d.bits_per_sample + 7) / 8 > std::uint64_t(size)) {
    vok::img_report("An image row of %d columns is longer than the file\n",
                    static_cast<int>(d.width > 0x7fffffffu ? 0x7fffffffu : d.width));
    return -1;
  }
  if (d.photometric == 3 && !d.colour_map) {
    vok::img_report("ColorMap is missing\n");
    return -1;
  }
  const std::uint32_t b = d.bits_per_sample;
  if (!((b >= 1 && b <= 8) || b == 16 || b == 24 || b == 32)) {
    vok::img_report("BitsPerSample = %d is not supported\n", static_cast<int>(b));
    return -1;
  }
  if (d.compression == 3) {
    vok::img_report("CCITT group 3 compression is not supported\n");
    return -1;
  }
  if (d.t6_options & ~2u) {
    vok::img_report("Unknown CCITT group 4 options(%d)\n", static_cast<int>(d.t6_options));
    return -1;
  }
  if (d.predictor != 1) {
    vok::img_report("Can't handle PREDICTION scheme\n");
    return -1;
  }
  if (d.orientation != 1) {
    vok::img_report("Can't handle Orientation (%d)\n", static_cast<int>(d.orientation));
    return -1;
  }
  if ((d.new_subfile_type & 3u) || d.subfile_type == 2)
    vok::img_report("It is a reduced images or transparency mask\n");
  if (d.threshholding != 1) vok::img_report("Tag THRESHOLD = %d is ignored\n", static_cast<int>(d.threshholding));
  // A RowsPerStrip of 0 would leave no row in any strip: one strip holds all.
  if (d.rows_per_strip > d.length || d.rows_per_strip == 0) d.rows_per_strip = d.length ? d.length : 1;
  if (st.photometric_flip && d.photometric == 1) d.photometric = 0;
  if (d.x_resolution == 0 && d.y_resolution == 0) {
    d.x_resolution = d.y_resolution = 1.0;
  } else if (d.x_resolution == 0) {
    d.x_resolution = d.y_resolution;
  } else if (d.y_resolution == 0) {
    d.y_resolution = d.x_resolution;
  }
  if (d.samples_per_pixel == 0) d.samples_per_pixel = 1;
  return 0;
}

std::uint32_t tiff_max_strip_bytes(const TiffDescription& d) {
  std::uint32_t m = 0;
  for (std::uint32_t i = 0; i < d.byte_count_count && d.strip_byte_counts; ++i)
    if (d.strip_byte_counts[i] > m) m = d.strip_byte_counts[i];
  return m;
}

// ---- strip access ----

int tiff_read_strip(ImageContext& ctx, std::int64_t s) {
  if (!st.tiff || !ctx.raw_row.get()) return -1;  // no image open
  const TiffDescription& d = st.d;
  const std::int64_t per_plane = d.planar_configuration == 2 ? d.strip_count / d.samples_per_pixel : 0;
  std::int64_t index[64];
  int planes = 0;
  if (st.samples == 1 || per_plane == 0) {
    index[planes++] = s + per_plane * ctx.band_offset;
  } else if (st.three_band && st.strip_mode != 0) {
    index[planes++] = s + per_plane * ctx.red_offset;
    index[planes++] = s + per_plane * ctx.green_offset;
    index[planes++] = s + per_plane * ctx.blue_offset;
  } else {
    for (int j = 0; j < st.samples && j < 64; ++j) index[planes++] = s + per_plane * j;
  }
  st.plane_bytes.assign(static_cast<std::size_t>(planes), 0);
  std::size_t total = 0;
  for (int j = 0; j < planes; ++j) {
    const std::int64_t k = index[j];
    if (k < 0 || k >= d.strip_count) return -1;
    const std::uint32_t bytes = d.strip_byte_counts[k];
    if (bytes > st.raw_region) return -1;
    unsigned char* at = ctx.raw_row.get() + st.raw_region * static_cast<std::size_t>(j);
    if (bytes && vok::tifGetTagValues(st.tiff.get(), st.directory, 273, k, at, bytes, bytes, 5) != long(bytes))
      return -1;
    if (d.fill_order == 2) reverse_bits(bytes, at);
    st.plane_bytes[static_cast<std::size_t>(j)] = bytes;
    total += bytes;
  }
  return static_cast<int>(total > 0x7fffffff ? 0x7fffffff : total);
}

namespace {

// Decodes each region of raw_row into its region of second_row.
int decode_strip(ImageContext& ctx, bool lzw) {
  for (std::size_t j = 0; j < st.plane_bytes.size(); ++j) {
    const unsigned char* in = ctx.raw_row.get() + st.raw_region * j;
    unsigned char* out = ctx.second_row.get() + st.decoded_region * j;
    if (lzw) {
      // Only the rows the strip decodes to are read (row_in), so nothing
      // needs clearing first.
      st.plane_bytes[j] = lzw_decode(in, out, st.plane_bytes[j]);
    } else {
      // A PackBits strip that decodes short leaves rows of zeros.
      std::memset(out, 0, st.decoded_region);
      if (packbits_decode(in, out, st.plane_bytes[j]) != 0) return -1;
      st.plane_bytes[j] = st.decoded_region;
    }
  }
  return 0;
}

// The start of row r in region j of the strip data, or null when the strip
// holds too few bytes for it.
const unsigned char* row_in(std::size_t region, std::size_t j, int r) {
  const std::uint64_t begin = std::uint64_t(r) * std::uint64_t(st.plane_row_bytes);
  if (j >= st.plane_bytes.size() || begin + std::uint64_t(st.plane_row_bytes) > st.plane_bytes[j]) return nullptr;
  return st.strip_data + region * j + begin;
}

int convert(ImageContext& ctx, int row);

}  // namespace

int tiff_read_row_plain(ImageContext& ctx, int row) {
  if (!st.tiff || row < 0 || row >= ctx.rows) return -1;
  const std::int64_t s = row / st.d.rows_per_strip;
  if (s != st.current_strip) {
    st.current_strip = -1;
    if (tiff_read_strip(ctx, s) < 0) return -1;
    st.current_strip = s;
  }
  st.strip_data = ctx.raw_row.get();
  st.last_row = row;
  return convert(ctx, row);
}

namespace {

int read_row_decoded(ImageContext& ctx, int row, bool lzw) {
  if (!st.tiff || row < 0 || row >= ctx.rows || row < st.last_row) return -1;
  const std::int64_t s = row / st.d.rows_per_strip;
  if (s != st.current_strip) {
    st.current_strip = -1;
    if (tiff_read_strip(ctx, s) < 0 || decode_strip(ctx, lzw) < 0) return -1;
    st.current_strip = s;
  }
  st.strip_data = ctx.second_row.get();
  st.last_row = row;
  return convert(ctx, row);
}

// CCITT strips: the expander keeps its place in the strip and writes the
// window's pixels itself.
int ccitt_row(ImageContext& ctx, int row, bool group4, int* run_count, std::uint16_t* runs, unsigned char* colours) {
  if (!st.tiff || row < 0 || row >= ctx.rows || row < st.last_row) return -1;
  if (ctx.bits != 1 || st.d.samples_per_pixel != 1) return -1;
  const std::int64_t s = row / st.d.rows_per_strip;
  const int r = static_cast<int>(row - s * st.d.rows_per_strip);
  const bool new_strip = s != st.current_strip;
  if (new_strip) {
    st.current_strip = -1;
    if (tiff_read_strip(ctx, s) < 0) return -1;
    (group4 ? vm::set_g4_strip_bytes : vm::set_g3_strip_bytes)(st.plane_bytes[0]);
  }
  const int invert = (st.strip_mode == 0 || st.d.photometric == 0) ? 1 : 0;
  int result;
  if (runs) {
    int count = 0;
    result = group4 ? vm::G4ExpandRuns8(invert, new_strip, r, ctx.cols, count, runs, colours)
                    : vm::G1DExpandRuns8(invert, new_strip, r, ctx.cols, count, runs, colours);
    *run_count = count & 0xffff;
  } else {
    result = group4 ? vm::G4Expand(invert, new_strip, r, ctx.cols) : vm::G1DExpand(invert, new_strip, r, ctx.cols);
  }
  if (result == 1) {
    st.current_strip = -1;
    return -1;
  }
  st.current_strip = s;
  st.last_row = row;
  return 0;
}

}  // namespace

int tiff_read_row_mh(ImageContext& ctx, int row) { return ccitt_row(ctx, row, false, nullptr, nullptr, nullptr); }
int tiff_read_row_g4(ImageContext& ctx, int row) { return ccitt_row(ctx, row, true, nullptr, nullptr, nullptr); }
int tiff_read_runs_mh(ImageContext& ctx, int row, int& count, std::uint16_t* runs, unsigned char* colours) {
  return runs && colours ? ccitt_row(ctx, row, false, &count, runs, colours) : -1;
}
int tiff_read_runs_g4(ImageContext& ctx, int row, int& count, std::uint16_t* runs, unsigned char* colours) {
  return runs && colours ? ccitt_row(ctx, row, true, &count, runs, colours) : -1;
}

int tiff_read_row_lzw(ImageContext& ctx, int row) { return read_row_decoded(ctx, row, true); }
int tiff_read_row_packbits(ImageContext& ctx, int row) { return read_row_decoded(ctx, row, false); }
int tiff_read_row_refused(ImageContext&, int) { return -1; }

namespace {

// ---- row converters ----

std::uint32_t sample_at(const unsigned char* p, int bits, std::int64_t index, bool big) {
  switch (bits) {
    case 8: return p[index];
    case 16: {
      const unsigned char* q = p + 2 * index;
      return big ? (std::uint32_t(q[0]) << 8 | q[1]) : (std::uint32_t(q[1]) << 8 | q[0]);
    }
    case 24: {
      const unsigned char* q = p + 3 * index;
      return std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2];
    }
    case 32: {
      const unsigned char* q = p + 4 * index;
      return big ? (std::uint32_t(q[0]) << 24 | std::uint32_t(q[1]) << 16 | std::uint32_t(q[2]) << 8 | q[3])
                 : (std::uint32_t(q[3]) << 24 | std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0]);
    }
    default: {
      // Samples narrower than a byte, packed from the most significant bit.
      const std::uint64_t q = std::uint64_t(bits) * std::uint64_t(index);
      const int e = 8 - static_cast<int>(q % 8);
      const unsigned char* b = p + q / 8;
      std::uint32_t v;
      if (e < bits) {
        v = (std::uint32_t(b[0]) << (bits - e)) | (std::uint32_t(b[1]) >> (8 - (bits - e)));
      } else {
        v = std::uint32_t(b[0]) >> (e - bits);
      }
      return v & ((1u << bits) - 1);
    }
  }
}

// The display form of one sample value.
std::uint32_t display_value(std::uint32_t v, int bits, bool white_is_zero) {
  if (bits == 1) return white_is_zero ? v : (v ? 0 : 1);
  if (bits <= 8) return white_is_zero ? ((1u << bits) - 1) - v : v;
  const std::uint32_t low = (bits == 24) ? (v & 0xff) : (v & 0xff);
  return white_is_zero ? 255 - low : low;
}

template <typename T>
void put_window(ImageContext& ctx, T* out, const unsigned char* p, int bits, int stride, int offset, bool big,
                bool display, bool white) {
  const bool mapped = display && ctx.direct_mode && ctx.col_map && ctx.cur_out_row;
  if (mapped) {
    const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
    for (int k = 0; k < ctx.out_cols; ++k) {
      const std::int64_t col = std::int64_t(ctx.first_col) + map[k];
      if (col < 0 || col >= ctx.cols) continue;
      const std::uint32_t v = sample_at(p, bits, col * stride + offset, big);
      ctx.cur_out_row[k] = display_value(v, bits, white);
    }
    return;
  }
  if (bits == 8 && !display) {
    // Whole bytes as stored: no per-sample decoding.
    const unsigned char* q = p + std::int64_t(ctx.first_col) * stride + offset;
    if constexpr (sizeof(T) == 1) {
      if (stride == 1) {
        std::memcpy(out, q, static_cast<std::size_t>(ctx.win_cols > 0 ? ctx.win_cols : 0));
        return;
      }
    }
    for (int i = 0; i < ctx.win_cols; ++i, q += stride) out[i] = static_cast<T>(*q);
    return;
  }
  for (int i = 0; i < ctx.win_cols; ++i) {
    const std::int64_t col = std::int64_t(ctx.first_col) + i;
    const std::uint32_t v = sample_at(p, bits, col * stride + offset, big);
    out[i] = static_cast<T>(display ? display_value(v, bits, white) : v);
  }
}

int convert(ImageContext& ctx, int row) {
  const int r = static_cast<int>(row % st.d.rows_per_strip);
  const TiffDescription& d = st.d;
  const bool big = st.tiff->byte_order == 0x4D4D;
  const int bits = static_cast<int>(d.bits_per_sample);
  const int spp = static_cast<int>(d.samples_per_pixel);
  const bool planar = d.planar_configuration == 2;
  const std::size_t region = st.strip_data == ctx.raw_row.get() ? st.raw_region : st.decoded_region;
  const bool white = d.photometric == 0;
  if (ctx.first_col < 0 || std::int64_t(ctx.first_col) + ctx.win_cols > ctx.cols) return -1;
  if (st.three_band) {
    // Three bands shown as red, green and blue; kind 0 has read the planes
    // in file order, the display kinds in red, green, blue order.
    const int offsets[3] = {ctx.red_offset, ctx.green_offset, ctx.blue_offset};
    for (int k = 0; k < 3; ++k) {
      if (!ctx.cur_band8[k]) return -1;
      const std::size_t plane = st.strip_mode ? std::size_t(k) : std::size_t(offsets[k]);
      const unsigned char* p = row_in(region, planar ? plane : 0, r);
      if (!p) return -1;
      const int stride = planar ? 1 : spp, offset = planar ? 0 : offsets[k];
      std::uint32_t* out = ctx.cur_out_band[static_cast<std::size_t>(k)];
      if (ctx.direct_mode && ctx.col_map && out) {
        // The display opens place the bands in the output columns.
        const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
        for (int i = 0; i < ctx.out_cols; ++i) {
          const std::int64_t col = std::int64_t(ctx.first_col) + map[i];
          if (col >= 0 && col < ctx.cols) out[i] = sample_at(p, 8, col * stride + offset, big);
        }
        continue;
      }
      put_window(ctx, ctx.cur_band8[k], p, 8, stride, offset, big, false, false);
    }
    return 0;
  }
  if (spp >= 2) {
    if (st.strip_mode != 0) {
      const unsigned char* p = row_in(region, 0, r);
      if (!p || (bits <= 8 ? !ctx.cur_pixel8 : bits <= 16 ? !ctx.cur_pixel16 : !ctx.cur_pixel32)) return -1;
      // One band of several: its low byte, as shown, in the row of the
      // sample width.
      const bool mapped = ctx.direct_mode && ctx.col_map && ctx.cur_out_row;
      const int n = mapped ? ctx.out_cols : ctx.win_cols;
      const auto* map = reinterpret_cast<const std::uint32_t*>(ctx.col_map.get());
      for (int i = 0; i < n; ++i) {
        const std::int64_t col = std::int64_t(ctx.first_col) + (mapped ? std::int64_t(map[i]) : i);
        if (col < 0 || col >= ctx.cols) continue;
        const std::int64_t at = planar ? col : col * spp + ctx.band_offset;
        const std::uint32_t v = sample_at(p, bits, at, big) & 0xff;
        if (mapped) {
          ctx.cur_out_row[i] = v;
        } else if (bits <= 8) {
          ctx.cur_pixel8[i] = static_cast<std::uint8_t>(v);
        } else if (bits <= 16) {
          ctx.cur_pixel16[i] = static_cast<std::uint16_t>(v);
        } else {
          ctx.cur_pixel32[i] = v;
        }
      }
      return 0;
    }
    // Every sample: sample j of window pixel i at i + j * ImageWidth.
    for (int j = 0; j < spp; ++j) {
      const unsigned char* p = row_in(region, planar ? std::size_t(j) : 0, r);
      if (!p) return -1;
      const std::int64_t at = std::int64_t(j) * ctx.cols;
      const int stride = planar ? 1 : spp, offset = planar ? 0 : j;
      if (bits <= 8) {
        if (!ctx.cur_pixel8) return -1;
        put_window(ctx, ctx.cur_pixel8 + at, p, bits, stride, offset, big, false, false);
      } else if (bits <= 16) {
        if (!ctx.cur_pixel16) return -1;
        put_window(ctx, ctx.cur_pixel16 + at, p, bits, stride, offset, big, false, false);
      } else {
        if (!ctx.cur_pixel32) return -1;
        put_window(ctx, ctx.cur_pixel32 + at, p, bits, stride, offset, big, false, false);
      }
    }
    return 0;
  }
  const unsigned char* p = row_in(region, 0, r);
  if (!p) return -1;
  const bool display = st.strip_mode != 0;
  if (bits <= 8) {
    if (!ctx.cur_pixel8) return -1;
    put_window(ctx, ctx.cur_pixel8, p, bits, 1, 0, big, display, white);
  } else if (bits <= 16) {
    if (!ctx.cur_pixel16) return -1;
    put_window(ctx, ctx.cur_pixel16, p, bits, 1, 0, big, display, white);
  } else {
    if (!ctx.cur_pixel32) return -1;
    put_window(ctx, ctx.cur_pixel32, p, bits, 1, 0, big, display, white);
  }
  return 0;
}

void convert_hook(ImageContext&) {}

// Opening steps shared by both opens: the file, the header, the directory
// and its checks.
int open_common(ImageContext& ctx, const char* path) {
  tiff_close();
  ctx.type = 7;
  ctx.file = std::fopen(path, "rb");
  if (!ctx.file) return -1;
  st.tiff = vok::tifOpen(ctx.file, 18761, 42, 0);
  if (!st.tiff) return -1;
  st.directory = tiff_read_directory(st.tiff.get(), st.d);
  if (!st.directory) return -1;
  if (tiff_check_description(st.tiff.get(), st.d) != 0) return -1;
  st.open_flag = true;
  return 0;
}

void fill_context(ImageContext& ctx) {
  const TiffDescription& d = st.d;
  ctx.bits = static_cast<int>(d.bits_per_sample);
  ctx.rows = static_cast<int>(d.length > 0x7fffffffu ? 0x7fffffffu : d.length);
  ctx.cols = static_cast<int>(d.width > 0x7fffffffu ? 0x7fffffffu : d.width);
  ctx.bands = static_cast<int>(d.samples_per_pixel > 0x7fffffffu ? 0x7fffffffu : d.samples_per_pixel);
  ctx.row_bytes = static_cast<std::int64_t>((std::uint64_t(d.samples_per_pixel) * d.width * d.bits_per_sample + 7) / 8);
  ctx.byte_order = st.tiff->byte_order;
}

// Sizes the strip buffers for `planes` planes read per strip; buffers sized
// from byte counts never exceed the file.
int alloc_strips(ImageContext& ctx, int planes) {
  const TiffDescription& d = st.d;
  const bool planar = d.planar_configuration == 2;
  st.plane_row_bytes =
      planar ? static_cast<std::int64_t>((std::uint64_t(d.width) * d.bits_per_sample + 7) / 8) : ctx.row_bytes;
  std::uint64_t region = tiff_max_strip_bytes(d);
  if (region > std::uint64_t(st.tiff->file_size)) region = std::uint64_t(st.tiff->file_size);
  const std::uint64_t raw = region * std::uint64_t(planes);
  constexpr std::uint64_t kMost = std::uint64_t(1) << 31;
  if (raw > kMost) {
    vok::img_report("Unable to allocate memory\n");
    return -1;
  }
  st.raw_region = static_cast<std::size_t>(region);
  ctx.raw_row = vok::img_calloc_words(raw ? raw : 4);
  if (!ctx.raw_row) return -1;
  ctx.raw_row_bytes = static_cast<std::size_t>(raw);
  if (d.compression == 5 || d.compression == 32773) {
    std::uint64_t decoded = std::uint64_t(st.plane_row_bytes) * d.rows_per_strip;
    // A strip never decodes to more than its compressed bytes can yield: a
    // PackBits run of two bytes gives at most 128, an LZW code of at least
    // nine bits at most a 4,096-byte string. Rows past what it can hold fail.
    const std::uint64_t yield = region * (d.compression == 5 ? 4096u : 128u);
    if (decoded > yield) decoded = yield;
    if (decoded * std::uint64_t(planes) > kMost) {
      vok::img_report("Unable to allocate memory\n");
      return -1;
    }
    st.decoded_region = static_cast<std::size_t>(decoded);
    ctx.second_row = vok::img_calloc_words(decoded * planes > 0 ? decoded * planes : 4);
    if (!ctx.second_row) return -1;
    ctx.second_row_bytes = static_cast<std::size_t>(decoded * planes);
    if (d.compression == 5) {
      if (lzw_init(st.decoded_region) != 0) return -1;
    } else {
      packbits_set_limit(st.decoded_region);
    }
  }
  return 0;
}

}  // namespace

void tiff_strip_init(int samples, int kind, bool three_band) {
  st.three_band = three_band;
  st.samples = samples;
  st.strip_mode = kind;
  st.current_strip = -1;
  st.last_row = 0;
  st.strip_data = nullptr;
}

namespace {

int colour_map(ImageContext& ctx, int kind) {
  const TiffDescription& d = st.d;
  ctx.cmap.count = static_cast<std::int32_t>(d.colour_map_count / 3);
  if (ctx.cmap.count) {
    double j = 1.0;
    for (std::uint32_t i = 0; i < d.colour_map_count; ++i)
      if (d.colour_map[i] >= j) j *= 256;
    double scale = 1.0;
    if (j > 1) {
      scale = 256 / j;
    } else {
      vok::img_report("Blank color map\n");
    }
    const auto n = static_cast<std::size_t>(ctx.cmap.count);
    ctx.cmap.red = vok::img_calloc(n, 1);
    ctx.cmap.green = vok::img_calloc(n, 1);
    ctx.cmap.blue = vok::img_calloc(n, 1);
    if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
    // A value far above those before it is not covered by the scale (the
    // scale grows once per value): it shows at full intensity.
    const auto level = [scale](std::uint16_t v) { return static_cast<unsigned char>(std::min(255.0, scale * v)); };
    for (std::size_t i = 0; i < n; ++i) {
      ctx.cmap.red[i] = level(d.colour_map[i]);
      ctx.cmap.green[i] = level(d.colour_map[n + i]);
      ctx.cmap.blue[i] = level(d.colour_map[2 * n + i]);
    }
  } else if (kind != 0 && d.bits_per_sample >= 9) {
    ctx.cmap.count = 256;
    ctx.cmap.red = vok::img_calloc(256, 1);
    ctx.cmap.green = vok::img_calloc(256, 1);
    ctx.cmap.blue = vok::img_calloc(256, 1);
    if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
    for (int i = 0; i < 256; ++i)
      ctx.cmap.red[i] = ctx.cmap.green[i] = ctx.cmap.blue[i] = static_cast<unsigned char>(i);
  }
  return 0;
}

}  // namespace

void reverse_bits(std::size_t n, unsigned char* buffer) {
  static const auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) r |= 0x80 >> b;
      t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(r);
    }
    return t;
  }();
  for (std::size_t i = 0; i < n; ++i) buffer[i] = table[buffer[i]];
}

int tiff_open(ImageContext& ctx, const char* path, int band, int kind) {
  if (open_common(ctx, path) != 0) return -1;
  const TiffDescription& d = st.d;
  if (band < 0 || d.samples_per_pixel < static_cast<std::uint32_t>(band)) {
    vok::img_report("Invalid band number, %s has %d band(s)\n", path, static_cast<int>(d.samples_per_pixel));
    return -1;
  }
  fill_context(ctx);
  ctx.band_offset = band > 0 ? band - 1 : 0;
  const int f = (kind != 0 || d.planar_configuration == 1) ? 1 : static_cast<int>(d.samples_per_pixel);
  if (f > 64) return -1;
  switch (d.compression) {
    case 1: ctx.read_row = tiff_read_row_plain; break;
    case 3: ctx.read_row = tiff_read_row_refused; break;
    case 4:
      if (d.t6_options & 2u) {
        ctx.read_row = tiff_read_row_plain;
        break;
      }
      ctx.read_row = tiff_read_row_g4;
      break;
    case 2: ctx.read_row = tiff_read_row_mh; break;
    case 5: ctx.read_row = tiff_read_row_lzw; break;
    case 32773: ctx.read_row = tiff_read_row_packbits; break;
    default: vok::img_report("Unknown compression(%d)\n", static_cast<int>(d.compression)); return -1;
  }
  if (alloc_strips(ctx, f) != 0) return -1;
  const std::uint32_t b = d.bits_per_sample;
  if ((b >= 9 && b <= 15) || (b >= 17 && b <= 23) || (b >= 25 && b <= 31)) {
    inform_whole("Tiff %d bit data not supported\n", static_cast<int>(b));
    return -1;
  }
  // A CCITT expander delivers the pixels itself.
  const bool expanded = d.compression == 2 || (d.compression == 4 && !(d.t6_options & 2u));
  ctx.unpack_row = expanded ? nullptr : convert_hook;
  if (colour_map(ctx, kind) != 0) return -1;
  ctx.cmap.stretch_scale = 0;
  tiff_strip_init(kind ? 1 : static_cast<int>(d.samples_per_pixel), kind, false);
  return 0;
}

int tiff_open_rgb(ImageContext& ctx, const char* path, int red, int green, int blue, int kind) {
  if (open_common(ctx, path) != 0) return -1;
  const TiffDescription& d = st.d;
  const auto in_range = [&](int b) { return b >= 1 && static_cast<std::uint32_t>(b) <= d.samples_per_pixel; };
  if (!in_range(red) || !in_range(green) || !in_range(blue)) return -1;
  fill_context(ctx);
  ctx.band_offset = 0;
  ctx.red_offset = red - 1;
  ctx.green_offset = green - 1;
  ctx.blue_offset = blue - 1;
  const int f = d.planar_configuration == 1 ? 1 : 3;
  if (kind == 0 && d.planar_configuration == 2 && d.samples_per_pixel > 3) {
    // Kind 0 reads every plane of a strip, more than the three it has room for.
    vok::img_report("Three bands of %d planes cannot be read as stored\n", static_cast<int>(d.samples_per_pixel));
    return -1;
  }
  switch (d.compression) {
    case 1: ctx.read_row = tiff_read_row_plain; break;
    case 5: ctx.read_row = tiff_read_row_lzw; break;
    case 32773: ctx.read_row = tiff_read_row_packbits; break;
    default: vok::img_report("Compression %d is not supported\n", static_cast<int>(d.compression)); return -1;
  }
  if (alloc_strips(ctx, f) != 0) return -1;
  if (d.bits_per_sample != 8) {
    vok::img_report("True color image with depth %d is not supported\n", static_cast<int>(d.bits_per_sample));
    return -1;
  }
  ctx.unpack_row = convert_hook;
  ctx.cmap.band_scale = {};
  ctx.cmap.stretch_scale = 0;
  ctx.cmap.count = 0;
  tiff_strip_init(3, kind, true);
  return 0;
}

int tiff_use_runs(ImageContext& ctx) {
  if (!tiff_has_runs(ctx)) return -1;
  ctx.read_runs = st.d.compression == 2 ? tiff_read_runs_mh : tiff_read_runs_g4;
  ctx.unpack_row = nullptr;
  return 1;
}

int tiff_has_runs(const ImageContext& ctx) {
  return st.open_flag && ctx.type == 7 && ctx.bits == 1 && ctx.bands == 1 &&
                 (st.d.compression == 2 || st.d.compression == 4)
             ? 1
             : 0;
}

int tiff_get_description(const ImageContext& ctx, TiffDescription& out, ColourMap& cmap_out) {
  if (!st.open_flag) return -1;
  const TiffDescription& d = st.d;
  out.new_subfile_type = d.new_subfile_type;
  out.subfile_type = d.subfile_type;
  out.width = d.width;
  out.length = d.length;
  out.bits_per_sample = d.bits_per_sample;
  out.compression = d.compression;
  out.photometric = d.photometric;
  out.threshholding = d.threshholding;
  out.cell_width = d.cell_width;
  out.cell_length = d.cell_length;
  out.fill_order = d.fill_order;
  out.document_name = d.document_name;
  out.image_description = d.image_description;
  out.make = d.make;
  out.model = d.model;
  out.strip_count = d.strip_count;
  out.orientation = d.orientation;
  out.samples_per_pixel = d.samples_per_pixel;
  out.rows_per_strip = d.rows_per_strip;
  out.byte_count_count = d.byte_count_count;
  out.min_sample_value = d.min_sample_value;
  out.max_sample_value = d.max_sample_value;
  out.x_resolution = d.x_resolution;
  out.y_resolution = d.y_resolution;
  out.planar_configuration = d.planar_configuration;
  out.t6_options = d.t6_options;
  out.resolution_unit = d.resolution_unit;
  out.predictor = d.predictor;
  out.software = d.software;
  out.colour_map_count = d.colour_map_count;
  out.tiled = d.tiled;
  auto copy32 = [](const std::unique_ptr<std::uint32_t[]>& a, std::uint32_t n) {
    std::unique_ptr<std::uint32_t[]> c;
    if (a && n) {
      c = std::make_unique<std::uint32_t[]>(n);
      std::memcpy(c.get(), a.get(), n * 4u);
    }
    return c;
  };
  out.strip_offsets = copy32(d.strip_offsets, d.strip_count);
  out.strip_byte_counts = copy32(d.strip_byte_counts, d.byte_count_count);
  out.colour_map.reset();
  if (d.colour_map && d.colour_map_count) {
    out.colour_map = std::make_unique<std::uint16_t[]>(d.colour_map_count);
    std::memcpy(out.colour_map.get(), d.colour_map.get(), d.colour_map_count * 2u);
  }
  return cmap_copy(ctx.cmap, cmap_out) == 1 ? 0 : -1;
}

int tiff_file_byte_order() { return st.tiff ? st.tiff->byte_order : 0; }

int tiff_clear_open_flag() {
  st.open_flag = false;
  return 0;
}

int tiff_close() {
  if (!st.tiff) return 0;
  vok::tifClose(st.tiff, false);
  st.tiff.reset();
  st.directory = nullptr;
  tiff_free_description(st.d);
  vm::G4Free();
  vm::G3Free();
  lzw_free();
  st.plane_bytes.clear();
  return 0;
}

}  // namespace vp
