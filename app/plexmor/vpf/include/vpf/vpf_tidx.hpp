// Thematic and gazetteer indexes: their files, their creation from a table
// on disk and their searches. Search results are bit sets of the indexed
// table's rows in which bit n stands for row n.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vpf/vpf_table.hpp"
#include "vpf/vpf_util.hpp"

namespace vpf {

// The part of the conversion control record that index creation reads: the
// export flag and the export statements.
struct ccf_statement {
  int32_t code = 0;  // TIDX_TYPE for the thematic index type
  int16_t valid = 0;
  std::vector<std::string> args;
};
struct ConvCtrl {
  int16_t export_flag = 0;
  std::vector<ccf_statement> export_statements;
};
enum : int32_t { TIDX_TYPE = 2416 };

// Row-id width requests.
enum : int { TIDX_SHORT = 2, TIDX_LONG = 3 };

struct thematic_index_header {
  int32_t nbytes = 0;  // header and directory
  int32_t nbins = 0;   // directory entries
  int32_t table_nrows = 0;
  char index_type = 'I';
  char column_type = 'I';
  int32_t type_count = 1;
  char id_data_type = 'S';
  std::string vpf_table_name;   // at most 12 characters
  std::string vpf_column_name;  // at most 24 characters
  char sort = 'S';
  char padding[3] = {0, 0, 0};
};

struct tidx_directory_entry {
  std::vector<unsigned char> value;  // the value in its file width
  int32_t num = 0;                   // place in order of first appearance
  int32_t start_offset = 0;          // row id, or offset of the row-id list
  int32_t num_items = 0;             // 0 for a single row
};

struct gazetteer_directory_entry {
  char value = 0;
  int32_t start_offset = 0;
  int32_t num_items = 1;
};

struct thematic_index_handle {
  thematic_index_header h;
  std::vector<tidx_directory_entry> d;  // in memory, sorted; empty when on disk
  bool directory_in_memory = false;
  std::vector<gazetteer_directory_entry> gid;
  file_handle fp;
  unsigned char byte_order = LEAST_SIGNIFICANT;
};

// A block of `size` bytes for the index code: none for a request of 0
// bytes; running out of memory ends the run.
memblock tidx_malloc(std::size_t size);

// The thematic indexes that the table's columns name. False when an index
// file could not be made or written (reported with the file and the
// system's reason); an index that the table cannot have is reported alone.
bool create_thematic_indexes(const vpf_table_rec& table, const ConvCtrl* ccf);
int tidx_index_type(std::string_view index_name, const ConvCtrl* ccf);
// Lowercases `column` in place. The number of directory entries, 0 on
// failure; for kind 'G' the result of create_gazetteer_index. `unwritten`,
// when given, tells a failure to make or write the index file (reported
// with the file and the system's reason) from the others.
int32_t create_thematic_index(char kind, std::string_view table_path, std::string_view index_path, std::string& column,
                              std::string& letters, int id_width, bool* unwritten = nullptr);
int create_gazetteer_index(std::string_view table_path, std::string_view index_path, std::string_view column,
                           std::string& letters);

// The key is in the column's own form: a 32-bit or 16-bit integer, a float,
// a double, or a zero-terminated date or text.
vpf_bitset search_thematic_index(std::string_view index_path, const void* key);
vpf_bitset read_gazetteer_index(std::string_view index_path, std::string_view query);

thematic_index_handle open_thematic_index(std::string_view index_path, bool keep_on_disk);
vpf_bitset search_open_thematic_index(thematic_index_handle& handle, const void* key);
void close_thematic_index(thematic_index_handle& handle);

// Numbers in the file are in `order` (thematic_index_byte_order for an index
// being read, the indexed table's for one being written); 1 on success, 0 on
// failure.
int read_thematic_index_header(thematic_index_header& h, std::FILE* fp, unsigned char order);
int write_thematic_index_header(const thematic_index_header& h, std::FILE* fp, unsigned char order);
int write_thematic_index_directory(const thematic_index_header& h, std::vector<tidx_directory_entry>& d, int id_width,
                                   std::FILE* fp, unsigned char order);
int read_gazetteer_index_directory(std::vector<gazetteer_directory_entry>& d, const thematic_index_header& h,
                                   std::FILE* fp, unsigned char order);
int write_gazetteer_index_directory(const thematic_index_header& h, const std::vector<gazetteer_directory_entry>& d,
                                    int32_t set_bytes, std::FILE* fp, unsigned char order);

// The byte order an index file is read in: that of the table it indexes
// (found beside it by the name in its header), else the order in which its
// header is consistent; vpf_byte_order() when the index cannot be read.
unsigned char thematic_index_byte_order(std::string_view index_path);

}  // namespace vpf
