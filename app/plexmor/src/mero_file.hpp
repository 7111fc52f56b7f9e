// One open MERO data file for filling records item by item: its channel, its
// item table and a record buffer of the table's record length.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

struct mero_file_item {
  std::string name;  // at most 16 characters, trailing blanks removed
  int start = 0;     // from 1
  int width = 0;
  int type = 0;
  int decimals = -1;
  int output_width = 0;
};

struct mero_file {
  std::string directory;
  std::string table;
  int channel = 0;
  int item_count = 0;
  std::vector<mero_file_item> items;
  std::vector<char> record;
  int record_length = 0;
  int record_count = 0;
  int status = 0;  // 1 usable, 0 failed
};

using mero_file_handle = std::unique_ptr<mero_file>;

// Opens the table for update; null only when no handle could be made, a
// handle with status 0 when the table cannot be opened.
mero_file_handle open_mero_file(std::string_view directory, std::string_view table);
// Defines a new table with the items, each placed after the previous one.
mero_file_handle create_mero_file(std::string_view directory, std::string_view table, int item_count,
                                  std::span<const mero_file_item> items);
// The item table of the table open on the channel, up to the first item that
// cannot be read; the count read.
int mero_file_items(int channel, std::vector<mero_file_item>& items);
// Adds an item at the end of the record and reopens the table.
void mero_file_add_item(std::string_view name, int width, int type, int decimals, int output_width, mero_file& handle);
// Encodes a value (or text) into, or decodes it from, the record buffer at
// the item's place: 1, or 0 when there is no such item.
int mero_file_put(std::string_view item, double value, std::string_view text, mero_file& handle);
int mero_file_get(std::string_view item, double& value, std::string& text, mero_file& handle);
void mero_file_free(mero_file_handle& handle);

}  // namespace plx
