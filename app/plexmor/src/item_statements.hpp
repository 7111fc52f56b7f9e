// Items from VPF columns on import: the default item of each column type,
// COLUMNBECOMES and ADDITEM statements, the checks that keep an item's
// width, output width and decimals within its type, the count of the items
// a table gives, and the conversion map (convmap.hpp) that pairs each
// column with the item that receives its values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plexmor/convctrl.hpp"
#include "convmap.hpp"
#include "mero_handle.hpp"
#include "vpf/vpf_table.hpp"

namespace plx {

// Search kind of the import global statements.
inline constexpr int kImportGlobal = -99;
// Marks a width, output width or decimal count that a statement does not give.
inline constexpr int kNotGiven = -9;

bool is_ignored_column(int kind, std::string_view feature_class, const ConvCtrl* ccf, std::string_view column);
int count_additems(int kind, const ConvCtrl* ccf);
// Fills name, width, output width, decimals and type of the record image.
int get_additem(const ccf_statement* statement, mero_item_record& out);
int additem_values(const ccf_statement* statement, std::string& name, int& type, int& width, int& output,
                   int& decimals);
const ccf_statement* find_columnbecomes(int kind, std::string_view feature_class, const ConvCtrl* ccf,
                                        std::string_view column);
// 0 with the item for the column, or -1 when the column gives none.
int edit_itemdef(const ccf_statement* statement, const vpf::vpf_column_def& column, std::string& name, int& type,
                 int& width, int& output, int& decimals);
int get_colbecome(const vpf::vpf_column_def& column, const ccf_statement* statement, std::string& name, int& type,
                  int& width, int& output, int& decimals);
int chk_itemdef(const vpf::vpf_column_def& column, int type, int& width, int& output, int& decimals, bool& changed);
void free_convmap(convmap& map, int entries);

}  // namespace plx
