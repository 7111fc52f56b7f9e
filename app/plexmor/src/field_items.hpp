// VPF columns to MERO items on import: the widths of text items, the names
// of the items a column gives, their types, widths, output widths and
// decimals, the items the extra table x_itmdef defines, the creation of the
// items in the new table, and lookup tables from value description tables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "item_statements.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// A character item is at most this wide.
inline constexpr int kMaxTextWidth = 320;

// The width to give each text column (one entry per column): 1 when the
// table has no variable-length text column, else 0.
int max_text_widths(const vpf::vpf_table_rec& table, std::vector<int32_t>& widths);
// The base name of the items of a column.
void truncate_itemname(std::string_view column, std::string& out, int count, char letter);
// The COLUMNBECOMES statement for a column: in the import blocks of the
// feature class when one is named, else among the import globals.
const ccf_statement* columnbecomes_for(const char* feature_class, const ConvCtrl* ccf, std::string_view column);
// A column's item as its caller settled it (name, and the type, width,
// output width and decimals its items start from) in place of the
// COLUMNBECOMES statement for the column; `set` false: the statement holds.
struct column_item {
  bool set = false;
  std::string name;
  int type = 0, width = 0, output = 0, decimals = -1;
};
// Fills the target's item definitions from the columns: 0, or -1 for a
// column type it does not know. The items the extra table marks as indexed
// are added to `index_items` (numbers from 1) and counted in `index_count`.
// `edited`, when given, has one entry per column.
int field_to_item_struct(const vpf::vpf_table_rec& table, const char* feature_class, mero_table_rec& target,
                         const mero_table_rec* extra, const ConvCtrl* ccf, convmap& map,
                         const std::vector<int32_t>& widths, int& index_count, std::vector<int16_t>& index_items,
                         const std::vector<column_item>* edited = nullptr);
// Creates the target's items in its table; always 0.
int add_mero_items(mero_table_rec& target, const mero_table_rec* extra);

// The lookup tables an import run makes. Where the workspace holds a table
// of a lookup table's name from before the run, the run makes its own under
// a stand-in name and leaves the old one untouched: put_in_place(), once the
// run has ended well, replaces each old table by the new one; a run that
// fails takes what it made away (discard()), and the workspace's tables are
// as they were.
class lookup_tables {
 public:
  lookup_tables();
  ~lookup_tables();
  lookup_tables(const lookup_tables&) = delete;
  lookup_tables& operator=(const lookup_tables&) = delete;
  // The rows of a value description table (by its path) as the lookup
  // tables read them, kept for all the feature tables of the run.
  class description_rows;
  description_rows& description_rows_of(const std::string& path);
  // The name to make lookup table `name` under (in the table directory
  // `dir` of `user`, as merpthC gives them): `name`, or a stand-in while a
  // table of that name made before the run is there. A table this run made
  // for the same name before is erased first: the last one made counts.
  std::string make_as(const std::string& dir, const std::string& user, const std::string& name);
  // Puts each table made under a stand-in in the place of the old table of
  // its name: false after the report of one that could not be.
  bool put_in_place();
  // Erases every table the run made; the tables of before it stay.
  void discard();

 private:
  struct made {
    std::string dir, user, name, as;
  };
  std::vector<made> made_;
  std::map<std::string, std::unique_ptr<description_rows>> descriptions_;
};

// Lookup tables of the columns of a feature table that name a value
// description table: 0, or -1 when a description table that is there
// cannot be read or a lookup table could not be made or written (reported;
// the import stops). A column whose description table is missing or not
// one gets no lookup table. With `run`, the tables are made as it says
// (see lookup_tables); without, a table of a lookup table's name is
// replaced at once.
int imp_vdt(int spare, const vpf::vpf_table_rec& feature_table, std::string_view vpf_directory,
            std::string_view coverage, std::string_view feature_class, int spare2, const ConvCtrl* ccf,
            lookup_tables* run = nullptr);
// One lookup table: 0, or -1 bad table name, -2 missing column, -3 bad
// VALUE type; -4 the table cannot be made, -5 it cannot be opened for
// writing, -6 its items or records could not be written.
int build_lut(int spare, const vpf::vpf_table_rec& vdt, std::string_view feature_table, std::string_view column,
              std::string_view item, std::string_view coverage);

// Extra-table lookups.
int find_extra_by_name(std::string_view column, const mero_table_rec* extra, int& index, int& indexed);
// values: position, width, type, decimals, output width.
int extra_item_values(const mero_table_rec* extra, int index, int& redefined, int32_t (&values)[5]);
const mero_item_record* find_extra_by_position(const mero_table_rec* extra, int position, int& index, int& offset);
int find_base_item(const mero_item_record& record, const mero_table_rec& target, int& index, int& position);

}  // namespace plx
