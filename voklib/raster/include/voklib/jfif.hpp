// JPEG files through libjpeg: headers, rows of one band or of three bands as
// planes, and writing rows from samples or through colour look-up tables.
// One file is read and one written at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace vok {

// Width, height, components, bits per sample, then 1 and 0.
using JfifHeader = std::span<std::int32_t, 6>;

int jfif_read_header(std::FILE* stream, JfifHeader header);
// Band 0: all three components as planes; band n: component n - 1.
int jfif_open_read(std::FILE* stream, JfifHeader header, int band);
int jfif_read_rows(std::span<unsigned char> buffer, int row, int first_column, int count);
int jfif_close_read();
// Whether the file being read ended before its image data did: libjpeg
// then says "Premature end of JPEG file" and makes up the rows it lacks.
bool jfif_read_cut();
// Fewer than 3 components write grey-scale. A libjpeg error while writing
// is the library's standard one: its message, and the process ends with
// status 1. -1 only for a missing stream.
int jfif_open_write(std::FILE* stream, std::span<const std::int32_t, 6> header);
int jfif_write_row(std::span<const std::int32_t> samples, std::span<unsigned char> buffer, int step, int count);
int jfif_write_mapped_row(std::span<const std::int32_t> samples, std::span<unsigned char> buffer, int count,
                          std::span<const unsigned char> red, std::span<const unsigned char> green,
                          std::span<const unsigned char> blue);
int jfif_close_write();

}  // namespace vok
