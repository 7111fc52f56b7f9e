// The column types of VPF tables: one record per type letter with what the
// readers, writers, null handling, text conversion and indexes need to know
// of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vpf {

// What the parts of one element are.
enum class vpf_part : unsigned char { none, text, date, int16, int32, float32, float64, triplet };

struct vpf_column_type {
  char letter = 'X';
  vpf_part part = vpf_part::none;
  int parts = 0;         // numbers per element: 2 or 3 for coordinates, 3 for a triplet, else 1
  int disk_width = 0;    // bytes per element on disk; -1 for K (1 to 13)
  int memory_width = 0;  // bytes per element in memory
  int element_code = 0;  // element code of VpfRead and VpfWrite (VpfNull for K and X)
  // An empty element in text stands for the in-memory null (else for zero).
  bool blank_text_is_null = false;

  // One number of each part (ints, floats and doubles), a coordinate.
  bool is_number() const { return parts == 1 && part >= vpf_part::int16 && part <= vpf_part::float64; }
  bool is_coordinate() const { return parts > 1 && (part == vpf_part::float32 || part == vpf_part::float64); }
  bool is_integer() const { return part == vpf_part::int16 || part == vpf_part::int32; }

  // Bytes of one number part of an element (a coordinate's x or y); 1 for
  // texts and dates, 0 for parts that are no numbers.
  std::size_t part_width() const;
  // Number part `k` of an element in memory (integers, floats, doubles); 0
  // for other parts.
  double number(const unsigned char* element, int k = 0) const;
  // Stores `v` as number part `k` of an element, converted to the part's type.
  void set_number(unsigned char* element, int k, double v) const;

  // Reads `n` elements from the file in `order` into `value`, which holds
  // n * memory_width bytes; false on a short read.
  bool read(std::FILE* fp, unsigned char order, std::size_t n, unsigned char* value) const;
  // Writes `n` elements of `value` in `order`; the bytes written, -1 on a
  // failed write.
  int64_t write(std::FILE* fp, unsigned char order, std::size_t n, const unsigned char* value) const;
  // Fills `n` elements with the null: the VPF null of floating-point parts
  // when `vpf_null`, else the in-memory marker (the largest float or
  // double); the smallest integer, blank dates, zero triplets.
  void fill_null(unsigned char* value, std::size_t n, bool vpf_null) const;
  // Replaces the VPF nulls of floating-point parts by the in-memory markers
  // (`to_memory`), or the markers and NaNs by VPF nulls.
  void map_nulls(unsigned char* value, std::size_t bytes, bool to_memory) const;
  // One element from its text: parts separated by "^". `field` names the
  // column in messages.
  void from_text(std::string_view element, int field, unsigned char* value) const;
  // The text of one element: its parts separated by `separator`, floating
  // point numbers to nine significant digits, a date as its 20 characters.
  std::string to_text(const unsigned char* element, char separator) const;
  // Orders two single-number, date or text values of `width` bytes: <0, 0, >0.
  int compare(const unsigned char* a, const unsigned char* b, std::size_t width) const;
};

// The record of a type letter; nullptr for a letter that is no VPF type.
const vpf_column_type* vpf_type_of(char letter);

}  // namespace vpf
