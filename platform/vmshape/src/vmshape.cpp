#include "vmshape/vmshape.hpp"

#include <fcntl.h>
#include <shapefil.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vm {
namespace shape {

namespace {

thread_local int last_error = 0;

int fail(int code) {
  last_error = code;
  return code;
}

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The base name: the name without a .shp, .shx or .dbf (either case).
std::string base_name(std::string_view name) {
  std::string s(name);
  if (s.size() > 4 && s[s.size() - 4] == '.') {
    std::string ext = s.substr(s.size() - 3);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "shp" || ext == "shx" || ext == "dbf") s.resize(s.size() - 4);
  }
  return s;
}

// The file of the base with one of the extensions, in lower or upper case.
std::string member(const std::string& base, const char* ext) {
  struct stat st {};
  std::string lower = base + "." + ext;
  if (::stat(lower.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return lower;
  std::string upper = base + ".";
  for (const char* p = ext; *p; ++p) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  if (::stat(upper.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return upper;
  return {};
}

// The 2-D type of a type with z or m values.
int plain_type(int t) {
  switch (t) {
    case 11:
    case 21: return kPoint;
    case 13:
    case 23: return kArc;
    case 15:
    case 25: return kPolygon;
    case 18:
    case 28: return kMultiPoint;
    default: return t;
  }
}

void quiet_error(const char*) {}

// The library reads the main file through these hooks: from the file's
// memory map when one is given for it, else through standard I/O. The map
// spares a seek and a read of the system per record.
struct HookFile {
  FILE* f = nullptr;
  const unsigned char* map = nullptr;
  std::size_t size = 0, pos = 0;
};
thread_local const unsigned char* pending_map = nullptr;
thread_local std::size_t pending_size = 0;

SAFile hook_open(const char* name, const char* access) {
  auto* h = new (std::nothrow) HookFile;
  if (!h) return nullptr;
  const std::size_t n = std::strlen(name);
  const bool main_file = n > 4 && (std::strcmp(name + n - 4, ".shp") == 0 || std::strcmp(name + n - 4, ".SHP") == 0);
  if (main_file && pending_map && std::strcmp(access, "rb") == 0) {
    h->map = pending_map;
    h->size = pending_size;
    return reinterpret_cast<SAFile>(h);
  }
  h->f = std::fopen(name, access);
  if (!h->f) {
    std::default_delete<HookFile>()(h);
    return nullptr;
  }
  return reinterpret_cast<SAFile>(h);
}
HookFile* hf(SAFile f) { return reinterpret_cast<HookFile*>(f); }
SAOffset hook_read(void* p, SAOffset size, SAOffset n, SAFile file) {
  HookFile* h = hf(file);
  if (h->f) return std::fread(p, size, n, h->f);
  if (size == 0 || h->pos >= h->size) return 0;
  const SAOffset k = std::min<SAOffset>(n, (h->size - h->pos) / size);
  std::memcpy(p, h->map + h->pos, k * size);
  h->pos += k * size;
  return k;
}
SAOffset hook_write(void* p, SAOffset size, SAOffset n, SAFile file) {
  HookFile* h = hf(file);
  return h->f ? std::fwrite(p, size, n, h->f) : 0;
}
SAOffset hook_seek(SAFile file, SAOffset off, int whence) {
  HookFile* h = hf(file);
  if (h->f) return static_cast<SAOffset>(std::fseek(h->f, static_cast<long>(off), whence));
  std::size_t to = whence == SEEK_SET ? off : whence == SEEK_CUR ? h->pos + off : h->size + off;
  if (to > h->size) return static_cast<SAOffset>(-1);
  h->pos = to;
  return 0;
}
SAOffset hook_tell(SAFile file) {
  HookFile* h = hf(file);
  return h->f ? static_cast<SAOffset>(std::ftell(h->f)) : h->pos;
}
int hook_flush(SAFile file) { return hf(file)->f ? std::fflush(hf(file)->f) : 0; }
int hook_close(SAFile file) {
  HookFile* h = hf(file);
  const int r = h->f ? std::fclose(h->f) : 0;
  std::default_delete<HookFile>()(h);
  return r;
}

SAHooks quiet_hooks() {
  SAHooks h;
  SASetupDefaultHooks(&h);
  h.Error = quiet_error;
  h.FOpen = hook_open;
  h.FRead = hook_read;
  h.FWrite = hook_write;
  h.FSeek = hook_seek;
  h.FTell = hook_tell;
  h.FFlush = hook_flush;
  h.FClose = hook_close;
  return h;
}

bool read_at(int fd, std::int64_t off, void* buf, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buf);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(off));
    if (got <= 0) return false;
    p += got;
    off += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

std::int64_t file_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace

class ShapeFile {
 public:
  ~ShapeFile() {
    if (shp) SHPClose(shp);
    if (dbf) DBFClose(dbf);
    if (map) ::munmap(const_cast<unsigned char*>(map), static_cast<std::size_t>(shp_size));
  }
  const unsigned char* map = nullptr;  // the main file, mapped
  std::string base;
  SAHooks hooks = quiet_hooks();
  SHPHandle shp = nullptr;
  DBFHandle dbf = nullptr;
  Fd shp_fd;
  std::int64_t shp_size = 0;
  int type = 0;
  int access = 1;  // 2: open for reading and writing
  double box[4] = {};
  int count = 0;
  // Per record: offset and content length in bytes, from the index.
  std::vector<std::uint32_t> offsets, lengths;
  std::vector<ColumnDef> columns;
  mutable std::vector<unsigned char> buffer;
};

void ShapeFileCloser::operator()(ShapeFile* f) const { std::default_delete<ShapeFile>()(f); }

namespace {

// The header and index of the file: the main file's declared length within
// its size, the index's size matching its record count, every entry within
// the main file.
int check_file(ShapeFile& f, const std::string& shx) {
  unsigned char h[100];
  if (f.shp_size < 100 || !read_at(f.shp_fd.get(), 0, h, 100)) return kNotShapeFile;
  if (be32(h) != 9994 || le32(h + 28) != 1000) return kNotShapeFile;
  if (std::int64_t{be32(h + 24)} * 2 > f.shp_size) return kNotShapeFile;
  f.type = plain_type(le32(h + 32));
  for (int i = 0; i < 4; ++i) std::memcpy(&f.box[i], h + 36 + 8 * i, 8);

  Fd x(::open(shx.c_str(), O_RDONLY | O_CLOEXEC));
  if (x.get() < 0) return kNoFile;
  const std::int64_t xs = file_size(x.get());
  unsigned char xh[100];
  if (xs < 100 || !read_at(x.get(), 0, xh, 100)) return kNotShapeFile;
  if (be32(xh) != 9994 || std::int64_t{be32(xh + 24)} * 2 != xs || (xs - 100) % 8 != 0) return kNotShapeFile;
  const std::int64_t n = (xs - 100) / 8;
  if (n > 0x7fffffff / 2) return kNotShapeFile;
  std::vector<unsigned char> idx(static_cast<std::size_t>(n * 8));
  if (n > 0 && !read_at(x.get(), 100, idx.data(), idx.size())) return kNotShapeFile;
  f.offsets.resize(static_cast<std::size_t>(n));
  f.lengths.resize(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t off = std::int64_t{be32(&idx[i * 8])} * 2;
    const std::int64_t len = std::int64_t{be32(&idx[i * 8 + 4])} * 2;
    if (off < 100 || len < 4 || off + 8 + len > f.shp_size) return kNotShapeFile;
    f.offsets[i] = static_cast<std::uint32_t>(off);
    f.lengths[i] = static_cast<std::uint32_t>(len);
  }
  f.count = static_cast<int>(n);
  return 0;
}

}  // namespace

int ShapeFile_Exists(std::string_view name, int which) {
  const std::string base = base_name(name);
  if (which == 1) return member(base, "dbf").empty() ? 0 : 1;
  return !member(base, "shp").empty() && !member(base, "shx").empty() ? 1 : 0;
}

ShapeFilePtr ShapeFile_Open(std::string_view name, int access) {
  ShapeFilePtr out;
  last_error = 0;
  auto* raw = new (std::nothrow) ShapeFile;
  if (!raw) {
    fail(kNoMemory);
    return out;
  }
  ShapeFilePtr f(raw);
  f->base = base_name(name);
  const std::string shp = member(f->base, "shp"), shx = member(f->base, "shx");
  if (shp.empty() || shx.empty() || (access != 1 && access != 2)) {
    fail(kNoFile);
    return out;
  }
  f->shp_fd.reset(::open(shp.c_str(), O_RDONLY | O_CLOEXEC));
  if (f->shp_fd.get() < 0) {
    fail(kNoFile);
    return out;
  }
  f->shp_size = file_size(f->shp_fd.get());
  if (f->shp_size > 0 && access == 1) {
    void* m = ::mmap(nullptr, static_cast<std::size_t>(f->shp_size), PROT_READ, MAP_PRIVATE, f->shp_fd.get(), 0);
    if (m != MAP_FAILED) f->map = static_cast<const unsigned char*>(m);
  }
  if (const int e = check_file(*f, shx)) {
    fail(e);
    return out;
  }
  pending_map = f->map;
  pending_size = static_cast<std::size_t>(f->shp_size);
  f->access = access;
  f->shp = SHPOpenLL(f->base.c_str(), access == 2 ? "rb+" : "rb", &f->hooks);
  pending_map = nullptr;
  if (!f->shp) {
    fail(kNotShapeFile);
    return out;
  }
  // Records are copied out at once, so the library may reuse its object.
  SHPSetFastModeReadObject(f->shp, 1);
  int n = 0, type = 0;
  double lo[4], hi[4];
  SHPGetInfo(f->shp, &n, &type, lo, hi);
  if (n != f->count) {
    fail(kNotShapeFile);
    return out;
  }
  return f;
}

void ShapeFile_Close(ShapeFilePtr& file) { file.reset(); }

int ShapeFile_MetaData(const ShapeFile& file, Header& header) {
  header.type = file.type;
  std::memcpy(header.box, file.box, sizeof header.box);
  header.count = file.count;
  header.columns = file.columns;
  header.column_count = static_cast<int>(file.columns.size());
  return 0;
}

int Shape_Verify(const ShapeFile& f, int n) {
  if (n < 1 || n > f.count) return kEndOfFile;
  const std::uint32_t off = f.offsets[n - 1], len = f.lengths[n - 1];
  const unsigned char* b = nullptr;
  if (f.map) {
    b = f.map + off;  // within the file: the index was checked at the open
  } else {
    f.buffer.resize(std::size_t{len} + 8);
    if (!read_at(f.shp_fd.get(), off, f.buffer.data(), f.buffer.size())) return kEndOfFile;
    b = f.buffer.data();
  }
  if (std::int64_t{be32(b + 4)} * 2 != len) return kNotShapeFile;
  const unsigned char* c = b + 8;
  const int t = le32(c);
  if (t == 0) return 0;
  if (plain_type(t) != f.type) return kBadShapeType;
  const bool z = (t >= 11 && t <= 18);
  std::int64_t need = 0;
  switch (plain_type(t)) {
    case kPoint:
      need = 20 + (z ? 8 : 0);
      if (len < need) return kEndOfFile;
      return 0;
    case kMultiPoint: {
      if (len < 40) return kEndOfFile;
      const std::int64_t np = le32(c + 36);
      if (np < 0) return kNegativeCount;
      need = 40 + 16 * np + (z ? 16 + 8 * np : 0);
      if (len < need) return kEndOfFile;
      return 0;
    }
    case kArc:
    case kPolygon: {
      if (len < 44) return kEndOfFile;
      const std::int64_t parts = le32(c + 36), np = le32(c + 40);
      if (parts < 0 || np < 0) return kNegativeCount;
      // The measures of z and m records may be left out.
      need = 44 + 4 * parts + 16 * np + (z ? 16 + 8 * np : 0);
      if (len < need) return kEndOfFile;
      if (np > 0 && parts == 0) return kNoParts;
      std::int64_t prev = -1;
      for (std::int64_t i = 0; i < parts; ++i) {
        const std::int64_t s = le32(c + 44 + 4 * i);
        if (i == 0 && s != 0) return kPartPastPoints;
        if (s <= prev || s >= np) return kPartPastPoints;
        prev = s;
      }
      return 0;
    }
    default: return kBadShapeType;
  }
}

int ShapeFile_ReadRandom(ShapeFile& f, int n, Shape& s) {
  if (const int e = Shape_Verify(f, n)) return fail(e);
  SHPObject* o = SHPReadObject(f.shp, n - 1);
  if (!o) return fail(kNotShapeFile);
  const int np = o->nVertices, parts = o->nParts;
  if (Shape_Resize(s, np, parts) != 0) {
    SHPDestroyObject(o);
    return fail(kNoMemory);
  }
  s.type = plain_type(o->nSHPType);
  s.point_count = np;
  for (int i = 0; i < np; ++i) {
    s.points[2 * i] = o->padfX[i];
    s.points[2 * i + 1] = o->padfY[i];
  }
  s.part_count = parts;
  for (int i = 0; i < parts; ++i) s.part_starts[i] = o->panPartStart[i];
  s.bounds[0] = o->dfXMin;
  s.bounds[1] = o->dfYMin;
  s.bounds[2] = o->dfXMax;
  s.bounds[3] = o->dfYMax;
  SHPDestroyObject(o);
  s.record = n;
  s.source = &f;
  s.row_loaded = false;
  s.row.clear();
  return 0;
}

int ShapeFile_ErrorCode(int) { return last_error; }

std::string ShapeIO_Message(int code) {
  static const char* const texts[] = {
      "File doesn't exist or wrong type or we don't have sufficient access.",
      "Writing wrong shape type to file.",
      "Shape attributes schmea doesn't match tables attribute schema.",
      "Hit end of file on read, more than one record past EOF on write.",
      "Malloc() failure.",
      "File probably not shape file.",
      "No write access to directory, bad path, disk full or quota exceeded.",
      "Deleted record found.",
      "Disk full or quota exceeded. Not currently returned, causes FATAL.",
      "Could not delete shape file.",
      "Shape file deleted, but not attribute table.",
      "Shape file new name already exists.",
      "An attribute table with the new name already exists.",
      "No write access or bad name.",
      "DBFILE or VFILE channels exhausted.",
      "dBASE file has bad header.",
      "The number of rows in the attribute table is != to the number of shapes.",
      "Attempting to open attribute table that is already been opened.",
      "Tried to create table for shape file opened read-only.",
      "Tried to create table for a non-empty shape file and no fillWithNil.",
      "Bad shape column definition.",
      "> 1023 columns or < 1 column.",
      "Value different type than column.",
      "Bad column number.",
      "Column value could not be converted into a number or a date.",
      "nPoints > maxPoints or a point with more than 1 point.",
      "nParts > maxParts or a point or multipoint shape with > 0 parts.",
      "Arc or Polygon with 0 parts.",
      "Negative number of points or parts.",
      "A part points beyond end of points.",
      "A polygon's ring has different 1st and last points.",
      "A shape type other than 0,1,3,5,8.",
      "Shape's bounds not match its points.",
      "A coordinate is outside of the acceptible range or contains an NaN.",
      "This shape has no attributes, but should.",
      "Attempting to write to a shape file which has an unopened attribute tab.",
      "A Polygon shape contains a collapsed (zero area) ring.",
      "Two rings in a polygon shape cross or overlap.",
      "An inner ring not in an outer ring.",
      "An outer ring is in an outer ring without an inner ring between.",
      "New file name violates 8.3 rules.",
      "Some error has been returned to shapeio by another module.",
  };
  if (code < 1 || code > 42) return {};
  return texts[code - 1];
}

ShapePtr Shape_Allocate(const ShapeFile* file, int points, int parts) {
  auto s = std::make_unique<Shape>();
  s->source = file;
  if (Shape_Resize(*s, points, parts) != 0) return nullptr;
  return s;
}

int Shape_Resize(Shape& s, int points, int parts) {
  try {
    if (points > s.point_capacity()) s.points.resize(static_cast<std::size_t>(points) * 2);
    if (parts > s.part_capacity()) s.part_starts.resize(static_cast<std::size_t>(parts));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  } catch (const std::length_error&) {
    return kNoMemory;
  }
  return 0;
}

void Shape_Free(ShapePtr& shape) { shape.reset(); }

int Shape_Verify(const Shape& s, int check_bounds, int check_rings) {
  if (s.point_count < 0 || s.part_count < 0) return kNegativeCount;
  if (s.point_count > s.point_capacity()) return kTooManyPoints;
  if (s.part_count > s.part_capacity()) return kTooManyParts;
  switch (s.type) {
    case kNull: return 0;
    case kPoint:
      if (s.point_count > 1) return kTooManyPoints;
      [[fallthrough]];
    case kMultiPoint:
      if (s.part_count > 0) return kTooManyParts;
      break;
    case kArc:
    case kPolygon:
      if (s.part_count == 0) return kNoParts;
      for (int i = 0; i < s.part_count; ++i) {
        const int st = s.part_starts[i];
        if ((i == 0 && st != 0) || st >= s.point_count || (i > 0 && st <= s.part_starts[i - 1])) return kPartPastPoints;
      }
      break;
    default: return kBadShapeType;
  }
  for (int i = 0; i < 2 * s.point_count; ++i)
    if (!std::isfinite(s.points[i])) return kBadCoordinate;
  if (check_rings && s.type == kPolygon) {
    for (int i = 0; i < s.part_count; ++i) {
      const int a = s.part_starts[i], b = (i + 1 < s.part_count ? s.part_starts[i + 1] : s.point_count) - 1;
      if (s.points[2 * a] != s.points[2 * b] || s.points[2 * a + 1] != s.points[2 * b + 1]) return kRingNotClosed;
    }
  }
  if (check_bounds && s.point_count > 0) {
    double b[4] = {s.points[0], s.points[1], s.points[0], s.points[1]};
    for (int i = 1; i < s.point_count; ++i) {
      b[0] = std::min(b[0], s.points[2 * i]);
      b[1] = std::min(b[1], s.points[2 * i + 1]);
      b[2] = std::max(b[2], s.points[2 * i]);
      b[3] = std::max(b[3], s.points[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i)
      if (b[i] != s.bounds[i]) return kBoundsMismatch;
  }
  return 0;
}

int ShapeAttribute_Open(ShapeFile& f) {
  if (f.dbf) return fail(kAttributesOpen);
  const std::string path = member(f.base, "dbf");
  if (path.empty()) return fail(kNoFile);
  Fd d(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (d.get() < 0) return fail(kNoFile);
  const std::int64_t size = file_size(d.get());
  unsigned char h[32];
  if (size < 32 || !read_at(d.get(), 0, h, 32)) return fail(kBadDbfHeader);
  const std::int64_t nrec = static_cast<std::uint32_t>(le32(h + 4));
  const std::int64_t hl = le16(h + 8), rl = le16(h + 10);
  if (hl < 33 || rl < 1 || hl > size || nrec * rl > size - hl) return fail(kBadDbfHeader);
  std::vector<unsigned char> defs(static_cast<std::size_t>(hl - 32));
  if (!read_at(d.get(), 32, defs.data(), defs.size())) return fail(kBadDbfHeader);
  std::vector<ColumnDef> cols;
  std::int64_t width = 1;
  for (std::size_t at = 0; at + 32 <= defs.size() && defs[at] != 0x0d; at += 32) {
    ColumnDef c{};
    std::memcpy(c.name, &defs[at], 11);
    c.name[10] = '\0';
    c.type = static_cast<char>(defs[at + 11]);
    c.width = defs[at + 16];
    c.decimals = defs[at + 17];
    if (c.width == 0) return fail(kBadDbfHeader);
    width += c.width;
    cols.push_back(c);
  }
  if (width != rl) return fail(kBadDbfHeader);
  if (nrec != f.count) return fail(kRowCountMismatch);
  f.dbf = DBFOpenLL(path.c_str(), f.access == 2 ? "rb+" : "rb", &f.hooks);
  if (!f.dbf) return fail(kBadDbfHeader);
  if (DBFGetRecordCount(f.dbf) != f.count || DBFGetFieldCount(f.dbf) != static_cast<int>(cols.size())) {
    DBFClose(f.dbf);
    f.dbf = nullptr;
    return fail(kBadDbfHeader);
  }
  f.columns = std::move(cols);
  return 0;
}

namespace {

int load_row(Shape& s) {
  if (s.row_loaded) return 0;
  const ShapeFile* f = s.source;
  if (!f || !f->dbf) return fail(kNoAttributes);
  if (s.record < 1 || s.record > f->count) return fail(kEndOfFile);
  const int nc = static_cast<int>(f->columns.size());
  s.row.assign(static_cast<std::size_t>(nc), std::string());
  for (int i = 0; i < nc; ++i) {
    if (DBFIsAttributeNULL(f->dbf, s.record - 1, i)) continue;
    const char* v = DBFReadStringAttribute(f->dbf, s.record - 1, i);
    if (!v) return fail(kEndOfFile);
    std::string t(v);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    s.row[static_cast<std::size_t>(i)] = std::move(t);
  }
  s.row_loaded = true;
  return 0;
}

}  // namespace

int ShapeAttribute_MakeNil(Shape& s) {
  const ShapeFile* f = s.source;
  if (!f || !f->dbf) return fail(kNoAttributes);
  s.row.assign(f->columns.size(), std::string());
  s.row_loaded = true;
  return 0;
}

int ShapeAttribute_GetColumn(Shape& s, int column, ColumnValue& value) {
  if (const int e = load_row(s)) return e;
  if (column < 1 || column > static_cast<int>(s.row.size())) return fail(kBadColumn);
  const ColumnDef& c = s.source->columns[static_cast<std::size_t>(column - 1)];
  const std::string& t = s.row[static_cast<std::size_t>(column - 1)];
  value = ColumnValue{};
  switch (std::toupper(static_cast<unsigned char>(c.type))) {
    case 'N':
    case 'F': {
      std::size_t i = 0;
      while (i < t.size() && t[i] == ' ') ++i;
      if (i == t.size()) return 0;
      char* end = nullptr;
      value.number = std::strtod(t.c_str() + i, &end);
      if (!end || *end != '\0') return fail(kNotConvertible);
      return 0;
    }
    case 'D': {
      if (t.empty()) return 0;
      if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string::npos) return fail(kNotConvertible);
      value.year = static_cast<std::int16_t>(std::atoi(t.substr(0, 4).c_str()));
      value.month = static_cast<std::uint8_t>(std::atoi(t.substr(4, 2).c_str()));
      value.day = static_cast<std::uint8_t>(std::atoi(t.substr(6, 2).c_str()));
      return 0;
    }
    default: {
      const std::size_t k = std::min<std::size_t>(t.size(), 255);
      std::memcpy(value.text, t.data(), k);
      value.text[k] = '\0';
      return 0;
    }
  }
}

int ShapeAttribute_SetColumn(Shape& s, int column, const ColumnValue& value) {
  if (const int e = load_row(s)) return e;
  if (column < 1 || column > static_cast<int>(s.row.size())) return fail(kBadColumn);
  const ColumnDef& c = s.source->columns[static_cast<std::size_t>(column - 1)];
  std::string& t = s.row[static_cast<std::size_t>(column - 1)];
  char buf[64];
  switch (std::toupper(static_cast<unsigned char>(c.type))) {
    case 'N':
    case 'F':
      if (!std::isfinite(value.number)) return fail(kNotConvertible);
      std::snprintf(buf, sizeof buf, "%.*f", c.decimals, value.number);
      t = buf;
      return 0;
    case 'D':
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", value.year, value.month, value.day);
      t = buf;
      return 0;
    default:
      t.assign(value.text, strnlen(value.text, sizeof value.text));
      if (t.size() > c.width) t.resize(c.width);
      return 0;
  }
}

// ---- writing ----

ShapeFilePtr ShapeFile_Create(std::string_view name, int type) {
  ShapeFilePtr out;
  last_error = 0;
  if (type != kPoint && type != kArc && type != kPolygon && type != kMultiPoint) {
    fail(kBadShapeType);
    return out;
  }
  auto* raw = new (std::nothrow) ShapeFile;
  if (!raw) {
    fail(kNoMemory);
    return out;
  }
  ShapeFilePtr f(raw);
  f->base = base_name(name);
  if (f->base.empty()) {
    fail(kNoWriteAccess);
    return out;
  }
  // Upper-case members of an older set would be found before the new
  // lower-case ones: the whole old set goes.
  ShapeFile_Delete(f->base, 1);
  f->shp = SHPCreateLL(f->base.c_str(), type, &f->hooks);
  if (!f->shp) {
    fail(kNoWriteAccess);
    return out;
  }
  f->type = type;
  f->access = 2;
  return f;
}

int ShapeFile_Delete(std::string_view name, int which) {
  const std::string base = base_name(name);
  const char* all[] = {"shp", "shx", "dbf"};
  int r = 0;
  for (const char* ext : all) {
    if (which == 2 && std::strcmp(ext, "dbf") != 0) continue;
    for (std::string m = member(base, ext); !m.empty(); m = member(base, ext))
      if (std::remove(m.c_str()) != 0) {
        r = fail(kNotDeleted);
        break;
      }
  }
  return r;
}

int ShapeAttribute_Create(ShapeFile& f, int count, const ColumnDef* columns, int fill_with_nil) {
  if (f.dbf) return fail(kAttributesOpen);
  if (f.access != 2) return fail(kReadOnly);
  if (f.count > 0 && !fill_with_nil) return fail(kNotEmpty);
  if (count < 1 || count > 1023) return fail(kColumnCount);
  std::vector<ColumnDef> cols(columns, columns + count);
  for (ColumnDef& c : cols) {
    c.name[10] = '\0';
    const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(c.type)));
    if (c.name[0] == '\0' || (t != 'C' && t != 'N' && t != 'F' && t != 'D' && t != 'L') || c.width == 0)
      return fail(kBadColumnDef);
    if (t == 'D') c.width = 8;
    c.type = t;
  }
  f.dbf = DBFCreateLL((f.base + ".dbf").c_str(), nullptr, &f.hooks);
  if (!f.dbf) return fail(kNoWriteAccess);
  for (const ColumnDef& c : cols)
    if (DBFAddNativeFieldType(f.dbf, c.name, c.type, c.width, c.decimals) < 0) {
      DBFClose(f.dbf);
      f.dbf = nullptr;
      std::remove((f.base + ".dbf").c_str());
      return fail(kBadColumnDef);
    }
  for (int r = 0; r < f.count; ++r)
    for (int i = 0; i < count; ++i) DBFWriteNULLAttribute(f.dbf, r, i);
  f.columns = std::move(cols);
  return 0;
}

int Shape_Verify(const ShapeFile& f, const Shape& s, int check_bounds, int check_rings) {
  if (s.type != kNull && s.type != f.type) return kWrongType;
  return Shape_Verify(s, check_bounds, check_rings);
}

int ShapeFile_WriteSequential(ShapeFile& f, int& record, const Shape& s) {
  record = 0;
  if (!f.shp || f.access != 2) return fail(kReadOnly);
  if (const int e = Shape_Verify(f, s, 0, 0)) return fail(e);
  std::vector<double> x(static_cast<std::size_t>(s.point_count)), y(x.size());
  for (int i = 0; i < s.point_count; ++i) {
    x[static_cast<std::size_t>(i)] = s.points[2 * static_cast<std::size_t>(i)];
    y[static_cast<std::size_t>(i)] = s.points[2 * static_cast<std::size_t>(i) + 1];
  }
  const bool parts = s.type == kArc || s.type == kPolygon;
  SHPObject* o = SHPCreateObject(s.type, -1, parts ? s.part_count : 0, parts ? s.part_starts.data() : nullptr, nullptr,
                                 s.point_count, x.data(), y.data(), nullptr, nullptr);
  if (!o) return fail(kNoMemory);
  const int n = SHPWriteObject(f.shp, -1, o);
  SHPDestroyObject(o);
  if (n < 0) return fail(kNoWriteAccess);
  if (f.dbf) {
    const int nc = static_cast<int>(f.columns.size());
    for (int i = 0; i < nc; ++i) {
      const std::string* v =
          s.row_loaded && i < static_cast<int>(s.row.size()) ? &s.row[static_cast<std::size_t>(i)] : nullptr;
      // The library answers false also for a value it had to cut to the
      // column's width; the record is written all the same.
      if (!v || v->empty()) {
        DBFWriteNULLAttribute(f.dbf, n, i);
      } else {
        switch (f.columns[static_cast<std::size_t>(i)].type) {
          case 'N':
          case 'F': DBFWriteDoubleAttribute(f.dbf, n, i, std::strtod(v->c_str(), nullptr)); break;
          case 'D': DBFWriteAttributeDirectly(f.dbf, n, i, const_cast<char*>(v->c_str())); break;
          default: DBFWriteStringAttribute(f.dbf, n, i, v->c_str()); break;
        }
      }
    }
  }
  f.count = n + 1;
  record = n + 1;
  return 0;
}

}  // namespace shape
}  // namespace vm
