// Rows of NITF 2.0 images: uncompressed samples of 1 to 16 bits from the
// three block interleavings (MIL-STD-2500A, 5.4.2), masked images whose
// blocks the mask table locates or leaves out, JPEG-compressed images
// through libjpeg (MIL-STD-188-198A), and the expansion of single bands
// through their colour look-up tables.
//
// The functions that call libjpeg save a return point for its errors; their
// frames hold no objects with destructors.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "voklib/jpeg_errors.hpp"
#include "voklib/nitf.hpp"

namespace vok {
namespace {

bool same_prefix(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

int sample_size(int nbpp) { return nbpp >= 1 && nbpp <= 8 ? 1 : nbpp >= 9 && nbpp <= 16 ? 2 : 0; }

// Where the data of image `index` starts, or -1.
std::int64_t data_start(const NitfFile* nf, int index) {
  if (!nf || index < 0 || index >= nf->tables[0].count) return -1;
  const std::int64_t at = nitf_segment_offset(1, index, nf);
  return at < 0 ? -1 : at + nf->tables[0].subheader_length[std::size_t(index)];
}

// `bits` bits from bit `at` of `p`, the most significant first.
unsigned bits_at(const unsigned char* p, std::int64_t at, int bits) {
  unsigned v = 0;
  for (int k = 0; k < bits; ++k, ++at) v = (v << 1) | ((p[at >> 3] >> (7 - (at & 7))) & 1u);
  return v;
}

enum class Layout { kBlock, kPixel, kSequential };

constexpr std::uint32_t kAbsentBlock = 0xFFFFFFFFu;

// The mask table of masked image `index` (IC "NM", "M3" ...), read once per
// open file; null when it cannot be read.
const NitfMaskTable* mask_of(NitfFile* nf, const NitfImageSubheader& s, int index) {
  const std::size_t sets = (s.imode == 'S' || s.imode == 's') ? std::size_t(std::max(s.nbands, 0)) : 1;
  const std::size_t blocks = std::size_t(std::max(s.nbpr, 0)) * std::size_t(std::max(s.nbpc, 0));
  const NitfMaskTable& m = nf->mask;
  const bool fits = m.block_offsets.empty() || (m.block_offsets.size() == sets && m.block_offsets[0].size() == blocks);
  if (nf->mask_image != index || !fits) {
    nf->mask_image = -1;
    if (nitf_read_mask_table(index, nf, s, nf->mask) != 0) return nullptr;
    nf->mask_image = index;
  }
  return &nf->mask;
}

// The value that fills pad pixels and absent blocks: the mask table's pad
// pixel code (big-endian, TPXCDLNTH bits), else 0.
unsigned pad_value(const NitfMaskTable* m) {
  if (!m || m->tpxcdlnth == 0 || m->tpxcdlnth > 16) return 0;
  unsigned v = 0;
  for (unsigned char b : m->pad_value) v = (v << 8) | b;
  return v & ((1u << m->tpxcdlnth) - 1u);
}

// Where block `block` of band set `set` starts, in bytes from the image data,
// for a masked image whose table lists block offsets; -1 for an absent block.
std::int64_t masked_block_start(const NitfMaskTable& m, int set, int block) {
  const std::uint32_t off = m.block_offsets[std::size_t(set)][std::size_t(block)];
  return off == kAbsentBlock ? -1 : std::int64_t{m.imdatoff} + off;
}

int read_block(Layout layout, NitfFile* nf, const NitfImageSubheader& s, int index, int count, const BandSelection& sel,
               int row, int block, int first, int pixels, int size, std::span<unsigned char> buffer) {
  const std::int64_t start = data_start(nf, index);
  if (start < 0 || !nf->file || (count != 1 && count != 3) || size != sample_size(s.nbpp) || s.nppbh <= 0 ||
      s.nppbv <= 0 || s.nbpr <= 0 || s.nbpc <= 0 || s.ncols <= 0 || row < 0 || first < 0 || block < 0 ||
      std::int64_t{block} >= std::int64_t{s.nbpr} * s.nbpc)
    return -1;
  if (buffer.size() < std::size_t(count) * std::size_t(s.ncols) * std::size_t(size)) return -1;
  for (int p = 0; p < count; ++p)
    if (sel.band[p] < 0 || sel.band[p] >= s.nbands) return -1;
  const int r = block % s.nbpr;
  const std::int64_t line = row % s.nppbv;
  const std::int64_t per_block = std::int64_t{s.nppbh} * s.nppbv;
  // The padding columns of the last block column are not delivered.
  if (r == s.nbpr - 1) pixels -= std::max<std::int64_t>(0, std::int64_t{s.nppbh} * s.nbpr - s.ncols);
  if (pixels <= 0) return 0;
  const std::int64_t blocks = std::int64_t{s.nbpr} * s.nbpc;
  // A masked image begins with its mask table; its blocks start where the
  // table's offsets say (MIL-STD-2500A, 5.4.3.2), or follow each other from
  // IMDATOFF when the table lists no block offsets.
  const NitfMaskTable* mask = nullptr;
  if (nitf_image_is_masked(s) && !(mask = mask_of(nf, s, index))) return -1;
  const bool located = mask && !mask->block_offsets.empty();
  std::vector<unsigned char> bytes;
  for (int p = 0; p < count; ++p) {
    const std::int64_t t = sel.band[p];
    std::int64_t base = start + (mask ? std::int64_t{mask->imdatoff} : 0), first_sample = 0, stride = 1;
    const std::int64_t in_block = line * s.nppbh + first;
    bool absent = false;
    if (located) {
      const std::int64_t at = masked_block_start(*mask, layout == Layout::kSequential ? int(t) : 0, block);
      absent = at < 0;
      base = start + at;
    }
    switch (layout) {
      case Layout::kBlock:
        first_sample = (located ? 0 : block * per_block * s.nbands) + t * per_block + in_block;
        break;
      case Layout::kPixel:
        first_sample = ((located ? 0 : block * per_block) + in_block) * s.nbands + t;
        stride = s.nbands;
        break;
      case Layout::kSequential:
        first_sample = (located ? 0 : t * (blocks * per_block) + block * per_block) + in_block;
        break;
    }
    const std::int64_t last_sample = first_sample + (pixels - 1) * stride;
    const std::int64_t b0 = first_sample * s.nbpp / 8, b1 = ((last_sample + 1) * s.nbpp + 7) / 8;
    if (!absent) {
      if (base + b1 > nf->file_size) return -1;
      bytes.resize(std::size_t(b1 - b0));
      if (::fseeko(nf->file, base + b0, SEEK_SET) != 0 ||
          std::fread(bytes.data(), 1, bytes.size(), nf->file) != bytes.size())
        return -1;
    }
    for (std::int64_t c = 0; c < pixels; ++c) {
      const std::int64_t column = std::int64_t{r} * s.nppbh + first + c;
      if (column >= s.ncols) break;
      const std::int64_t bit = (first_sample + c * stride) * s.nbpp - b0 * 8;
      const unsigned v = absent        ? pad_value(mask)
                         : s.nbpp == 8 ? bytes[std::size_t(bit >> 3)]
                                       : bits_at(bytes.data(), bit, s.nbpp);
      const std::size_t at = std::size_t(p) * std::size_t(s.ncols) + std::size_t(column);
      if (size == 1) {
        buffer[at] = static_cast<unsigned char>(v);
      } else {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(buffer.data() + 2 * at, &w, 2);
      }
    }
  }
  return 0;
}

// ---- JPEG ----

// The five default quantization tables, in zigzag order.
constexpr unsigned char kQuant[5][64] = {
    {8,   72,  72,  72,  72,  72,  72,  72,  72,  72,  78,  74,  76,  74,  78,  89,  81,  84,  84,  81,  89,  106,
     93,  94,  99,  94,  93,  106, 129, 111, 108, 116, 116, 108, 111, 129, 135, 128, 136, 145, 136, 128, 135, 155,
     160, 177, 177, 160, 155, 193, 213, 228, 213, 193, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
    {8,  36, 36, 36, 36, 36, 36,  36,  36,  36, 39,  37,  38,  37,  39,  45,  41,  42,  42,  41, 45, 53,
     47, 47, 50, 47, 47, 53, 65,  56,  54,  59, 59,  54,  56,  65,  68,  64,  69,  73,  69,  64, 68, 78,
     81, 89, 89, 81, 78, 98, 108, 115, 108, 98, 130, 144, 144, 130, 178, 190, 178, 243, 243, 255},
    {8,  10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 10, 11, 10, 11, 13, 11, 12, 12, 11, 13, 15,
     13, 13, 14, 13, 13, 15, 18, 16, 15, 16, 16, 15, 16, 18, 19, 18, 19, 21, 19, 18, 19, 22,
     23, 25, 25, 23, 22, 27, 30, 32, 30, 27, 36, 40, 40, 36, 50, 53, 50, 68, 68, 91},
    {8,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  7,  8,  7,  8,  9,  8,  8,  8,  8,  9,  11,
     9,  9,  10, 9,  9,  11, 13, 11, 11, 12, 12, 11, 11, 13, 14, 13, 14, 15, 14, 13, 14, 16,
     16, 18, 18, 16, 16, 20, 22, 23, 22, 20, 26, 29, 29, 26, 36, 38, 36, 49, 49, 65},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  4,  5, 5, 5,  5,  5,  5,  6,  5,  5,  6,  5,  5,  6,  7,  6,  6,  6,
     6, 6, 6, 7, 8, 7, 8, 8, 8, 7, 8, 9, 9, 10, 10, 9, 9, 11, 12, 13, 12, 11, 14, 16, 16, 14, 20, 21, 20, 27, 27, 36},
};

// The position in the natural (row by row) order of each zigzag coefficient.
constexpr unsigned char kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct Decoder {
  jpeg_decompress_struct info{};
  JpegErrorManager error{};
  bool created = false, running = false;
  JSAMPARRAY line = nullptr;
  int width = 0;
};
Decoder g_jpeg;

// The standard luminance DC and AC tables (ITU-T T.81, tables K.3 and K.5),
// as the library's encoder sets them up by default.
struct StandardTables {
  JHUFF_TBL dc{}, ac{};
  StandardTables() {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_GRAYSCALE;
    c.input_components = 1;
    jpeg_set_defaults(&c);
    dc = *c.dc_huff_tbl_ptrs[0];
    ac = *c.ac_huff_tbl_ptrs[0];
    jpeg_destroy_compress(&c);
  }
};
const StandardTables& standard_tables() {
  static const StandardTables t;
  return t;
}

void destroy() {
  if (g_jpeg.created) jpeg_destroy_decompress(&g_jpeg.info);
  g_jpeg.created = g_jpeg.running = false;
  g_jpeg.line = nullptr;
  g_jpeg.width = 0;
}

void install_tables(const NitfImageSubheader& s) {
  jpeg_decompress_struct& d = g_jpeg.info;
  if (same_prefix(s.irep, "RGB")) d.jpeg_color_space = JCS_RGB;
  else if (same_prefix(s.irep, "MONO")) d.jpeg_color_space = JCS_GRAYSCALE;
  else if (same_prefix(s.irep, "YCbCr601")) d.jpeg_color_space = JCS_YCbCr;
  const char digit = s.comrat.empty() ? '0' : s.comrat.back();
  if (digit >= '1' && digit <= '5') {
    if (!d.quant_tbl_ptrs[0]) d.quant_tbl_ptrs[0] = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&d));
    for (int k = 0; k < 64; ++k) d.quant_tbl_ptrs[0]->quantval[kZigzag[k]] = kQuant[digit - '1'][k];
  }
  const StandardTables& t = standard_tables();
  if (!d.dc_huff_tbl_ptrs[0]) d.dc_huff_tbl_ptrs[0] = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&d));
  if (!d.ac_huff_tbl_ptrs[0]) d.ac_huff_tbl_ptrs[0] = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&d));
  std::memcpy(d.dc_huff_tbl_ptrs[0]->bits, t.dc.bits, sizeof t.dc.bits);
  std::memcpy(d.dc_huff_tbl_ptrs[0]->huffval, t.dc.huffval, sizeof t.dc.huffval);
  std::memcpy(d.ac_huff_tbl_ptrs[0]->bits, t.ac.bits, sizeof t.ac.bits);
  std::memcpy(d.ac_huff_tbl_ptrs[0]->huffval, t.ac.huffval, sizeof t.ac.huffval);
}

}  // namespace

int nitf_read_block_interleaved(NitfFile* nf, const NitfImageSubheader& s, int index, int count,
                                const BandSelection& sel, int row, int block, int first, int pixels, int size,
                                std::span<unsigned char> buffer) {
  return read_block(Layout::kBlock, nf, s, index, count, sel, row, block, first, pixels, size, buffer);
}
int nitf_read_pixel_interleaved(NitfFile* nf, const NitfImageSubheader& s, int index, int count,
                                const BandSelection& sel, int row, int block, int first, int pixels, int size,
                                std::span<unsigned char> buffer) {
  return read_block(Layout::kPixel, nf, s, index, count, sel, row, block, first, pixels, size, buffer);
}
int nitf_read_band_sequential(NitfFile* nf, const NitfImageSubheader& s, int index, int count, const BandSelection& sel,
                              int row, int block, int first, int pixels, int size, std::span<unsigned char> buffer) {
  return read_block(Layout::kSequential, nf, s, index, count, sel, row, block, first, pixels, size, buffer);
}

int nitf_read_uncompressed_row(NitfFile* nf, const NitfImageSubheader& s, const BandSelection& sel, int count, int row,
                               std::span<unsigned char> buffer) {
  decltype(&nitf_read_block_interleaved) reader = nullptr;
  switch (s.imode) {
    case 'B': reader = nitf_read_block_interleaved; break;
    case 'P': reader = nitf_read_pixel_interleaved; break;
    case 'S': reader = nitf_read_band_sequential; break;
    default: return -1;
  }
  const int size = sample_size(s.nbpp);
  if (size == 0 || s.nppbv <= 0 || row < 0 || row >= s.nrows || row / s.nppbv >= s.nbpc) return -1;
  const int first_block = (row / s.nppbv) * s.nbpr;
  for (int b = 0; b < s.nbpr; ++b)
    if (reader(nf, s, 0, count, sel, row, first_block + b, 0, s.nppbh, size, buffer) != 0) return -1;
  return 0;
}

int nitf_jpeg_begin(NitfFile* nf, const NitfImageSubheader& s, int index) {
  destroy();
  std::int64_t start = data_start(nf, index);
  if (start < 0 || !nf->file) return -1;
  if (nitf_image_is_masked(s)) {
    // The first stream present: past the mask table, where its offset says.
    const NitfMaskTable* m = mask_of(nf, s, index);
    if (!m) return -1;
    std::int64_t at = m->imdatoff;
    if (!m->block_offsets.empty()) {
      at = -1;
      for (std::size_t b = 0; at < 0 && b < m->block_offsets[0].size(); ++b) at = masked_block_start(*m, 0, int(b));
      if (at < 0) return -1;
    }
    start += at;
  }
  if (start >= nf->file_size || ::fseeko(nf->file, start, SEEK_SET) != 0) return -1;
  jpeg_install_errors(g_jpeg.error);
  g_jpeg.info.err = &g_jpeg.error.pub;
  if (setjmp(g_jpeg.error.back)) {
    destroy();
    return -1;
  }
  jpeg_create_decompress(&g_jpeg.info);
  g_jpeg.created = true;
  jpeg_stdio_src(&g_jpeg.info, nf->file);
  return nitf_jpeg_next_block(nf, s);
}

int nitf_jpeg_next_block(NitfFile* nf, const NitfImageSubheader& s) {
  if (!nf || !g_jpeg.created) return -1;
  if (setjmp(g_jpeg.error.back)) {
    destroy();
    return -1;
  }
  if (g_jpeg.running) {
    g_jpeg.running = false;
    jpeg_finish_decompress(&g_jpeg.info);
  }
  jpeg_read_header(&g_jpeg.info, TRUE);
  install_tables(s);
  jpeg_start_decompress(&g_jpeg.info);
  g_jpeg.running = true;
  g_jpeg.width = static_cast<int>(g_jpeg.info.output_width);
  g_jpeg.line =
      (*g_jpeg.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&g_jpeg.info), JPOOL_IMAGE,
                                       g_jpeg.info.output_width * JDIMENSION(g_jpeg.info.output_components), 1);
  return 0;
}

namespace {

// Starts the running decoder anew on the stream at byte `at` of the file.
int jpeg_restart_at(NitfFile* nf, const NitfImageSubheader& s, std::int64_t at) {
  if (!g_jpeg.created || at >= nf->file_size) return -1;
  if (setjmp(g_jpeg.error.back)) {
    destroy();
    return -1;
  }
  if (g_jpeg.running) {
    g_jpeg.running = false;
    jpeg_abort_decompress(&g_jpeg.info);
  }
  if (::fseeko(nf->file, at, SEEK_SET) != 0) return -1;
  jpeg_stdio_src(&g_jpeg.info, nf->file);
  return nitf_jpeg_next_block(nf, s);
}

}  // namespace

int nitf_jpeg_scanline(NitfFile* /*file*/, const NitfImageSubheader& /*subheader*/, const BandSelection& sel, int count,
                       int line, std::span<unsigned char> buffer) {
  if (!g_jpeg.running || (count != 1 && count != 3)) return -1;
  const int components = g_jpeg.info.output_components;
  const std::size_t w = std::size_t(g_jpeg.width);
  if (buffer.size() < std::size_t(count) * w) return -1;
  for (int p = 0; p < count; ++p)
    if (sel.band[p] < 0 || sel.band[p] >= components) return -1;
  if (setjmp(g_jpeg.error.back)) {
    destroy();
    return -1;
  }
  while (g_jpeg.info.output_scanline < g_jpeg.info.output_height &&
         g_jpeg.info.output_scanline < static_cast<JDIMENSION>(std::max(line, 0)))
    jpeg_read_scanlines(&g_jpeg.info, g_jpeg.line, 1);
  const JSAMPLE* scan = g_jpeg.line[0];
  for (int p = 0; p < count; ++p)
    for (std::size_t i = 0; i < w; ++i)
      buffer[std::size_t(p) * w + i] = scan[std::size_t(sel.band[p]) + i * std::size_t(components)];
  return 0;
}

int nitf_jpeg_end(const NitfImageSubheader& s) {
  if ((same_prefix(s.ic, "C3") || same_prefix(s.ic, "M3")) && g_jpeg.created) {
    if (setjmp(g_jpeg.error.back)) {
      destroy();
      return -1;
    }
    if (g_jpeg.running) {
      g_jpeg.running = false;
      if (g_jpeg.info.output_scanline < g_jpeg.info.output_height) jpeg_abort_decompress(&g_jpeg.info);
      else jpeg_finish_decompress(&g_jpeg.info);
    }
    destroy();
  }
  g_jpeg.running = false;
  return 0;
}

int nitf_read_jpeg_row(NitfFile* nf, const NitfImageSubheader& s, const BandSelection& sel, int count, int row,
                       std::span<unsigned char> buffer) {
  if (s.nbpp != 8) return -1;
  return nitf_jpeg_scanline(nf, s, sel, count, row, buffer);
}

int nitf_jpeg_expand_to_file(NitfFile* nf, const NitfImageSubheader& s, BandSelection& sel, int count, int columns,
                             const char* path) {
  if (!nf || !path || (count != 1 && count != 3) || columns <= 0 || s.nppbh <= 0 || s.nppbv <= 0 || s.nbpr <= 0 ||
      s.nbpc <= 0)
    return -1;
  // The blocks of a masked image are found through its mask table; absent
  // blocks are left as pad pixels.
  const NitfMaskTable* mask = nullptr;
  if (nitf_image_is_masked(s) && !(mask = mask_of(nf, s, 0))) return -1;
  const bool located = mask && !mask->block_offsets.empty();
  const std::int64_t start = data_start(nf, 0);
  const auto pad = static_cast<unsigned char>(pad_value(mask));
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return -1;
  if (count == 3) sel = BandSelection{};
  const std::size_t width = std::size_t(columns) * std::size_t(count);
  std::vector<unsigned char> rows(std::size_t(s.nppbv) * width), line;
  bool ok = start >= 0, decoded = false;
  for (int br = 0; ok && br < s.nbpc; ++br) {
    std::fill(rows.begin(), rows.end(), pad);
    for (int j = 0; ok && j < s.nbpr; ++j) {
      if (located) {
        const std::int64_t at = masked_block_start(*mask, 0, br * s.nbpr + j);
        if (at < 0) continue;
        if (decoded) ok = jpeg_restart_at(nf, s, start + at) == 0;
        decoded = true;
        if (!ok) break;
      }
      const std::size_t w = std::size_t(std::max(g_jpeg.width, s.nppbh));
      line.assign(w * std::size_t(count), 0);
      for (int k = 1; ok && k <= s.nppbv; ++k) {
        ok = nitf_jpeg_scanline(nf, s, sel, count, k, line) == 0;
        const std::size_t plane = std::size_t(g_jpeg.width);
        for (int p = 0; ok && p < count; ++p)
          for (int c = 0; c < s.nppbh && c < g_jpeg.width; ++c) {
            const std::int64_t column = std::int64_t{j} * s.nppbh + c;
            if (column >= columns) break;
            rows[std::size_t(k - 1) * width + std::size_t(p) * std::size_t(columns) + std::size_t(column)] =
                line[std::size_t(p) * plane + std::size_t(c)];
          }
      }
      const bool last = br == s.nbpc - 1 && j == s.nbpr - 1;
      if (ok && !last && !located) ok = nitf_jpeg_next_block(nf, s) == 0;
    }
    if (ok) ok = std::fwrite(rows.data(), 1, rows.size(), out) == rows.size();
  }
  if (std::fclose(out) != 0) ok = false;
  return ok ? 0 : -1;
}

int nitf_read_expanded_row(NitfFile* /*file*/, const NitfImageSubheader& s, std::FILE* expanded, int row, int columns,
                           int count, std::span<unsigned char> buffer) {
  if (!expanded || row < 0 || columns <= 0 || count < 1) return -1;
  const int size = sample_size(s.nbpp);
  const std::int64_t at = size == 0 ? 0 : std::int64_t{row} * columns * count * size;
  const std::size_t n = std::size_t(columns) * std::size_t(count);
  if (size == 0 || buffer.size() < n * std::size_t(size)) return size == 0 ? 0 : -1;
  if (::fseeko(expanded, at, SEEK_SET) != 0) return -1;
  std::fread(buffer.data(), std::size_t(size), n, expanded);
  return std::ferror(expanded) ? -1 : 0;
}

int nitf_read_image_row(NitfFile* nf, const NitfImageSubheader& s, const BandSelection& sel, int count, int row,
                        std::span<unsigned char> buffer) {
  int r = -1;
  if (same_prefix(s.ic, "C0")) return -1;
  if (same_prefix(s.ic, "NC") || same_prefix(s.ic, "NM")) {
    r = nitf_read_uncompressed_row(nf, s, sel, count, row, buffer);
  } else if (same_prefix(s.ic, "C1")) {
    std::printf("BI-LEVEL Compression is not supported!\n");
    return -1;
  } else if (same_prefix(s.ic, "C2")) {
    std::printf("ARIDPCM Compression is not supported!\n");
    return -1;
  } else if (same_prefix(s.ic, "C3") || same_prefix(s.ic, "M3")) {
    // Images of many blocks are read from their expanded file.
    if (s.nbpr > 1 || s.nbpc > 1) return -1;
    r = nitf_read_jpeg_row(nf, s, sel, count, row + 1, buffer);
  } else if (same_prefix(s.ic, "C4") || same_prefix(s.ic, "M4")) {
    std::printf("Vector Quantization Compression not supported!\n");
    return -1;
  } else {
    r = 0;  // other codes: nothing is read
  }
  if (r != 0) return r;
  const NitfBand& b = s.bands[0];
  if (s.nbands == 1 && b.nluts == 3 && same_prefix(s.irep, "RGB/LUT") && sample_size(s.nbpp) == 1 && s.ncols > 0) {
    const std::size_t n = std::size_t(s.ncols), e = std::size_t(b.nelut);
    if (buffer.size() < 3 * n || b.luts.size() < 3 * e) return -1;
    // Values beyond the table give 0.
    for (std::size_t i = n; i-- > 0;) {
      const std::size_t v = buffer[i];
      for (std::size_t j = 3; j-- > 0;) buffer[i + j * n] = v < e ? b.luts[j * e + v] : 0;
    }
  }
  return 0;
}

}  // namespace vok
