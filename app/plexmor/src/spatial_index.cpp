// Spatial index files of the primitives of a VPF coverage: the primitives'
// boxes binned into a binary tree of cells over the coverage's extent.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "export_common.hpp"
#include "feature_export.hpp"
#include "primitive_defs.hpp"
#include "spatial_index.hpp"
#include "plexmor/spatial_index_search.hpp"
#include "vmbase/cforms.hpp"
#include "vpf/vpf_util.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "voklib/binsys.hpp"
#include "vpf/vpf_names.hpp"

namespace plx {
namespace {

using box = primitive_box;

// Lets file_ptr close its file on each early return; bin_index::write releases the pointer when it
// needs the result of fclose.
struct file_closer {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Bytes go out lowest first, so the file is the same whatever the byte order of the machine.
// Failed writes are not reported here: bin_index::write asks the stream for its error state at the
// end.
void put_le32(std::FILE* f, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void put_le_float(std::FILE* f, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  put_le32(f, u);
}

// The points of a coordinate column as doubles.
std::vector<double> points(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int col) {
  // The result is a flat list x, y, x, y. A third coordinate is stepped over but not returned: a
  // 'Z' tuple takes 12 bytes, of which the first 8 are read.
  std::vector<double> out;
  const char type = t.header[static_cast<std::size_t>(col)].type;
  const vpf::row_field& f = (*row)[static_cast<std::size_t>(col)];
  const int dims = type == 'Z' || type == 'Y' ? 3 : 2;
  const int width = type == 'B' || type == 'Y' ? 8 : 4;
  if (type != 'B' && type != 'C' && type != 'Y' && type != 'Z') return out;
  const std::size_t step = static_cast<std::size_t>(dims * width);
  // A tuple cut off at the end of the value is ignored. The bytes are copied with memcpy because
  // they need not be aligned for a float or double.
  for (std::size_t at = 0; at + step <= f.value.size(); at += step) {
    for (int d = 0; d < 2; ++d) {
      if (width == 8) {
        double v;
        std::memcpy(&v, f.value.data() + at + static_cast<std::size_t>(d * 8), 8);
        out.push_back(v);
      } else {
        float v;
        std::memcpy(&v, f.value.data() + at + static_cast<std::size_t>(d * 4), 4);
        out.push_back(v);
      }
    }
  }
  return out;
}

}  // namespace

// The box of one row of a table of boxes: edge and face rectangles (class
// 1), text shapes and node points (class 3).
box next_primitive_box(const vpf::vpf_table_rec& t, const vpf::vpf_row* row, int cls, const int (&cols)[4], int coord) {
  box b;
  if (cls == 1 || cls == 2) {
    // With a needed column missing the box is returned as it was constructed, without a point
    // added.
    if (cols[0] < 0 || cols[1] < 0 || cols[2] < 0 || cols[3] < 0) return b;
    b.xmin = vpf::table_element_as_double(cols[0], row, t, 0);
    b.ymin = vpf::table_element_as_double(cols[1], row, t, 0);
    b.xmax = vpf::table_element_as_double(cols[2], row, t, 0);
    b.ymax = vpf::table_element_as_double(cols[3], row, t, 0);
    return b;
  }
  if (coord < 0) return b;
  const std::vector<double> p = points(t, row, coord);
  for (std::size_t i = 0; i + 1 < p.size(); i += 2) b.add(p[i], p[i + 1]);
  return b;
}

box coverage_extent(const std::string& dir) {
  // The extent is the union over the texts, the entity nodes and the edge rectangles. A table that
  // does not exist is passed over, but one that cannot be opened or read gives a fresh box instead
  // of a partial extent, which callers detect with unset().
  box e;
  for (const char* name : {"txt", "end", "ebr"}) {
    const std::string path = xp::joined(dir, name);
    if (!vpf::vpfexist(path)) continue;
    vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
    if (!t.fp) return {};
    const bool mbr = std::strcmp(name, "ebr") == 0;
    int cols[4] = {-1, -1, -1, -1};
    int coord = -1;
    if (mbr) {
      const char* n[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
      bool missing = false;
      for (int i = 0; i < 4; ++i) {
        cols[i] = vpf::find_column(n[i], t);
        if (cols[i] < 0) {
          xp::inform((std::string(" Invalid ebr, no ") + n[i] + " column.").c_str());
          missing = true;
        }
      }
      // The test waits until the loop has ended, so each missing column gets its own message.
      if (missing) return {};
    } else {
      coord = vpf::find_column(std::strcmp(name, "txt") == 0 ? "SHAPE_LINE" : "COORDINATE", t);
      if (coord < 0) {
        vm::informC(std::strcmp(name, "txt") == 0 ? " Invalid txt, no SHAPE_LINE column."
                                                  : " Invalid end, no COORDINATE column.");
        return {};
      }
    }
    // Rows are numbered from 1, and the last one is nrows itself.
    for (std::int32_t r = 1; r <= t.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, t);
      if (!row) {
        xp::inform(" Error reading row from %1%", path);
        return {};
      }
      e.add(next_primitive_box(t, row.get(), mbr ? 1 : 3, cols, coord));
    }
  }
  return e;
}

// Without a tile name this is the extent of the whole coverage. Otherwise the tile's row in
// tileref.aft leads to a face, and that face's rectangle in fbr is the answer. The box stays as
// constructed when a table, a column, the tile or the face row is not found.
box tile_extent(const std::string& vpf_coverage, std::string tile) {
  if (tile.empty()) return coverage_extent(vpf_coverage);
  tile = xp::rtrim(tile);
  char lib[300] = {};
  vm::edirC(vpf_coverage.c_str(), lib);
  const std::string ref = xp::joined(xp::joined(lib, "tileref"), "tileref.aft"),
                    fbrp = xp::joined(xp::joined(lib, "tileref"), "fbr");
  vpf::table_handle aft = vpf::vpf_open_table(ref, vpf::DISK, "rb", "");
  vpf::table_handle fbr = vpf::vpf_open_table(fbrp, vpf::DISK, "rb", "");
  box e;
  if (!aft.fp || !fbr.fp) return e;
  const int c_name = vpf::find_column("TILE_NAME", aft), c_face = vpf::find_column("FAC_ID", aft);
  const char* n[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
  int cols[4];
  bool missing = c_name < 0;
  if (c_name < 0) vm::informC(" tile_extent::Invalid tileref.aft, no TILE_NAME column");
  for (int i = 0; i < 4; ++i) {
    cols[i] = vpf::find_column(n[i], fbr);
    if (cols[i] < 0) {
      xp::inform((std::string(" tile_extent::Invalid fbr, no ") + n[i] + " column").c_str());
      missing = true;
    }
  }
  if (!missing)
    for (std::int32_t r = c_face < 0 ? 2 : 1; r <= aft.nrows; ++r) {
      vpf::row_type row = vpf::read_row_at(r, aft);
      if (!row) break;
      const auto& v = (*row)[static_cast<std::size_t>(c_name)].value;
      // The stored name may be filled up with null bytes or blanks; both are taken off before it
      // is compared with the tile name, itself trimmed above.
      std::string name(v.begin(), v.end());
      while (!name.empty() && name.back() == '\0') name.pop_back();
      if (!xp::iequal(xp::rtrim(name), tile)) continue;
      const std::int32_t face = c_face < 0 ? r : vpf::table_element_as_int(c_face, row.get(), aft, 0);
      vpf::row_type fr = vpf::read_row_at(face, fbr);
      if (fr)
        e = {vpf::table_element_as_double(cols[0], fr.get(), fbr, 0),
             vpf::table_element_as_double(cols[1], fr.get(), fbr, 0),
             vpf::table_element_as_double(cols[2], fr.get(), fbr, 0),
             vpf::table_element_as_double(cols[3], fr.get(), fbr, 0)};
      // The first row with the tile's name settles the search, whether or not its face could be
      // read.
      break;
    }
  return e;
}

// Gives the depth of the cell tree, from 10 to 17, one more for each doubling of the primitives.
// Up to 8192 primitives give 10, 8193 give 11, and more than 524288 give 17.
int bin_levels(std::int32_t primitives) {
  int levels = 17;
  std::int64_t threshold = 524288;
  while (levels > 10 && primitives <= threshold) {
    threshold /= 2;
    --levels;
  }
  return levels;
}

// counts_ has a slot for each cell number below 2 to the power of levels_; cells start at 1, so
// slot 0 stays unused. The sizes and tmpfile_errno_ depend on levels_ and tmp_, so those two must
// be declared earlier in the class. The errno of tmpfile is kept because write reports it much
// later.
bin_index::bin_index(std::int32_t primitives, double xmin, double ymin, double xmax, double ymax)
    : levels_(bin_levels(primitives)),
      counts_(static_cast<std::size_t>(1) << levels_, 0),
      tmp_(std::tmpfile()),
      tmpfile_errno_(tmp_ ? 0 : errno),
      xmin_(static_cast<float>(xmin)),
      ymin_(static_cast<float>(ymin)),
      extent_{static_cast<float>(xmin), static_cast<float>(ymin), static_cast<float>(xmax), static_cast<float>(ymax)} {
  // The scale maps the extent to 0..255: a width of 10 gives 25.5 steps per unit. An extent
  // without width takes 255, which avoids a division by zero.
  xscale_ = xmax == xmin ? 255.0f : static_cast<float>(255.0 / (xmax - xmin));
  yscale_ = ymax == ymin ? 255.0f : static_cast<float>(255.0 / (ymax - ymin));
}

bin_index::~bin_index() {
  // A file from tmpfile is removed by closing it, so the scratch records go with the object.
  if (tmp_) std::fclose(tmp_);
}

// Puts a box into the deepest cell reached by halving the extent, x and y in turn, until the box
// crosses a middle, and returns that cell's number. With a scale of 1 and 10 levels, the box 10,10
// to 20,20 becomes 10,10,21,21. It goes to the lower half six times (cells 3, 7, 15, 31, 63, 127)
// and stops there, as x from 10 to 21 crosses the middle 16.
std::int32_t bin_index::add(double xmin, double ymin, double xmax, double ymax, std::int32_t id) {
  // Boxes beyond the extent (a tile's coverage may reach past its tile)
  // are held to the byte range on both sides.
  auto clamp = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); };
  const int x1 = clamp((xmin - xmin_) * xscale_), y1 = clamp((ymin - ymin_) * yscale_);
  // Conversion to int cuts the fraction off, so the upper bounds get 1 more: the byte box must not
  // be smaller than the real one.
  const int x2 = clamp((xmax - xmin_) * xscale_ + 1), y2 = clamp((ymax - ymin_) * yscale_ + 1);
  int lo[2] = {0, 0}, hi[2] = {256, 256};
  const int blo[2] = {x1, y1}, bhi[2] = {x2, y2};
  std::int32_t cell = 1;
  // At most levels_ - 1 steps are taken, which keeps the cell inside counts_: with 10 levels the
  // highest number is 1023.
  for (int depth = 0; depth <= levels_ - 2; ++depth) {
    const int a = depth % 2;
    const int mid = (lo[a] + hi[a]) / 2;
    // The upper half is the even child 2c, the lower half the odd child 2c + 1. Both order_bins
    // and the search build on this numbering.
    if (blo[a] > mid) {
      lo[a] = mid;
      cell *= 2;
    } else if (bhi[a] > mid) {
      break;
    } else {
      hi[a] = mid;
      cell = 2 * cell + 1;
    }
  }
  ++counts_[static_cast<std::size_t>(cell)];
  ++count_;
  // The record keeps the cell it was first given. Its final place is known only once write has
  // folded and ordered the cells.
  const bin_record r{cell,
                     static_cast<unsigned char>(x1),
                     static_cast<unsigned char>(y1),
                     static_cast<unsigned char>(x2),
                     static_cast<unsigned char>(y2),
                     id};
  if (tmp_) std::fwrite(&r, sizeof r, 1, tmp_);
  return cell;
}

// Moves small counts from two sibling cells up into their parent, so that few records do not
// spread over many cells. A parent with 3 and children with 2 and 1 ends with 6 and empty
// children; an empty parent over 5 and 4 exceeds the limit of 8 and becomes -1. The mark -1 means
// a cell without records that has filled cells below it.
void fold_bins(std::vector<std::int32_t>& counts, int levels) {
  const std::size_t slots = counts.size();
  // Reads the mark -1, and a cell past the end, as no records.
  auto cnt = [&](std::size_t c) { return c < slots ? std::max(counts[c], 0) : 0; };
  // The deepest parents come first, so counts that have moved up one level can move up again at
  // the next.
  for (int depth = levels - 2; depth >= 0; --depth) {
    for (std::size_t n = static_cast<std::size_t>(1) << depth; n < (static_cast<std::size_t>(1) << (depth + 1)); ++n) {
      const std::size_t c = 2 * n;
      if (c + 1 >= slots) continue;
      const int s = cnt(c) + cnt(c + 1);
      bool grand = false;
      // The grandchildren are the cells 4n to 4n + 3. While one of them is filled or marked, the
      // children must stay, since folding would leave an emptied cell above filled ones.
      for (std::size_t g = 2 * c; g <= 2 * c + 3 && g < slots; ++g) grand = grand || counts[g] != 0;
      if (counts[n] == 0) {
        // The mark passes upward, so a plain 0 means that the whole subtree is empty. order_bins
        // needs this for giving folded records their parent's key.
        if (counts[c] == -1 || counts[c + 1] == -1 || s > 8) {
          counts[n] = -1;
          continue;
        }
        if (s == 0) continue;
        if (grand) {
          counts[n] = -1;
          continue;
        }
      } else if (counts[n] >= 8) {
        continue;
      }
      if (cnt(n) + s <= 8 && !grand) {
        counts[n] = cnt(n) + s;
        counts[c] = counts[c + 1] = 0;
      }
    }
  }
}

std::vector<std::int32_t> order_bins(const std::vector<std::int32_t>& counts, int levels) {
  // Pre-order from cell 1, descending only from cells above the last level;
  // every cell records the last key handed out so far, so the records of
  // folded children take their parent's key.
  std::vector<std::int32_t> key(counts.size(), 0);
  if (counts.size() < 2) return key;
  std::int32_t counter = 1, last = 1;
  std::vector<std::size_t> stack = {1};
  // Cells from this number on form the last level and have no children.
  const std::size_t limit = static_cast<std::size_t>(1) << (levels - 1);
  while (!stack.empty()) {
    const std::size_t c = stack.back();
    stack.pop_back();
    if (const int k = std::max(counts[c], 0); k > 0) {
      // The first filled cell gets key 2. A cell of 250 records takes two further numbers, (250 -
      // 1) / 100, so after key 2 the next filled cell gets 5.
      last = ++counter;
      if (k > 100) counter += (k - 1) / 100;
    }
    key[c] = last;
    if (c < limit)
      for (std::size_t ch : {2 * c + 1, 2 * c})
        if (ch < counts.size()) stack.push_back(ch);
  }
  return key;
}

// The primitive records of the scratch file, each under its cell's key,
// sorted by key and primitive id and written as 8-byte records: false when
// the scratch file does not give back every record it was given.
bool recsrt(std::FILE* tmp, const std::vector<std::int32_t>& key, std::int32_t count, std::FILE* out) {
  std::vector<bin_record> recs;
  if (tmp) {
    // The stream was last written to; C requires a repositioning or a flush before it is read.
    std::rewind(tmp);
    bin_record r;
    while (std::fread(&r, sizeof r, 1, tmp) == 1) {
      // The key takes the place of the cell number. Records of a folded child and of its parent
      // now sort together, which the offsets computed in write rely on.
      r.cell = r.cell >= 1 && static_cast<std::size_t>(r.cell) < key.size() ? key[static_cast<std::size_t>(r.cell)] : 0;
      recs.push_back(r);
    }
  }
  // count_ rises with each box added, even if its scratch record failed, so a lost record shows up
  // as a difference here.
  if (recs.size() != static_cast<std::size_t>(count)) return false;
  shellsort(std::span<bin_record>(recs),
            [](const bin_record& a, const bin_record& b) { return a.cell != b.cell ? a.cell < b.cell : a.id < b.id; });
  for (const bin_record& r : recs) {
    // Neither cell nor key is written: the directory's offset and count tell which records belong
    // to a cell.
    const unsigned char b[4] = {r.x1, r.y1, r.x2, r.y2};
    std::fwrite(b, 1, 4, out);
    put_le32(out, static_cast<std::uint32_t>(r.id));
  }
  return true;
}

// Writes the header, then an offset and a count for each cell, then the sorted records. Returns
// the highest filled cell number, 0 for an index without boxes, or -1 after reporting a failure.
// Boxes must all be added before the call, because folding changes counts_ in place.
std::int32_t bin_index::write(const std::string& path) {
  fold_bins(counts_, levels_);
  std::int32_t ncells = 0;
  // The directory ends at the highest filled cell, which is found after folding, as folding can
  // empty the cells at the end.
  for (std::size_t c = counts_.size(); c-- > 1;)
    if (counts_[c] > 0) {
      ncells = static_cast<std::int32_t>(c);
      break;
    }
  const std::size_t n = static_cast<std::size_t>(ncells);
  const std::vector<std::int32_t> key = order_bins(counts_, levels_);
  // Every box added went through the scratch file: one that could not be
  // written there would be missing from the index.
  if (!tmp_ || std::fflush(tmp_) != 0 || std::ferror(tmp_)) {
    vpf::report_unwritten("spatial index", path, tmp_ ? errno : tmpfile_errno_);
    return -1;
  }
  errno = 0;
  file_ptr out(vpf::vpf_fopen(path, "w+b"));
  if (!out) {
    vpf::report_unwritten("spatial index", path, errno);
    return -1;
  }
  // The header takes 24 bytes: the number of primitives, four floats of extent and the number of
  // cells. spatial_index_search reads the same layout.
  put_le32(out.get(), static_cast<std::uint32_t>(count_));
  for (float v : extent_) put_le_float(out.get(), v);
  put_le32(out.get(), static_cast<std::uint32_t>(ncells));
  // Offsets in key order.
  std::vector<std::size_t> order;
  for (std::size_t c = 1; c <= n; ++c) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Cells without records get 0 and come first; the loop below passes over them.
    const std::int32_t ka = counts_[a] > 0 ? key[a] : 0, kb = counts_[b] > 0 ? key[b] : 0;
    return ka < kb;
  });
  // Offsets count bytes from the start of the record area. If the first two cells in key order
  // hold 3 and 2 records, they get 0 and 24.
  std::vector<std::int32_t> offset(n + 1, 0);
  std::int32_t at = 0;
  for (std::size_t c : order) {
    const int k = std::max(counts_[c], 0);
    if (k == 0) continue;
    offset[c] = at;
    at += 8 * k;
  }
  // The directory runs by cell number while the records run by key, so a reader can look a cell up
  // directly. The mark -1 goes out as 0.
  for (std::size_t c = 1; c <= n; ++c) {
    put_le32(out.get(), static_cast<std::uint32_t>(offset[c]));
    put_le32(out.get(), static_cast<std::uint32_t>(std::max(counts_[c], 0)));
  }
  if (!recsrt(tmp_, key, count_, out.get())) {
    vpf::report_unwritten("spatial index", path, std::ferror(tmp_) ? errno : 0);
    return -1;
  }
  errno = 0;
  // Here the failures of the many small writes above come to light, since none of them is tested
  // where it happens.
  bool ok = std::fflush(out.get()) == 0 && !std::ferror(out.get());
  // Kept before fclose, which may change errno.
  const int why = errno;
  // release hands the file over, so that file_ptr does not close it a second time. The close
  // stands before ok in the condition and so runs even after an earlier failure.
  ok = std::fclose(out.release()) == 0 && ok;
  if (!ok) {
    vpf::report_unwritten("spatial index", path, why != 0 ? why : errno);
    return -1;
  }
  return ncells;
}

bool primitives_extent(const std::string& dir, std::array<double, 4>& out) {
  const box e = coverage_extent(dir);
  // out is left untouched when there is no extent.
  if (e.unset()) return false;
  out = {e.xmin, e.ymin, e.xmax, e.ymax};
  return true;
}

std::unique_ptr<bin_index> init_bin_index(std::int32_t primitives, double xmin, double ymin, double xmax, double ymax) {
  return std::make_unique<bin_index>(primitives, xmin, ymin, xmax, ymax);
}

std::int32_t bin_add(bin_index& bins, double xmin, double ymin, double xmax, double ymax, std::int32_t id) {
  return bins.add(xmin, ymin, xmax, ymax, id);
}

std::int32_t bin_write(bin_index& bins, int cls, std::string_view directory) {
  // The empty first name lets the class numbers 1 to 5 serve as the index.
  static const char* const kFiles[] = {"", "esi", "fsi", "tsi", "nsi", "csi"};
  if (cls < 1 || cls > 5) {
    xp::inform_n(" bin_write::Invalid VPF primitive class <%1%>.", cls);
    return 0;
  }
  return bins.write(xp::joined(std::string(directory), kFiles[cls]));
}

void free_bin_state(std::unique_ptr<bin_index>& bins) { bins.reset(); }

std::int32_t table_row_count(const std::string& path) {
  // -1 stands for a table that is missing or cannot be opened, apart from 0 for one without rows.
  if (!vpf::vpfexist(path)) return -1;
  vpf::table_handle t = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  return t.fp ? t.nrows : -1;
}

// Makes the index file of one primitive class: 1 edges, 2 faces, 3 texts, 4 entity nodes, 5
// connected nodes. It finds the extent, bins the box of each row and writes the result. Returns 0
// on failure and a positive number otherwise.
int create_spatial_index(std::string_view vpf_coverage, std::string_view tile, int cls) {
  static const char* const kTables[] = {"", "edg", "fac", "txt", "end", "cnd"};
  static const char* const kBoxes[] = {"", "ebr", "fbr", "txt", "end", "cnd"};
  static const char* const kFiles[] = {"", "esi", "fsi", "tsi", "nsi", "csi"};
  if (cls < 1 || cls > 5) {
    xp::inform_n(" create_spatial_index::Invalid primitive class <%1%>", cls);
    return 0;
  }
  const std::string dir = xp::prim_dir(vpf_coverage, tile);
  const std::string index = xp::joined(dir, kFiles[cls]), table = xp::joined(dir, kTables[cls]);
  // An index already there is kept as it is and counts as success.
  if (vpf::vpfexist(index)) return 1;
  if (!vpf::vpfexist(table)) {
    xp::inform(" Can not create <%1%>.", kFiles[cls]);
    xp::inform(" VPF primitive <%1%> does not exist.", table);
    return 0;
  }
  xp::inform(" Creating %1%...", kFiles[cls]);
  const box e = tile_extent(std::string(vpf_coverage), std::string(tile));
  if (e.unset()) {
    vm::informC(" Error reading coverage/tile extent.");
    return 0;
  }
  // Edges and faces take their boxes from the separate rectangle tables ebr and fbr; for the other
  // classes the primitive table itself holds the coordinates.
  const std::string boxes = xp::joined(dir, kBoxes[cls]);
  vpf::table_handle t = vpf::vpf_open_table(boxes, vpf::DISK, "rb", "");
  if (!t.fp) {
    xp::inform(" create_spatial_index::Error opening %1%.", boxes);
    return 0;
  }
  const bool mbr = cls == 1 || cls == 2;
  int cols[4] = {-1, -1, -1, -1};
  int coord = -1;
  if (mbr) {
    const char* n[] = {"XMIN", "YMIN", "XMAX", "YMAX"};
    for (int i = 0; i < 4; ++i) {
      cols[i] = vpf::find_column(n[i], t);
      if (cols[i] < 0) xp::inform((std::string("Invalid bouding rectangle table, no ") + n[i] + " column.").c_str());
    }
  } else {
    coord = vpf::find_column(cls == 3 ? "SHAPE_LINE" : "COORDINATE", t);
    if (coord < 0)
      vm::informC(cls == 3 ? "Invalid txt table, no SHAPE_LINE column."
                           : "Invalid entity/connected_node table, no COORDINATE column.");
  }
  std::unique_ptr<bin_index> bins = init_bin_index(t.nrows - (cls == 2 ? 1 : 0), e.xmin, e.ymin, e.xmax, e.ymax);
  for (std::int32_t i = 1; i <= t.nrows; ++i) {
    vpf::row_type row = vpf::read_row_at(i, t);
    if (!row) break;
    // The first face row is the universe face. It is left out here and in the primitive count
    // above, yet the other faces keep their row numbers as ids, starting at 2.
    if (cls == 2 && i == 1) continue;
    const box b = next_primitive_box(t, row.get(), mbr ? 1 : 3, cols, coord);
    bin_add(*bins, b.xmin, b.ymin, b.xmax, b.ymax, i);
  }
  t.close();
  // An index of no cell (a table without rows) is written all the same.
  const std::int32_t cells = bin_write(*bins, cls, dir);
  free_bin_state(bins);
  // The caller reads 0 as failure, so an index without cells answers 1 and a failed write, -1,
  // becomes 0.
  return cells < 0 ? 0 : std::max(cells, 1);
}

int create_spatial_indexes(std::string_view coverage, std::string_view vpf_coverage, std::string_view tile) {
  const std::string cov(coverage), dir = xp::prim_dir(vpf_coverage, tile);
  auto rows = [&](const char* name) { return table_row_count(xp::joined(dir, name)); };
  // has_bins asks for a kind of the coverage, whose numbers differ from the index classes: kind 3
  // goes with faces, 2 with edges and connected nodes, 1 with entity nodes, 4 with texts.
  int st = 0;
  auto has_bins = [&](const char* sub, int kind) { return vok::binex2C(cov.c_str(), sub, kind, &st) == 1; };
  // The first index that cannot be made ends the indexing.
  const auto failed = [](const char* what) {
    vm::informC(what);
    return -1;
  };
  // One row would be the universe face alone, with nothing to index. The conditions stop at the
  // first that fails, so the index is made only if both tests before it hold.
  if (rows("fac") > 1 && has_bins("", 3) && create_spatial_index(vpf_coverage, tile, 2) == 0)
    return failed(" Error creating face spatial index.");
  if (rows("edg") > 0 && has_bins("", 2) && create_spatial_index(vpf_coverage, tile, 1) == 0)
    return failed(" Error creating edge spatial index.");
  if (rows("cnd") > 0 && has_bins("", 2) && create_spatial_index(vpf_coverage, tile, 5) == 0)
    return failed(" Error creating connected node spatial index.");
  if (rows("end") > 0 && has_bins("", 1) && create_spatial_index(vpf_coverage, tile, 4) == 0)
    return failed(" Error creating entity node spatial index.");
  if (rows("txt") >= 0) {
    bool any = false;
    // One text subclass with bins is enough, because all texts share one index; after the first
    // hit no further subclass is asked.
    for (const std::string& s : coverage_subclasses(cov, 6)) any = any || has_bins(xp::rtrim(s).c_str(), 4);
    if (any && create_spatial_index(vpf_coverage, tile, 3) == 0) return failed(" Error creating text spatial index.");
  }
  return 0;
}

}  // namespace plx

namespace plx {
namespace {

std::int32_t le32(const unsigned char* p) {
  // The bytes are widened to unsigned before shifting, so a high bit in the last byte does not
  // disturb a signed number.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
float le_float(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(le32(p));
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// A query bound in cell coordinates: at or below the extent's minimum 0, at
// or beyond its maximum 255, else truncated (after `plus`).
int cell_coordinate(float v, float lo, float hi, float scale, int plus) {
  // With an extent of 0 to 10 and a scale of 25.5, the bound 4 becomes 102 as a lower bound and
  // 103 as an upper one, where plus is 1.
  if (v <= lo) return 0;
  if (v >= hi) return 255;
  const double c = static_cast<double>(v - lo) * scale + plus;
  // A damaged extent or scale (not a number, or one that turns the order
  // round) names no cell past the first.
  if (!(c >= 0.0)) return 0;
  return c >= 255.0 ? 255 : static_cast<int>(c);
}

}  // namespace

// Collects the ids of primitives whose byte boxes meet the query rectangle. The whole file is read
// and checked first; then the cells are walked from the root, leaving out those beside the query.
// Byte boxes are coarse, so the set can include a primitive whose exact box lies just outside. A
// file that cannot be opened or is damaged gives an empty set.
vpf::vpf_bitset spatial_index_search(std::string_view path, float x1, float y1, float x2, float y2) {
  const std::string name(path);
  file_ptr f(std::fopen(name.c_str(), "rb"));
  if (!f) f.reset(std::fopen((name + ".").c_str(), "rb"));
  if (!f) {
    // Saved at once, since the first message could change errno before the second uses it.
    const int err = errno;
    xp::inform("Cannot open spatial index file (%1%)", name);
    xp::inform("spatial_index_search: %1%", std::strerror(err));
    return {};
  }
  unsigned char head[24];
  // Stays -1 if the size cannot be found, and the length test then treats the file as damaged.
  long size = -1;
  if (std::fseek(f.get(), 0, SEEK_END) == 0) size = std::ftell(f.get());
  std::rewind(f.get());
  const auto damaged = [&] {
    xp::inform("spatial_index_search: damaged spatial index file (%1%)", name);
    return vpf::vpf_bitset{};
  };
  if (size < 24 || std::fread(head, 1, 24, f.get()) != 24) return damaged();
  const std::int32_t nprim = le32(head), ncells = le32(head + 20);
  const float ex1 = le_float(head + 4), ey1 = le_float(head + 8), ex2 = le_float(head + 12), ey2 = le_float(head + 16);
  // The directory and the records must lie in the file.
  const std::int64_t records = 24 + 8 * std::int64_t{ncells};
  // The sums are made in 64 bits and tested before memory is taken, so wrong counts in the header
  // cannot overflow or ask for more than the file holds.
  if (nprim < 0 || ncells < 0 || records + 8 * std::int64_t{nprim} > size) return damaged();
  std::vector<unsigned char> dir(8 * static_cast<std::size_t>(ncells)), recs(8 * static_cast<std::size_t>(nprim));
  if (std::fread(dir.data(), 1, dir.size(), f.get()) != dir.size() ||
      std::fread(recs.data(), 1, recs.size(), f.get()) != recs.size())
    return damaged();
  // Face ids run from 2 (the universe face is not indexed): the set reaches
  // the highest id held, not only the number of primitives.
  std::int32_t high = nprim;
  for (std::size_t at = 0; at < recs.size(); at += 8) high = std::max(high, le32(&recs[at + 4]));
  vpf::vpf_bitset set = vpf::set_init(high);
  // A query that covers the whole extent takes all records without walking the cells.
  if (ex1 >= x1 && ex2 <= x2 && ey1 >= y1 && ey2 <= y2) {
    // Every primitive of the file.
    for (std::size_t at = 0; at < recs.size(); at += 8) vpf::set_insert(le32(&recs[at + 4]), set);
    return set;
  }
  // The scales are computed again from the stored extent, by the same rule as in the constructor
  // of bin_index.
  const float xs = ex2 == ex1 ? 255.0f : static_cast<float>(255.0 / (static_cast<double>(ex2) - ex1));
  const float ys = ey2 == ey1 ? 255.0f : static_cast<float>(255.0 / (static_cast<double>(ey2) - ey1));
  // As in bin_index::add, the upper bounds get 1 more, so that cutting off fractions does not
  // shrink the query.
  const int q[4] = {cell_coordinate(x1, ex1, ex2, xs, 0), cell_coordinate(y1, ey1, ey2, ys, 0),
                    cell_coordinate(x2, ex1, ex2, xs, 1), cell_coordinate(y2, ey1, ey2, ys, 1)};
  struct visit {
    std::int32_t cell;
    int box[4];  // xmin, ymin, xmax, ymax in cell coordinates
    int depth;
  };
  // The walk starts at cell 1, which a file of no cells does not have.
  std::vector<visit> stack;
  if (ncells >= 1) stack.push_back({1, {0, 0, 255, 255}, 0});
  while (!stack.empty()) {
    const visit v = stack.back();
    stack.pop_back();
    // A cell beside the query is dropped with its whole subtree; one that just touches it is kept.
    if (v.box[0] > q[2] || v.box[2] < q[0] || v.box[1] > q[3] || v.box[3] < q[1]) continue;
    const std::size_t d = 8 * static_cast<std::size_t>(v.cell - 1);
    const std::int32_t offset = le32(&dir[d]), count = le32(&dir[d + 4]);
    // An entry pointing outside the records is passed over, but the cell's children are still
    // visited.
    if (count > 0 && offset >= 0 && offset % 8 == 0 &&
        std::int64_t{offset} + 8 * std::int64_t{count} <= 8 * std::int64_t{nprim}) {
      for (std::int32_t k = 0; k < count; ++k) {
        const unsigned char* r = &recs[static_cast<std::size_t>(offset) + 8 * static_cast<std::size_t>(k)];
        // A cell that meets the query can hold records that do not, so each record's own box is
        // tested too. Touching boxes count as meeting.
        if (r[0] <= q[2] && r[2] >= q[0] && r[1] <= q[3] && r[3] >= q[1]) vpf::set_insert(le32(r + 4), set);
      }
    }
    // The children at the next depth split x when it is odd, y when even;
    // the even child takes the upper half.
    const int a = v.depth % 2 == 0 ? 0 : 1;
    // From 0..255 the middle is 127: the even child gets 127..255 and the odd one 0..127.
    const int mid = v.box[a] + (v.box[a + 2] - v.box[a]) / 2;
    for (std::int32_t child : {2 * v.cell + 1, 2 * v.cell}) {
      // The directory ends at ncells, so a child beyond it has no entry to read.
      if (child > ncells || child < 0) continue;
      visit c{child, {v.box[0], v.box[1], v.box[2], v.box[3]}, v.depth + 1};
      if (child % 2 == 0) c.box[a] = mid;
      else c.box[a + 2] = mid;
      stack.push_back(c);
    }
  }
  return set;
}

}  // namespace plx
