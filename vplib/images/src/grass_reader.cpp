// The GRASS raster reader (image type 4): a raster of a GRASS 4 database,
// "<database>/<mapset>/cell/<name>", plain or compressed in either form,
// reclassed or not, shown through its colour table or a grey stretch of its
// value range.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reader_messages.hpp"
#include "vplib/images.hpp"
#include "voklib/adrg.hpp"
#include "voklib/grass.hpp"

namespace vp {
namespace {

// One GRASS raster is read at a time.
struct GrassState {
  // Set by each open. While it is set, every unpack routine passes its values through `table`
  // before it works out a colour index.
  bool reclass = false;
  vok::GrassReclass table;
  // Header of the raster whose cells are read, so for a reclassed raster it is the source's. The
  // open may reset its compression field to 0.
  vok::GrassCellHead head;
  // Set once a header has been read. The close leaves it set, so grass_get_header still answers
  // afterwards.
  bool loaded = false;
  vok::GrassColors colours;
  int cell_bytes = 1;
  // Bounds every row offset. It is 0 when the size can't be had, and the open then refuses the
  // raster because it asks for at least one byte per row.
  std::int64_t file_size = 0;
} g_grass;

// The table holds rows + 1 entries: entry r is where row r starts, and entry r + 1 is where it
// ends.
const std::int64_t* row_offsets(const ImageContext& ctx) {
  return reinterpret_cast<const std::int64_t*>(ctx.row_offsets.get());
}

// Reads the row at `row` of a compressed file into the compressed-row
// buffer; its length, or -1.
std::int64_t read_packed(ImageContext& ctx, int row) {
  if (!ctx.file || !ctx.row_offsets || row < 0 || row >= ctx.rows) return -1;
  // With entries 100 and 140 the row is the 40 bytes from 100 on. The extra last entry gives the
  // last row a length too.
  const std::int64_t at = row_offsets(ctx)[row], n = row_offsets(ctx)[row + 1] - at;
  // An offset stored as -1 is caught here, either as the start or, when it is the next row's,
  // through a negative length. The last test keeps the read inside the compressed-row buffer.
  if (at < 0 || n < 0 || at + n > g_grass.file_size || std::size_t(n) > ctx.second_row_bytes) return -1;
  if (::fseeko(ctx.file, at, SEEK_SET) != 0 ||
      std::fread(ctx.second_row.get(), 1, std::size_t(n), ctx.file) != std::size_t(n))
    return -1;
  return n;
}

// Cell i of `n` bytes into raw_row from a stored cell of `w` bytes (w <= n;
// the missing leading bytes are 0).
void put_cell(ImageContext& ctx, std::int64_t i, const unsigned char* cell, int w) {
  const int n = g_grass.cell_bytes;
  unsigned char* out = ctx.raw_row.get() + i * n;
  // For n = 4 and w = 1 a stored 07 becomes 00 00 00 07, which grass_cell_value reads as 7. The
  // value is unchanged because the most significant byte comes first.
  std::memset(out, 0, std::size_t(n - w));
  std::memcpy(out + (n - w), cell, std::size_t(w));
}

// Runs of a count byte and one cell of `w` bytes, stopping at the row's end.
void expand_runs(ImageContext& ctx, const unsigned char* p, std::int64_t length, int w) {
  std::int64_t column = 0;
  // With w = 2 the bytes 03 01 05 put the cell 0x0105 three times. An incomplete run at the end of
  // the data is ignored, and a count of 0 puts nothing.
  for (std::int64_t k = 0; k + w + 1 <= length && column < ctx.cols; k += w + 1)
    for (int c = 0; c < p[k] && column < ctx.cols; ++c) put_cell(ctx, column++, p + k + 1, w);
  // Cells the runs do not reach are 0.
  if (column < ctx.cols)
    std::memset(ctx.raw_row.get() + column * g_grass.cell_bytes, 0,
                std::size_t((ctx.cols - column) * g_grass.cell_bytes));
}

// A cell value as delivered: 32-bit rows hold signed values.
template <typename T>
std::int64_t value_of(T v) {
  // The pixel type is unsigned, so without this cast a stored -1 would compare as 4294967295
  // against the table's and the colours' limits.
  if constexpr (sizeof(T) == 4) return std::int64_t(static_cast<std::int32_t>(v));
  return std::int64_t(v);
}

// Replaces values in place, so it must run just once on a row. With min 1 and a table of 10, 20,
// 30 the value 2 becomes 20, and the value 7 becomes 0.
template <typename T>
void reclass_values(T* v, int n) {
  const vok::GrassReclass& t = g_grass.table;
  for (int i = 0; i < n; ++i) {
    const std::int64_t x = value_of(v[i]);
    // The lower limit is tested before the difference is turned into an unsigned index, where a
    // negative one would wrap. The size test covers a table shorter than min to max calls for.
    v[i] = x >= t.min && x <= t.max && std::size_t(x - t.min) < t.table.size()
               ? static_cast<T>(t.table[std::size_t(x - t.min)])
               : T(0);
  }
}

// Turns just the window's cells into pixels: the raw row holds all columns, so reading starts
// first_col cells in.
template <typename T>
void values_at(ImageContext& ctx, T* out) {
  if (!out) return;
  const int n = g_grass.cell_bytes;
  const unsigned char* in = ctx.raw_row.get() + std::int64_t{ctx.first_col} * n;
  for (int i = 0; i < ctx.win_cols; ++i) out[i] = static_cast<T>(grass_cell_value(n, in + std::int64_t{i} * n));
  if (g_grass.reclass) reclass_values(out, ctx.win_cols);
}

// Turns values into indices of the colour map that grass_open_image builds, and must agree with
// its layout: 0 for value 0, 1 for values outside the colour range, and cmin at 2.
template <typename T>
void to_index(ImageContext& ctx, T* v, std::int64_t cap) {
  if (!v) return;
  const std::int64_t lo = g_grass.colours.cmin, hi = g_grass.colours.cmax;
  for (int i = 0; i < ctx.win_cols; ++i) {
    const std::int64_t x = value_of(v[i]);
    if (x == 0) continue;
    // With colours for 10 to 20 the value 10 gives 2, 20 gives 12 and 25 gives 1.
    const std::int64_t e = x < lo || x > hi ? 1 : x - lo + 2;
    // The cap keeps a large index from wrapping in a narrow pixel: at 255 an index of 300 becomes
    // 255, where a plain cast to 8 bits would give 44. A cap of 0 means no limit.
    v[i] = static_cast<T>(cap > 0 ? std::min(e, cap) : e);
  }
}

}  // namespace

// Bytes come most significant first, so 01 02 is 258. Four-byte cells hold a sign bit and a
// magnitude, not two's complement: 80 00 00 05 is -5. Narrower cells are never negative, so a
// single FF is 255.
std::int32_t grass_cell_value(int n, const unsigned char* bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | bytes[i];
  if (n == 4 && (v & 0x80000000u)) return -static_cast<std::int32_t>(v & 0x7FFFFFFFu);
  return static_cast<std::int32_t>(v);
}

// Rows have a fixed length and start at byte 0, so with 100 columns of 2 bytes row 3 lies at 600.
// Each read seeks first, which lets rows be asked for in any order.
int grass_read_row_plain(ImageContext& ctx, int row) {
  if (!ctx.file || row < 0 || row >= ctx.rows) return -1;
  if (::fseeko(ctx.file, std::int64_t{row} * ctx.row_bytes, SEEK_SET) != 0 ||
      std::fread(ctx.raw_row.get(), 1, std::size_t(ctx.row_bytes), ctx.file) != std::size_t(ctx.row_bytes))
    return -1;
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

// This form has no width byte: its runs use the header's cell width. A row of length 0 is accepted
// and comes out as all zeros.
int grass_read_row_packed_v1(ImageContext& ctx, int row) {
  const std::int64_t n = read_packed(ctx, row);
  if (n < 0) return -1;
  expand_runs(ctx, ctx.second_row.get(), n, g_grass.cell_bytes);
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

int grass_read_row_packed(ImageContext& ctx, int row) {
  const std::int64_t n = read_packed(ctx, row);
  // A row needs at least its width byte, so a length of 0 fails here, unlike in
  // grass_read_row_packed_v1.
  if (n < 1) return -1;
  const unsigned char* p = ctx.second_row.get();
  // The row's own cell width, at most the header's.
  const int w = p[0];
  // put_cell clears n - w bytes, so a width above the header's would make that count negative.
  if (w < 1 || w > g_grass.cell_bytes) return -1;
  // No flag tells runs from plain cells; the length does. With 100 columns and w = 1, a row of 101
  // bytes holds plain cells, and one of 41 bytes holds 20 runs.
  if (n - 1 >= std::int64_t{w} * ctx.cols) {
    for (std::int64_t i = 0; i < ctx.cols; ++i) put_cell(ctx, i, p + 1 + i * w, w);
  } else {
    expand_runs(ctx, p + 1, n - 1, w);
  }
  if (ctx.unpack_row) ctx.unpack_row(ctx);
  return 0;
}

// One-byte cells need no conversion, so the pixels are the raw row itself. A reclass overwrites
// that row, which must therefore be read afresh before it is unpacked again.
void grass_value_row8(ImageContext& ctx) {
  ctx.cur_pixel8 = ctx.raw_row.get() + ctx.first_col;
  if (g_grass.reclass) reclass_values(ctx.cur_pixel8, ctx.win_cols);
}
void grass_value_row16(ImageContext& ctx) { values_at(ctx, ctx.cur_pixel16); }
// Three-byte cells have no pixel type of their own and go into the 32-bit row; values_at takes the
// width from cell_bytes.
void grass_value_row24(ImageContext& ctx) { values_at(ctx, ctx.cur_pixel32); }
void grass_value_row32(ImageContext& ctx) { values_at(ctx, ctx.cur_pixel32); }
// The value step comes first because the colour range belongs to the reclassed values, not to the
// source's.
void grass_index_row8(ImageContext& ctx) {
  grass_value_row8(ctx);
  to_index(ctx, ctx.cur_pixel8, 255);
}
void grass_index_row16(ImageContext& ctx) {
  grass_value_row16(ctx);
  to_index(ctx, ctx.cur_pixel16, 511);
}
void grass_index_row24(ImageContext& ctx) {
  grass_value_row24(ctx);
  to_index(ctx, ctx.cur_pixel32, 0);
}
void grass_index_row32(ImageContext& ctx) {
  grass_value_row32(ctx);
  to_index(ctx, ctx.cur_pixel32, 0);
}

// Returns 1 on success, not 0. The file, its size, the header's compression and the offset buffer
// must be set before the call.
int grass_read_row_addresses(ImageContext& ctx) {
  const std::size_t count = std::size_t(ctx.rows) + 1;
  auto* out = reinterpret_cast<std::int64_t*>(ctx.row_offsets.get());
  bool ok = out != nullptr;
  if (ok && g_grass.head.compressed < 0) {
    // After the 3 magic bytes, 4-byte offsets in the machine's order.
    ok = std::fseek(ctx.file, 3, SEEK_SET) == 0;
    for (std::size_t i = 0; ok && i < count; ++i) {
      std::int32_t v;
      ok = std::fread(&v, 4, 1, ctx.file) == 1;
      out[i] = v;
    }
  } else if (ok) {
    // A byte giving the offsets' width, then offsets most significant byte first.
    ok = std::fseek(ctx.file, 0, SEEK_SET) == 0;
    // A failed read gives EOF, which is negative and so fails the width test as well.
    const int w = ok ? std::fgetc(ctx.file) : EOF;
    ok = w >= 1 && w <= 8;
    for (std::size_t i = 0; ok && i < count; ++i) {
      std::uint64_t v = 0;
      for (int k = 0; ok && k < w; ++k) {
        const int c = std::fgetc(ctx.file);
        ok = c != EOF;
        v = (v << 8) | std::uint64_t(c);
      }
      // With w = 4 the bytes 00 00 01 2C give 300. An offset beyond the file is stored as -1, so
      // it spoils just the rows that use it and not the whole open.
      out[i] = v > std::uint64_t(g_grass.file_size) ? -1 : std::int64_t(v);
    }
  }
  if (!ok) {
    inform_line("Cannot read row ptrs in GRASS compressed file");
    return -1;
  }
  return 1;
}

int grass_alloc_packed_row(ImageContext& ctx) {
  // The worst case is a run for every column, a count byte and a 4-byte cell each, after the width
  // byte: 501 bytes for 100 columns.
  const std::size_t n = 5 * std::size_t(ctx.cols) + 1;
  ctx.second_row = vok::img_calloc(n, 1);
  ctx.second_row_bytes = n;
  return ctx.second_row ? 0 : -1;
}

// A raster is opened with a single band, so a choice of three bands is refused.
int grass_open_bands(ImageContext&, const char*, int, int, int, int) { return -1; }

// Finds the raster, reads its header, picks the row reader and unpack routine, then sets up
// colours. A nonzero `kind` asks for colour indices, 0 for cell values. When a step fails after
// the file is opened, ctx.file stays set for grass_close_image.
int grass_open_image(ImageContext& ctx, const char* path, int kind) {
  ctx.type = 4;
  std::string database, name, mapset;
  if (!path || vok::grass_split_path(path, database, name, mapset) != 0) {
    inform_line("Invalid format for GRASS name");
    return -1;
  }
  // The lookups below take just a name and a mapset, so the database has to be set before them.
  vok::grass_set_gisdbase(database);
  vok::grass_free_reclass(g_grass.table);
  const int rc = vok::grass_read_cellhd(name, mapset, g_grass.table);
  if (rc == -1) return -1;
  g_grass.reclass = rc == 1;
  std::string cell_name = name, cell_mapset = mapset, cell;
  // A reclassed raster holds no cells of its own: the file and the header come from its source.
  // `name` and `mapset` stay as asked for, because the colours and range are read under them.
  if (g_grass.reclass) {
    cell_name = g_grass.table.name;
    cell_mapset = g_grass.table.mapset;
    if (vok::grass_file_path("cell", cell_name, cell_mapset, cell) != 0 || !vok::img_file_exists(cell)) {
      inform_line("reclass source %s in %s  does not exist", cell_name.c_str(), cell_mapset.c_str());
      return -1;
    }
  }
  if (vok::grass_file_path("cell", cell_name, cell_mapset, cell) != 0) return -1;
  ctx.file = std::fopen(cell.c_str(), "rb");
  if (!ctx.file) return -1;
  struct stat st {};
  g_grass.file_size = ::fstat(::fileno(ctx.file), &st) == 0 ? std::int64_t(st.st_size) : 0;
  vok::GrassCellHead& h = g_grass.head;
  if (vok::grass_get_cellhd(cell_name, cell_mapset, h) != 1) return -1;
  g_grass.loaded = true;
  if (h.format < 0) {
    inform_line("Invalid format field in header");
    return -1;
  }
  if (h.format >= 4) {
    inform_line("More than 4 bytes per cell");
    return -1;
  }
  // Later GRASS versions write 2 to 5 for zlib, LZ4, bzip2 and zstd.
  if (h.compressed < -1 || h.compressed > 1) {
    inform_line("GRASS compression %d is not supported", h.compressed);
    return -1;
  }
  // The format field is the cell width less one: format 1 gives 2 bytes and 16 bits.
  const int n = h.format + 1;
  g_grass.cell_bytes = n;
  ctx.bits = 8 * n;
  ctx.rows = h.rows;
  ctx.cols = h.cols;
  ctx.bands = 1;
  // A run byte stands for at most 255 cells, so a row is at most that many
  // times the file.
  if (ctx.rows <= 0 || ctx.cols <= 0 || std::int64_t{ctx.rows} > g_grass.file_size ||
      std::int64_t{ctx.cols} > 255 * std::max<std::int64_t>(g_grass.file_size, 1))
    return -1;
  ctx.row_bytes = std::int64_t{n} * ctx.cols;
  ctx.raw_row = vok::img_calloc_words(std::size_t(ctx.row_bytes));
  ctx.raw_row_bytes = std::size_t(ctx.row_bytes);
  if (!ctx.raw_row) return -1;
  // Nothing has been read from the file yet, so these are its first bytes. Without the magic the
  // file is taken as plain, and the header is changed to match before the reader is chosen.
  if (h.compressed < 0) {
    unsigned char magic[3] = {};
    if (std::fread(magic, 1, 3, ctx.file) != 3 || magic[0] != 0xFB || magic[1] != 0xFF || magic[2] != 0xFB)
      h.compressed = 0;
  }
  if (h.compressed != 0) {
    ctx.row_offsets = vok::img_calloc(std::size_t(ctx.rows) + 1, sizeof(std::int64_t));
    if (!ctx.row_offsets || grass_read_row_addresses(ctx) != 1 || grass_alloc_packed_row(ctx) != 0) return -1;
  }
  ctx.read_row = h.compressed < 0    ? grass_read_row_packed_v1
                 : h.compressed == 0 ? grass_read_row_plain
                                     : grass_read_row_packed;
  static const UnpackRow kIndex[4] = {grass_index_row8, grass_index_row16, grass_index_row24, grass_index_row32};
  static const UnpackRow kValue[4] = {grass_value_row8, grass_value_row16, grass_value_row24, grass_value_row32};
  ctx.unpack_row = kind ? kIndex[n - 1] : kValue[n - 1];
  ctx.cmap.count = 0;
  ctx.cmap.stretch_scale = 0;
  vok::grass_colr_free(g_grass.colours);
  const int colours = vok::grass_read_colr(name, mapset, g_grass.colours);
  if (colours == -1) {
    inform_line("Invalid GRASS colormap found");
    return -1;
  }
  if (colours == 1) {
    const std::int64_t lo = g_grass.colours.cmin, hi = g_grass.colours.cmax;
    // Two entries come before the colours of lo to hi: 0 for value 0 and 1 for values out of
    // range. With 10 to 20 that makes 13 entries, and a count below 3 means hi is below lo.
    const std::int64_t count = hi - lo + 3;
    if (count < 3 || std::size_t(count) > vok::kGrassMaxLookup) {
      inform_line("Invalid GRASS colormap found");
      return -1;
    }
    std::vector<std::int32_t> values(static_cast<std::size_t>(count));
    values[0] = 0;
    values[1] = 0;
    // Entry k + 2 stands for the value lo + k, the inverse of the step in to_index.
    for (std::int64_t k = 0; k + 2 < count; ++k) values[std::size_t(k + 2)] = static_cast<std::int32_t>(lo + k);
    std::vector<unsigned char> set(static_cast<std::size_t>(count));
    ctx.cmap.red = vok::img_calloc(std::size_t(count), 1);
    ctx.cmap.green = vok::img_calloc(std::size_t(count), 1);
    ctx.cmap.blue = vok::img_calloc(std::size_t(count), 1);
    if (!ctx.cmap.red || !ctx.cmap.green || !ctx.cmap.blue) return -1;
    const std::size_t m = std::size_t(count);
    vok::grass_colr_build(values, std::span<unsigned char>(ctx.cmap.red.get(), m),
                          std::span<unsigned char>(ctx.cmap.green.get(), m),
                          std::span<unsigned char>(ctx.cmap.blue.get(), m), set, g_grass.colours);
    // Entry 1 was looked up as the value 0, so black is set after the build, which would overwrite
    // it.
    ctx.cmap.red[1] = ctx.cmap.green[1] = ctx.cmap.blue[1] = 0;
    ctx.cmap.count = static_cast<std::int32_t>(count);
    return 0;
  }
  inform_line("No GRASS colormap found");
  vok::GrassRange range;
  const int r = vok::grass_read_range(name, mapset, range);
  if (r < 0) {
    inform_line("No GRASS range structure found, cannot display data");
    return -1;
  }
  if (range.nmin != 0 || range.nmax != 0) {
    inform_line("Cannot Display Grass Negative Data");
    return -1;
  }
  ctx.cmap.stretch_min = range.pmin;
  ctx.cmap.stretch_max = range.pmax;
  // A range of 0 to 512 gives a scale of 0.5. A single-valued range takes 256 to avoid a division
  // by zero.
  ctx.cmap.stretch_scale = range.pmax > range.pmin ? float(256.0 / double(range.pmax - range.pmin)) : 256.0f;
  return 0;
}

void grass_close_image(ImageContext& ctx) {
  vok::grass_colr_free(g_grass.colours);
  if (ctx.file) std::fclose(ctx.file);
  ctx.file = nullptr;
}

int grass_get_header(const ImageContext& ctx, vok::GrassCellHead& header_out, ColourMap& cmap_out) {
  if (!g_grass.loaded) return -1;
  header_out = g_grass.head;
  return cmap_copy(ctx.cmap, cmap_out) == -1 ? -1 : 0;
}

}  // namespace vp
