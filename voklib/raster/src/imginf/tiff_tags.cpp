/*
 * Reads and writes the header, directories and tag values of TIFF files over a stdio stream. A
 * record from tifOpen holds the directories, and callers get plain pointers into it that are
 * checked for ownership before use. Directory, tag and element numbers are kept in machine order
 * in memory, while the four field bytes of an entry stay in file order, so they pass through
 * tifEntryValue and set_field. Space in a written file is handed out by moving next_free forward;
 * tag data goes to the file at once, but header and directories are written by tifClose. The
 * record also remembers the last tag and element used, which lets repeated calls continue a stream
 * of bytes.
 */
#include "voklib/tiff_tags.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "vmbase/cliaids.hpp"

namespace vok {
namespace {

// The shift promotes to int, so the cast is what drops the bits above 16: 0x1234 gives 0x341234
// before it and 0x3412 after.
std::uint16_t swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
std::uint32_t swap32(std::uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
// Swaps each half and exchanges the halves, since the low word's bytes must end up on top.
std::uint64_t swap64(std::uint64_t v) {
  return (std::uint64_t(swap32(static_cast<std::uint32_t>(v))) << 32) | swap32(static_cast<std::uint32_t>(v >> 32));
}

bool valid(const TiffRecord* r) { return r && r->magic == kTiffMagic; }

// Compares addresses without dereferencing d, so a pointer that belongs to another record is
// turned down before its entries are touched.
bool owns(const TiffRecord* r, const TiffDirectory* d) {
  if (!d) return false;
  for (const auto& p : r->dirs)
    if (p.get() == d) return true;
  return false;
}

bool swapped(const TiffRecord* r) { return r->byte_order != r->machine_order; }

std::uint16_t to16(const TiffRecord* r, std::uint16_t v) { return swapped(r) ? swap16(v) : v; }
std::uint32_t to32(const TiffRecord* r, std::uint32_t v) { return swapped(r) ? swap32(v) : v; }

// Values of a type between machine and file order, in place.
void convert(const TiffRecord* r, int type, unsigned char* p, std::size_t n) {
  if (!swapped(r)) return;
  const int size = tifTypeSize(type);
  // A rational is two separate 32-bit numbers, so it is swapped as two 4-byte words and not as one
  // 8-byte value. Two rationals are 16 bytes, hence 4 words; swapping them as 8-byte units would
  // also exchange numerator and denominator.
  const int unit = (type == kTifRational || type == kTifSrational) ? 4 : size;
  if (unit <= 1) return;
  const std::size_t words = n * static_cast<std::size_t>(size) / static_cast<std::size_t>(unit);
  for (std::size_t i = 0; i < words; ++i) {
    unsigned char* q = p + i * static_cast<std::size_t>(unit);
    if (unit == 2) {
      // Goes through memcpy because p is a plain byte buffer that need not be aligned for the
      // wider type.
      std::uint16_t v;
      std::memcpy(&v, q, 2);
      v = swap16(v);
      std::memcpy(q, &v, 2);
    } else if (unit == 4) {
      std::uint32_t v;
      std::memcpy(&v, q, 4);
      v = swap32(v);
      std::memcpy(q, &v, 4);
    } else {
      std::uint64_t v;
      std::memcpy(&v, q, 8);
      v = swap64(v);
      std::memcpy(q, &v, 8);
    }
  }
}

// Tells whether the values sit in the entry's four field bytes or whether those bytes hold a file
// offset. Two SHORTs take 4 bytes and are inline; three take 6 and are not. An unknown type has
// size 0 and counts as not inline. The product is 64-bit so that a huge count cannot wrap to a
// small one.
bool inline_value(const TiffEntry& e) {
  const int size = tifTypeSize(e.type);
  return size > 0 && std::uint64_t(size) * e.count <= 4;
}

// Counterpart of tifEntryValue; the two must choose the same layout for the same type and count. A
// single short or byte fills the first bytes of the field, several inline values are copied as raw
// bytes with no swap, and a single 4-byte value or an offset is stored as a 32-bit word in file
// order.
void set_field(const TiffRecord* r, TiffEntry& e, std::uint32_t v) {
  e.field = {};
  const int size = tifTypeSize(e.type);
  if (inline_value(e) && e.count == 1 && size == 2) {
    const std::uint16_t s = to16(r, static_cast<std::uint16_t>(v));
    std::memcpy(e.field.data(), &s, 2);
  } else if (inline_value(e) && e.count == 1 && size == 1) {
    e.field[0] = static_cast<unsigned char>(v);
  } else if (inline_value(e) && !(e.count == 1 && size == 4)) {
    std::memcpy(e.field.data(), &v, 4);
  } else {
    const std::uint32_t w = to32(r, v);
    std::memcpy(e.field.data(), &w, 4);
  }
}

// Returns the first match, so a later duplicate in a directory that was read is reachable just by
// index, through tifGetEntry.
TiffEntry* find(TiffDirectory* d, std::uint16_t tag) {
  for (auto& e : d->entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

// Records the position that same() is tested against. For most modes element is the caller's
// index, but mode 3 of tifGetTagValues keeps a byte position here for inline values.
void touch(TiffRecord* r, const TiffDirectory* d, std::uint16_t tag, std::int64_t element) {
  r->last_dir = d;
  r->last_tag = tag;
  r->last_element = element;
}

bool same(const TiffRecord* r, const TiffDirectory* d, std::uint16_t tag) {
  return r->last_dir == d && r->last_tag == tag;
}

bool seek(std::FILE* f, std::uint64_t off) {
  return off <= 0x7FFFFFFFFFFFLL && std::fseek(f, static_cast<long>(off), SEEK_SET) == 0;
}

bool write_at(std::FILE* f, std::uint64_t off, const void* p, std::size_t n) {
  return seek(f, off) && std::fwrite(p, 1, n, f) == n;
}

// The offset of block `element` of an offsets tag, in machine order.
bool block_offset(TiffRecord* r, const TiffEntry& e, std::uint32_t element, std::uint32_t& off) {
  const int size = tifTypeSize(e.type);
  if (e.type != kTifShort && e.type != kTifLong) return false;
  unsigned char v[4] = {};
  // Inline offsets are picked from the field: for two SHORTs, element 1 is bytes 2 and 3.
  // Otherwise the field points to an array in the file, and the element is read from there.
  if (inline_value(e)) {
    std::memcpy(v, e.field.data() + element * static_cast<std::uint32_t>(size), static_cast<std::size_t>(size));
  } else {
    const std::uint64_t at = std::uint64_t(tifEntryValue(r, e)) + std::uint64_t(element) * size;
    // The bound applies to reading alone, as tifOpen measures file_size just in that mode.
    if (at + size > static_cast<std::uint64_t>(r->file_size) && !r->writing) return false;
    if (!seek(r->file, at) || std::fread(v, 1, static_cast<std::size_t>(size), r->file) != std::size_t(size))
      return false;
  }
  convert(r, e.type, v, 1);
  if (size == 2) {
    std::uint16_t s;
    std::memcpy(&s, v, 2);
    off = s;
  } else {
    std::memcpy(&off, v, 4);
  }
  return true;
}

}  // namespace

void img_report(const char* format, ...) {
  // Longer messages are cut to 511 characters plus the terminator.
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  vm::prmstrC(text, 0);
}

// Bytes per value, or 0 for an unknown type. Callers rely on the 0 to refuse the type or to treat
// the field as a plain 32-bit word.
int tifTypeSize(int type) {
  switch (type) {
    case kTifByte:
    case kTifAscii:
    case kTifSbyte:
    case kTifUndefined: return 1;
    case kTifShort:
    case kTifSshort: return 2;
    case kTifLong:
    case kTifSlong:
    case kTifFloat: return 4;
    case kTifRational:
    case kTifSrational:
    case kTifDouble: return 8;
    default: return 0;
  }
}

// Gives the field as a machine-order number: the value itself, or the offset of the values when
// they do not fit. The width matters: in a big-endian file a single SHORT 7 is stored as 00 07 00
// 00, and reading it as a 32-bit word would give 458752.
std::uint32_t tifEntryValue(const TiffRecord* r, const TiffEntry& e) {
  const int size = tifTypeSize(e.type);
  if (inline_value(e) && e.count == 1 && size == 2) {
    std::uint16_t s;
    std::memcpy(&s, e.field.data(), 2);
    return to16(r, s);
  }
  if (inline_value(e) && e.count == 1 && size == 1) return e.field[0];
  std::uint32_t w;
  std::memcpy(&w, e.field.data(), 4);
  // Several small values share the word, so it is returned as raw bytes; swapping all four would
  // also reverse the order of the values.
  if (inline_value(e) && !(e.count == 1 && size == 4)) return w;
  return to32(r, w);
}

// Mode 1 starts a new file in machine order, so nothing is swapped and nothing is written yet.
// Other modes read and check the 8-byte header, and return null if it is short, has an unknown
// order mark or a different version.
TiffHandle tifOpen(std::FILE* file, std::uint16_t order, std::uint16_t version, int mode) {
  if (!file) return nullptr;
  auto r = std::make_unique<TiffRecord>();
  r->file = file;
  r->machine_order = order;
  if (mode == 1) {
    r->writing = 1;
    r->byte_order = order;
    r->version = version;
    return r;
  }
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return nullptr;
  r->file_size = std::ftell(file);
  if (std::fseek(file, start, SEEK_SET) != 0) return nullptr;
  unsigned char h[8];
  if (std::fread(h, 1, 8, file) != 8) return nullptr;
  // The order mark has two equal bytes, so it reads the same on either kind of machine. It must be
  // set before to16 and to32 are used below, since they decide by it.
  std::memcpy(&r->byte_order, h, 2);
  if (r->byte_order != 0x4949 && r->byte_order != 0x4D4D) return nullptr;
  std::memcpy(&r->version, h + 2, 2);
  std::memcpy(&r->first_ifd, h + 4, 4);
  r->version = to16(r.get(), r->version);
  r->first_ifd = to32(r.get(), r->first_ifd);
  if (r->version != version) return nullptr;
  return r;
}

// Hands out the next bytes of the file by advancing next_free; nothing is written here. Space is
// never given back, and the result is -1 for an invalid record.
std::int64_t tifReserve(TiffRecord* r, std::uint32_t bytes) {
  if (!valid(r)) return -1;
  const std::int64_t at = r->next_free;
  r->next_free += bytes;
  return at;
}

// Takes the first empty slot and returns null when none is left. The capacity is fixed from here
// on, because the file space behind the directory is reserved now while its contents are written
// in tifClose.
TiffDirectory* tifNewIFD(TiffRecord* r, std::uint16_t capacity) {
  if (!valid(r)) {
    img_report("magic number wrong \n");
    return nullptr;
  }
  for (auto& slot : r->dirs) {
    if (slot) continue;
    slot = std::make_unique<TiffDirectory>();
    slot->capacity = capacity;
    slot->entries.reserve(capacity);
    // Directories begin on a word boundary (TIFF 6.0, section 2).
    r->next_free += r->next_free & 1u;
    // Covers the 2-byte entry count, 12 bytes per entry and the 4-byte link to the next directory.
    // With capacity 10 that is 126 bytes needed out of 132 reserved.
    slot->offset = static_cast<std::uint32_t>(tifReserve(r, 12u * capacity + 12u));
    // Makes tifClose write the header and directories; a record that was merely read stays
    // unmarked and its file is left alone.
    r->dirty = 1;
    return slot.get();
  }
  return nullptr;
}

// Each successful call loads the next directory of the chain: the first from the header's offset,
// later ones from the link of the directory before. Null with a count of 0 means the end of the
// chain, no free slot, or a directory that does not fit the file.
TiffDirectory* tifReadIFD(TiffRecord* r, std::uint16_t& count) {
  count = 0;
  if (!valid(r)) return nullptr;
  std::size_t slot = 0;
  while (slot < r->dirs.size() && r->dirs[slot]) ++slot;
  if (slot >= r->dirs.size()) return nullptr;
  const std::uint32_t at = slot == 0 ? r->first_ifd : r->dirs[slot - 1]->next;
  if (at == 0 || std::uint64_t(at) + 2 > static_cast<std::uint64_t>(r->file_size)) return nullptr;
  for (std::size_t i = 0; i < slot; ++i)
    if (r->dirs[i]->offset == at) return nullptr;  // a directory chain that loops
  std::uint16_t n;
  if (!seek(r->file, at) || std::fread(&n, 1, 2, r->file) != 2) return nullptr;
  n = to16(r, n);
  // The entries plus the 4-byte link that follows them, so 3 entries make 40 bytes. The size is
  // checked against the file before the buffer is allocated.
  const std::size_t bytes = std::size_t(n) * 12 + 4;
  if (std::uint64_t(at) + 2 + bytes > static_cast<std::uint64_t>(r->file_size)) return nullptr;
  std::vector<unsigned char> raw(bytes);
  if (std::fread(raw.data(), 1, bytes, r->file) != bytes) return nullptr;
  auto d = std::make_unique<TiffDirectory>();
  d->offset = at;
  d->capacity = d->count = n;
  d->entries.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char* p = raw.data() + i * 12;
    TiffEntry& e = d->entries[i];
    std::memcpy(&e.tag, p, 2);
    std::memcpy(&e.type, p + 2, 2);
    std::memcpy(&e.count, p + 4, 4);
    // The field is kept in file order, unlike tag, type and count, because how to swap it depends
    // on the type and count.
    std::memcpy(e.field.data(), p + 8, 4);
    e.tag = to16(r, e.tag);
    e.type = to16(r, e.type);
    e.count = to32(r, e.count);
  }
  std::memcpy(&d->next, raw.data() + std::size_t(n) * 12, 4);
  d->next = to32(r, d->next);
  r->dirs[slot] = std::move(d);
  count = n;
  return r->dirs[slot].get();
}

// Returns 1 when the tag is found; otherwise count and value are left as the caller had them.
int tifReadTag(TiffRecord* r, const TiffDirectory* d, std::uint16_t tag, std::uint32_t& count, std::uint32_t& value) {
  if (!valid(r)) {
    img_report("tifReadTag: bad magic number\n");
    return 0;
  }
  if (!owns(r, d)) {
    img_report("tifReadTag: invalid IFD\n");
    return 0;
  }
  for (const auto& e : d->entries)
    if (e.tag == tag) {
      count = e.count;
      value = tifEntryValue(r, e);
      return 1;
    }
  return 0;
}

int tifGetEntry(TiffRecord* r, const TiffDirectory* d, int index, std::uint16_t& tag, std::uint16_t& type,
                std::uint32_t& count, std::uint32_t& value) {
  if (!valid(r) || !owns(r, d) || index < 0 || index >= static_cast<int>(d->entries.size())) return 0;
  const TiffEntry& e = d->entries[static_cast<std::size_t>(index)];
  tag = e.tag;
  type = e.type;
  count = e.count;
  value = tifEntryValue(r, e);
  return 1;
}

// Mode 0 copies the field as a 32-bit number and returns the entry's count. Mode 2 copies whole
// elements in machine order and returns 1. Modes 3 and 5 read raw bytes with no swapping and
// return how many were read. So count means elements in mode 2 but bytes in modes 3 and 5.
long tifGetTagValues(TiffRecord* r, const TiffDirectory* dc, std::uint16_t tag, std::int64_t element, void* buffer,
                     std::size_t buffer_bytes, std::uint32_t count, int mode) {
  if (!valid(r) || !owns(r, dc) || !buffer) return 0;
  auto* d = const_cast<TiffDirectory*>(dc);
  TiffEntry* e = find(d, tag);
  if (!e) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  long result = 0;
  switch (mode) {
    case 0: {
      if (buffer_bytes < 4) return 0;
      const std::uint32_t v = tifEntryValue(r, *e);
      std::memcpy(out, &v, 4);
      result = static_cast<long>(e->count);
      break;
    }
    case 2: {
      const int size = tifTypeSize(e->type);
      // The sum is 64-bit, so a large element plus a large count cannot wrap past the test.
      if (size == 0 || element < 0 || element >= e->count || std::uint64_t(element) + count > e->count) return 0;
      const std::uint64_t bytes = std::uint64_t(count) * size;
      if (bytes > buffer_bytes) return 0;
      const std::uint64_t skip = std::uint64_t(element) * size;
      if (inline_value(*e)) {
        std::memcpy(out, e->field.data() + skip, bytes);
      } else {
        const std::uint64_t at = std::uint64_t(tifEntryValue(r, *e)) + skip;
        if (!r->writing && at + bytes > static_cast<std::uint64_t>(r->file_size)) return 0;
        if (!seek(r->file, at) || std::fread(out, 1, bytes, r->file) != bytes) return 0;
      }
      convert(r, e->type, out, count);
      result = 1;
      break;
    }
    // Reads a tag's data piece by piece. For inline data last_element is the byte position: with 4
    // bytes and requests of 3, the calls return 3, 1 and then 0. For data in the file the stream
    // position itself is the cursor, so the file must not be moved between calls for the same tag.
    case 3: {
      const std::size_t want = std::min<std::size_t>(count, buffer_bytes);
      if (inline_value(*e)) {
        const std::size_t have = std::size_t(tifTypeSize(e->type)) * e->count;
        const std::size_t from = same(r, d, tag) && r->last_element >= 0 ? std::size_t(r->last_element) : 0;
        const std::size_t n = from < have ? std::min(want, have - from) : 0;
        std::memcpy(out, e->field.data() + from, n);
        touch(r, d, tag, static_cast<std::int64_t>(from + n));
        return static_cast<long>(n);
      }
      if (!same(r, d, tag) && !seek(r->file, tifEntryValue(r, *e))) return 0;
      result = static_cast<long>(std::fread(out, 1, want, r->file));
      touch(r, d, tag, 0);
      return result;
    }
    // Reads a block, such as a strip, whose offset is element number `element` of this tag. A
    // repeated call for the same element skips the seek and goes on where the last read stopped,
    // which again relies on the stream position.
    case 5: {
      if (element < 0 || element >= e->count) return 0;
      if (!(same(r, d, tag) && r->last_element == element)) {
        std::uint32_t off = 0;
        if (!block_offset(r, *e, static_cast<std::uint32_t>(element), off) || !seek(r->file, off)) return 0;
      }
      result = static_cast<long>(std::fread(out, 1, std::min<std::size_t>(count, buffer_bytes), r->file));
      break;
    }
    default: return 0;
  }
  touch(r, d, tag, element);
  return result;
}

// Adds a tag, or replaces the count and value of one that exists. An existing entry keeps its
// stored type, and the value is laid out by that type.
int tifAddEntry(TiffRecord* r, TiffDirectory* d, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                std::uint32_t value) {
  if (!valid(r)) {
    img_report("bad magic number\n");
    return 0;
  }
  if (!owns(r, d)) return 0;
  if (TiffEntry* e = find(d, tag)) {
    e->count = count;
    set_field(r, *e, value);
    return 1;
  }
  // Going past the capacity would make the directory outgrow the file space reserved for it in
  // tifNewIFD. The limit also keeps the vector within its reserved storage, so entry pointers stay
  // valid after an add.
  if (d->entries.size() >= d->capacity) {
    img_report("no more room for new tags\n");
    return 0;
  }
  TiffEntry e;
  e.tag = tag;
  e.type = type;
  e.count = count;
  set_field(r, e, value);
  d->entries.push_back(e);
  d->count = static_cast<std::uint16_t>(d->entries.size());
  return 1;
}

// Mode 0 sets the entry from one value, mode 2 writes an array or a single element, and modes 3
// and 5 append raw bytes. As in tifGetTagValues, count is in bytes for modes 3 and 5.
long tifWriteTag(TiffRecord* r, TiffDirectory* d, std::uint16_t tag, std::uint16_t type, std::int64_t element,
                 const void* values, std::uint32_t count, int mode) {
  if (!valid(r) || !owns(r, d) || (!values && count > 0)) return 0;
  const auto* in = static_cast<const unsigned char*>(values);
  long result = 0;
  switch (mode) {
    case 0: {
      const int size = tifTypeSize(type);
      std::uint32_t v = 0;
      if (size == 1) v = in[0];
      else if (size == 2) {
        std::uint16_t s;
        std::memcpy(&s, in, 2);
        v = s;
      } else if (size >= 4) {
        std::memcpy(&v, in, 4);
      }
      if (!tifAddEntry(r, d, tag, type, count, v)) return 0;
      result = static_cast<long>(count);
      break;
    }
    case 2: {
      const int size = tifTypeSize(type);
      if (size == 0) return 0;
      // A negative element means the whole array. Six bytes, as for three SHORTs, go to newly
      // reserved space with their offset in the field; two SHORTs stay in the entry.
      if (element < 0) {
        const std::uint64_t bytes = std::uint64_t(count) * size;
        // Keeps the size within the 32 bits that tifReserve accepts.
        if (bytes > 0xFFFFFFF0u) return 0;
        // The caller's values are const, so the swap to file order is done on a copy.
        std::vector<unsigned char> scratch(in, in + bytes);
        convert(r, type, scratch.data(), count);
        // The 0 is a placeholder; the field is filled below once it is known whether it holds
        // values or an offset.
        if (!tifAddEntry(r, d, tag, type, count, 0)) return 0;
        TiffEntry* e = find(d, tag);
        if (bytes <= 4) {
          // Values that fit the entry are kept in it, as readers expect.
          e->field = {};
          std::memcpy(e->field.data(), scratch.data(), bytes);
          return static_cast<long>(count);
        }
        r->next_free += r->next_free & 1u;
        const std::int64_t at = tifReserve(r, static_cast<std::uint32_t>(bytes));
        set_field(r, *e, static_cast<std::uint32_t>(at));
        if (!write_at(r->file, static_cast<std::uint64_t>(at), scratch.data(), bytes)) return 0;
        return static_cast<long>(count);
      }
      TiffEntry* e = find(d, tag);
      if (!e || element >= e->count) return 0;
      // Replacing one element goes by the type stored in the entry, not the one passed in, as that
      // decides the spacing of the array.
      const int esize = tifTypeSize(e->type);
      if (esize == 0) return 0;
      unsigned char v[8] = {};
      std::memcpy(v, in, static_cast<std::size_t>(esize));
      convert(r, e->type, v, 1);
      const std::uint64_t skip = std::uint64_t(element) * esize;
      if (inline_value(*e)) std::memcpy(e->field.data() + skip, v, static_cast<std::size_t>(esize));
      else if (!write_at(r->file, tifEntryValue(r, *e) + skip, v, static_cast<std::size_t>(esize))) return 0;
      result = 1;
      break;
    }
    case 3: {
      TiffEntry* e = find(d, tag);
      if (!e) {
        if (!tifAddEntry(r, d, tag, type, 1, 0)) return 0;
        e = find(d, tag);
      }
      // Each call reserves its own piece, and the offset is stored just when the last call was for
      // another tag. The pieces form one run only if nothing else reserves space between the
      // calls.
      const std::int64_t at = tifReserve(r, count);
      if (!same(r, d, tag)) {
        const std::uint32_t w = to32(r, static_cast<std::uint32_t>(at));
        std::memcpy(e->field.data(), &w, 4);
      }
      if (!write_at(r->file, static_cast<std::uint64_t>(at), in, count)) return 0;
      result = static_cast<long>(count);
      break;
    }
    case 5: {
      TiffEntry* e = find(d, tag);
      if (!e) {
        img_report("tag not found\n");
        return 0;
      }
      if (e->type != kTifLong || element < 0 || element >= e->count) {
        img_report("incorrect tag type or select is out of range");
        return 0;
      }
      // Works like mode 3, but for one block of many: the first piece records its offset in the
      // array and later pieces for the same element follow it.
      const std::int64_t at = tifReserve(r, count);
      if (!(same(r, d, tag) && r->last_element == element)) {
        const std::uint32_t w = to32(r, static_cast<std::uint32_t>(at));
        // A lone offset lives in the entry itself. With more, the field points to an array that
        // must already have its place in the file; element 3 is patched 12 bytes into it.
        if (e->count == 1) std::memcpy(e->field.data(), &w, 4);
        else if (!write_at(r->file, tifEntryValue(r, *e) + std::uint64_t(element) * 4, &w, 4)) return 0;
      }
      if (!write_at(r->file, static_cast<std::uint64_t>(at), in, count)) return 0;
      result = static_cast<long>(count);
      break;
    }
    default: return 0;
  }
  touch(r, d, tag, element);
  return result;
}

int tifSwapped(const TiffRecord* r) { return valid(r) && swapped(r) ? 1 : 0; }

void tifFree(TiffHandle& r) { r.reset(); }

// Writes pending directories, then empties the handle even when a write failed; the result tells
// whether the writes succeeded. Entries are sorted because TIFF wants them in ascending tag order.
int tifClose(TiffHandle& h, bool close_file) {
  TiffRecord* r = h.get();
  if (!valid(r)) {
    img_report("bad magic number\n");
    return 0;
  }
  bool ok = true;
  if (r->dirty) {
    std::FILE* f = r->file;
    const std::uint16_t version = to16(r, r->version);
    ok = write_at(f, 0, &r->byte_order, 2) && std::fwrite(&version, 1, 2, f) == 2;
    for (auto& d : r->dirs) {
      if (!d || !ok) continue;
      // Written at the current position, with no seek, and this is what links the chain. The first
      // offset lands at byte 4, right after the version. Later ones land just behind the last
      // entry of the directory before: with 3 entries at offset 200, that is 200 + 2 + 36 = 238.
      // Any seek added between directories would break the links.
      const std::uint32_t off = to32(r, d->offset);
      ok = std::fwrite(&off, 1, 4, f) == 4;
      // A stable exchange sort by ascending tag.
      std::stable_sort(d->entries.begin(), d->entries.end(),
                       [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
      const std::uint16_t n = to16(r, static_cast<std::uint16_t>(d->entries.size()));
      ok = ok && write_at(f, d->offset, &n, 2);
      for (const TiffEntry& e : d->entries) {
        unsigned char p[12];
        const std::uint16_t tag = to16(r, e.tag), type = to16(r, e.type);
        const std::uint32_t count = to32(r, e.count);
        std::memcpy(p, &tag, 2);
        std::memcpy(p + 2, &type, 2);
        std::memcpy(p + 4, &count, 4);
        // Copied as it is, since the field is already in file order.
        std::memcpy(p + 8, e.field.data(), 4);
        ok = ok && std::fwrite(p, 1, 12, f) == 12;
      }
    }
    // Fills the link of the last directory, which marks the end of the chain.
    const std::uint32_t zero = 0;
    ok = ok && std::fwrite(&zero, 1, 4, f) == 4 && std::fflush(f) == 0;
  }
  // The pointer is copied first because the reset destroys the record that holds it.
  std::FILE* f = r->file;
  h.reset();
  if (close_file && f) std::fclose(f);
  return ok ? 1 : 0;
}

}  // namespace vok
