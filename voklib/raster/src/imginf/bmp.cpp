// Windows bitmap headers and palettes. The 52 bytes after "BM" are the file
// header's remaining fields and the information header, little-endian.
#include "voklib/bmp.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "voklib/adrg.hpp"

namespace vok {

namespace {

constexpr std::size_t kHeaderBytes = 52;

template <class T>
T get(const unsigned char* b, std::size_t at) {
  // Copying bytes allows a field at any offset. The value comes out in the host's byte order, so
  // any swapping must be done on the buffer beforehand.
  T v;
  std::memcpy(&v, b + at, sizeof v);
  return v;
}
template <class T>
void set(unsigned char* b, std::size_t at, T v) {
  std::memcpy(b + at, &v, sizeof v);
}

// The field groups that byte order touches: six 32-bit fields from the file
// size to the height, planes and bits, six 32-bit fields from compression on.
void swap_fields(unsigned char* b) {
  // Offsets count from the byte after "BM". The groups cover 0 to 23, 24 to 27 and 28 to 51, which
  // is the whole header.
  bmp_swap(6, 4, b);
  bmp_swap(2, 2, b + 24);
  bmp_swap(6, 4, b + 28);
}

}  // namespace

// Reverses the bytes of each item in place; any size other than 2, 4 or 8 leaves the items
// unchanged.
void bmp_swap(std::size_t count, std::size_t size, void* items) {
  if (size != 2 && size != 4 && size != 8) return;
  auto* p = static_cast<unsigned char*>(items);
  for (std::size_t i = 0; i < count; ++i, p += size) std::reverse(p, p + size);
}

// Returns count after a copy. An unsupported size copies nothing and returns another number: size
// itself for 0 or from 9 up, otherwise size - 1, so 6 gives 5. The two ranges may overlap because
// of memmove.
std::size_t bmp_swap_copy(std::size_t count, std::size_t size, const void* from, void* to) {
  if (size == 0 || size >= 9) return size;
  if (size != 1 && size != 2 && size != 4 && size != 8) return size - 1;
  std::memmove(to, from, count * size);
  bmp_swap(count, size, to);
  return count;
}

int bmp_read_header(std::FILE* f, int order, BmpHeader& h) {
  unsigned char b[64] = {};
  if (std::fseek(f, 2, SEEK_SET) != 0) return -1;
  // More is requested than needed; a file that ends right after the 52 header bytes is still
  // accepted.
  if (std::fread(b, 1, sizeof b, f) < kHeaderBytes) return -1;
  if (order != kBmpLittleEndian) swap_fields(b);
  h = BmpHeader{};
  h.type = 16973;
  h.file_size = get<std::uint32_t>(b, 0);
  h.data_offset = get<std::uint32_t>(b, 8);
  h.info_size = get<std::uint32_t>(b, 12);
  h.width = get<std::int32_t>(b, 16);
  h.height = get<std::int32_t>(b, 20);
  if (h.height < 0) {
    // Rows stored top first: the size is the height's absolute value.
    h.top_down = true;
    // INT32_MIN has no positive counterpart, so it becomes the largest height instead of
    // overflowing.
    h.height = h.height == INT32_MIN ? INT32_MAX : -h.height;
  }
  h.planes = get<std::uint16_t>(b, 24);
  h.bits = get<std::uint16_t>(b, 26);
  // 24-bit pixels are presented as three planes of 8 bits; bmp_write_header turns three planes
  // back into 24 bits.
  if (h.bits == 24) {
    h.bits = 8;
    h.planes = 3;
  }
  h.compression = get<std::uint32_t>(b, 28);
  h.image_size = get<std::uint32_t>(b, 32);
  h.x_resolution = get<std::uint32_t>(b, 36);
  h.y_resolution = get<std::uint32_t>(b, 40);
  h.colours_used = get<std::uint32_t>(b, 44);
  h.colours_important = get<std::uint32_t>(b, 48);
  // Counts the 32-bit fields that the information header holds after its first 16 bytes, and
  // clears those beyond its end. Size 40 gives 6 and keeps all; size 24 gives 2 and keeps only
  // compression and image size.
  const long n = (static_cast<long>(h.info_size) - 16) / 4;
  if (n < 6) h.colours_important = 0;
  if (n < 5) h.colours_used = 0;
  if (n < 4) h.x_resolution = h.y_resolution = 0;
  if (n < 2) h.compression = h.image_size = 0;
  return 0;
}

int bmp_read_palette(std::FILE* f, long offset, int count, std::span<unsigned char> palette) {
  if (count <= 0) return 0;
  // A palette entry takes four bytes, so 256 colours need a span of at least 1024.
  const auto bytes = static_cast<std::size_t>(count) * 4;
  if (bytes > palette.size() || std::fseek(f, offset, SEEK_SET) != 0) return -1;
  return std::fread(palette.data(), 1, bytes, f) == bytes ? 0 : -1;
}

int bmp_write_header(std::FILE* f, int order, const BmpHeader& h) {
  unsigned char b[kHeaderBytes] = {};
  std::uint16_t bits = 24;
  std::uint32_t used = 0;
  std::uint64_t entries = 0;
  if (h.planes < 3) {
    bits = h.bits;
    const std::uint64_t full = bits < 32 ? (std::uint64_t{1} << bits) : 0;
    // A full palette is written as 0 colours used. With 8 bits, 256 colours give used = 0 and 256
    // entries, while 16 colours give 16 for both and a data offset of 14 + 40 + 64 = 118.
    if (h.colours_used != 0 && h.colours_used != full) {
      used = h.colours_used;
      entries = used;
    } else {
      entries = full;
    }
  }
  const std::uint64_t offset = 14 + 40 + 4 * entries;
  const std::uint64_t row = (std::uint64_t{bits} * static_cast<std::uint32_t>(std::max(h.width, 0)) + 7) / 8;
  // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits take 30 bytes and are stored
  // as 32.
  const std::uint64_t row4 = (row + 3) / 4 * 4;
  const std::uint64_t size = row4 * static_cast<std::uint32_t>(std::max(h.height, 0)) + offset;
  set<std::uint32_t>(b, 0, static_cast<std::uint32_t>(size));
  set<std::uint32_t>(b, 8, static_cast<std::uint32_t>(offset));
  set<std::uint32_t>(b, 12, 40);
  set<std::int32_t>(b, 16, h.width);
  set<std::int32_t>(b, 20, h.height);
  set<std::uint16_t>(b, 24, 1);
  set<std::uint16_t>(b, 26, bits);
  set<std::uint32_t>(b, 36, h.x_resolution);
  set<std::uint32_t>(b, 40, h.y_resolution);
  set<std::uint32_t>(b, 44, used);
  if (order != kBmpLittleEndian) swap_fields(b);
  if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
  if (std::fwrite("BM", 1, 2, f) != 2 || std::fwrite(b, 1, sizeof b, f) != sizeof b) return -1;
  return 0;
}

int bmp_write_palette(std::FILE* f, long offset, int count, std::span<const unsigned char> palette) {
  if (count <= 0) return 0;
  const auto bytes = static_cast<std::size_t>(count) * 4;
  if (bytes > palette.size() || std::fseek(f, offset, SEEK_SET) != 0) return -1;
  return std::fwrite(palette.data(), 1, bytes, f) == bytes ? 0 : -1;
}

// Returns 0 even when the count is below 2 or the span is too small; the palette is then
// untouched.
int bmp_grey_palette(int count, std::span<unsigned char> p) {
  if (count < 2 || static_cast<std::size_t>(count) * 4 > p.size()) return 0;
  auto entry = [&p](int i, int g) {
    const auto at = static_cast<std::size_t>(i) * 4;
    p[at] = p[at + 1] = p[at + 2] = static_cast<unsigned char>(g);
    p[at + 3] = 0;
  };
  if (count == 2) {
    // Two colours run from white to black, the reverse of the longer ramps below.
    entry(0, 255);
    entry(1, 0);
    return 0;
  }
  // Spreads the greys evenly: four entries become 0, 85, 170 and 255.
  const double step = 255.0 / (count - 1);
  double g = 0;
  entry(0, 0);
  for (int i = 1; i < count - 1; ++i) {
    g += step;
    entry(i, static_cast<int>(g));
  }
  // Set directly, so that rounding in the running sum cannot leave the last entry below full
  // white.
  entry(count - 1, 255);
  return 0;
}

// Returns type number 14 for a bitmap and -1 otherwise, with bands left at 0 on failure.
int bmp_identify(std::string_view path, int& bands) {
  bands = 0;
  if (!img_file_exists(path)) return -1;
  std::FILE* f = std::fopen(std::string(path).c_str(), "rb");
  if (!f) return -1;
  // Just long enough to reach byte 28 of the file, the low byte of the bit count.
  unsigned char b[29];
  const bool ok = std::fread(b, 1, sizeof b, f) == sizeof b && b[0] == 'B' && b[1] == 'M';
  std::fclose(f);
  if (!ok) return -1;
  bands = b[28] == 24 ? 3 : 1;
  return 14;
}

}  // namespace vok
