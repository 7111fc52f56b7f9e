// VPF tables: the table file with its header of column definitions, the
// variable-length index, rows and their elements in either byte order.
//
// A table is opened with vpf_open_table, read through a const reference,
// written through a reference and ended with vpf_close_table, which a
// table_handle does when it ends. Rows are values owned by whoever received
// them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/unset_allocator.hpp"

namespace vpf {

// Element codes of the typed reads and writes.
enum : int {
  VpfNull = 0,
  VpfChar = 1,
  VpfShort = 2,
  VpfInteger = 3,
  VpfFloat = 4,
  VpfDouble = 5,
  VpfDate = 6,
  VpfCoordinate = 8,
  VpfTriCoordinate = 9,
  VpfDoubleCoordinate = 10,
  VpfDoubleTriCoordinate = 11,
};

// Byte orders: 0 least significant byte first, 1 most significant first.
enum : unsigned char { LEAST_SIGNIFICANT = 0, MOST_SIGNIFICANT = 1 };
// Open modes, index and row storage.
enum : int { Read = 0, Write = 1, Update = 2 };
enum : int { RAM = 0, DISK = 1, COMPUTE = 3 };

struct coordinate_type {
  float x, y;
};
struct tri_coordinate_type {
  float x, y, z;
};
struct double_coordinate_type {
  double x, y;
};
struct double_tri_coordinate_type {
  double x, y, z;
};
// A date: 20 characters and a zero byte.
using date_type = std::array<char, 21>;

// One element of a K (triplet id) column in memory.
struct vpf_triplet {
  unsigned char type = 0;  // widths byte: bits 7-6 id, 5-4 tile id, 3-2 external id
  int32_t id = 0;
  int32_t tile = 0;
  int32_t exid = 0;
};
static_assert(sizeof(vpf_triplet) == 16);

struct file_closer {
  void operator()(std::FILE* f) const noexcept {
    if (f) std::fclose(f);
  }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

struct vpf_column_def {
  std::string name;
  std::string description;  // up to 80 characters
  char keytype = 'N';
  std::string vdt;  // value description table, up to 12 characters
  std::string tdx;  // thematic index name; empty for none
  char type = 'X';
  int32_t count = 0;      // -1 for a variable-length column
  std::string narrative;  // empty for none
  // The in-memory value that stands for null: the first bytes of `null_value`
  // for numbers, dates and coordinates; `null_text` for T columns.
  std::array<unsigned char, 24> null_value{};
  std::string null_text;
  // The attribute item that feeds the column on export when a rename gave
  // the column another name; empty otherwise.
  std::string source_item;
};

struct vpf_index_entry {
  int32_t pos = 0;
  int32_t length = 0;
};

// One column slot of a row: its element count and its elements in their
// in-memory form (empty when the slot has no value).
struct row_field {
  int32_t count = 0;
  std::vector<unsigned char> value;
};
using vpf_row = std::vector<row_field>;
using row_type = std::unique_ptr<vpf_row>;

// The bytes of a file read whole. Growing it leaves the new bytes unset
// (the read that follows writes them all), so a large table is not cleared
// before it is read.
using file_image = std::vector<char, vm::base::UnsetAllocator<char>>;

struct vpf_table_rec {
  std::string name;  // file-name part of the path, at most 12 characters
  std::string path;  // directory part of the path
  int32_t nfields = 0;
  std::string description;  // at most 80 characters
  std::string narrative;    // at most 12 characters
  std::vector<vpf_column_def> header;
  file_image ximage;                   // the index file read whole, when xfp reads it from memory
  file_handle xfp;                     // index file, when the index is on disk
  bool xfp_appending = false;          // the index file stands at its end after the entry last appended
  std::vector<vpf_index_entry> index;  // index entries, when held in memory
  int xstorage = RAM;
  file_image image;  // the table file read whole, when fp reads it from memory
  file_handle fp;    // the table file
  int32_t nrows = 0;
  std::vector<vpf_row> row;  // rows, when held in memory
  int32_t reclen = 0;        // bytes per row; -1 variable-length; 0 bad header
  int32_t ddlen = 0;         // header length H
  std::string defstr;        // header text of a table being created
  int storage = DISK;
  int mode = Read;
  unsigned char status = 0;  // 1 while open
  unsigned char byte_order = LEAST_SIGNIFICANT;
  int64_t size = 0;  // logical size of the table file in bytes
  int64_t append_at =
      -1;  // where the table file stands after the row last appended or rewritten, -1 after any other write
  int write_errno = 0;  // the system's reason for the first row or index entry that could not be written

  vpf_table_rec() = default;
  vpf_table_rec(vpf_table_rec&&) = default;
  vpf_table_rec& operator=(vpf_table_rec&&) = default;
  vpf_table_rec(const vpf_table_rec&) = delete;
  vpf_table_rec& operator=(const vpf_table_rec&) = delete;
};
using vpf_table_type = vpf_table_rec;

// The current byte order: that of the typed reads and writes that are
// given no table (VpfRead, VpfWrite and write_triplet without an order).
// Parsing a table's header, locating, reading or writing one of its rows or
// a triplet, and has_vpf_header set it to the order of that table. Every
// table keeps its own order in `byte_order` as well, which its reads and
// writes obey whatever this setting is.
void vpf_set_byte_order(unsigned char order);
unsigned char vpf_byte_order();

// ------------------------------------------------------------ table files

vpf_table_rec vpf_open_table(std::string_view path, int storage, std::string_view mode, std::string_view defstr);
// Ends an open table; a table written to is flushed first. False, after a
// report naming the file and the system's reason, when a write to the table
// or its index did not reach the disk, then or earlier.
bool vpf_close_table(vpf_table_rec& table);

// A table that closes itself: the record an open returned (a failed open
// included), closed with vpf_close_table when the handle ends or another
// table is put in its place. It is read and written as the record it is;
// close() ends it early, where the file is read again, renamed or replaced
// before the handle's scope ends. Moving hands the table on; the handle
// moved from holds none.
class table_handle : public vpf_table_rec {
 public:
  table_handle() = default;
  // Takes over an opened record: `table_handle t = vpf_open_table(...)`.
  table_handle(vpf_table_rec&& opened) noexcept : vpf_table_rec(std::move(opened)) { opened.status = 0; }
  table_handle(table_handle&& other) noexcept : vpf_table_rec(std::move(other)) { other.status = 0; }
  table_handle& operator=(table_handle&& other) noexcept {
    if (this != &other) take(std::move(other));
    return *this;
  }
  table_handle& operator=(vpf_table_rec&& opened) noexcept {
    if (this != &opened) take(std::move(opened));
    return *this;
  }
  table_handle(const table_handle&) = delete;
  table_handle& operator=(const table_handle&) = delete;
  ~table_handle() { close(); }

  // Closes the table now; a second close, or one of a table that did not
  // open, does nothing. False as vpf_close_table says.
  bool close() noexcept { return vpf_close_table(*this); }

 private:
  void take(vpf_table_rec&& opened) noexcept {
    close();
    vpf_table_rec::operator=(std::move(opened));
    opened.status = 0;
  }
};
int32_t parse_data_def(vpf_table_rec& table);

// Typed reads and writes in the given byte order; without one, in the order
// vpf_set_byte_order set.
std::size_t VpfRead(void* to, int type, std::size_t count, std::FILE* from, unsigned char order);
std::size_t VpfWrite(const void* from, int type, std::size_t count, std::FILE* to, unsigned char order);
std::size_t VpfRead(void* to, int type, std::size_t count, std::FILE* from);
std::size_t VpfWrite(const void* from, int type, std::size_t count, std::FILE* to);

// The header text of an open table file, its length read in the byte order
// that the header's first letter announces; empty when there is none (`ok`
// tells an empty header from a failure).
std::string get_defstr(std::FILE* fp, bool* ok = nullptr);
std::string read_text_defstr(std::FILE* fp, bool* ok = nullptr);
bool get_line(std::FILE* fp, std::string& line);
int add_null_values(std::string_view path, vpf_table_rec& table);
bool has_vpf_header(std::string_view path);
void vpf_table_clear(vpf_table_rec& table);

// The index file's path for a table path.
std::string vpf_index_name(std::string_view table_path);
// Opens a file of a database as std::fopen does (`mode` "r", "r+", "w",
// "w+", "a", "a+", with or without "b"), but never through a link of
// another user in a folder that others may write (nullptr then: errno
// EACCES, and `refused`, when given, names the link).
std::FILE* vpf_fopen(const std::string& path, std::string_view mode, std::string* refused = nullptr);
// Bytes on disk per element of a type letter; -1 for K (1 to 13) and for an
// unknown letter.
int vpf_disk_width(char type);
// Bytes in memory per element of a type letter; 0 for X and unknown letters.
int vpf_memory_width(char type);

// ------------------------------------------------------------ reading

int32_t index_pos(int32_t row_number, const vpf_table_rec& table);
int32_t index_length(int32_t row_number, const vpf_table_rec& table);
row_type read_next_row(const vpf_table_rec& table);
row_type read_row_at(int32_t row_number, const vpf_table_rec& table);
row_type fetch_row(int32_t row_number, const vpf_table_rec& table);
// The same reads into a row the caller keeps from row to row (the buffers of
// its slots are used again): true with the row read, false where the reads
// above give no row (`row` then holds nothing of use).
bool read_next_row_into(const vpf_table_rec& table, vpf_row& row);
bool read_row_at_into(int32_t row_number, const vpf_table_rec& table, vpf_row& row);
bool fetch_row_into(int32_t row_number, const vpf_table_rec& table, vpf_row& row);
// Whether read_row_at(row_number) reads, without a report, the row that a
// read_next_row from offset `pos` read whole ending at `end` (the index
// places the row there, and the row fits the length it gives it).
bool row_at_is(int32_t row_number, const vpf_table_rec& table, int64_t pos, int64_t end);
row_type row_cpy(const vpf_row* row, int32_t nfields, const std::vector<vpf_column_def>& header);
void row_free(row_type& row, int32_t nfields);
int find_column(std::string_view name, const vpf_table_rec& table);

// The element or elements of a column: a single element (declared count 1)
// goes into `value` and the result is empty; otherwise the result is a new
// buffer of all elements. Floating-point VPF nulls become the largest float
// or double. `count` receives the slot's count.
std::vector<unsigned char> get_table_element(int field, const vpf_row* row, const vpf_table_rec& table, void* value,
                                             int32_t& count);
// get_table_element's buffer for a column of several elements (a declared
// count other than 1) without the new buffer where the row's own bytes
// serve: they are copied into `scratch` only to map the floating-point
// nulls or to end a text with its zero. Empty where get_table_element
// returns an empty buffer or the column holds a single element; valid
// while the row and `scratch` are unchanged.
std::span<const unsigned char> table_elements(int field, const vpf_row* row, const vpf_table_rec& table,
                                              std::vector<unsigned char>& scratch, int32_t& count);
std::vector<unsigned char> element_by_column_name(std::string_view name, int32_t row_number, const vpf_table_rec& table,
                                                  void* value, int32_t& count);
std::vector<unsigned char> element_of_row_number(int field, int32_t row_number, const vpf_table_rec& table, void* value,
                                                 int32_t& count);
int32_t column_offset_in_row(int field, const vpf_row* row, const vpf_table_rec& table);
int32_t table_element_as_int(int field, const vpf_row* row, const vpf_table_rec& table, int part);
double table_element_as_double(int field, const vpf_row* row, const vpf_table_rec& table, int part);

void make_float_null(float* value);
void make_double_null(double* value);
bool is_float_null(float value);
bool is_double_null(double value);
vpf_triplet read_triplet(const vpf_table_rec& table, bool* ok = nullptr);

// ------------------------------------------------------------ writing

row_type row_alloc(const vpf_table_rec& table);
row_type row_malloc(const vpf_table_rec& table);
std::vector<unsigned char> col_malloc(char type, int32_t count);
std::vector<unsigned char> col_malloc_init(int field, char type, int32_t count);
row_type row_malloc_init(const vpf_table_rec& table);
int row_init(const vpf_table_rec& table, vpf_row* row);
int col_init(int field, char type, vpf_row* row);
int put_table_element(int field, vpf_row* row, const vpf_table_rec& table, const void* value, int32_t count);
void null_table_element(int field, vpf_row* row, const vpf_table_rec& table);
void clear_table_element(int field, vpf_row* row, const vpf_table_rec& table);
int32_t write_next_row(const vpf_row* row, vpf_table_rec& table);
int32_t write_row(int32_t row_number, const vpf_row* row, vpf_table_rec& table);
int32_t row_byte_length(const vpf_row* row, const vpf_table_rec& table);
int32_t write_triplet(const vpf_triplet& triplet, std::FILE* fp, unsigned char order);
int32_t write_triplet(const vpf_triplet& triplet, std::FILE* fp);
int32_t triplet_size(unsigned char type);
void resize_row_space(int32_t row_number, vpf_table_rec& table, int32_t change);
void increase_table_size(int32_t row_number, vpf_table_rec& table, int32_t change);
void decrease_table_size(int32_t row_number, vpf_table_rec& table, int32_t change);
void adjust_index(int32_t row_number, vpf_table_rec& table, int32_t change);

}  // namespace vpf
