// VPF columns to MERO items, their creation in the new table, and lookup
// tables from value description tables.
#include "field_items.hpp"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "image_rows.hpp"
#include "itemtypes.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/components.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/text.hpp"
#include "vmfeat/item_batch.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_util.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;
using text::join_path;
using text::rtrim_with_nuls;
using vm::base::lower;

using vpf::vpf_column_def;
using vpf::vpf_table_rec;

int digits(int count) {
  if (count < 1) return 0;
  if (count < 10) return 1;
  if (count < 100) return 2;
  if (count < 1000) return 3;
  return 4;
}

// The elements of a text column of a row, as a string.
std::string text_value(const vpf_table_rec& t, const vpf::vpf_row& row, int field) {
  unsigned char one[32] = {};
  int32_t n = 0;
  std::vector<unsigned char> many = vpf::get_table_element(field, &row, t, one, n);
  if (t.header[static_cast<std::size_t>(field)].count == 1) return std::string(1, static_cast<char>(one[0]));
  if (many.empty() || n < 1) return {};
  const char* s = reinterpret_cast<const char*>(many.data());
  return std::string(s, strnlen(s, static_cast<std::size_t>(n)));
}

// The items of one column being made.
class ItemMaker {
 public:
  ItemMaker(mero_item_list& list) : list_(list) {}
  int current() const { return cur_; }
  int position() const { return pos_; }
  mero_item_def& slot() {
    if (static_cast<std::size_t>(cur_) >= list_.defs.size()) {
      mero_item_def d;
      d.extra_index = -1;
      list_.defs.resize(static_cast<std::size_t>(cur_) + 1, d);
    }
    return list_.defs[static_cast<std::size_t>(cur_)];
  }
  // Item names are upper case, as the table's own items are.
  void make(std::string_view name_in, int type, int width, int output, int decimals) {
    std::string name(name_in);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    set_mero_item(slot(), name, pos_, width, type, decimals, output);
    pos_ += width;
    ++cur_;
  }

 private:
  mero_item_list& list_;
  int cur_ = 0;
  int pos_ = 1;
};

}  // namespace

const ccf_statement* columnbecomes_for(const char* feature_class, const ConvCtrl* ccf, std::string_view column) {
  if (!feature_class) return find_columnbecomes(kImportGlobal, "", ccf, column);
  if (!ccf) return nullptr;
  for (const ccf_feature_class& b : ccf->import_classes) {
    if (!iequal(b.name, feature_class)) continue;
    if (const ccf_statement* s = find_columnbecomes(b.type, feature_class, ccf, column)) return s;
  }
  return nullptr;
}

// ---------------------------------------------------------------- widths and names

int max_text_widths(const vpf_table_rec& table, std::vector<int32_t>& widths) {
  widths.assign(static_cast<std::size_t>(std::max(table.nfields, 0)), 0);
  bool variable = false;
  for (const vpf_column_def& c : table.header) variable = variable || (c.type == 'T' && c.count == -1);
  std::vector<bool> told(widths.size(), false);
  // Fixed-length texts take their count (320 at most), also in a table
  // without rows.
  for (int f = 0; f < table.nfields; ++f) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(f)];
    if (c.type != 'T' || c.count < 0) continue;
    widths[static_cast<std::size_t>(f)] = std::min<int32_t>(c.count, kMaxTextWidth);
    if (c.count >= kMaxTextWidth) {
      vm::meschrC(c.name.c_str());
      vm::mesintC(c.count);
      vm::informC(" Field <%1%>, Truncate Fixed-length text from %2% to 320 chs");
    }
  }
  // A variable-length text takes the length of its longest value.
  const auto measured = [&](int f, int32_t length) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(f)];
    int32_t& w = widths[static_cast<std::size_t>(f)];
    if (w >= kMaxTextWidth) return;
    if (length > 0) w = std::max<int32_t>(w, std::min<int32_t>(length, kMaxTextWidth));
    if (w >= kMaxTextWidth && !told[static_cast<std::size_t>(f)]) {
      told[static_cast<std::size_t>(f)] = true;
      vm::meschrC(c.name.c_str());
      vm::informC(" Field <%1%>, Truncate Var-length text to 320 chars.");
    }
  };
  // The texts are found in the table file held in memory, the rest of the
  // row only checked; a row that cannot be walked is read.
  std::vector<bool> texts(widths.size(), false);
  for (int f = 0; f < table.nfields; ++f) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(f)];
    texts[static_cast<std::size_t>(f)] = c.type == 'T' && c.count == -1;
  }
  image_rows walk(table, texts);
  vpf::vpf_row buf;         // one row after another in the same buffers
  int32_t walked_last = 0;  // the last row measured by the walk, when it was the last one looked at
  for (int32_t r = 1; r <= table.nrows; ++r) {
    if (variable && walk.check(r)) {
      for (int f = 0; f < table.nfields; ++f) {
        const auto k = static_cast<std::size_t>(f);
        if (!texts[k] || walk.count(k) < 1) continue;
        measured(f, static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(walk.elements(k)),
                                                 static_cast<std::size_t>(walk.count(k)))));
      }
      walked_last = r;
      continue;
    }
    walked_last = 0;
    if (!vpf::fetch_row_into(r, table, buf)) break;
    const vpf::vpf_row* row = &buf;
    for (int f = 0; f < table.nfields; ++f) {
      const vpf_column_def& c = table.header[static_cast<std::size_t>(f)];
      if (c.type != 'T' || c.count != -1) continue;
      if (widths[static_cast<std::size_t>(f)] >= kMaxTextWidth) continue;
      measured(f, static_cast<int32_t>(text_value(table, *row, f).size()));
    }
    if (!variable) return 1;
  }
  // The table's stream is left after the last row, as reading it leaves it.
  if (walked_last > 0) vpf::fetch_row_into(walked_last, table, buf);
  return variable ? 0 : 1;
}

void truncate_itemname(std::string_view name, std::string& out, int count, char letter) {
  const int d = digits(count);
  const int L = 16 - d;
  int keep = L;
  switch (letter) {
    case 'B':
    case 'C':
    case 'Y':
    case 'Z': keep = count > 1 ? L - 2 : L; break;
    case 'D': {
      const bool ends = name.size() >= 4 &&
                        (iequal(name.substr(name.size() - 4), "DATE") || iequal(name.substr(name.size() - 4), "TIME"));
      keep = ends ? std::min<int>(11 - d, static_cast<int>(name.size()) - 4) : 11 - d;
      break;
    }
    case 'F':
    case 'I':
    case 'R':
    case 'S': keep = d > 0 ? L - 1 : L; break;
    case 'K': keep = 12 - d; break;
    case 'T':
    case 'X': keep = L; break;
    default: vm::informC(" truncate_itemname: invalid vpf field type. "); break;
  }
  keep = std::clamp(keep, 0, static_cast<int>(name.size()));
  out.assign(name.substr(0, static_cast<std::size_t>(keep)));
}

// ---------------------------------------------------------------- extra-table lookups

int find_extra_by_name(std::string_view column, const mero_table_rec* extra, int& index, int& indexed) {
  index = -1;
  indexed = 0;
  if (!extra || !extra->items) return -1;
  const mero_item_list& l = *extra->items;
  const int n = std::min<int>(l.item_count, static_cast<int>(l.records.size()));
  for (int i = 0; i < n; ++i) {
    const mero_item_record& r = l.records[static_cast<std::size_t>(i)];
    if (r.ignore) continue;
    const int how = iequal(r.vpf_column, column) ? 1 : iequal(r.text(item_field::kName, 16), column) ? 2 : 0;
    if (how) {
      index = i;
      indexed = r.index_item;
      return how;
    }
  }
  return 0;
}

int extra_item_values(const mero_table_rec* extra, int index, int& redefined, int32_t (&v)[5]) {
  redefined = 0;
  if (!extra || !extra->items) return -1;
  const mero_item_list& l = *extra->items;
  if (index < 0 || index >= l.total_count || index >= static_cast<int>(l.records.size())) return -2;
  const mero_item_record& r = l.records[static_cast<std::size_t>(index)];
  if (r.ignore) return -3;
  redefined = index >= l.item_count ? 1 : 0;
  v[0] = r.number(item_field::kPosition);
  v[1] = r.number(item_field::kWidth);
  v[2] = r.number(item_field::kType);
  v[3] = r.number(item_field::kDecimals);
  v[4] = r.number(item_field::kOutput);
  return 0;
}

const mero_item_record* find_extra_by_position(const mero_table_rec* extra, int position, int& index, int& offset) {
  index = -1;
  offset = 0;
  if (!extra || !extra->items) return nullptr;
  const mero_item_list& l = *extra->items;
  const int n = std::min<int>(l.item_count, static_cast<int>(l.records.size()));
  for (int i = 0; i < n; ++i) {
    const mero_item_record& r = l.records[static_cast<std::size_t>(i)];
    const int from = r.number(item_field::kPosition), width = r.number(item_field::kWidth);
    if (r.ignore || position < from || position > from + width - 1) continue;
    index = i;
    offset = position - from;
    return &r;
  }
  return nullptr;
}

int find_base_item(const mero_item_record& record, const mero_table_rec& target, int& index, int& position) {
  index = -1;
  position = 0;
  if (!target.items) return 0;
  const mero_item_list& l = *target.items;
  const int n = std::min<int>(l.item_count, static_cast<int>(l.defs.size()));
  const std::string item = record.text(item_field::kName, 16);
  for (int i = 0; i < n; ++i) {
    const mero_item_def& d = l.defs[static_cast<std::size_t>(i)];
    if (!iequal(d.name, record.vpf_column) && !iequal(d.name, item)) continue;
    if (d.type != record.number(item_field::kType) || d.width != record.number(item_field::kWidth) ||
        d.decimals != record.number(item_field::kDecimals))
      continue;
    index = i;
    position = d.start_position;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- items of the columns

int field_to_item_struct(const vpf_table_rec& table, const char* feature_class, mero_table_rec& target,
                         const mero_table_rec* extra, const ConvCtrl* ccf, convmap& map,
                         const std::vector<int32_t>& widths, int& index_count, std::vector<int16_t>& index_items,
                         const std::vector<column_item>* edited) {
  if (!target.items) target.items = std::make_unique<mero_item_list>();
  mero_item_list& list = *target.items;
  ItemMaker mk(list);
  char buf[40];
  for (int i = 0; i < table.nfields && static_cast<std::size_t>(i) < map.size(); ++i) {
    const vpf_column_def& c = table.header[static_cast<std::size_t>(i)];
    convmap_entry& e = map[static_cast<std::size_t>(i)];
    if (e.skip) continue;
    const column_item* given =
        edited && static_cast<std::size_t>(i) < edited->size() && (*edited)[static_cast<std::size_t>(i)].set
            ? &(*edited)[static_cast<std::size_t>(i)]
            : nullptr;
    const ccf_statement* cb = given ? nullptr : columnbecomes_for(feature_class, ccf, c.name);
    int32_t xv[5] = {0, 0, 0, -1, 0};
    int xindex = -1;
    if (c.type == 'T' || c.count == 1) {
      int flag = 0;
      if (find_extra_by_name(c.name, extra, xindex, flag) > 0) {
        mk.slot().extra_index = xindex;
        if (flag) index_items.push_back(static_cast<int16_t>(mk.current() + 1));
        int redef = 0;
        if (extra_item_values(extra, xindex, redef, xv) != 0) xindex = -1;
      } else {
        xindex = -1;
      }
    }
    if (xindex < 0 && static_cast<std::size_t>(mk.current()) < list.defs.size()) mk.slot().extra_index = -1;
    // A variable-length text column feeds its item too: without the item
    // index its values would never reach the records.
    if (c.count != -1 || c.type == 'T') {
      e.item_index = mk.current();
      e.item_count = 1;
    }
    const int first = mk.current();
    // An item defined by the extra table: exactly one, as the record says.
    if (xindex >= 0 && std::strchr("TISFRD", c.type) && (c.count != -1 || c.type == 'T')) {
      mk.make(c.name, xv[2], xv[1], xv[4], xv[3]);
      if (c.type == 'D') {
        --list.item_count;
        --list.total_count;
      }
      e.item_count = 1;
      continue;
    }
    if (static_cast<std::size_t>(first) < list.defs.size()) list.defs[static_cast<std::size_t>(first)].extra_index = -1;
    if (c.type == 'X') {
      e.item_index = -1;
      e.item_count = 0;
      continue;
    }
    if (c.count == -1 && c.type != 'T') {
      e.item_index = -1;
      e.item_count = 0;
      continue;
    }
    // The name and the default item, edited by a COLUMNBECOMES statement.
    std::string name = c.name;
    int type = 0, width = 0, output = 0, decimals = -1;
    if (!std::strchr("TISFRCBZYDK", c.type)) {
      char text[64];
      std::snprintf(text, sizeof text, "  field_to_item_struct: invalid field type <%c>", c.type);
      vm::informC(text);
      return -1;
    }
    if (given) {
      name = given->name;
      type = given->type;
      width = given->width;
      output = given->output;
      decimals = given->decimals;
    } else if (edit_itemdef(cb, c, name, type, width, output, decimals) != 0) {
      edit_itemdef(nullptr, c, name, type, width, output, decimals);
    }
    const int n = c.count;
    std::string base;
    truncate_itemname(name, base, n, c.type);
    switch (c.type) {
      case 'T': {
        // A character item keeps the width a statement asked for; else it
        // gets the width of the longest text, at least one character, also
        // for a table without rows.
        if (type == kCharItem && width == (c.count < 0 ? 1 : c.count)) {
          const bool same = output == width;
          const int32_t longest = static_cast<std::size_t>(i) < widths.size() ? widths[static_cast<std::size_t>(i)] : 1;
          width = std::clamp<int32_t>(longest, 1, kMaxTextWidth);
          if (same) output = width;
        }
        mk.make(name, type, width, output, decimals);
        break;
      }
      case 'I':
      case 'S':
      case 'F':
      case 'R':
        if (n == 1) {
          mk.make(name, type, width, output, decimals);
        } else {
          for (int k = 1; k <= n; ++k) {
            std::snprintf(buf, sizeof buf, "%s_%d", base.c_str(), k);
            mk.make(buf, type, width, output, decimals);
          }
        }
        break;
      case 'C':
      case 'B':
      case 'Z':
      case 'Y': {
        const char* axes = c.type == 'C' || c.type == 'B' ? "XY" : "XYZ";
        for (int k = 1; k <= n; ++k)
          for (const char* a = axes; *a; ++a) {
            if (n == 1) std::snprintf(buf, sizeof buf, "%s_%c", base.c_str(), *a);
            else std::snprintf(buf, sizeof buf, "%s_%c%d", base.c_str(), *a, k);
            mk.make(buf, type, width, output, decimals);
          }
        break;
      }
      case 'D':
        for (int k = 1; k <= n; ++k) {
          if (n == 1) std::snprintf(buf, sizeof buf, "%s_DATE", base.c_str());
          else std::snprintf(buf, sizeof buf, "%s_DATE%d", base.c_str(), k);
          mk.make(buf, type, width, output, decimals);
          if (n == 1) std::snprintf(buf, sizeof buf, "%s_TIME", base.c_str());
          else std::snprintf(buf, sizeof buf, "%s_TIME%d", base.c_str(), k);
          mk.make(buf, kCharItem, 8, 8, -1);
        }
        break;
      case 'K': {
        static constexpr const char* kParts[3] = {"ID", "TID", "XID"};
        for (int k = 1; k <= n; ++k)
          for (const char* p : kParts) {
            if (n == 1) std::snprintf(buf, sizeof buf, "%s_%s", base.c_str(), p);
            else std::snprintf(buf, sizeof buf, "%s_%s%d", base.c_str(), p, k);
            mk.make(buf, type, width, output, decimals);
          }
        break;
      }
      default: break;
    }
    e.item_count = static_cast<int16_t>(mk.current() - first);
    for (int k = first; k < mk.current(); ++k) list.defs[static_cast<std::size_t>(k)].extra_index = -1;
  }
  // ADDITEM statements fill what the count set aside for them.
  if (ccf && mk.current() < list.item_count) {
    const std::vector<ccf_statement>* statements = &ccf->import_statements;
    if (feature_class) {
      int count = 0;
      const std::vector<const ccf_feature_class*> blocks = get_feacls(1, 1, "", ccf, count);
      statements = blocks.empty() ? nullptr : &blocks.front()->statements;
    }
    if (statements)
      for (const ccf_statement& s : *statements) {
        if (s.code != kAddItem || !s.valid || s.args.size() < 3 || s.args[1].empty()) continue;
        const int type = itemtype_i(s.args[1][0]);
        const int width = std::atoi(s.args[2].c_str());
        int output = 0, decimals = -1;
        itemdef_default(type, width, output, decimals);
        if (s.args.size() > 3 && s.args[3] != "#") output = std::atoi(s.args[3].c_str());
        if (s.args.size() > 4 && s.args[4] != "#") decimals = std::atoi(s.args[4].c_str());
        mk.slot().extra_index = -1;
        mk.make(s.args[0], type, width, output, decimals);
      }
  }
  // The ordinary items made; redefined items follow them.
  const int ordinary = mk.current();
  int next = ordinary;
  list.item_count = ordinary;
  if (extra && extra->items) {
    const mero_item_list& xl = *extra->items;
    for (int k = xl.item_count; k < xl.total_count && static_cast<std::size_t>(k) < xl.records.size(); ++k) {
      const mero_item_record& r = xl.records[static_cast<std::size_t>(k)];
      if (r.ignore) continue;
      int bindex = -1, offset = 0, tindex = -1, tpos = 0;
      const mero_item_record* base = find_extra_by_position(extra, r.number(item_field::kPosition), bindex, offset);
      if (!base || !find_base_item(*base, target, tindex, tpos)) continue;
      if (static_cast<std::size_t>(next) >= list.defs.size()) list.defs.resize(static_cast<std::size_t>(next) + 1);
      mero_item_def& d = list.defs[static_cast<std::size_t>(next)];
      set_mero_item(d, r.text(item_field::kName, 16), tpos + offset, r.number(item_field::kWidth),
                    r.number(item_field::kType), r.number(item_field::kDecimals), r.number(item_field::kOutput));
      d.extra_index = bindex;
      ++next;
    }
  }
  list.defs.resize(static_cast<std::size_t>(next));
  list.item_count = ordinary;
  list.total_count = next;
  index_count = static_cast<int>(index_items.size());
  return 0;
}

int add_mero_items(mero_table_rec& target, const mero_table_rec* extra) {
  if (!target.items) return 0;
  mero_item_list& l = *target.items;
  const int ch = static_cast<int>(target.channel);
  vm::feat::ItemBatch batch(ch);  // the items are written once, together
  const auto values = [&](const mero_item_def& d, std::string& alt, int(&v)[6]) {
    // protect, access, key level, key type, index, occurance
    int def[6] = {0, 0, -1, 0, -1, -1};
    std::copy(std::begin(def), std::end(def), std::begin(v));
    alt.clear();
    if (!extra || !extra->items || d.extra_index < 0 || d.extra_index >= static_cast<int>(extra->items->records.size()))
      return;
    const mero_item_record& r = extra->items->records[static_cast<std::size_t>(d.extra_index)];
    alt = r.text(item_field::kAltName, 16);
    v[0] = r.number(item_field::kProtect);
    v[1] = r.number(item_field::kAccess);
    v[2] = r.number(item_field::kKeyLevel);
    v[3] = r.number(item_field::kKeyType);
    v[4] = r.number(item_field::kIndex);
    v[5] = r.number(item_field::kOccurrence);
  };
  bool failed = false;
  std::vector<bool> made(l.defs.size(), false);
  const int ordinary = std::min<int>(l.item_count, static_cast<int>(l.defs.size()));
  for (int i = 0; i < ordinary; ++i) {
    mero_item_def& d = l.defs[static_cast<std::size_t>(i)];
    std::string alt;
    int v[6];
    values(d, alt, v);
    if (vm::meradiC(ch, 0, d.name.c_str(), alt.c_str(), "", d.type, d.width, d.output_width, d.decimals, v[0], v[1],
                    v[2], v[3], v[4], v[5], 0) == -1) {
      std::fprintf(stderr, "\n Item <%s> already exists ", d.name.c_str());
      failed = true;
    } else {
      made[static_cast<std::size_t>(i)] = true;
    }
  }
  // An item that could not be made leaves no room in the record: the items
  // take the places the table gave them, and the item not made gets none.
  if (failed) {
    for (int i = 0; i < ordinary; ++i) {
      mero_item_def& d = l.defs[static_cast<std::size_t>(i)];
      int def5[5] = {};
      if (made[static_cast<std::size_t>(i)] && vm::merexiC(ch, d.name.c_str(), def5) > 0 && def5[0] > 0)
        d.start_position = def5[0];
      else d.start_position = 0;
    }
  }
  const int total = std::min<int>(l.total_count, static_cast<int>(l.defs.size()));
  for (int i = ordinary; i < total; ++i) {
    mero_item_def& d = l.defs[static_cast<std::size_t>(i)];
    std::string alt;
    int v[6];
    values(d, alt, v);
    if (d.start_position < 1 ||
        vm::meradiC(ch, d.start_position, d.name.c_str(), alt.c_str(), "", d.type, d.width, d.output_width, d.decimals,
                    v[0], v[1], v[2], v[3], v[4], v[5], d.start_position) == -1)
      std::fprintf(stderr, "\n <RedefineItem <%s> already exists", d.name.c_str());
  }
  return 0;
}

// ---------------------------------------------------------------- lookup tables

namespace {}  // namespace

// The rows of a value description table as the lookup tables read them:
// the texts (trailing blanks removed) of its TABLE, ATTRIBUTE, VALUE and
// DESCRIPTION columns and the number of an integer VALUE. Each row is read
// once for all the lookup tables made from the table (kept only while the
// table is held in memory); a row that cannot be read is not kept, and is
// read (and reported) again each time, as before.
class lookup_tables::description_rows {
 public:
  struct row {
    std::string table, attribute, value, description;
    int32_t number = 0;
  };
  description_rows() = default;
  explicit description_rows(const vpf_table_rec& vdt) { use(vdt); }
  // The table the rows are read from, open for this feature table.
  void use(const vpf_table_rec& vdt) {
    vdt_ = &vdt;
    keep_ = !vdt.image.empty();
  }

  // Row r for the columns given; null when it cannot be read.
  const row* get(int32_t r, int ftab, int fatt, int fval, int fdes, bool is_int) {
    const auto at = static_cast<std::size_t>(r - 1);
    if (keep_ && at < kept_.size() && kept_[at]) return &*kept_[at];
    const vpf_table_rec& vdt = *vdt_;
    if (!vpf::fetch_row_into(r, vdt, buf_)) return nullptr;
    row out;
    out.table = rtrim_with_nuls(text_value(vdt, buf_, ftab));
    out.attribute = rtrim_with_nuls(text_value(vdt, buf_, fatt));
    out.description = rtrim_with_nuls(text_value(vdt, buf_, fdes));
    if (is_int) out.number = vpf::table_element_as_int(fval, &buf_, vdt, 0);
    else out.value = rtrim_with_nuls(text_value(vdt, buf_, fval));
    if (!keep_) {
      scratch_ = std::move(out);
      return &scratch_;
    }
    if (kept_.size() <= at) kept_.resize(at + 1);
    return &*(kept_[at] = std::move(out));
  }

  // The width of a text column over all the rows, measured once for all
  // the lookup tables when every row it looked at was read; null before.
  const int* width(int field) const {
    for (const auto& [f, w] : widths_)
      if (f == field) return &w;
    return nullptr;
  }
  void keep_width(int field, int w) {
    if (keep_) widths_.emplace_back(field, w);
  }

 private:
  const vpf_table_rec* vdt_ = nullptr;
  bool keep_ = false;
  std::vector<std::optional<row>> kept_;
  std::vector<std::pair<int, int>> widths_;
  vpf::vpf_row buf_;
  row scratch_;
};

lookup_tables::lookup_tables() = default;
lookup_tables::~lookup_tables() = default;

lookup_tables::description_rows& lookup_tables::description_rows_of(const std::string& path) {
  std::unique_ptr<description_rows>& rows = descriptions_[path];
  if (!rows) rows = std::make_unique<description_rows>();
  return *rows;
}

namespace {

using vdt_rows = lookup_tables::description_rows;

// `mero_made` (when given) names the directory whose MERO directory an
// earlier lookup table of the same work made or found there; it is not
// looked at again for the next. `run` (when given) names the table to make
// (see lookup_tables).
int build_lut(const vpf_table_rec& vdt, vdt_rows& rows, std::string_view feature_table, std::string_view column,
              std::string_view item_in, std::string_view coverage, std::string* mero_made = nullptr,
              lookup_tables* run = nullptr);

}  // namespace

int build_lut(int, const vpf_table_rec& vdt, std::string_view feature_table, std::string_view column,
              std::string_view item_in, std::string_view coverage) {
  vdt_rows rows(vdt);
  return build_lut(vdt, rows, feature_table, column, item_in, coverage);
}

namespace {

int build_lut(const vpf_table_rec& vdt, vdt_rows& rows, std::string_view feature_table, std::string_view column,
              std::string_view item_in, std::string_view coverage, std::string* mero_made, lookup_tables* run) {
  const std::string item = item_in.empty() ? std::string(column) : std::string(item_in);
  const std::string vname = rtrim_with_nuls(vdt.name);
  const bool is_int = iequal(vname, "INT.VDT");
  if (!is_int && !iequal(vname, "CHAR.VDT")) {
    vm::meschrC(vname.c_str());
    vm::informC(" build_lut: Invalid VDT table <%1%>.");
    return -1;
  }
  const int ftab = vpf::find_column("TABLE", vdt), fatt = vpf::find_column("ATTRIBUTE", vdt);
  const int fval = vpf::find_column("VALUE", vdt), fdes = vpf::find_column("DESCRIPTION", vdt);
  if (ftab < 0 || fatt < 0 || fval < 0 || fdes < 0) {
    vm::meschrC(vname.c_str());
    vm::informC(" imp_vdt: Invalid %1%. Missing field name. ");
    return -2;
  }
  const vpf_column_def& vc = vdt.header[static_cast<std::size_t>(fval)];
  if (is_int ? (vc.type != 'I' && vc.type != 'S') : vc.type != 'T') {
    vm::meschrC(vname.c_str());
    vm::informC(" build_lut: Invalid filed type in VDT table <%1%>.");
    return -3;
  }
  // Names from the VPF files become a table name: only plain names.
  const auto plain = [](std::string_view s) {
    return !s.empty() && s.find_first_of("/!\\") == std::string_view::npos && s != "." && s != "..";
  };
  if (!plain(feature_table) || !plain(item)) {
    vm::meschrC(std::string(feature_table).c_str());
    vm::informC(" build_lut: Invalid VDT table <%1%>.");
    return -1;
  }
  char ext[140] = {}, dir[140] = {};
  const std::string ft(feature_table), cov(coverage);
  if (vm::eextndC(ft.c_str(), item.c_str(), ext) != 0) return -1;
  vm::edirC(cov.c_str(), dir);
  const std::string lut = join_path(dir, ext);
  char mdir[130] = {}, owner[10] = {}, name[34] = {};
  if (vm::merpthC(lut.c_str(), mdir, owner, name) != 0) return -1;
  const std::string lut_dir = std::filesystem::path(lut).parent_path().string();
  if (!mero_made || *mero_made != lut_dir) {
    if (vm::creiftC(lut.c_str()) == 0 && mero_made) *mero_made = lut_dir;
  }
  vm::meschrC(name);
  vm::meschrC(vname.c_str());
  vm::informC(" Creating %1% from %2%...");
  // Within a run, a table of the name from before the run stays until the
  // run has ended well.
  const std::string made_as = run ? run->make_as(mdir, owner, name) : std::string(name);
  int ch = 0;
  const int defined = vm::merdefC(made_as.c_str(), mdir, owner, 0, &ch);
  if (defined == 1) {
    // A table of the name: replaced.
    if (ch > 0) vm::merclsC(ch);
    if (vm::merersC(made_as.c_str(), mdir, owner) != 0) {
      vm::informC(" Erase MERO file Unsuccessful.");
      return -1;
    }
    // A table that cannot be made (its failed write reported) fails the
    // import.
    if (vm::merdefC(made_as.c_str(), mdir, owner, 0, &ch) != 0) return -4;
  } else if (defined != 0) {
    // Not made for another cause (a write that failed, reported): the
    // column would lose its lookup table.
    return -4;
  }
  // Widths of variable-length texts: the longest text of the rows that go
  // into the table, at least 1 and at most 320.
  const auto width_of = [&](int field) {
    const vpf_column_def& c = vdt.header[static_cast<std::size_t>(field)];
    if (c.count > 0) return std::min(c.count, kMaxTextWidth);
    if (const int* known = rows.width(field)) return *known;
    int w = 1;
    bool read = true;
    for (int32_t r = 1; r <= vdt.nrows && w < kMaxTextWidth; ++r) {
      const vdt_rows::row* row = rows.get(r, ftab, fatt, fval, fdes, is_int);
      if (!row) {
        read = false;
        break;
      }
      w = std::max<int>(w, static_cast<int>((field == fval ? row->value : row->description).size()));
    }
    w = std::min(w, kMaxTextWidth);
    if (read) rows.keep_width(field, w);
    return w;
  };
  vm::feat::ItemBatch batch(ch);
  if (is_int)
    vm::meradiC(ch, 0, "VALUE", " ", " ", kBinItem, vc.type == 'I' ? 4 : 2, vc.type == 'I' ? 10 : 5, -1, 4, 0, -1, -1,
                -1, -1, 0);
  else {
    const int w = width_of(fval);
    vm::meradiC(ch, 0, "VALUE", " ", " ", kCharItem, w, w, -1, 4, 0, -1, -1, -1, -1, 0);
  }
  const int dw = width_of(fdes);
  vm::meradiC(ch, 0, "DESCRIPTION", " ", " ", kCharItem, dw, dw, -1, 4, 0, -1, -1, -1, -1, 0);
  // The table made above stays open for writing once its items are in its
  // files: closing and opening it again would read back what was just
  // written. Items that could not be written are read back as before.
  int nrec = 0, reclen = 0;
  if (batch.commit() == 0) {
    nrec = vm::feat::table_count(ch);
    reclen = vm::feat::table_reclen(ch);
  } else {
    // The close writes them again; one that fails there too has been
    // reported, and the table would read back without its items.
    if (vm::merclsC(ch) != 0) return -6;
    vm::meropnC(made_as.c_str(), mdir, owner, 2, &ch, &nrec, &reclen);
  }
  if (ch < 1) {
    vm::meschrC(name);
    vm::informC(" build_lut: Error opening <%1%> ");
    return -5;
  }
  int defv[5] = {}, defd[5] = {};
  vm::merexiC(ch, "VALUE", defv);
  vm::merexiC(ch, "DESCRIPTION", defd);
  std::vector<char> rec(static_cast<std::size_t>(std::max(reclen, 1)) + 5);
  int out = 0;
  bool written = true;
  for (int32_t r = 1; r <= vdt.nrows && written; ++r) {
    const vdt_rows::row* row = rows.get(r, ftab, fatt, fval, fdes, is_int);
    if (!row) break;
    if (!iequal(row->table, feature_table) || !iequal(row->attribute, column)) continue;
    vm::meribfC(ch, rec.data(), reclen);
    if (is_int) vm::merencC(defv[0], defv[1], defv[2], defv[3], row->number, "", reclen, rec.data());
    else vm::merencC(defv[0], defv[1], defv[2], defv[3], 0, row->value.c_str(), reclen, rec.data());
    vm::merencC(defd[0], defd[1], defd[2], defd[3], 0, row->description.c_str(), reclen, rec.data());
    written = vm::merputC(ch, ++out, rec.data()) == 0;
  }
  // The records reach the file as the table closes: a failure there is
  // reported with its file and cause.
  if (vm::merclsC(ch) != 0) return -6;
  if (!written) {
    vm::meschrC(name);
    vm::informC(" build_lut: Error writing <%1%> ");
    return -6;
  }
  return 0;
}

}  // namespace

int imp_vdt(int, const vpf_table_rec& feature_table, std::string_view vpf_directory, std::string_view coverage,
            std::string_view feature_class, int, const ConvCtrl* ccf, lookup_tables* run) {
  const std::string ftname = lower(rtrim_with_nuls(feature_table.name));
  const std::string fc(feature_class);
  vpf::table_handle int_vdt, char_vdt;
  std::string int_path, char_path;
  // The rows of each description table: the run's, kept for the feature
  // tables after this one; without a run, this table's own.
  std::optional<vdt_rows> int_own, char_own;
  vdt_rows *int_rows = nullptr, *char_rows = nullptr;
  std::string mero_made;  // no child program runs while the tables are made
  for (const vpf_column_def& c : feature_table.header) {
    if (c.vdt.empty() || c.vdt == "-") continue;
    std::string item = c.name;
    if (const ccf_statement* s = columnbecomes_for(fc.empty() ? nullptr : fc.c_str(), ccf, c.name))
      if (s->args.size() >= 2 && !iequal(s->args[1], s->args[0])) item = s->args[1];
    const bool is_int = iequal(c.vdt, "INT.VDT");
    if (!is_int && !iequal(c.vdt, "CHAR.VDT")) {
      vm::meschrC(c.vdt.c_str());
      vm::informC(" imp_vdt: Invalid VDT %1%. ");
      continue;
    }
    vpf_table_rec& t = is_int ? int_vdt : char_vdt;
    if (!t.fp) {
      char full[140] = {};
      const std::string p = join_path(vpf_directory, lower(c.vdt));
      if (vm::anameC(p.c_str(), full, 0) != 0) continue;
      (is_int ? int_path : char_path) = full;
      t = vpf::vpf_open_table(full, vpf::DISK, "rb", "");
      if (!t.fp) {
        // A table that is not there gives the column no lookup table; one
        // that is there and cannot be read is damaged.
        if (!vpf::vpfexist(full)) continue;
        vm::meschrC(full);
        vm::informC(" imp_vdt: Cannot read VPF table <%1%>.");
        return -1;
      }
    }
    vdt_rows*& rows = is_int ? int_rows : char_rows;
    if (!rows) {
      if (run) {
        rows = &run->description_rows_of(is_int ? int_path : char_path);
        rows->use(t);
      } else {
        std::optional<vdt_rows>& own = is_int ? int_own : char_own;
        rows = &own.emplace(t);
      }
    }
    // A description table that is not one leaves the column without its
    // lookup table; one that could not be made or written fails.
    if (build_lut(t, *rows, ftname, c.name, item, coverage, &mero_made, run) <= -4) return -1;
  }
  return 0;
}

// ---------------------------------------------------------------- a run's lookup tables

std::string lookup_tables::make_as(const std::string& dir, const std::string& user, const std::string& name_in) {
  const std::string name = vm::base::upper(name_in);
  for (const made& m : made_)
    if (m.dir == dir && m.user == user && m.name == name) {
      vm::merersC(m.as.c_str(), dir.c_str(), user.c_str());
      return m.as;
    }
  std::string as = name;
  if (vm::merexfC(name.c_str(), dir.c_str(), user.c_str()) > 0) {
    // A name no table has, nor one this run made.
    const auto taken = [&](const std::string& n) {
      return std::any_of(made_.begin(), made_.end(), [&](const made& m) { return m.as == n; }) ||
             vm::merexfC(n.c_str(), dir.c_str(), user.c_str()) > 0;
    };
    for (int n = 1; taken(as = "VPFIMPORT.NEW." + std::to_string(n)); ++n) {
    }
  }
  made_.push_back({dir, user, name, as});
  return as;
}

bool lookup_tables::put_in_place() {
  for (const made& m : made_) {
    if (m.as == m.name) continue;
    int st = 0;
    if (vm::merersC(m.name.c_str(), m.dir.c_str(), m.user.c_str()) != 0 &&
        vm::merexfC(m.name.c_str(), m.dir.c_str(), m.user.c_str()) != 0)
      st = -1;
    if (st == 0) vm::MERRNF(vm::CFStr(m.as), vm::CFStr(m.name), vm::CFStr(m.dir), vm::CFStr(m.user), st);
    if (st != 0) {
      vm::meschrC(m.name.c_str());
      vm::meschrC(m.as.c_str());
      vm::nonftlC(" Cannot replace table <%1%> by its new lookup table <%2%>.");
      return false;
    }
  }
  made_.clear();
  return true;
}

void lookup_tables::discard() {
  for (const made& m : made_) vm::merersC(m.as.c_str(), m.dir.c_str(), m.user.c_str());
  made_.clear();
}

}  // namespace plx
