// Helpers shared by the table library's source files.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "vmbase/text.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_types.hpp"

namespace vpf::detail {

// The header field reader: reads one field of `text` from `pos`, ending at
// `delim`, and moves `pos` past it.
std::string field(std::string_view text, std::size_t& pos, char delim);
// The text form: a field that is exactly "-" is empty.
std::string text_field(std::string_view text, std::size_t& pos, char delim);
// The count form: -1 when the field holds a "*", else its decimal value;
// kBadCount when it is not a number.
inline constexpr int32_t kBadCount = INT32_MIN;
int32_t count_field(std::string_view text, std::size_t& pos, char delim);
// The letter form: one character, moving past it and the one after it.
char letter_field(std::string_view text, std::size_t& pos);

// Decimal value of a text's leading digits (blanks and a sign allowed first).
int32_t leading_int(std::string_view text);

// Directory and file-name parts of a path.
std::string dir_part(std::string_view path);
std::string file_part(std::string_view path);
std::string join(std::string_view dir, std::string_view name);

// Size in bytes of an open file, -1 when unknown.
int64_t file_size(std::FILE* fp);

// Whether a row that an index places at `pos` with `length` bytes lies in
// the table's rows: after the header and within the table's size.
bool row_extent_fits(const vpf_table_rec& table, int32_t pos, int32_t length);

// Reads or writes one 4-byte integer in a byte order.
bool read_int(std::FILE* fp, int32_t& value, unsigned char order);
bool write_int(std::FILE* fp, int32_t value, unsigned char order);

using vm::base::iequal;

// Reads one triplet at the file's position in a byte order.
vpf_triplet read_triplet_from(std::FILE* fp, unsigned char order, bool* ok);

// A table file held in memory (`image`), read as the stream over it reads
// it: `at` moves past what is read, a read short of its end takes what is
// left and sets `eof`.
struct memory_reader {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  bool eof = false;
  // As fread: whole items read; the bytes of a last partial item are taken.
  std::size_t read(void* to, std::size_t width, std::size_t items) {
    const std::size_t want = width * items, left = at < size ? size - at : 0;
    if (want <= left) {  // the common case: all there
      switch (want) {    // a single number copied in place
        case 0: break;
        case 1: std::memcpy(to, data + at, 1); break;
        case 2: std::memcpy(to, data + at, 2); break;
        case 4: std::memcpy(to, data + at, 4); break;
        case 8: std::memcpy(to, data + at, 8); break;
        default: std::memcpy(to, data + at, want); break;
      }
      at += want;
      return width ? items : 0;
    }
    const std::size_t n = want < left ? want : left;
    if (n > 0) std::memcpy(to, data + at, n);
    at += n;
    if (n < want) eof = true;
    return width ? n / width : 0;
  }
};
std::size_t VpfRead(void* to, int type, std::size_t count, memory_reader& from, unsigned char order);
// Whether numbers in byte order `order` are reversed to be read here.
inline bool needs_swap(unsigned char order) {
  return (order == MOST_SIGNIFICANT) != (std::endian::native == std::endian::big);
}
// Reverses the bytes of each of `items` numbers of `width` bytes.
inline void swap_items(unsigned char* p, int width, std::size_t items) {
  if (width < 2) return;
  for (std::size_t i = 0; i < items; ++i, p += width) std::reverse(p, p + width);
}
// VpfRead from memory of `items` numbers of `width` bytes each (a text's
// or a date's characters read as they are), with the width at hand.
inline std::size_t read_numbers(memory_reader& from, unsigned char* to, int width, std::size_t items, bool text,
                                unsigned char order) {
  const std::size_t got = from.read(to, static_cast<std::size_t>(width), items);
  if (got && !text && needs_swap(order)) swap_items(to, width, got);
  return got;
}
// The column type whose element code is `code` (the first of the table);
// nullptr for VpfNull and for a code no type has.
const vpf_column_type* vpf_type_of_code(int code);
vpf_triplet read_triplet_from(memory_reader& from, unsigned char order, bool* ok);
// vpf_column_type::read from memory.
bool read_elements(const vpf_column_type& type, memory_reader& from, unsigned char order, std::size_t n,
                   unsigned char* value);

// The text of a column's value in a row, trailing blanks, tabs and line
// ends removed; empty when the slot has no value.
std::string text_value(const vpf_table_rec& table, const vpf_row* row, int field);
// A name read from a file that may only name a file inside its directory:
// no separator, not "." or "..", no control character.
bool plain_name(std::string_view name);
// plain_name, with the message naming the refused name and where it came
// from.
bool check_plain_name(std::string_view name, std::string_view source);
// Upper-case copy.
std::string upper(std::string_view text);
std::string lower(std::string_view text);
// Trims blanks, tabs and line ends at both ends.
std::string trim_white(std::string_view text);
// Opens a table for reading with its rows on disk, quietly when it does not
// exist (`status` 0 then).
vpf_table_rec open_read(const std::string& path);
// open_read of a table that may not be there: `missing` tells when it is
// not, and the open prints nothing then (it prints its error otherwise).
vpf_table_rec open_read_present(const std::string& path, bool& missing);

// A table that closes itself when it goes out of scope: opened for reading
// by open_read, or any record an open returned (a failed open included).
class table_reader {
 public:
  explicit table_reader(const std::string& path) : t(open_read(path)) {}
  explicit table_reader(vpf_table_rec&& opened) : t(std::move(opened)) {}
  bool ok() const { return t.status == 1; }

  table_handle t;
};

}  // namespace vpf::detail
