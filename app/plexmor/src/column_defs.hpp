// Column definition strings on export: the items of a MERO table become the
// column part of a VPF table header under the ITEMBECOMES, IGNORE and
// ADDCOLUMN statements; the rename list records the columns an ITEMBECOMES
// statement renamed. Also the statement lookups of the export side and the
// Set NULL statements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"
#include "vpf/vpf_tidx.hpp"

namespace plx {

// One column that ITEMBECOMES gave a new name.
struct rename_entry {
  std::string column;  // lower case, at most 16 characters
  std::string item;    // as written in the statement
};
using rename_list = std::vector<rename_entry>;

// The column definition string of the table's ordinary items (owned by the
// caller), or empty with status -1. `skip` lists item names that give no
// column unless an ITEMBECOMES statement names them.
std::string mero_to_vpf_def_str(const mero_table_rec& table, const std::vector<std::string>* skip, const ConvCtrl* ccf,
                                const ccf_feature_class* feature_class, rename_list& renames, int& rename_count,
                                int& status, const ccf_join_block* join);

const ccf_statement* find_itembecomes(const ccf_feature_class* feature_class, const ConvCtrl* ccf,
                                      std::string_view item, const ccf_join_block* join);
bool is_ignored_item(const ccf_feature_class* feature_class, const ConvCtrl* ccf, std::string_view item,
                     const ccf_join_block* join);
// The description or narrative set for a header table; null when none.
const std::string* get_setdescription(std::string_view table, const ConvCtrl* ccf, int level);
const std::string* get_setnarrative(std::string_view table, const ConvCtrl* ccf, int level);
// The thematic index settings (TIDX_TYPE statements) of a control record
// in the form the VPF table library reads; empty without a record.
vpf::ConvCtrl index_control(const ConvCtrl* ccf);
// Null values of the table's columns from Set NULL statements.
void apply_set_null(vpf::vpf_table_rec& table, const ConvCtrl* ccf);

// A new, empty rename list with room for the ITEMBECOMES statements that
// apply, plus 5; `count` receives that capacity.
rename_list alloc_rename_list(const ccf_feature_class* feature_class, const ConvCtrl* ccf, int& count,
                              const ccf_join_block* join);
// Gives each renamed column the item it comes from.
void map_renamed_columns(vpf::vpf_table_rec& table, const rename_list& list, int count);
void free_rename_list(rename_list& list, int count);
rename_list& add_rename_entry(rename_list& list, int& count, const ccf_statement& statement);

// The column template of an item: "%s=T,20,N,%s,%s,%s,%s,:" and the like,
// with the name and the last four fields left as placeholders.
std::string item_column_format(const mero_item_def& item, bool indexed, const ccf_statement* itembecomes);
// The VPF type of an item letter and storage width; 0 (after a warning)
// for a letter it does not know.
char default_vpf_type(char item_letter, int width);
std::string default_text_width(char item_letter, int width);

// Checks a feature table name and builds its file name: 0, or -2 for an
// invalid table type.
int feature_table_name(int keyword, std::string_view table_type, std::string_view name, std::string_view default_name,
                       std::string& file_name);

}  // namespace plx
