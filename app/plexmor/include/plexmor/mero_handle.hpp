// The MERO table handle: a table open on a feature library channel with its
// item definitions and a record buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

struct mero_item_def {
  char name[20] = {};            // at most 16 characters, NUL-terminated
  std::int32_t extra_index = 0;  // record of the extra table defining it, or -1
  std::int32_t position = 0;     // start column, from 1
  std::int32_t width = 0;
  std::int32_t type = 0;  // 1 D, 2 C, 3 I, 4 N, 5 B, 6 F
  std::int32_t decimals = -1;
  std::int32_t output_width = 0;
};

struct mero_item_record {
  std::string vpf_column;
  std::int16_t ignore = 0;
  std::int16_t index_item = 0;
  unsigned char image[144] = {};  // the item definition record, 2-byte fields native
};

struct mero_item_list {
  std::int32_t item_count = 0;
  std::int32_t total_count = 0;
  std::vector<mero_item_def> defs;
  std::optional<std::vector<mero_item_record>> records;
};

struct mero_table_rec {
  std::uint32_t channel = 0;
  std::int16_t external = 0;
  char name[34] = {};
  std::string directory;
  mero_item_list items;
  std::optional<std::string> vpf_definition;
  std::vector<char> record;  // record length plus 5 bytes
};

// Opens the table at `path` ("dir!table", or a coverage path with ".pat" or
// ".nat") for reading into the handle: 0, or a negative status.
int open_mero(mero_table_rec& handle, std::string_view path);
// Creates a new, empty table and fills the handle: 0, or -1.
int define_mero_table(std::string_view path, mero_table_rec& handle);
// Frees what the handle owns (not the channel): 0.
int free_mero_handle(mero_table_rec* handle);

}  // namespace plx
