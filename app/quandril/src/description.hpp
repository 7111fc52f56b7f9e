// The manuscript description table: a coverage made from a DFAD manuscript
// keeps the manuscript's identification (the DSH level and chart numbers,
// the DSI text fields, the ACC accuracies and subregion outlines) in the
// two-item MERO table <cov>.DES, one row per value. The same values can be
// written to and read from a text description file.
//
// Rows and lines that cannot be used are reported on the standard error
// stream and skipped.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "quandril/dfad_records.hpp"
#include "vmfeat/mero_file.hpp"

namespace quandril {

// The converter's tables go through the feature library's table handle.
using vm::feat::create_mero_file;
using vm::feat::decode_mero_item;
using vm::feat::encode_mero_item;
using vm::feat::free_mero_file;
using vm::feat::mero_file;
using vm::feat::mero_item_def;
using vm::feat::open_mero_file;
using vm::feat::read_mero_item_defs;

struct manuscript_description {
  dsh_record dsh;
  dsi_record dsi;
  acc_record acc;
  std::string directory;  // the MERO directory (the workspace); the file's path for the text form
  std::string table;      // "<cov>.DES"
};

// Creates and fills the table: 1, or 0 when it could not be made, or a row
// of it not written (the feature library has said why).
int write_des_table(const manuscript_description& description);
void write_des_number_row(std::string_view identifier, int value, mero_file& table);
void write_des_text_row(std::string_view identifier, std::string_view value, mero_file& table);

// Reads the table (whose existence the caller has checked) into the three
// records: 1, or 0 when the table cannot be opened or a row of it cannot
// be read.
int read_des_table(dsh_record& dsh, dsi_record& dsi, acc_record& acc, std::string_view directory,
                   std::string_view table);
// 0, -2 for a deleted row (nothing read), -1 when the row cannot be read
// (the handle's usable flag cleared).
int read_des_row(std::string& identifier, std::string& value, mero_file& table, int record);

// The text description file: 1, or 0 when the file cannot be written
// ("Error creating DFAD information file (%s)" on the standard error stream)
// or read.
int write_text_description(const manuscript_description& description);
int read_text_description(dsh_record& dsh, dsi_record& dsi, acc_record& acc, const std::string& path);
// The rest of the current line (at most 254 characters), without leading
// blanks and the line end, in upper case.
std::string read_line_rest(std::FILE* file);

// The vertex text of the table and the file: latitude "%02d%02d%04.1f%c", a
// blank, longitude "%03d%02d%04.1f%c" (20 characters).
std::string format_des_vertex(const acc_vertex& v);

}  // namespace quandril
