// The MERO table handle: the channel of an open MERO table, where it lives,
// its item definitions in a form the converter walks without asking the
// feature library again, and a record buffer.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vmfeat/mero.hpp"
#include "vmfeat/mero_file.hpp"

namespace plx {

// The item definition record of a MERO item file, in the feature layer's
// layout of it (item_field: where each field stands).
inline constexpr int kItemRecordBytes = vm::feat::kItemRecord;
namespace item_field = vm::feat::item_field;

// An item of the table's record (extra_index: the x_itmdef record that
// defines it, or -1).
using vm::feat::mero_item_def;

// A full item record as the extra table carries it: the 144-byte image has
// its 2-byte numbers in native byte order.
struct mero_item_record {
  std::string vpf_column;
  int16_t ignore = 0;
  int16_t index_item = 0;
  std::array<char, kItemRecordBytes> image{};

  int16_t number(int offset) const;
  void set_number(int offset, int16_t value);
  // The text at an offset, trailing blanks removed.
  std::string text(int offset, int length) const;
  void set_text(int offset, int length, std::string_view value);
};

struct mero_item_list {
  int32_t item_count = 0;   // ordinary items
  int32_t total_count = 0;  // ordinary and redefined items
  std::vector<mero_item_def> defs;
  std::vector<mero_item_record> records;  // empty when the list has none
};

struct mero_table_rec {
  uint32_t channel = 0;
  int16_t external = 0;
  std::string name;       // at most 32 characters
  std::string directory;  // the table's MERO directory as split from its path
  std::unique_ptr<mero_item_list> items;
  std::string vpf_definition;  // the VPF header string an exporter built
  std::vector<char> record;    // one record: record length + 5 bytes
};

// Opens an existing table for reading: 0, or the exist code - 1 (-1, -2),
// -3 not opened, -4 no record buffer, -5 no item list.
int open_mero(mero_table_rec& handle, std::string_view path);
// Creates a new, empty table and fills the handle: 0 or -1.
int define_mero_table(std::string_view path, mero_table_rec& handle);
// The item definitions of the table open on a channel; null when the item
// file cannot be read or has no items.
std::unique_ptr<mero_item_list> read_mero_items(uint32_t channel);

int set_mero_item(mero_item_def& def, std::string_view name, int32_t position, int32_t width, int32_t type,
                  int32_t decimals, int32_t output_width);
// values: position, width, type, decimals, output width.
int set_mero_item_values(mero_item_def& def, std::string_view name, const int32_t (&values)[5]);
int append_mero_item(mero_item_list& list, std::string_view name, const int32_t (&values)[5]);
// Frees what the handle owns; the channel stays as it is.
int free_mero_handle(mero_table_rec* handle);
void free_mero_items(std::unique_ptr<mero_item_list>& list);

std::string format_mero_item(const mero_item_def& def);
int dump_mero_handle(std::FILE* stream, const mero_table_rec& handle);
// The head lines of the handle listing (shared with the extra table dump).
void dump_mero_head(std::FILE* stream, const mero_table_rec& handle);

// Resizes an item definition array: false after the report when it cannot.
bool ralloc_list(std::vector<mero_item_def>& array, std::size_t count);
// Grows the array to total + 1 and fills the element at `used`.
std::vector<mero_item_def>& store_mero_item(int used, int total, std::vector<mero_item_def>& array,
                                            std::string_view name, const int32_t (&values)[5]);

}  // namespace plx
