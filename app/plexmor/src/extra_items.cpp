// The extra table x_itmdef of item definitions: written on export, read
// back on import.
#include "extra_items.hpp"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "column_defs.hpp"
#include "export_common.hpp"
#include "itemtypes.hpp"
#include "vpf_tree.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/private_file.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_tidx.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;
using text::join_path;
using text::rtrim_with_nuls;

using vpf::vpf_table_rec;

constexpr const char* kTableName = "x_itmdef";
constexpr const char* kIndexName = "x_mertbl.ti";

// The header, exactly as the table is written (the blanks belong to it).
constexpr std::string_view kDefinition[] = {
    ";Item Definition Table for MERO Tables;-;",
    "id=            I,1,P,  Row ID,-,-,-,:",
    "mero_name=     T,32,N, MERO table that this item belong,-,x_mertbl.ti,-,:",
    "mero_external= T,2,N,  MERO table external,-,-,-,:",
    "item_ignore=   T,1,N,  Item ignore on vpfexport,-,-,-,:",
    "indexitem=     T,1,N,  Indexed item,-,-,-,:",
    "vpf_colname=   T,16,N, Item becomes different vpf column name,-,-,-,:",
    "item_name=     T,16,N, Item name,-,-,-,:",
    "width=         S,1,N,  Item width,-,-,-,:",
    "key_type=      S,1,N,  Key type,-,-,-,:",
    "position=      S,1,N,  Item starting column,-,-,-,:",
    "protect_level= S,1,N,  Protection level,-,-,-,:",
    "display_width= S,1,N,  Item output width,-,-,-,:",
    "decimal_place= S,1,N,  Number of decimal places,-,-,-,:",
    "item_type=     S,1,N,  Item type,-,-,-,:",
    "access=        S,1,N,  Read only access flag,-,-,-,:",
    "key_level=     S,1,N,  Key level,-,-,-,:",
    "index=         S,1,N,  Index number,-,-,-,:",
    "occurance=     S,1,N,  Occurance count,-,-,-,:",
    "alternate_name=T,16,N, Alternate name,-,-,-,:",
    "concordance=   S,1,N,  Concordance level,-,-,-,:",
    "alternate_rule=S,1,N,  Alternate item naming rule,-,-,-,:",
    "concord_case=  S,1,N,  Concord case,-,-,-,:",
    "concord_number=S,1,N,  Concord numbers,-,-,-,:",
    "logical_index= S,1,N,  Logical item number -1 if redefined item,-,-,-,:",
    "key_count=     S,1,N,  Number of duplicate keys allowed,-,-,-,:;",
};

// The S columns and the item record offsets they carry.
struct NumberColumn {
  const char* column;
  int offset;
};
constexpr NumberColumn kNumbers[] = {
    {"width", item_field::kWidth},
    {"key_type", item_field::kKeyType},
    {"position", item_field::kPosition},
    {"protect_level", item_field::kProtect},
    {"display_width", item_field::kOutput},
    {"decimal_place", item_field::kDecimals},
    {"item_type", item_field::kType},
    {"access", item_field::kAccess},
    {"key_level", item_field::kKeyLevel},
    {"index", item_field::kIndex},
    {"occurance", item_field::kOccurrence},
    {"concordance", item_field::kConcordance},
    {"alternate_rule", item_field::kAltRule},
    {"concord_case", item_field::kConcordCase},
    {"concord_number", item_field::kConcordNumber},
    {"logical_index", item_field::kLogicalIndex},
    {"key_count", item_field::kKeyCount},
};

void put_text(const vpf_table_rec& t, vpf::vpf_row& row, const char* column, std::string_view text) {
  const int f = vpf::find_column(column, t);
  if (f < 0) return;
  const int n = std::max(t.header[static_cast<std::size_t>(f)].count, 1);
  const std::string v = vpf::padded_strdup(text, static_cast<std::size_t>(n));
  vpf::put_table_element(f, &row, t, v.c_str(), n);
}

void put_number(const vpf_table_rec& t, vpf::vpf_row& row, const char* column, int value) {
  const int f = vpf::find_column(column, t);
  if (f < 0) return;
  const auto v = static_cast<int16_t>(value);
  if (t.header[static_cast<std::size_t>(f)].type == 'I') {
    const int32_t w = value;
    vpf::put_table_element(f, &row, t, &w, 1);
  } else {
    vpf::put_table_element(f, &row, t, &v, 1);
  }
}

std::string get_text(const vpf_table_rec& t, const vpf::vpf_row& row, const char* column) {
  const int f = vpf::find_column(column, t);
  if (f < 0) return {};
  unsigned char one[32] = {};
  int32_t n = 0;
  std::vector<unsigned char> many = vpf::get_table_element(f, &row, t, one, n);
  if (t.header[static_cast<std::size_t>(f)].count == 1) return std::string(1, static_cast<char>(one[0]));
  if (many.empty() || n < 1) return {};
  return std::string(reinterpret_cast<const char*>(many.data()),
                     strnlen(reinterpret_cast<const char*>(many.data()), static_cast<std::size_t>(n)));
}

int get_number(const vpf_table_rec& t, const vpf::vpf_row& row, const char* column) {
  const int f = vpf::find_column(column, t);
  if (f < 0) return 0;
  const int32_t v = vpf::table_element_as_int(f, &row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

// The rows of a table through the index, the search key the table name as a
// text of the column's width. Nothing when the index is there but cannot be
// read: then the old rows cannot be told from the others.
std::optional<vpf::vpf_bitset> rows_of(std::string_view directory, std::string_view name) {
  char key[40] = {};
  std::memset(key, ' ', 32);
  std::memcpy(key, name.data(), std::min<std::size_t>(name.size(), 32));
  const std::string index = join_path(directory, kIndexName);
  if (!vpf::vpfexist(index)) return vpf::set_init(0);
  const int64_t errors = vpf::vpf_error_count();
  vpf::vpf_bitset rows = vpf::search_thematic_index(index, key);
  if (vpf::vpf_error_count() != errors) return std::nullopt;
  return rows;
}

// Appends one row per item of the handle's table; false when an item
// could not be read or a row could not be written.
bool append_rows(const mero_table_rec& handle, vpf_table_rec& table, const ConvCtrl* ccf) {
  const int ch = static_cast<int>(handle.channel);
  int unit = 0, nitems = 0, arg = 0;
  if (vm::merftiC(ch, &unit, &nitems, &arg) != 0) return false;
  // Read in order, the unit closed before the table is used.
  if (vm::base::IndexedFile* f = vm::base::indexed_unit(unit)) f->set_buffered(true);
  const int total = handle.items ? handle.items->total_count : 0;
  const int ordinary = handle.items ? handle.items->item_count : 0;
  // The item records, their numbers in native order.
  std::vector<mero_item_record> recs;
  for (int i = 1; i <= total; ++i) {
    mero_item_record r;
    if (vm::ireadC(unit, r.image.data(), kItemRecordBytes, i) != 0) {
      vm::icloseC(unit);
      return false;
    }
    for (const NumberColumn& n : kNumbers) {
      int16_t v;
      std::memcpy(&v, r.image.data() + n.offset, 2);
      vm::SWI2BN(&v, 1);
      r.set_number(n.offset, v);
    }
    // The item file does not keep the logical item number: ordinary items
    // count from 1, redefined items have -1.
    if (r.number(item_field::kLogicalIndex) == 0)
      r.set_number(item_field::kLogicalIndex, static_cast<int16_t>(i <= ordinary ? i : -1));
    recs.push_back(r);
  }
  vm::icloseC(unit);
  // Columns of ignored ordinary items; a redefined item over one of them is
  // ignored too.
  int span = 0;
  if (ordinary > 0 && ordinary <= static_cast<int>(recs.size())) {
    const mero_item_record& last = recs[static_cast<std::size_t>(ordinary - 1)];
    span = std::max(0, last.number(item_field::kPosition) + last.number(item_field::kWidth) + 9);
  }
  std::vector<char> marked(static_cast<std::size_t>(span) + 1, 0);
  std::vector<bool> ignored(recs.size(), false);
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const mero_item_record& r = recs[i];
    const std::string name = r.text(item_field::kName, 16);
    const bool is_redefined = static_cast<int>(i) >= ordinary;
    bool ign = is_ignored_item(nullptr, ccf, name, nullptr);
    const int from = r.number(item_field::kPosition), width = r.number(item_field::kWidth);
    if (!is_redefined && ign) {
      for (int c = std::max(from, 0); c < from + width && c <= span; ++c) marked[static_cast<std::size_t>(c)] = 1;
    } else if (is_redefined && !ign) {
      for (int c = std::max(from, 0); c < from + width && c <= span; ++c)
        if (marked[static_cast<std::size_t>(c)]) ign = true;
    }
    ignored[i] = ign;
  }
  int32_t id = table.nrows + 1;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const mero_item_record& r = recs[i];
    const std::string name = r.text(item_field::kName, 16);
    vpf::row_type row = vpf::row_alloc(table);
    const int idf = vpf::find_column("id", table);
    if (idf >= 0) vpf::put_table_element(idf, row.get(), table, &id, 1);
    put_text(table, *row, "mero_name", handle.name);
    put_text(table, *row, "mero_external", handle.external == 1 ? "XX" : "  ");
    put_text(table, *row, "item_ignore", ignored[i] ? "Y" : "N");
    char idx[vm::feat::kPathWidth + 2] = {};
    const bool indexed = vm::merxnmC(ch, static_cast<int>(i) + 1, idx) == 0 && vm::merxxfC(idx) == 1;
    put_text(table, *row, "indexitem", indexed ? "Y" : "N");
    const ccf_statement* ib = find_itembecomes(nullptr, ccf, name, nullptr);
    const bool renamed = ib && ib->args.size() >= 2 && !iequal(ib->args[1], name);
    put_text(table, *row, "vpf_colname", renamed ? std::string_view(ib->args[1]) : std::string_view(" "));
    put_text(table, *row, "item_name", name);
    for (const NumberColumn& n : kNumbers) put_number(table, *row, n.column, r.number(n.offset));
    put_text(table, *row, "alternate_name", r.text(item_field::kAltName, 16));
    if (vpf::write_next_row(row.get(), table) < 0) return false;
    ++id;
  }
  return true;
}

}  // namespace

std::string x_itmdef_definition(int& status) {
  return build_def_str(std::vector<std::string_view>(std::begin(kDefinition), std::end(kDefinition)), status);
}

int deltblrec(const vpf_table_rec& table, const vpf::vpf_bitset& drop, std::string_view new_path,
              std::string_view header) {
  if (drop.size != table.nrows) {
    vm::informC(" <deltblrec>: Inconsistent number of records in table. ");
    return -1;
  }
  vpf::table_handle out = vpf::vpf_open_table(new_path, vpf::DISK, "w+b", header);
  if (!out.fp) return -1;
  const int idf = vpf::find_column("id", out);
  int32_t id = 1;
  bool good = true;
  for (int32_t r = 1; r <= table.nrows && good; ++r) {
    if (vpf::set_contains(drop, r)) continue;
    vpf::row_type row = vpf::read_row_at(r, table);
    if (!row) {
      good = false;
      break;
    }
    if (idf >= 0) vpf::put_table_element(idf, row.get(), out, &id, 1);
    good = vpf::write_next_row(row.get(), out) >= 0;
    ++id;
  }
  const bool closed = out.close();
  return good && closed ? 0 : -1;
}

int write_x_itmdef(const mero_table_rec& handle, std::string_view vpf_directory, const ConvCtrl* ccf) {
  const std::string path = join_path(vpf_directory, kTableName);
  int status = 0;
  const std::string header = x_itmdef_definition(status);
  if (status != 0) return -1;
  vpf::table_handle table;
  if (vpf::vpfexist(path)) {
    table = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
    if (!table.fp) return -2;
    std::optional<vpf::vpf_bitset> found = rows_of(table.path, handle.name);
    if (!found) return -2;
    vpf::vpf_bitset& old = *found;
    if (vpf::set_cardinality(old) > 0) {
      // The table without the old rows is written under a private name and
      // renamed over the old one, so that a failure leaves the old table.
      vm::base::PrivateFile tmp(path);
      const int st = tmp.ok() ? deltblrec(table, old, tmp.path().string(), header) : -1;
      table.close();
      if (st != 0) return -2;
      const std::string made = tmp.path().string();
      if (!tmp.place(false)) {
        vm::meschrC(made.c_str());
        vm::meschrC(path.c_str());
        vm::informC("  Rename <%1%> as <%2%> unsuccessful.");
        return -2;
      }
      table = vpf::vpf_open_table(path, vpf::DISK, "r+b", "");
      if (!table.fp) return -2;
    }
    vpf::set_destroy(old);
  } else {
    vm::informC(" Writing extra table x_itmdef...");
    table = vpf::vpf_open_table(path, vpf::DISK, "w+b", header);
    if (!table.fp) return -2;
  }
  const bool appended = append_rows(handle, table, ccf);
  if (!table.close() || !appended) return -2;
  const vpf::ConvCtrl ic = index_control(ccf);
  std::string column = "mero_name", letters;
  bool unwritten = false;
  vpf::create_thematic_index('I', path, join_path(vpf_directory, kIndexName), column, letters,
                             vpf::tidx_index_type(kIndexName, &ic), &unwritten);
  return unwritten ? -2 : 0;
}

int export_xitmdef(std::string_view coverage, std::string_view vpf_directory) {
  if (coverage.empty() || vpf_directory.empty()) return -2;
  char dir[130] = {}, owner[10] = {}, cover[34] = {};
  const std::string cov(coverage);
  char dirfile[200] = {};
  int unit = 0;
  if (vm::merpthC(cov.c_str(), dir, owner, cover) != 0 || vm::merbd0C(dir, owner, dirfile) != 0 ||
      (unit = vm::merod0C(dirfile, 1)) < 1) {
    vm::nonftlC(" Unable to open MERO directory.");
    return -1;
  }
  char rec[vm::feat::kDirRecord];
  for (int n = 1; vm::irddirC(unit, n, rec) == 0; ++n) {
    if (vm::feat::dir_record_free(rec) || vm::feat::dir_record_spare(rec) != 0) continue;
    const std::string name(vm::feat::dir_record_name(rec));
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || !iequal(name.substr(0, dot), cover)) continue;
    mero_table_rec h;
    const std::string tpath = std::string(dir) + "!" + name;
    if (open_mero(h, tpath) != 0) {
      vm::icloseC(unit);
      vm::meschrC(tpath.c_str());
      vm::fatalC(" export_xitmdef: Can't open input MERO file: < %1% >");
    }
    if (vm::mergetC(static_cast<int>(h.channel), 1, h.record.data()) == 0 &&
        write_x_itmdef(h, vpf_directory, nullptr) != 0) {
      // The table would lack the items of this one: the export fails.
      vm::merclsC(static_cast<int>(h.channel));
      vm::icloseC(unit);
      vm::mesrtnC("exp_xitmdef");
      vm::nonftlC(" Failed to output MERO item definition to extra table.");
      return -1;
    }
    vm::merclsC(static_cast<int>(h.channel));
  }
  vm::icloseC(unit);
  return 0;
}

int read_x_itmdef(std::string_view vpf_table_path, std::string_view mero_table, mero_table_rec& extra, int& option) {
  if (option != 1) return 0;
  char dir[130] = {};
  const std::string vp(vpf_table_path);
  vm::edirC(vp.c_str(), dir);
  const std::string path = join_path(dir, kTableName);
  if (!vpf::vpfexist(path)) {
    option = 0;
    vm::informC(" Extra table does not exist, use default convsion:");
    vm::meschrC(dir);
    vm::informC("    %1%");
    return -1;
  }
  vpf::table_handle table = vpf::vpf_open_table(path, vpf::DISK, "rb", "");
  if (!table.fp) {
    option = 0;
    return -1;
  }
  const vpf::vpf_bitset rows = rows_of(table.path, mero_table).value_or(vpf::set_init(0));
  if (vpf::set_cardinality(rows) == 0) {
    option = 0;
    vm::meschrC(std::string(mero_table).c_str());
    vm::informC(" Do not have entries for mero table <%1%> in x_itmdef.");
    return -1;
  }
  extra.directory = dir;
  extra.name = std::string(mero_table);
  extra.items = std::make_unique<mero_item_list>();
  int redefined = 0;
  for (int32_t r = 1; r <= table.nrows && r <= rows.size; ++r) {
    if (!vpf::set_contains(rows, r)) continue;
    vpf::row_type row = vpf::read_row_at(r, table);
    if (!row || !iequal(rtrim_with_nuls(get_text(table, *row, "mero_name")), mero_table)) {
      vm::informC(" Incorrect record, MERO table name no match.");
      option = 0;
      return -1;
    }
    mero_item_record rec;
    rec.image.fill(' ');
    rec.vpf_column = rtrim_with_nuls(get_text(table, *row, "vpf_colname"));
    rec.ignore = get_text(table, *row, "item_ignore") == "Y" ? 1 : 0;
    rec.index_item = get_text(table, *row, "indexitem") == "Y" ? 1 : 0;
    if (get_text(table, *row, "mero_external") == "XX") extra.external = 1;
    rec.set_text(item_field::kName, 16, rtrim_with_nuls(get_text(table, *row, "item_name")));
    rec.set_text(item_field::kAltName, 16, rtrim_with_nuls(get_text(table, *row, "alternate_name")));
    for (const NumberColumn& n : kNumbers)
      rec.set_number(n.offset, static_cast<int16_t>(get_number(table, *row, n.column)));
    if (rec.number(item_field::kLogicalIndex) == -1) ++redefined;
    extra.items->records.push_back(rec);
  }
  extra.items->total_count = static_cast<int32_t>(extra.items->records.size());
  extra.items->item_count = extra.items->total_count - redefined;
  return 0;
}

std::string format_extra_item(const mero_item_record& r) {
  char buf[400];
  const char letter = r.number(item_field::kType) >= 1 && r.number(item_field::kType) <= 6
                          ? itemtype_c(r.number(item_field::kType))
                          : ' ';
  std::snprintf(buf, sizeof buf, "%-16s%d\n%-16s%3d,%d,%3d,%d,%2d,%2d,%c,%d,%d,%d,%d,<%s>,%d,%d,%d,%d,%2d,%2d",
                r.vpf_column.c_str(), r.ignore, r.text(item_field::kName, 16).c_str(), r.number(item_field::kWidth),
                r.number(item_field::kKeyType), r.number(item_field::kPosition), r.number(item_field::kProtect),
                r.number(item_field::kOutput), r.number(item_field::kDecimals), letter, r.number(item_field::kAccess),
                r.number(item_field::kKeyLevel), r.number(item_field::kIndex), r.number(item_field::kOccurrence),
                r.text(item_field::kAltName, 16).c_str(), r.number(item_field::kConcordance),
                r.number(item_field::kAltRule), r.number(item_field::kConcordCase),
                r.number(item_field::kConcordNumber), r.number(item_field::kLogicalIndex),
                r.number(item_field::kKeyCount));
  return buf;
}

void dump_extra_items(std::FILE* stream, const mero_table_rec& extra) {
  static const char* const kRule = "\n-------------------------------------------------------------";
  dump_mero_head(stream, extra);
  std::fprintf(stream, "\n    Item Records:\n");
  std::fprintf(stream, "%s", kRule);
  if (extra.items) {
    const auto& recs = extra.items->records;
    const int total = std::min<int>(extra.items->total_count, static_cast<int>(recs.size()));
    const int ordinary = std::min(extra.items->item_count, total);
    for (int i = 0; i < ordinary; ++i)
      std::fprintf(stream, "\n%s", format_extra_item(recs[static_cast<std::size_t>(i)]).c_str());
    if (total > ordinary) {
      std::fprintf(stream, "\n     **  redefined items  **");
      for (int i = ordinary; i < total; ++i)
        std::fprintf(stream, "\n%s", format_extra_item(recs[static_cast<std::size_t>(i)]).c_str());
    }
  }
  std::fprintf(stream, "%s\n", kRule);
}

}  // namespace plx
