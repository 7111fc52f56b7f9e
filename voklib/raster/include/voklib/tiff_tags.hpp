// The structure of TIFF files (TIFF 6.0): the 8-byte header, image file
// directories and their 12-byte entries, tag values of every TIFF type and
// the data blocks (strips, tiles) that tags point to. Image data is not
// decoded here.
//
// An open file is a TiffRecord over a file the caller opened. Values are
// handed over in the byte order given at tifOpen (0x4949 "II" or 0x4D4D
// "MM"); a record swaps when the file's order differs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace vok {

enum TiffType : std::uint16_t {
  kTifByte = 1,
  kTifAscii,
  kTifShort,
  kTifLong,
  kTifRational,
  kTifSbyte,
  kTifUndefined,
  kTifSshort,
  kTifSlong,
  kTifSrational,
  kTifFloat,
  kTifDouble
};

// One 12-byte entry. `field` holds the value-or-offset bytes as the file
// has them: a value of at most four bytes stays as stored and is converted
// by its type when read.
struct TiffEntry {
  std::uint16_t tag = 0, type = 0;
  std::uint32_t count = 0;
  std::array<unsigned char, 4> field{};
};

struct TiffDirectory {
  std::uint32_t offset = 0;
  std::uint16_t capacity = 0, count = 0;
  std::vector<TiffEntry> entries;
  std::uint32_t next = 0;
};

constexpr std::uint16_t kTiffMagic = 0xBABE;
constexpr int kTiffDirectories = 32;

struct TiffRecord {
  std::uint16_t magic = kTiffMagic;
  std::uint16_t machine_order = 0x4949;
  std::uint16_t writing = 0;
  std::FILE* file = nullptr;
  std::int32_t dirty = 0;
  std::uint32_t next_free = 8;
  const TiffDirectory* last_dir = nullptr;
  std::uint16_t last_tag = 0;
  std::int64_t last_element = -1;
  std::uint16_t byte_order = 0, version = 0;
  std::uint32_t first_ifd = 0;
  std::array<std::unique_ptr<TiffDirectory>, kTiffDirectories> dirs;
  std::int64_t file_size = 0;  // when reading
};
using TiffHandle = std::unique_ptr<TiffRecord>;

int tifTypeSize(int type);
// Mode 0 reads the header at the current place (null for a short header, a
// byte order other than II/MM or another version); mode 1 starts a file for
// writing in `order`.
TiffHandle tifOpen(std::FILE* file, std::uint16_t order, std::uint16_t version, int mode);
TiffDirectory* tifNewIFD(TiffRecord* rec, std::uint16_t capacity);
// The directory after the last one read; null at the end of the chain, for
// a directory already read (a loop), past the file's end or table full.
TiffDirectory* tifReadIFD(TiffRecord* rec, std::uint16_t& count);
int tifReadTag(TiffRecord* rec, const TiffDirectory* dir, std::uint16_t tag, std::uint32_t& count,
               std::uint32_t& value);
int tifGetEntry(TiffRecord* rec, const TiffDirectory* dir, int index, std::uint16_t& tag, std::uint16_t& type,
                std::uint32_t& count, std::uint32_t& value);
// Mode 0 the entry's value (4 bytes into the buffer; result its count),
// mode 2 `count` values from `element` (1), mode 3 raw data piece by piece
// (bytes read), mode 5 block `element` of an offsets tag (bytes read).
// `buffer_bytes` is the size of `buffer`; 0 on any failure.
long tifGetTagValues(TiffRecord* rec, const TiffDirectory* dir, std::uint16_t tag, std::int64_t element, void* buffer,
                     std::size_t buffer_bytes, std::uint32_t count, int mode);
// Mode 0 the first value into the entry (count), mode 2 all values
// (element -1, result count) or one (element >= 0, result 1), mode 3 raw
// data (bytes written), mode 5 block `element` of a LONG offsets tag.
long tifWriteTag(TiffRecord* rec, TiffDirectory* dir, std::uint16_t tag, std::uint16_t type, std::int64_t element,
                 const void* values, std::uint32_t count, int mode);
int tifAddEntry(TiffRecord* rec, TiffDirectory* dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                std::uint32_t value);
std::int64_t tifReserve(TiffRecord* rec, std::uint32_t bytes);
int tifClose(TiffHandle& rec, bool close_file);
void tifFree(TiffHandle& rec);
int tifSwapped(const TiffRecord* rec);
// The entry's value or offset in machine order (a single SHORT as 16 bits).
std::uint32_t tifEntryValue(const TiffRecord* rec, const TiffEntry& entry);

// A message of at most 511 characters through the terminal line.
void img_report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vok
