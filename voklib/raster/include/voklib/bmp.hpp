// Windows bitmap files by header: the file and information headers, the
// colour palette, grey ramps, byte order and identification.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace vok {

// The machine order argument that means "fields as stored" ("II").
inline constexpr int kBmpLittleEndian = 18761;

struct BmpHeader {
  std::uint16_t type = 0;
  std::uint32_t file_size = 0;
  std::uint16_t reserved1 = 0, reserved2 = 0;
  std::uint32_t data_offset = 0;
  std::uint32_t info_size = 0;
  std::int32_t width = 0, height = 0;
  // Read from a file, planes holds the number of bands: 24 bits are 3 planes of 8.
  std::uint16_t planes = 0, bits = 0;
  std::uint32_t compression = 0, image_size = 0;
  std::uint32_t x_resolution = 0, y_resolution = 0;
  std::uint32_t colours_used = 0, colours_important = 0;
  // Rows stored top first (a negative height in the file).
  bool top_down = false;
};

// 0, or -1 when the stream holds less than a whole header.
int bmp_read_header(std::FILE* stream, int byte_order, BmpHeader& header);
// `palette` holds 4 bytes (blue, green, red, 0) per entry; -1 on a short read.
int bmp_read_palette(std::FILE* stream, long offset, int count, std::span<unsigned char> palette);
int bmp_write_header(std::FILE* stream, int byte_order, const BmpHeader& header);
int bmp_write_palette(std::FILE* stream, long offset, int count, std::span<const unsigned char> palette);
int bmp_grey_palette(int count, std::span<unsigned char> palette);
// 14 with the number of bands, or -1 with 0 bands.
int bmp_identify(std::string_view path, int& bands);
void bmp_swap(std::size_t count, std::size_t size, void* items);
std::size_t bmp_swap_copy(std::size_t count, std::size_t size, const void* from, void* to);

}  // namespace vok
