// The properties of an identified image, answered by type: size, bands,
// bits per sample, statistics, compression, colour map and the
// image-to-map transform. Every answer is read afresh from the image and
// its side files; only the header of the last JPEG file read is kept.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "voklib/grid_layout.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/geometry.hpp"
#include "vmgridio/cell_layer.hpp"
#include "vmgridio/grid_describe.hpp"
#include "vmgridio/window_rows.hpp"
#include "voklib/adrg.hpp"
#include "voklib/bmp.hpp"
#include "voklib/grass.hpp"
#include "voklib/imginf.hpp"
#include "voklib/jfif.hpp"
#include "voklib/raster_products.hpp"
#include "voklib/tiff_tags.hpp"

namespace vok {
namespace {

// Answers questions about an image from its type code and file name: size, bands, depth,
// statistics, compression, colour map and image-to-map transform. The img_ queries that take a
// type refuse a null name or unknown type, then switch on the type to a reader that opens and
// closes its source within the call. They return 1 for an answer and -1 for failure; where "none"
// is a valid answer, it is 0. A transform t maps pixel centres: x = t[0]*column + t[2]*row + t[4],
// y = t[1]*column + t[3]*row + t[5]. JPEG queries share one kept header, and the upper-case entry
// points turn the results into a status of 0 or -1.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

// The stat call turns directories away before fopen, which on Linux can open one for reading and
// fail only at the first read. Every refusal gives an empty File, so callers test the pointer
// before use.
File open_binary(const char* name) {
  struct stat st {};
  if (!name || !*name || ::stat(name, &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  return File(std::fopen(name, "rb"));
}

// ---- TIFF ----

// An open TIFF file and its first directory.
struct Tiff {
  File file;
  TiffHandle rec;
  const TiffDirectory* dir = nullptr;
  // The body runs before the members are destroyed, so the TIFF record is released while its
  // stream is still open. dir is a plain pointer that is not freed here.
  ~Tiff() { tifFree(rec); }
};

// On failure t may be half filled; its destructor cleans up, but dir can be null, and tiff_entry
// follows dir without a test. Nothing else may be asked of t unless this returned true.
bool tiff_open(const char* name, Tiff& t) {
  t.file = open_binary(name);
  if (!t.file) return false;
  t.rec = tifOpen(t.file.get(), 0x4949, 42, 0);
  if (!t.rec) return false;
  std::uint16_t count = 0;
  t.dir = tifReadIFD(t.rec.get(), count);
  return t.dir != nullptr;
}

// If a tag occurs twice the first entry wins. The pointer leads into the directory, so it must not
// outlive t.
const TiffEntry* tiff_entry(const Tiff& t, std::uint16_t tag) {
  for (const TiffEntry& e : t.dir->entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

// For optional tags callers load the default into value first and ignore the result, such as 1 for
// tag 277. That relies on value staying as it was when the tag is absent.
bool tiff_scalar(const Tiff& t, std::uint16_t tag, std::uint32_t& value) {
  std::uint32_t count = 0;
  return tifReadTag(t.rec.get(), t.dir, tag, count, value) == 1;
}

// Up to `most` values of a numeric tag as doubles (rationals divided out;
// a zero denominator gives NaN). False when the tag is absent, of no
// numeric type or its values cannot be read.
bool tiff_numbers(const Tiff& t, std::uint16_t tag, std::vector<double>& out, std::uint32_t most = 4096) {
  // Cleared first so that a false return leaves out empty: the checks below come before any push,
  // and an unhandled type is refused on the first turn of the loop.
  out.clear();
  const TiffEntry* e = tiff_entry(t, tag);
  if (!e || e->count == 0) return false;
  const int size = tifTypeSize(e->type);
  if (size == 0 || e->type == kTifAscii) return false;
  const std::uint32_t n = std::min(e->count, most);
  // The count comes from the file, so it is held against the file's length before memory is taken:
  // 4000 doubles need 32,000 bytes and are refused in a file of 10,000. The product is formed in
  // 64 bits so that it cannot wrap.
  if (std::uint64_t(n) * size > std::uint64_t(std::max<std::int64_t>(t.rec->file_size, 4))) return false;
  std::vector<unsigned char> raw(std::size_t(n) * size);
  if (tifGetTagValues(t.rec.get(), t.dir, tag, 0, raw.data(), raw.size(), n, 2) != 1) return false;
  out.reserve(n);
  const unsigned char* p = raw.data();
  for (std::uint32_t i = 0; i < n; ++i, p += size) {
    // The first argument only names the type to read. memcpy is used because the values lie in a
    // byte buffer, and `at` reaches the second half of a rational.
    auto get = [p]<typename T>(T, std::size_t at = 0) {
      T v;
      std::memcpy(&v, p + at, sizeof v);
      return v;
    };
    double v = 0;
    switch (e->type) {
      case kTifByte:
      case kTifUndefined: v = *p; break;
      case kTifSbyte: v = static_cast<signed char>(*p); break;
      case kTifShort: v = get(std::uint16_t{}); break;
      case kTifSshort: v = get(std::int16_t{}); break;
      case kTifLong: v = get(std::uint32_t{}); break;
      case kTifSlong: v = get(std::int32_t{}); break;
      case kTifFloat: v = get(float{}); break;
      case kTifDouble: v = get(double{}); break;
      case kTifRational:
      case kTifSrational: {
        // The numerator is in bytes 0 to 3 and the denominator in bytes 4 to 7. Signedness matters
        // for both: four bytes of 0xFF are 4294967295 in a rational but -1 in a signed one.
        const double num = e->type == kTifRational ? double(get(std::uint32_t{})) : double(get(std::int32_t{}));
        const double den = e->type == kTifRational ? double(get(std::uint32_t{}, 4)) : double(get(std::int32_t{}, 4));
        v = den != 0 ? num / den : std::numeric_limits<double>::quiet_NaN();
        break;
      }
      default: return false;
    }
    out.push_back(v);
  }
  return true;
}

// The raster type key (1025) of the GeoTIFF key directory (34735): 1 the
// values of tie points and model transformations are pixel corners (also
// when the key is absent), 2 they are pixel centres.
int tiff_raster_type(const Tiff& t) {
  std::vector<double> k;
  // The directory is a header of four numbers and then four per key, so the limit leaves room for
  // 65535 keys. The default limit of 4096 values would end the search after 1023 keys.
  if (!tiff_numbers(t, 34735, k, 4 + 4 * 65535) || k.size() < 4) return 1;
  // The number of keys, as the directory says and its values allow.
  const double said = k[3] >= 0 && k[3] <= 65535 ? k[3] : 0;
  // The smaller of the two counts keeps the loop inside k: with 12 values and a stated count of 5,
  // only (12 - 4) / 4 = 2 keys are looked at. The size test above keeps the subtraction from
  // wrapping.
  const std::size_t keys = std::min<std::size_t>(std::size_t(said), (k.size() - 4) / 4);
  for (std::size_t i = 0; i < keys; ++i) {
    const double* e = &k[4 + 4 * i];
    // A zero second number means that the value sits in the entry itself, as the fourth number.
    // The first such entry decides, and any value but 2 counts as corners.
    if (e[0] == 1025 && e[1] == 0) return e[3] == 2 ? 2 : 1;
  }
  return 1;
}

// Sources are tried in a fixed order and the first that fits decides: text tag 34442, matrix
// 34264, tie point 33922 with scale 33550, the scale alone, then resolution and position. A file
// that opens always gives 1, so img_transform does not reach its default for it. t is written only
// at the end and stays untouched if the file cannot be opened.
int tiff_transform(const char* name, double (&t)[6]) {
  Tiff tf;
  if (!tiff_open(name, tf)) return -1;
  double w[6] = {0, 0, 0, 0, 0, 0};
  std::vector<double> v;
  // GeoTIFF places pixel (0, 0) with its corner unless the raster type
  // says pixel centres; the world-file origin is the centre, half a cell in.
  const bool corner = tiff_raster_type(tf) == 1;
  if (const TiffEntry* e = tiff_entry(tf, 34442); e && e->count > 0 && e->type == kTifAscii) {
    std::string text(std::min<std::uint32_t>(e->count, 4096), '\0');
    if (tifGetTagValues(tf.rec.get(), tf.dir, 34442, 0, text.data(), text.size(), std::uint32_t(text.size()), 2) == 1) {
      text.push_back('\0');
      // The text holds the six terms in the order of w, and they are used as they stand, without
      // the half-cell shift that the matrix and tie point may get.
      std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]);
    }
  } else if (tiff_numbers(tf, 34264, v, 16) && v.size() == 16) {
    // The matrix is stored by rows, x = v[0]*i + v[1]*j + v[3] and y = v[4]*i + v[5]*j + v[7],
    // while w keeps the x and y terms of each pixel direction side by side. That is why the
    // indices cross over.
    w[0] = v[0];
    w[2] = v[1];
    w[4] = v[3];
    w[1] = v[4];
    w[3] = v[5];
    w[5] = v[7];
    if (corner) {
      // Half a step along both columns and rows leads from the corner of pixel (0, 0) to its
      // centre, also in a rotated image. With w[0] = 10, w[2] = 0 and w[4] = 500000 the origin
      // becomes 500005.
      w[4] += 0.5 * (w[0] + w[2]);
      w[5] += 0.5 * (w[1] + w[3]);
    }
  } else if (std::vector<double> tie; tiff_numbers(tf, 33922, tie, 6) && tie.size() == 6) {
    // Without a pixel scale the tie point is taken with a unit scale.
    double sx = 1, sy = 1;
    if (tiff_numbers(tf, 33550, v, 3) && v.size() >= 2) {
      sx = v[0];
      sy = v[1];
    }
    w[0] = sx;
    w[3] = -sy;
    const double shift = corner ? 0.5 : 0.0;
    // The tie point gives the pixel position in tie[0] and tie[1] and the map position in tie[3]
    // and tie[4]. With a scale of 30, pixel (0, 0) at (600000, 4200000) and corner placement, the
    // centre is 600000 + 15 = 600015 and 4200000 - 15 = 4199985. y takes the opposite sign because
    // rows run downwards.
    w[4] = tie[3] - sx * (tie[0] - shift);
    w[5] = tie[4] + sy * (tie[1] - shift);
  } else if (tiff_numbers(tf, 33550, v, 3) && v.size() >= 2) {
    w[0] = v[0];
    w[3] = -v[1];
  } else {
    // A resolution is taken when both its terms are non-zero.
    auto size_of = [&](std::uint16_t tag, double& out) {
      const TiffEntry* entry = tiff_entry(tf, tag);
      std::array<std::uint32_t, 2> r{};
      if (!entry || entry->type != kTifRational || entry->count < 1 ||
          tifGetTagValues(tf.rec.get(), tf.dir, tag, 0, r.data(), sizeof r, 1, 2) != 1 || r[0] == 0 || r[1] == 0)
        return false;
      // The tag counts pixels per unit, and a cell size is units per pixel, so the fraction is
      // turned over: 300/1 gives 1/300. On a refusal out keeps the 1 it was given.
      out = double(r[1]) / double(r[0]);
      return true;
    };
    double xs = 1, ys = 1;
    const bool hx = size_of(282, xs), hy = size_of(283, ys);
    // If only one direction has a usable resolution the other takes its value, which makes the
    // cells square.
    if (hx && !hy) ys = xs;
    if (hy && !hx) xs = ys;
    std::uint32_t unit = 2;
    tiff_scalar(tf, 296, unit);
    const double factor = tiff_resolution_unit_factor(int(unit));
    xs *= factor;
    ys *= factor;
    double px = 0, py = 0;
    // The finite test drops the NaN that tiff_numbers gives for a zero denominator, so the
    // position stays 0.
    if (tiff_numbers(tf, 286, v, 1) && v.size() == 1 && std::isfinite(v[0])) px = v[0];
    if (tiff_numbers(tf, 287, v, 1) && v.size() == 1 && std::isfinite(v[0])) py = v[0];
    w[0] = xs;
    w[3] = -ys;
    w[4] = px;
    w[5] = -py;
    std::uint32_t rows = 0;
    // A transform still at unit cells and zero origin gets the same placement as
    // img_default_transform, with the last row at y = 0. For 100 rows the origin is 99.
    if (w[0] == 1 && w[3] == -1 && w[4] == 0 && w[5] == 0 && tiff_scalar(tf, 257, rows)) w[5] = double(rows) - 1;
  }
  std::copy(w, w + 6, t);
  return 1;
}

int tiff_size(const char* name, int& rows, int& columns) {
  Tiff t;
  std::uint32_t length = 0, width = 0;
  if (!tiff_open(name, t) || !tiff_scalar(t, 257, length) || !tiff_scalar(t, 256, width)) return -1;
  // The tags are unsigned 32-bit values; one above INT32_MAX would turn negative as an int. rows
  // and columns are written only after both have passed.
  if (length > std::uint32_t(INT32_MAX) || width > std::uint32_t(INT32_MAX)) return -1;
  rows = int(length);
  columns = int(width);
  return 1;
}

// ---- GRASS ----

// The cell header of a map whose cell file is `name`, after a reclass is
// followed to the map it reclassifies.
int grass_header(const char* name, GrassCellHead& head, std::string* map = nullptr, std::string* mapset = nullptr) {
  std::string location, n, m;
  if (grass_split_path(name, location, n, m) != 0) return -1;
  // The calls below name only map and mapset, so the database location has to be set before them.
  // This setting outlasts the call.
  grass_set_gisdbase(location);
  GrassReclass reclass;
  const int r = grass_read_cellhd(n, m, reclass);
  if (r < 0) return -1;
  // A reclass map has no cells of its own, so the header comes from the map it points to, whose
  // cell file must exist. The reference is followed once, not through a chain.
  if (r == 1) {
    n = reclass.name;
    m = reclass.mapset;
    std::string cell;
    if (grass_file_path("cell", n, m, cell) != 0 || !img_file_exists(cell)) return -1;
  }
  if (grass_get_cellhd(n, m, head) != 1) return -1;
  // img_depth turns the format into (format + 1) * 8 bits, so this range limits the answer to 8,
  // 16, 24 or 32.
  if (head.format < 0 || head.format > 3) return -1;
  // These are the names after the reclass step, so callers that go on to the cell file or the
  // colours reach the underlying map. They are set only on success.
  if (map) *map = n;
  if (mapset) *mapset = m;
  return 1;
}

// ---- JPEG: the header of the last file read, kept with its name ----

struct KeptJfif {
  std::string name;
  std::array<std::int32_t, 6> header{};
  bool valid = false;
};
// There is one kept header for the whole program and no lock around it, so JPEG queries must not
// run on several threads at once.
KeptJfif& kept_jfif() {
  static KeptJfif k;
  return k;
}

bool jfif_header(const char* name, std::array<std::int32_t, 6>& header) {
  KeptJfif& k = kept_jfif();
  // The name alone is the key, and a hit does not open the file.
  if (k.valid && k.name == name) {
    header = k.header;
    return true;
  }
  File f = open_binary(name);
  if (!f) return false;
  std::array<std::int32_t, 6> h{};
  // This uses the same decoder state as reading rows and ends any read in progress: after it
  // jfif_read_rows returns -1. Ask for properties before jfif_open_read, not between it and
  // jfif_close_read. The kept entry is replaced only after success.
  if (jfif_read_header(f.get(), JfifHeader(h)) != 0) return false;
  k.name = name;
  k.header = h;
  k.valid = true;
  header = h;
  return true;
}

// ---- BMP ----

bool bmp_header(const char* name, BmpHeader& h) {
  File f = open_binary(name);
  return f && bmp_read_header(f.get(), kBmpLittleEndian, h) == 0;
}

// ---- Grids ----

bool is_stack(const char* name) { return vm::StackExists(name) != 0; }

// The first layer of a stack, the name itself otherwise.
std::string grid_layer(const char* name) {
  std::vector<std::string> layers;
  if (is_stack(name) && vm::StackLayers(name, layers) && !layers.empty()) return layers.front();
  return name;
}

// An edit grid is tried first, then a stack, then a single grid, and a failure in one does not
// lead on to the next. Every failure has already given its message, so callers add none. box holds
// the lower x, lower y, upper x and upper y; after -1 neither array may be used.
int grid_box_cell(const char* name, double (&box)[4], double (&cell)[2]) {
  if (editgrid_stub_test(name)) {
    if (editgrid_stub_cellsize(name, cell) != 0) {
      vm::informC("Unable to read edit grid cellsize\n");
      return -1;
    }
    if (editgrid_stub_box(name, box) != 0) {
      vm::informC("Unable to read edit grid box\n");
      return -1;
    }
    return 1;
  }
  if (is_stack(name)) {
    if (vm::StackCellSize(name, cell) != 0) {
      vm::informC("Unable to read Stack cellsize\n");
      return -1;
    }
    if (vm::StackBnd(name, box) != 0) {
      vm::informC("Unable to read Stack box\n");
      return -1;
    }
    return 1;
  }
  if (!absent::cell_layer_exists(name)) {
    vm::informC("Unable to identify Grid\n");
    return -1;
  }
  const int layer = vm::CellLayerOpen(name, false);
  if (layer < 0) {
    vm::informC("Unable to read Grid header\n");
    return -1;
  }
  vm::CellLyrCellSize(layer, cell[0], cell[1]);
  vm::CellLyrBox(layer, box);
  vm::CellLayerClose(layer);
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
  // img_size divides by these values. The layer is already closed, so this exit leaves nothing
  // open.
  if (!(cell[0] > 0) || !(cell[1] > 0)) {
    vm::informC("Unable to read Grid bnd\n");
    return -1;
  }
  return 1;
}

// ---- Raster products ----

// Opens the product of `type`, fills the summary and closes it again.
int product_summary(int type, const char* name, RasterProductSummary& s) {
  const RasterProductHandlers* h = rpf_handler_by_key(type);
  if (!h || !h->open) return -1;
  rpf_summary_reset(s);
  const int r = h->open(name, 1, 0, 0, 0, s);
  // The close hook runs after a failed open as well. The caller works from the summary alone,
  // which is reset beforehand so that nothing from an earlier product remains in it.
  if (h->close) h->close();
  return r < 0 ? -1 : 1;
}

bool is_product(int type) { return type >= 1000 && rpf_handler_by_key(type) != nullptr; }

// Types 1 to 15 and the raster products have properties; 100 and the
// codes between have none.
bool known_type(int type) { return (type >= 1 && type <= 15) || is_product(type); }

// The type's own transform source after the world file; -1 when it has none.
int own_transform(int type, const char* name, double (&t)[6]) {
  switch (type) {
    case 1: return rlc_transform(name, t);
    case 2: return sun_transform(name, t);
    case 5: return svf_transform(name, t);
    case 3: {
      ErdasHeader h;
      if (erdas_header_read(name, h) != 1) return -1;
      const int map = h.map_type();
      // A map type of 0 means no map coordinates; with -1 img_transform falls back to the default
      // placement. It does the same for an unknown type, but after a message.
      if (map == 0) return -1;
      if (!((map >= 1 && map <= 20) || map == 99)) {
        vm::informC("Unknown Erdas World Coordinate System\n");
        return -1;
      }
      const double w[6] = {h.x_cell(), 0, 0, -double(h.y_cell()), h.ul_x(), h.ul_y()};
      std::copy(w, w + 6, t);
      return 1;
    }
    case 4: {
      GrassCellHead c;
      if (grass_check_name(name, c) != 1 || c.proj == 0) return -1;
      // west and north are the outer edges of the region, so the centre of the first cell lies
      // half a cell inside. With west 1000, north 2000 and 10-unit cells the origin is (1005,
      // 1995).
      const double w[6] = {c.ew_res, 0, 0, -c.ns_res, c.west + c.ew_res / 2, c.north - c.ns_res / 2};
      std::copy(w, w + 6, t);
      return 1;
    }
    case 6: {
      double v[8];
      if (lattice_header_read(name, v) != 1) return -1;
      // The header gives the lowest row, while the transform starts at the top one, which lies
      // rows - 1 steps higher: with v[3] = 0, 101 rows and a spacing of 30 the origin is y = 3000.
      const double w[6] = {v[4], 0, 0, -v[5], v[2], v[3] + (v[1] - 1) * v[5]};
      std::copy(w, w + 6, t);
      return 1;
    }
    case 7: return tiff_transform(name, t);
    case 8:
    case 9:
    case 11: {
      StandardHeader h;
      if (stdhdr_read(name, h) != 1 || !h.georeferenced) return -1;
      const double w[6] = {h.x_dim, 0, 0, -h.y_dim, h.ul_x, h.ul_y};
      std::copy(w, w + 6, t);
      return 1;
    }
    case 12: return imagine_transform(name, t) == 1 ? 1 : -1;
    case 13: {
      const int kind = adrg_file_kind(name);
      AdrgGeometry g;
      if (kind == 1 || kind == 4 || adrg_image_geometry(name, g) != 1) return -1;
      const int columns = g.tile_columns * 128, rows = g.tile_rows * 128;
      // The cell sizes below divide by columns - 1 and rows - 1, since the given coordinates
      // belong to the first and last pixel centres. A single column or row would divide by zero.
      if (columns < 2 || rows < 2) return -1;
      double span = g.x1 - g.x0;
      // When x1 lies below x0 the span is carried round: from 640000 to -640000 it is -1280000,
      // and adding 1296000 gives 16000.
      if (span < 0) span += 1296000;
      const double w[6] = {span / (columns - 1), 0, 0, -((g.y0 - g.y1) / (rows - 1)), g.x0, g.y0};
      std::copy(w, w + 6, t);
      return 1;
    }
    default: return -1;
  }
}

// Being a function, it can stand in a comma expression, so that the size, band and depth queries
// can give a message and return -1 in one statement.
void report(const char* text) { vm::informC(text); }

}  // namespace

// Cells have unit size and y grows upwards, so the last row lies at y = 0: with 100 rows the first
// row is at 99.
int img_default_transform(int rows, int /*columns*/, double (&t)[6]) {
  const double w[6] = {1, 0, 0, -1, 0, double(rows) - 1};
  std::copy(w, w + 6, t);
  return 1;
}

// All four corners are transformed, not just two opposite ones, because in a rotated image any of
// them may be the extreme. With the default transform, 5 rows and 10 columns reach from -0.5 to
// 9.5 in x and from -0.5 to 4.5 in y.
int img_extent_of_transform(int rows, int columns, const double (&t)[6], double (&box)[4]) {
  // The outer edges lie half a pixel beyond the outer pixel centres.
  const double i[4] = {-0.5, columns - 0.5, columns - 0.5, -0.5};
  const double j[4] = {-0.5, -0.5, rows - 0.5, rows - 0.5};
  double x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = t[0] * i[k] + t[2] * j[k] + t[4];
    y[k] = t[1] * i[k] + t[3] * j[k] + t[5];
  }
  vm::BOXFND(x, y, 4, box);
  return 1;
}

int img_transform(int type, const char* name, double (&t)[6]) {
  if (!name || !known_type(type)) return -1;
  double w[6];
  // A grid is placed by its own box, before any world file is looked for, and a failure here does
  // not fall back to the default. A box of (0, 0, 100, 50) with cells of 10 puts the first centre
  // at (5, 45).
  if (type == 10) {
    double box[4], cell[2];
    if (grid_box_cell(name, box, cell) != 1) return -1;
    const double g[6] = {cell[0], 0, 0, -cell[1], box[0] + cell[0] / 2, box[3] - cell[1] / 2};
    std::copy(g, g + 6, t);
    return 1;
  }
  // A world file takes precedence over what the image itself says. It is read into w so that a
  // failed attempt leaves t unchanged.
  if (world_read(name, w) == 1) {
    std::copy(w, w + 6, t);
    return 1;
  }
  if (type >= 1000) {
    RasterProductSummary s;
    if (product_summary(type, name, s) == 1) {
      const double g[6] = {s.cell_width, 0, 0, -s.cell_height, s.origin_x, s.origin_y};
      std::copy(g, g + 6, t);
      return 1;
    }
  } else if (own_transform(type, name, w) == 1) {
    std::copy(w, w + 6, t);
    return 1;
  }
  // With no placement found, the default needs the row count, so an image whose size cannot be
  // read fails here.
  int rows = 0, columns = 0;
  if (img_size(type, name, rows, columns) != 1) return -1;
  return img_default_transform(rows, columns, t);
}

int img_size(int type, const char* name, int& rows, int& columns) {
  if (!name || !known_type(type)) return -1;
  auto set = [&](double r, double c) {
    // The range is tested on doubles, before the conversion to int, which is undefined for values
    // that do not fit. NaN fails every comparison and is refused too, and on refusal rows and
    // columns keep their values.
    if (!(r >= 0 && r <= INT32_MAX && c >= 0 && c <= INT32_MAX)) return -1;
    rows = int(r);
    columns = int(c);
    return 1;
  };
  switch (type) {
    case 1: {
      RlcHeader h;
      if (rlc_header_read(name, h) != 1) return report("Unable to read Impell header\n"), -1;
      return set(h.rows, h.columns);
    }
    case 2: {
      SunHeader h;
      if (sun_header_read(name, h) != 1) return report("Unable to read Sun header\n"), -1;
      return set(h.height, h.width);
    }
    case 3: {
      ErdasHeader h;
      if (erdas_header_read(name, h) != 1) return report("Unable to read Erdas header\n"), -1;
      return set(std::trunc(h.rows()), std::trunc(h.columns()));
    }
    case 4: {
      GrassCellHead c;
      if (grass_check_name(name, c) != 1) return report("Unable to read Grass header\n"), -1;
      return set(c.rows, c.cols);
    }
    case 5: {
      std::int16_t v[2];
      if (svf_header_read(name, v) != 1) return report("Unable to read SVF header\n"), -1;
      return set(v[0], v[1]);
    }
    case 6: {
      double v[8];
      if (lattice_header_read(name, v) != 1) return report("Unable to read LATTICE header\n"), -1;
      return set(v[1], v[0]);
    }
    case 7: return tiff_size(name, rows, columns);
    case 8:
    case 9:
    case 11: {
      StandardHeader h;
      if (stdhdr_read(name, h) != 1) return report("Unable to read Standard header\n"), -1;
      return set(h.rows, h.columns);
    }
    case 10: {
      double box[4], cell[2];
      if (grid_box_cell(name, box, cell) != 1) return -1;
      // Adding a half before truncating rounds to the nearest whole cell, so a quotient of 99.9999
      // gives 100 and not 99.
      return set(std::trunc((box[3] - box[1]) / cell[1] + 0.5), std::trunc((box[2] - box[0]) / cell[0] + 0.5));
    }
    // The hook answers 0, so type 12 has no size here, and img_transform can succeed for it only
    // through a world file.
    case 12: return imagine_size(name, &rows, &columns) == 1 ? 1 : -1;
    case 13: {
      AdrgGeometry g;
      if (adrg_image_geometry(name, g) != 1) return -1;
      // The product is formed in double so that a large tile count reaches the range test in set
      // instead of overflowing an int.
      return set(double(g.tile_rows) * 128, double(g.tile_columns) * 128);
    }
    case 14: {
      BmpHeader h;
      if (!bmp_header(name, h)) return -1;
      return set(h.height, h.width);
    }
    case 15: {
      std::array<std::int32_t, 6> h{};
      if (!jfif_header(name, h)) return -1;
      // The JPEG header has the width first and the height second, so the two are swapped for set.
      return set(h[1], h[0]);
    }
    default: {
      RasterProductSummary s;
      if (product_summary(type, name, s) != 1) return -1;
      return set(s.rows, s.columns);
    }
  }
}

int img_bands(int type, const char* name, int& bands) {
  if (!name || !known_type(type)) return -1;
  switch (type) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6: bands = 1; return 1;
    case 3: {
      ErdasHeader h;
      if (erdas_header_read(name, h) != 1) return report("Unable to read Erdas header\n"), -1;
      bands = h.bands();
      return 1;
    }
    case 7: {
      Tiff t;
      if (!tiff_open(name, t)) return -1;
      std::uint32_t v = 1;
      tiff_scalar(t, 277, v);
      bands = int(std::min<std::uint32_t>(v, INT32_MAX));
      return 1;
    }
    case 8:
    case 9:
    case 11: {
      StandardHeader h;
      if (stdhdr_read(name, h) != 1) return report("Unable to read Standard header\n"), -1;
      bands = h.bands;
      return 1;
    }
    case 10: {
      if (!is_stack(name)) {
        bands = 1;
        return 1;
      }
      const int n = vm::StackNumLyr(name);
      if (n < 0) return -1;
      bands = n;
      return 1;
    }
    case 12: return imagine_bands(name, &bands) == 1 ? 1 : -1;
    case 13: bands = 3; return 1;
    case 14: {
      BmpHeader h;
      if (!bmp_header(name, h)) return -1;
      bands = h.planes;
      return 1;
    }
    case 15: {
      std::array<std::int32_t, 6> h{};
      if (!jfif_header(name, h)) return -1;
      bands = h[2];
      return 1;
    }
    default: {
      RasterProductSummary s;
      if (product_summary(type, name, s) != 1) return -1;
      bands = s.bands;
      return 1;
    }
  }
}

int img_depth(int type, const char* name, int& bits) {
  if (!name || !known_type(type)) return -1;
  switch (type) {
    case 1: bits = 1; return 1;
    case 2: {
      SunHeader h;
      if (sun_header_read(name, h) != 1) return report("Unable to read Sun header\n"), -1;
      bits = h.depth;
      return 1;
    }
    case 3: {
      ErdasHeader h;
      if (erdas_header_read(name, h) != 1) return report("Unable to read Erdas header\n"), -1;
      static constexpr int kBits[3] = {8, 4, 16};
      // The pack type comes from the file and indexes kBits, so it must be 0, 1 or 2.
      if (h.pack_type() < 0 || h.pack_type() > 2) return -1;
      bits = kBits[h.pack_type()];
      return 1;
    }
    case 4: {
      GrassCellHead c;
      if (grass_header(name, c) != 1) return -1;
      bits = (c.format + 1) * 8;
      return 1;
    }
    case 5: bits = 16; return 1;
    case 6: bits = 32; return 1;
    case 7: {
      Tiff t;
      if (!tiff_open(name, t)) return -1;
      std::vector<double> v;
      // An absent tag means one bit per sample, the TIFF default. It is tested apart from the read
      // so that a tag that is present but unreadable is a failure and not 1 bit.
      if (!tiff_entry(t, 258)) {
        bits = 1;
        return 1;
      }
      if (!tiff_numbers(t, 258, v, 3) || v.empty()) return -1;
      if (tiff_entry(t, 258)->count == 1) {
        // A count of bits that is no whole number of a sample's size is damage.
        if (!(v[0] >= 0 && v[0] <= 65535)) return -1;
        bits = int(v[0]);
        return 1;
      }
      // Several values are accepted only as 8, 8, 8. At most three were asked for, so a longer tag
      // is judged by its first three; a tag with two values fails.
      if (v.size() == 3 && v[0] == 8 && v[1] == 8 && v[2] == 8) {
        bits = 8;
        return 1;
      }
      return -1;
    }
    case 8:
    case 9:
    case 11: {
      StandardHeader h;
      if (stdhdr_read(name, h) != 1) return report("Unable to read Standard header\n"), -1;
      bits = h.bits;
      return 1;
    }
    case 10: {
      // 8 bits when every cell of the (first) layer fits a byte, else 32.
      const int layer = vm::CellLayerOpen(grid_layer(name), false);
      // This is also the answer when the layer cannot be opened. It becomes 8 only if the layer
      // allows 8-bit access and the switch to it succeeds.
      bits = 32;
      if (layer > 0) {
        if (vm::CellLyr8BitAccessOK(layer) == 1 && vm::CellLyrSetAccessDepth(layer, 8) == 1) bits = 8;
        vm::CellLayerClose(layer);
      }
      return 1;
    }
    case 12: return imagine_depth(name, &bits) == 1 ? 1 : -1;
    case 13: bits = 8; return 1;
    case 14: {
      BmpHeader h;
      if (!bmp_header(name, h)) return -1;
      bits = h.bits;
      return 1;
    }
    case 15: {
      std::array<std::int32_t, 6> h{};
      if (!jfif_header(name, h)) return -1;
      bits = h[3];
      return 1;
    }
    default: {
      RasterProductSummary s;
      if (product_summary(type, name, s) != 1) return -1;
      bits = s.bits;
      return 1;
    }
  }
}

int img_statistics(int type, const char* name, float (&stats)[4]) {
  if (!name || !known_type(type)) return -1;
  switch (type) {
    case 3: {
      double s[4];
      if (erdas_sta_read(name, s) != 1) return 0;
      for (int i = 0; i < 4; ++i) stats[i] = float(s[i]);
      return 1;
    }
    case 8:
    case 9:
    case 11: {
      BandStatistics s;
      // Only index 1 of the per-band arrays is used, and only if it is marked present; otherwise
      // the answer is 0, no statistics.
      if (stdstx_read(name, s) != 1 || !s.present[1]) return 0;
      const float v[4] = {s.minimum[1], s.maximum[1], s.mean[1], s.deviation[1]};
      std::copy(v, v + 4, stats);
      return 1;
    }
    case 10: {
      double s[4];
      if (vm::StaGet(grid_layer(name), s) != 0) return -1;
      for (int i = 0; i < 4; ++i) stats[i] = float(s[i]);
      return 1;
    }
    default: return 0;
  }
}

int img_compression(int type, const char* name, std::string& text) {
  if (!name || !known_type(type)) return -1;
  auto yes = [&text](const char* method) {
    text = method;
    return 1;
  };
  switch (type) {
    case 1: return yes("RUN LENGTH");
    case 2: {
      SunHeader h;
      if (sun_header_read(name, h) != 1) return -1;
      if (h.type == 0 || h.type == 1) return 0;
      return h.type == 2 ? yes("RUN LENGTH") : -1;
    }
    case 4: {
      GrassCellHead c;
      std::string map, mapset, cell;
      if (grass_header(name, c, &map, &mapset) != 1) return -1;
      int flag = c.compressed;
      // After a reclass the bytes are read from the underlying map's cell file. A file that is
      // missing, shorter than three bytes or without the mark sets the flag to 0; with the mark it
      // stays -1 and is reported as the older compression.
      if (flag == -1) {
        // Maps of before 3.0 mark a compressed cell file by its first bytes.
        unsigned char b[3] = {0, 0, 0};
        File f;
        if (grass_file_path("cell", map, mapset, cell) == 0) f = open_binary(cell.c_str());
        if (!f || std::fread(b, 1, 3, f.get()) != 3 || !(b[0] == 0xFB && b[1] == 0xFF && b[2] == 0xFB)) flag = 0;
      }
      if (flag == 0) return 0;
      if (flag == 1) return yes("3.0 COMPRESSED");
      return flag == -1 ? yes("PRE 3.0 COMPRESSED") : -1;
    }
    case 7: {
      Tiff t;
      if (!tiff_open(name, t)) return -1;
      std::uint32_t c = 1, options = 0;
      tiff_scalar(t, 259, c);
      switch (c) {
        case 1: return 0;
        case 2: return yes("TIFF-2");
        case 3: return yes("TIFF-3");
        case 4:
          if (tiff_scalar(t, 293, options) && (options & 2)) return 0;
          return yes("TIFF-4");
        case 5: return yes("TIFF-5");
        case 32773: return yes("Pack-Bits");
        default: return -1;
      }
    }
    // The cell layers of this grid library are stored without compression.
    case 10: return 0;
    case 14: {
      BmpHeader h;
      if (!bmp_header(name, h)) return -1;
      // This is the only answer of 0 that also clears text; for the other types text keeps its old
      // content unless 1 is returned.
      if (h.compression == 0) {
        text.clear();
        return 0;
      }
      if (h.compression == 1 && h.bits == 8) return yes("Run-Length Encoding 8-bits");
      if (h.compression == 2 && h.bits == 4) return yes("Run-Length Encoding 4-bits");
      return -1;
    }
    case 15: {
      std::array<std::int32_t, 6> h{};
      if (!jfif_header(name, h)) return -1;
      return yes("JPEG compression");
    }
    case 3:
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    // Of the raster products only 1000 is known to be uncompressed; the others reach the default
    // and give -1.
    case 1000: return 0;
    default: return -1;
  }
}

int img_has_colormap(int type, const char* name) {
  if (!name || !known_type(type)) return -1;
  switch (type) {
    case 1:
    case 6:
    case 10:
    case 12:
    case 13: return 0;
    case 15: {
      std::array<std::int32_t, 6> h{};
      // A JPEG has no colour map, but the header is still read so that an unreadable file gives -1
      // and not 0.
      return jfif_header(name, h) ? 0 : -1;
    }
    case 2: {
      SunHeader h;
      if (sun_header_read(name, h) != 1) return -1;
      return h.maptype == 0 ? 0 : h.maptype == 1 ? 1 : -1;
    }
    case 3: return erdas_trailer_colours(name) == 1 ? 1 : 0;
    case 4: {
      GrassCellHead c;
      std::string map, mapset;
      if (grass_header(name, c, &map, &mapset) != 1) return -1;
      GrassColors colours;
      const int r = grass_read_colr(map, mapset, colours);
      // The colours are freed whatever the read returned, and the result of that read is passed on
      // unchanged.
      grass_colr_free(colours);
      return r;
    }
    case 5: return 1;
    case 7: {
      Tiff t;
      if (!tiff_open(name, t)) return -1;
      const TiffEntry* e = tiff_entry(t, 320);
      // A TIFF colour map holds its reds, greens and blues in one tag, so fewer than three values
      // cannot make a single colour.
      return e && e->count >= 3 ? 1 : 0;
    }
    case 8:
    case 9:
    case 11: {
      ColourTable table;
      int smallest = 0, largest = 0;
      return stdclr_read_name(name, table, smallest, largest) > 0 ? 1 : 0;
    }
    case 14: {
      BmpHeader h;
      if (!bmp_header(name, h)) return -1;
      return h.planes == 3 ? 0 : h.planes == 1 ? 1 : -1;
    }
    case 1000: {
      RasterProductSummary s;
      if (product_summary(type, name, s) != 1) return -1;
      return s.colour_count != 0 ? 1 : 0;
    }
    default: return -1;
  }
}

// The answer 0 covers both another compression and a file that cannot be read.
int tiff_is_lzw(const char* name) {
  Tiff t;
  std::uint32_t c = 0;
  return tiff_open(name, t) && tiff_scalar(t, 259, c) && c == 5 ? 1 : 0;
}

namespace {
// The name of a fixed-width entry, or nothing when its length is over 128.
bool entry_name(vm::CFStr name, int length, std::string& out) {
  if (length > 128) return false;
  // The length is held between 0 and the characters that are there: 20 for a name of 12 takes 12,
  // and a negative length gives an empty name. Trailing blanks within the length are kept.
  out.assign(name.p, std::size_t(std::clamp(length, 0, name.n)));
  return true;
}
}  // namespace

void IMAGE_TRANSFORM_F(const int& type, vm::CFStr name, const int& length, double (&transform)[6], int& status) {
  std::string n;
  // The query is not run when the name is refused, so the outputs count only with status 0. Any
  // result other than 1 becomes -1.
  status = entry_name(name, length, n) && img_transform(type, n.c_str(), transform) == 1 ? 0 : -1;
}

void IMAGE_SIZE_F(const int& type, vm::CFStr name, const int& length, int& rows, int& columns, int& status) {
  std::string n;
  status = entry_name(name, length, n) && img_size(type, n.c_str(), rows, columns) == 1 ? 0 : -1;
}

void IMAGE_BANDS_F(const int& type, vm::CFStr name, const int& length, int& bands, int& status) {
  std::string n;
  status = entry_name(name, length, n) && img_bands(type, n.c_str(), bands) == 1 ? 0 : -1;
}

}  // namespace vok
