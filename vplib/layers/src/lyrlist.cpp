/*
 * Saves the layer table to a binary file, reads it back and prints what such a file holds. An
 * entry is one record of fixed size, followed by the search shape and then the filter shape if the
 * record's flag words say so; nothing else marks where an entry ends, so writer and reader must
 * agree on every offset and on that order. The encode and write helpers serve lyr_save, while
 * read_entry serves both lyr_restore, which adds to the live table, and lyr_describe_file, which
 * leaves the table alone.
 */
#include "vplib/layers/lyrlist.hpp"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "vmbase/cliaids.hpp"
#include "vplib/layers/manager.hpp"

namespace vp {

namespace {

// Lets File close its stream on each way out of a function. A unique_ptr does not call its deleter
// on null, so a failed fopen needs no special care.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// ---- encoding: big-endian for most numbers, the machine's order (little)
// for the extent and the shape centre ----

void put_be32(unsigned char* p, std::int32_t v) {
  // The shifts work on the unsigned value so that negative numbers keep their bit pattern. 258
  // becomes the bytes 0, 0, 1, 2.
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<unsigned char>(u >> 24);
  p[1] = static_cast<unsigned char>(u >> 16);
  p[2] = static_cast<unsigned char>(u >> 8);
  p[3] = static_cast<unsigned char>(u);
}
void put_be64(unsigned char* p, double d) {
  // Copies the bits of the double unchanged, so every value comes back exactly. 1.0 has the
  // pattern 3FF0000000000000, so its first byte here is 3F; put_le64 writes that byte last.
  const auto u = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (56 - 8 * i));
}
void put_le32(unsigned char* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
void put_le64(unsigned char* p, double d) {
  const auto u = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}
std::int32_t be32(const unsigned char* p) {
  // Each byte is widened to unsigned 32 bits before the shift; a plain int would overflow for a
  // first byte of 128 or more.
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | p[3]);
}
double be64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
  return std::bit_cast<double>(u);
}
std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}
double le64(const unsigned char* p) {
  std::uint64_t u = 0;
  // Starts at the highest byte because the file holds the lowest one first; the loop otherwise
  // works like be64.
  for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
  return std::bit_cast<double>(u);
}
// Writes no NUL itself: it relies on a field that is already all zeros and leaves at least the
// last byte untouched. A text of 200 characters in a field of 128 keeps 127.
void put_text(unsigned char* p, int width, const std::string& s) {
  const std::size_t n = std::min(s.size(), static_cast<std::size_t>(width - 1));
  std::memcpy(p, s.data(), n);
}
// The text of a field; false when no NUL ends it within the field.
bool get_text(const unsigned char* p, int width, std::string& s) {
  // The search is bounded by the field, so a damaged record cannot make the text run on into the
  // next field.
  const void* nul = std::memchr(p, 0, static_cast<std::size_t>(width));
  if (!nul) return false;
  s.assign(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(nul) - p);
  return true;
}

// Field offsets of the layer record.
enum : int {
  // Each offset is the one before it plus that field's size, for example 2060 + 64 = 2124 for
  // kSearchFeature. The extent's four doubles fill bytes 2232 to 2263, so the record size must be
  // at least 2264. Moving an offset makes existing files unreadable.
  kName = 0,
  kKind = 128,
  kSource = 132,
  kResolved = 388,
  kServer = 644,
  kClassText = 772,
  kSubclass = 900,
  kClassCode = 1028,
  kQuery = 1032,
  kSearchRelation = 2056,
  kSearchLayer = 2060,
  kSearchFeature = 2124,
  kSearchDistance = 2128,
  kSearchWord = 2136,
  kFilterRelation = 2140,
  kFilterLayer = 2144,
  kFilterFeature = 2208,
  kFilterTruth = 2212,
  kFilterDistance = 2216,
  kFilterWord = 2224,
  kExtentKnown = 2228,
  kExtent = 2232
};

std::vector<unsigned char> encode_record(const LayerRecord& l) {
  // The zero fill is what ends each text with a NUL; get_text would reject the record without it.
  std::vector<unsigned char> b(kLayerListRecordSize, 0);
  unsigned char* p = b.data();
  put_text(p + kName, 128, l.name);
  put_be32(p + kKind, l.kind);
  put_text(p + kSource, 256, l.source);
  put_text(p + kResolved, 256, l.resolved_source);
  put_text(p + kServer, 128, l.server);
  put_text(p + kClassText, 128, l.class_text);
  put_text(p + kSubclass, 128, l.subclass);
  put_be32(p + kClassCode, l.class_code);
  put_text(p + kQuery, 1024, l.query);
  put_be32(p + kSearchRelation, l.search_relation);
  put_text(p + kSearchLayer, 64, l.search_layer);
  put_be32(p + kSearchFeature, l.search_feature);
  put_be64(p + kSearchDistance, l.search_distance);
  // Only says whether a shape follows the record. lyr_save tests the same pointer before it writes
  // the shape, so flag and file contents agree.
  put_be32(p + kSearchWord, l.search_shape ? 1 : 0);
  put_be32(p + kFilterRelation, l.filter_relation);
  put_text(p + kFilterLayer, 64, l.filter_layer);
  put_be32(p + kFilterFeature, l.filter_feature);
  put_be32(p + kFilterTruth, l.filter_truth);
  put_be64(p + kFilterDistance, l.filter_distance);
  put_be32(p + kFilterWord, l.filter_shape ? 1 : 0);
  put_le32(p + kExtentKnown, l.extent_known);
  for (int i = 0; i < 4; ++i) put_le64(p + kExtent + 8 * i, l.extent[i]);
  return b;
}

// Writes a header of fixed size and then up to three arrays: points, z and m. Returns false on the
// first write that fails, with whatever was written before left in the file.
bool write_shape(std::FILE* f, const LayerShape& s) {
  // Bytes 76 to 79 and anything past 107 are not assigned below, so the zero fill keeps them at a
  // known value.
  unsigned char h[kLayerListShapeSize] = {};
  put_be32(h, s.type);
  put_be32(h + 4, s.count);
  const double be[] = {s.xmin, s.ymin, s.xmax, s.ymax, s.zmin, s.zmax, s.mmin, s.mmax};
  for (int i = 0; i < 8; ++i) put_be64(h + 8 + 8 * i, be[i]);
  put_be32(h + 72, s.outer_count);
  put_le64(h + 80, s.centre_x);
  put_le64(h + 88, s.centre_y);
  // Without the lower limit of 0, a negative count would turn into a huge unsigned number.
  const std::size_t n = static_cast<std::size_t>(std::max(s.count, 0));
  // An array counts as present only when it holds enough values for the count: 5 points need 10
  // numbers in points and 5 in z. A shorter one is flagged as absent and left out, so the loop in
  // array never reads past its end.
  const bool points = n > 0 && s.points.size() >= 2 * n, z = n > 0 && s.z.size() >= n, m = n > 0 && s.m.size() >= n;
  put_be32(h + 96, points ? 1 : 0);
  put_be32(h + 100, z ? 1 : 0);
  put_be32(h + 104, m ? 1 : 0);
  if (std::fwrite(h, sizeof h, 1, f) != 1) return false;
  const auto array = [&](const std::vector<double>& v, std::size_t k) {
    std::vector<unsigned char> out(8 * k);
    for (std::size_t i = 0; i < k; ++i) put_be64(&out[8 * i], v[i]);
    return k == 0 || std::fwrite(out.data(), out.size(), 1, f) == 1;
  };
  return (!points || array(s.points, 2 * n)) && (!z || array(s.z, n)) && (!m || array(s.m, n));
}

// Gives the bytes between the current position and the end, and puts the position back. A negative
// result means that the size could not be found.
long remaining(std::FILE* f) {
  const long at = std::ftell(f);
  if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return end - at;
}

// One shape of an entry: 0 or -2.
int read_shape(std::FILE* f, ShapeRef& out) {
  unsigned char h[kLayerListShapeSize];
  if (std::fread(h, sizeof h, 1, f) != 1) return -2;
  auto s = std::unique_ptr<LayerShape>(new (std::nothrow) LayerShape);
  if (!s) return -2;
  s->type = be32(h);
  s->count = be32(h + 4);
  // A negative count would become an enormous size in the cast below.
  if (s->count < 0) return -2;
  double* be[] = {&s->xmin, &s->ymin, &s->xmax, &s->ymax, &s->zmin, &s->zmax, &s->mmin, &s->mmax};
  for (int i = 0; i < 8; ++i) *be[i] = be64(h + 8 + 8 * i);
  s->outer_count = be32(h + 72);
  s->centre_x = le64(h + 80);
  s->centre_y = le64(h + 88);
  const std::size_t n = static_cast<std::size_t>(s->count);
  const bool points = be32(h + 96) != 0, z = be32(h + 100) != 0, m = be32(h + 104) != 0;
  // The arrays must be in the file before anything is allocated for them.
  const long left = remaining(f);
  // With 1000 points and z values but no m this is 16000 + 8000 = 24000 bytes. The sum is formed
  // in 64 bits, so even the largest count cannot overflow it.
  const unsigned long long need = (points ? 16ull * n : 0) + (z ? 8ull * n : 0) + (m ? 8ull * n : 0);
  if (left < 0 || need > static_cast<unsigned long long>(left)) return -2;
  const auto array = [&](std::vector<double>& v, std::size_t k) {
    std::vector<unsigned char> in(8 * k);
    // A length of 0 is skipped because fread then returns 0, which would look like a failed read.
    if (k > 0 && std::fread(in.data(), in.size(), 1, f) != 1) return false;
    try {
      v.resize(k);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (std::size_t i = 0; i < k; ++i) v[i] = be64(&in[8 * i]);
    return true;
  };
  // The order points, z, m is the one write_shape uses. The caller's shape is set only after all
  // of them have been read.
  if ((points && !array(s->points, 2 * n)) || (z && !array(s->z, n)) || (m && !array(s->m, n))) return -2;
  out = std::move(s);
  return 0;
}

// One entry: 0 read, 1 the end of the file, -2 damaged.
int read_entry(std::FILE* f, std::unique_ptr<LayerRecord>& out) {
  unsigned char b[kLayerListRecordSize];
  // Reads single bytes rather than one block, so that the clean end of the file (0 bytes) can be
  // told from an entry that breaks off.
  const std::size_t got = std::fread(b, 1, sizeof b, f);
  if (got == 0) return 1;
  if (got < sizeof b) return -2;  // an entry cut short
  auto l = std::make_unique<LayerRecord>();
  const unsigned char* p = b;
  const bool texts = get_text(p + kName, 128, l->name) && get_text(p + kSource, 256, l->source) &&
                     get_text(p + kResolved, 256, l->resolved_source) && get_text(p + kServer, 128, l->server) &&
                     get_text(p + kClassText, 128, l->class_text) && get_text(p + kSubclass, 128, l->subclass) &&
                     get_text(p + kQuery, 1024, l->query) && get_text(p + kSearchLayer, 64, l->search_layer) &&
                     get_text(p + kFilterLayer, 64, l->filter_layer);
  if (!texts) return -2;
  l->kind = be32(p + kKind);
  l->class_code = be32(p + kClassCode);
  l->search_relation = be32(p + kSearchRelation);
  l->search_feature = be32(p + kSearchFeature);
  l->search_distance = be64(p + kSearchDistance);
  l->filter_relation = be32(p + kFilterRelation);
  l->filter_feature = be32(p + kFilterFeature);
  l->filter_truth = be32(p + kFilterTruth);
  l->filter_distance = be64(p + kFilterDistance);
  l->extent_known = le32(p + kExtentKnown);
  for (int i = 0; i < 4; ++i) l->extent[i] = le64(p + kExtent + 8 * i);
  // The search shape must be read before the filter shape, as lyr_save writes them. A failure
  // drops the half-filled record and leaves the caller's pointer as it was.
  if (be32(p + kSearchWord) != 0 && read_shape(f, l->search_shape) != 0) return -2;
  if (be32(p + kFilterWord) != 0 && read_shape(f, l->filter_shape) != 0) return -2;
  out = std::move(l);
  return 0;
}

int write_line(const std::string& line) {
  int stop = 0;
  vm::P23WRT(vm::CFStr(line.data(), static_cast<int>(line.size())), static_cast<int>(line.size()), stop);
  return stop;
}

}  // namespace

// Returns 0, or -1 when the file cannot be opened, -2 for a record, -3 for a search shape and -4
// for a filter shape that cannot be written. Opening empties an existing file at once, and after a
// failure the part already written stays.
int lyr_save(const std::string& path) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return -1;
  for (const LayerRecord* l : lyr_all()) {
    const auto rec = encode_record(*l);
    if (std::fwrite(rec.data(), rec.size(), 1, f.get()) != 1) return -2;
    if (l->search_shape && !write_shape(f.get(), *l->search_shape)) return -3;
    if (l->filter_shape && !write_shape(f.get(), *l->filter_shape)) return -4;
  }
  // Buffered data may reach the disk only now, and FileCloser ignores the result of fclose, so
  // this is where a late write error is caught.
  if (std::fflush(f.get()) != 0) return -2;
  return 0;
}

// Returns the number of layers added, or a negative code. Layers taken over before a damaged entry
// stay in the table.
int lyr_restore(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return -1;
  int added = 0;
  for (;;) {
    std::unique_ptr<LayerRecord> l;
    const int r = read_entry(f.get(), l);
    if (r == 1) break;
    if (r != 0) return r;
    // Entries whose source no longer answers, and names already in the table, are passed over and
    // not counted. If the file holds a name twice, the first entry that is adopted wins.
    if (lyr_exists(*l) == 0 || lyr_find(l->name)) continue;
    if (lyr_adopt(std::move(l)) != 0) return -3;
    ++added;
  }
  // lyr_adopt takes no stamp of its own, so a whole restore shows as one change.
  lyr_take_stamp();
  return added;
}

// Describes the entries without checking that their sources exist. Returns 0, also when the
// listing was stopped, or -2 when a damaged entry ended it after the good ones were shown.
int lyr_describe_file(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return -1;
  // From here on each way out of the loop leads to P23END, so the two calls stay paired.
  vm::P23INI();
  int result = 0;
  bool first = true, stop = false;
  while (!stop) {
    std::unique_ptr<LayerRecord> l;
    const int r = read_entry(f.get(), l);
    if (r != 0) {
      if (r < 0) result = r;
      break;
    }
    if (!first && write_line(" ") != 0) break;
    first = false;
    for (const std::string& line : lyr_describe_lines(*l))
      if (write_line(line) != 0) {
        // The break leaves only the inner loop; the flag ends the outer one.
        stop = true;
        break;
      }
  }
  vm::P23END();
  return result;
}

}  // namespace vp
