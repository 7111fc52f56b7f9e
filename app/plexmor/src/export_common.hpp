// Helpers shared by the writers of a coverage export: paths, reports that
// carry their values as placeholders, header strings and typed stores into
// VPF rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "vmbase/text.hpp"
#include "vpf/vpf_table.hpp"

namespace plx::xp {

std::string joined(const std::string& dir, const std::string& name);
// Gives the file open on `fd`, made private under a temporary name, the
// access of a table created as usual (0666 less the file mode creation
// mask): it is about to be renamed over the table it rebuilds.
void give_table_access(int fd);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
using vm::base::iequal;
// Without trailing blanks, tabs and line ends (NUL characters stay: see
// text::rtrim_with_nuls).
std::string rtrim(std::string s);
// The output directory of primitives: the coverage path, or the tile under it.
std::string prim_dir(std::string_view coverage_path, std::string_view tile);
// The path of an attribute table of the coverage ("PAT", "NAT"...) as
// the MERO table handle opens it: its workspace, "!", the table name. The
// workspace keeps the case of its path.
std::string attribute_table_path(std::string_view coverage, std::string_view suffix);
// The coverage's own name (last part of its path).
std::string cover_name(std::string_view coverage);

// Opens the label file of a coverage that has one, rewound: the channel, or 0
// with `status` 0 when there is no label file and -1 when it cannot be opened
// or holds no label (each reported).
int open_labels(const std::string& coverage, int& status);

// Reports at the information severity with up to three values.
void inform(const char* tmpl, std::string_view a = {}, std::string_view b = {}, std::string_view c = {});
void inform_n(const char* tmpl, long a);
void nonftl(const char* tmpl, std::string_view a = {});
[[noreturn]] void fatal(const char* tmpl, std::string_view a = {});

// "M;" / "L;" / ";", the description, ";", the narrative name, ";".
std::string header_start(std::string_view table, std::string_view default_description, const ConvCtrl* cc,
                         int level = 0);

// Typed stores: nothing is stored for a column index below 0.
void put_int(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int32_t v);
void put_short(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int16_t v);
// F as float, R as double.
void put_real(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, double v);
void put_text(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::string_view text);
// K as a triplet with the id part only, I as an integer.
void put_key(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, std::int32_t id);
// By the coordinate type B, C, Y or Z; points as x, y pairs of doubles.
void put_coords(vpf::vpf_table_rec& t, vpf::vpf_row* row, int col, const double* xy, int n);
// Every column null.
void null_row(vpf::vpf_table_rec& t, vpf::vpf_row* row);
// The triplet of an id (widths byte from its size).
vpf::vpf_triplet id_triplet(std::int32_t id);

// Reopens a written table read-only and makes its thematic indexes; false
// when the table cannot be read again or an index file cannot be written
// (each reported).
bool index_table(const std::string& path, const ConvCtrl* cc);

}  // namespace plx::xp
