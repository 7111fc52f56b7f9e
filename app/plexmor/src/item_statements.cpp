// Items from VPF columns: defaults, COLUMNBECOMES, ADDITEM, the checks of
// widths, output widths and decimals, the item count and the conversion map.
#include "item_statements.hpp"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "itemtypes.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;

bool given(const ccf_statement& s, int k) {
  return static_cast<int>(s.args.size()) > k && s.args[static_cast<std::size_t>(k)] != "#";
}

int number_arg(const ccf_statement& s, int k) {
  return given(s, k) ? static_cast<int>(std::strtol(s.args[static_cast<std::size_t>(k)].c_str(), nullptr, 10))
                     : kNotGiven;
}

bool names_in(const ccf_statement& s, std::string_view name) {
  for (const std::string& a : s.args)
    if (iequal(a, name)) return true;
  return false;
}

// Type code of an item type letter, without a report for other letters.
int letter_code(char c) {
  switch (c) {
    case 'D': return 1;
    case 'C': return 2;
    case 'I': return 3;
    case 'N': return 4;
    case 'B': return 5;
    case 'F': return 6;
    default: return -1;
  }
}

char code_letter(int type) { return type >= 1 && type <= 6 ? "DCINBF"[type - 1] : '?'; }

struct Defaults {
  int type, width, output, decimals;
};

// The default item of a column type; false for X and unknown letters.
bool default_item(const vpf::vpf_column_def& c, Defaults& d) {
  switch (c.type) {
    case 'C':
    case 'F':
    case 'Z': d = {6, 4, 12, 3}; return true;
    case 'B':
    case 'R':
    case 'Y': d = {6, 8, 24, 3}; return true;
    case 'D': d = {1, 8, 10, -1}; return true;
    case 'I':
    case 'K': d = {5, 4, 12, -1}; return true;
    case 'S': d = {5, 2, 6, -1}; return true;
    case 'T': {
      const int w = c.count < 0 ? 1 : c.count;
      d = {2, w, w, -1};
      return true;
    }
    default: return false;
  }
}

// Sets `v` to `def` when not given (silently) or when `ok` refuses it.
void take(int& v, int def, bool ok, bool& changed) {
  if (v == kNotGiven) {
    v = def;
  } else if (!ok) {
    v = def;
    changed = true;
  }
}

}  // namespace

bool is_ignored_column(int kind, std::string_view feature_class, const ConvCtrl* ccf, std::string_view column) {
  if (!ccf) return false;
  const auto ignores = [&](const std::vector<ccf_statement>& list) {
    for (const ccf_statement& s : list)
      if (s.code == kIgnore && names_in(s, column)) return true;
    return false;
  };
  if (kind == kImportGlobal) return ignores(ccf->import_statements);
  for (const ccf_feature_class& b : ccf->import_classes)
    if (iequal(b.name, feature_class) && ignores(b.statements)) return true;
  return false;
}

int count_additems(int kind, const ConvCtrl* ccf) {
  if (!ccf || kind != kImportGlobal) return 0;
  int n = 0;
  for (const ccf_statement& s : ccf->import_statements)
    if (s.code == kAddItem && s.valid) ++n;
  return n;
}

std::int64_t column_items(const vpf::vpf_column_def& c) {
  const std::int64_t n = c.count < 0 ? 0 : c.count;
  switch (c.type) {
    case 'B':
    case 'C':
    case 'D': return 2 * n;
    case 'F':
    case 'I':
    case 'R':
    case 'S': return n;
    case 'K':
    case 'Y':
    case 'Z': return 3 * n;
    case 'T': return 1;
    case 'X': return 0;
    default: return -1;
  }
}

bool items_fit(const std::string& table, std::int64_t items) {
  if (items <= vm::feat::kMaxItems) return true;
  vm::meschrC(table.c_str());
  vm::mesintC(static_cast<int>(std::min<std::int64_t>(items, INT32_MAX)));
  vm::mesintC(vm::feat::kMaxItems);
  vm::informC("  Table %1% gives %2% items, more than the %3% items a table holds.");
  return false;
}

int count_mero_items(const vpf::vpf_table_rec& table, const mero_table_rec* extra, const ConvCtrl* ccf, convmap& map,
                     int& ordinary, int& redefined) {
  ordinary = redefined = 0;
  std::int64_t sum = 0;
  const mero_item_list* xl = extra && extra->items ? extra->items.get() : nullptr;
  for (int i = 0; i < table.nfields && static_cast<std::size_t>(i) < map.size(); ++i) {
    const vpf::vpf_column_def& c = table.header[static_cast<std::size_t>(i)];
    bool skip = false;
    if (i == 0 && xl && iequal(c.name, "ID")) {
      const bool first_is_id = !xl->records.empty() && (iequal(xl->records[0].vpf_column, "ID") ||
                                                        iequal(xl->records[0].text(item_field::kName, 16), "ID"));
      skip = !first_is_id;
    }
    if (!skip && is_ignored_column(kImportGlobal, "", ccf, c.name)) skip = true;
    if (skip) {
      map[static_cast<std::size_t>(i)].skip = 1;
      continue;
    }
    const std::int64_t n = column_items(c);
    if (n < 0) {
      vm::informC(" count_mero_items: invalid field type. ");
      ordinary = static_cast<int>(std::min<std::int64_t>(sum, vm::feat::kMaxItems));
      return -1;
    }
    sum += n;  // at most 4,096 columns of 3 x 2^31 items each
  }
  sum += count_additems(kImportGlobal, ccf);
  int more = 0;
  if (xl) {
    for (int k = xl->item_count; k < xl->total_count && static_cast<std::size_t>(k) < xl->records.size(); ++k)
      if (!xl->records[static_cast<std::size_t>(k)].ignore) ++more;
  }
  if (!items_fit(table.name, sum + more)) return -1;
  ordinary = static_cast<int>(sum);
  redefined = more;
  return 0;
}

int get_additem(const ccf_statement* s, mero_item_record& out) {
  if (!s) {
    vm::informC(" get_additem: Null statement pointer.");
    return -1;
  }
  if (!s->valid || s->code != kAddItem) {
    vm::informC(" get_additem: Invalid ADDITEM statement.");
    return -1;
  }
  if (s->args.size() < 3) {
    vm::informC(" get_additem: AddItem not enough arguments.");
    return -1;
  }
  if (s->args[0].empty() || s->args[0] == "#" || s->args[1] == "#" || s->args[2] == "#") {
    vm::informC(" get_additem: Invalid argument.");
    return -1;
  }
  const int type = s->args[1].empty() ? -1 : itemtype_i(s->args[1][0]);
  const int width = static_cast<int>(std::strtol(s->args[2].c_str(), nullptr, 10));
  int output = width, decimals = -1;
  switch (type) {
    case 1: output = 10; break;
    case 5: output = 3 * width; break;
    case 6:
      output = 3 * width;
      decimals = 3;
      break;
    default: break;
  }
  if (given(*s, 3)) output = number_arg(*s, 3);
  if (given(*s, 4)) decimals = number_arg(*s, 4);
  out.set_text(item_field::kName, 16, s->args[0]);
  out.set_number(item_field::kWidth, static_cast<int16_t>(width));
  out.set_number(item_field::kOutput, static_cast<int16_t>(output));
  out.set_number(item_field::kDecimals, static_cast<int16_t>(decimals));
  out.set_number(item_field::kType, static_cast<int16_t>(type));
  return 0;
}

int additem_values(const ccf_statement* s, std::string& name, int& type, int& width, int& output, int& decimals) {
  mero_item_record r;
  if (get_additem(s, r) != 0) return -1;
  name = r.text(item_field::kName, 16);
  type = r.number(item_field::kType);
  width = r.number(item_field::kWidth);
  output = r.number(item_field::kOutput);
  decimals = r.number(item_field::kDecimals);
  return 0;
}

const ccf_statement* find_columnbecomes(int kind, std::string_view feature_class, const ConvCtrl* ccf,
                                        std::string_view column) {
  if (!ccf) return nullptr;
  const auto first = [&](const std::vector<ccf_statement>& list) -> const ccf_statement* {
    for (const ccf_statement& s : list)
      if (s.code == kColumnBecomes && s.valid && !s.args.empty() && iequal(s.args[0], column)) return &s;
    return nullptr;
  };
  if (kind == kImportGlobal) return first(ccf->import_statements);
  for (const ccf_feature_class& b : ccf->import_classes) {
    if (b.type != kind || !iequal(b.name, feature_class)) continue;
    if (const ccf_statement* s = first(b.statements)) return s;
  }
  return nullptr;
}

int chk_itemdef(const vpf::vpf_column_def& c, int type, int& width, int& output, int& decimals, bool& changed) {
  changed = false;
  const auto refuse = [&] {
    char text[80];
    std::snprintf(text, sizeof text, " Column type <%c> cannot become item type <%c>", c.type, code_letter(type));
    vm::informC(text);
    return -1;
  };
  if (type < 1 || type > 6) {
    vm::informC(" chk_itemdef: invalid item type. ");
    return refuse();
  }
  const bool date_ok = std::strchr("DFIRT", c.type) != nullptr;
  const bool other_ok = std::strchr("BCDFIKRSTYZ", c.type) != nullptr;
  if (c.type == '\0' || (type == 1 ? !date_ok : !other_ok)) return refuse();
  switch (type) {
    case 1:
      take(width, 8, width == 8, changed);
      take(output, 10, output >= 1, changed);
      take(decimals, -1, decimals == -1, changed);
      break;
    case 2: {
      const int def = c.type == 'D' ? 10 : c.type == 'T' ? (c.count < 0 ? 320 : c.count) : 16;
      take(width, def, width >= 1 && width <= 320, changed);
      take(output, width, output >= 1, changed);
      take(decimals, -1, decimals == -1, changed);
      break;
    }
    case 3:
    case 4:
      take(width, c.type == 'D' ? 10 : 16, width >= 1 && width <= 16, changed);
      take(output, width, output >= 1, changed);
      take(decimals, -1, decimals == -1, changed);
      break;
    case 5: {
      const int w = width == kNotGiven || width < 3 ? 2 : 4;
      if (width != kNotGiven && width != w) changed = true;
      width = w;
      take(output, w == 2 ? 6 : 12, output >= 1, changed);
      take(decimals, -1, decimals == -1, changed);
      break;
    }
    case 6: {
      const int w = width == kNotGiven || width < 6 ? 4 : 8;
      if (width != kNotGiven && width != w) changed = true;
      width = w;
      take(output, w == 4 ? 12 : 24, output >= 1, changed);
      take(decimals, 3, decimals >= 0, changed);
      break;
    }
    default: break;
  }
  return 0;
}

int get_colbecome(const vpf::vpf_column_def& c, const ccf_statement* s, std::string& name, int& type, int& width,
                  int& output, int& decimals) {
  if (!s) {
    vm::informC(" get_colbecome: Null statement pointer.");
    return -1;
  }
  if (!s->valid || s->code != kColumnBecomes) {
    vm::informC(" get_colbecome: Invalid COLUMNBECOMES statement.");
    return -1;
  }
  name = s->args.size() >= 2 && !iequal(s->args[1], s->args[0]) ? s->args[1] : c.name;
  if (given(*s, 2)) type = s->args[2].empty() ? -1 : letter_code(s->args[2][0]);
  width = number_arg(*s, 3);
  output = number_arg(*s, 4);
  decimals = number_arg(*s, 5);
  bool changed = false;
  if (chk_itemdef(c, type, width, output, decimals, changed) != 0) return -1;
  if (changed) {
    std::string text = " Change ColumnBecomes ";
    for (std::size_t k = 0; k < 6 && k < s->args.size(); ++k) text += s->args[k] + " ";
    char tail[64];
    std::snprintf(tail, sizeof tail, " ==> %c %d %d %d", code_letter(type), width, output, decimals);
    text += tail;
    vm::meschrC(text.c_str());
    vm::informC("%1%");
  }
  return 0;
}

int edit_itemdef(const ccf_statement* s, const vpf::vpf_column_def& c, std::string& name, int& type, int& width,
                 int& output, int& decimals) {
  if (c.count < 0 && c.type != 'T') return -1;
  Defaults d{};
  const bool known = default_item(c, d);
  if (!known && c.type != 'X') {
    vm::informC("  edit_itemdef: invalid field type <%1>.");
    return -1;
  }
  // A column without a default item (X) keeps what the caller had.
  const Defaults before{type, width, output, decimals};
  const auto set_defaults = [&] {
    if (!known) {
      type = before.type;
      width = before.width;
      output = before.output;
      decimals = before.decimals;
      return;
    }
    type = d.type;
    width = d.width;
    output = d.output;
    decimals = d.decimals;
  };
  if (!s) {
    set_defaults();
    name = c.name;
    return 0;
  }
  if (!s->valid || s->code != kColumnBecomes) return -1;
  set_defaults();
  name = s->args.size() >= 2 && !iequal(s->args[1], s->args[0]) ? s->args[1] : c.name;
  if (s->args.size() < 3) return 0;
  if (get_colbecome(c, s, name, type, width, output, decimals) != 0) {
    set_defaults();
    name = c.name;
    vm::meschrC(c.name.c_str());
    vm::informC(" Invalid ColumnBecomes %1%  --  use default.");
  }
  return 0;
}

convmap init_convmap(const vpf::vpf_table_rec& table) {
  convmap map;
  if (table.nfields < 1) return map;
  // A column becomes an item at most: a table whose columns are more than
  // a table's record holds items is refused at once, in one message.
  if (table.nfields > vm::feat::kMaxItems) {
    vm::meschrC(table.name.c_str());
    vm::mesintC(table.nfields);
    vm::mesintC(vm::feat::kMaxItems);
    vm::informC("  init_convmap: Table %1% has %2% columns, more than the %3% items a table holds.");
    return {};
  }
  try {
    map.resize(static_cast<std::size_t>(table.nfields));
  } catch (const std::bad_alloc&) {
    vm::informC("  init_convmap: Out of memory.");
    return {};
  }
  for (int i = 0; i < table.nfields; ++i) {
    convmap_entry& e = map[static_cast<std::size_t>(i)];
    e.column_index = i;
    e.column_name = table.header[static_cast<std::size_t>(i)].name;
  }
  return map;
}

void free_convmap(convmap& map, int) { convmap().swap(map); }

}  // namespace plx
