// A converter's access to MERO tables: a handle holding a table's channel,
// its item definitions and one record buffer, through which tables are
// created, opened, filled and read item by item, by item name.
//
// Item access failures only clear the handle's usable flag, which the caller
// tests after a series of calls; a failed open or create does the same.
// Whole records are written and read by the callers (merputC, mergetC with
// the channel and the record buffer).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vm::feat {

// An item of a table's record, as the converters walk it.
struct mero_item_def {
  std::string name;        // at most 16 characters, no trailing blanks
  int start_position = 0;  // from 1
  int width = 0;
  int type = 0;       // the feature library's item type (1 D, 2 C, 3 I, 4 N, 5 B, 6 F)
  int decimals = -1;  // -1 for none
  int output_width = 0;
  // A converter's own: the record of its table of extra item definitions
  // that defines the item, or -1; the routines here leave it alone.
  int extra_index = 0;
};

struct mero_file {
  std::string directory;  // as given to the open or create
  std::string table;
  int channel = 0;
  int item_count = 0;
  std::vector<mero_item_def> items;
  std::vector<char> record;  // one record
  int record_size = 0;
  // Records in the table after an open; after a create, the last record
  // number written, kept by the callers.
  int record_count = 0;
  int usable = 0;

  mero_file() = default;
  mero_file(const mero_file&) = delete;
  mero_file& operator=(const mero_file&) = delete;
  // Closes the channel.
  ~mero_file();
};

// Opens `table` of the MERO directory of `directory` (mode 1 read, 2
// update). A table that does not open gives a handle with usable 0, no item
// definitions and no record buffer; null only when no handle could be made.
std::unique_ptr<mero_file> open_mero_file(std::string_view directory, std::string_view table, int mode);
// The item definitions of the table on `channel`; `item_count` is the
// number read (0 when the table's definitions cannot be had).
std::vector<mero_item_def> read_mero_item_defs(int channel, int& item_count);
// Defines a new, empty table with the items (name, width, type, decimals and
// output width filled; the start positions follow one another from 1).
std::unique_ptr<mero_file> create_mero_file(std::string_view directory, std::string_view table, int item_count,
                                            std::span<const mero_item_def> items);
// Adds an item at the end of the record of the table open for update and
// reopens the table (mode 2), which reads the definitions and the record
// count again; usable 0 when the item cannot be added or the table reopened.
// Decimals below 1 are stored as none.
void mero_file_add_item(std::string_view name, int width, int type, int decimals, int output_width, mero_file& handle);
// Closes the channel and releases the handle: 0, or -1 when what was
// written could not be put down (the feature library has reported it).
int free_mero_file(std::unique_ptr<mero_file> handle);

// Puts a value into the record buffer at the named item (exact, case-
// sensitive name). 1, or 0 (usable cleared) when no such item exists or the
// value cannot be stored.
int encode_mero_item(std::string_view item, double value, std::string_view text, mero_file& handle);
// Reads the named item from the record buffer; texts come without trailing
// blanks. 1, or 0 (usable cleared) when no such item exists.
int decode_mero_item(std::string_view item, double& value, std::string& text, mero_file& handle);

}  // namespace vm::feat
