// A MERO table to one VPF table.
#include "mero_export.hpp"

#include <fcntl.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plexmor/ccf_reader.hpp"
#include "column_defs.hpp"
#include "record_to_row.hpp"
#include "vmbase/cforms.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vmfeat/mero.hpp"
#include "vpf/vpf_tidx.hpp"
#include "vpf/vpf_table.hpp"
#include "text_match.hpp"

namespace plx {

namespace {

using text::iequal;

// The byte-order letter of every table this run writes.
const char* byte_order_mark() {
  switch (ccf_byte_order()) {
    case 1: return "M";
    case 2: return "L";
    default: return "";
  }
}

void remove_table(const std::string& path, bool variable) {
  std::remove(path.c_str());
  if (variable) std::remove(vpf::vpf_index_name(path).c_str());
}

}  // namespace

int export_mero(mero_table_rec& handle, std::string_view mero_path, std::string_view vpf_path, const ConvCtrl* ccf,
                long long* rows) {
  const std::string mpath(mero_path), vpath(vpf_path);
  char mdir[130] = {}, owner[10] = {}, tname[34] = {};
  vm::merpthC(mpath.c_str(), mdir, owner, tname);
  char vfile[130] = {};
  vm::efileC(vpath.c_str(), vfile);

  std::string header = byte_order_mark();
  header += ";";
  const std::string* desc = get_setdescription(vfile, ccf, 0);
  header += desc ? *desc : std::string(tname);
  header += ";";
  const std::string* narr = get_setnarrative(vfile, ccf, 0);
  header += narr ? *narr : std::string("-");
  header += ";";
  const bool id_first = handle.items && !handle.items->defs.empty() && handle.items->item_count > 0 &&
                        iequal(handle.items->defs.front().name, "ID");
  // With a row-id column of its own, an ID item elsewhere gives no second
  // column of that name.
  std::vector<std::string> skip;
  if (!id_first) {
    header += "id=I,1,P,Required Row ID,-,-,-,:";
    skip.push_back("ID");
  }
  int capacity = 0, renamed = 0, status = 0;
  rename_list renames = alloc_rename_list(nullptr, ccf, capacity, nullptr);
  const std::string columns =
      mero_to_vpf_def_str(handle, id_first ? nullptr : &skip, ccf, nullptr, renames, renamed, status, nullptr);
  if (status != 0) return -3;
  handle.vpf_definition = header + columns;

  // The table is made new, exclusively: whatever came to be at its name
  // meanwhile is never written through.
  if (!vm::base::safe::open_path(vpath, O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0666)) return -3;
  vpf::table_handle table = vpf::vpf_open_table(vpath, vpf::DISK, "w+b", handle.vpf_definition);
  if (!table.fp) {
    remove_table(vpath, false);
    return -3;
  }
  table.nrows = 0;
  for (vpf::vpf_column_def& c : table.header) c.source_item.clear();
  if (renamed > 0) map_renamed_columns(table, renames, renamed);
  free_rename_list(renames, capacity);
  apply_set_null(table, ccf);

  const int ch = static_cast<int>(handle.channel);
  const bool variable = table.reclen < 0;
  long long written_rows = 0;
  const std::vector<const mero_item_def*> feeds = feeding_items(handle, table);
  for (int n = 1;; ++n) {
    const int st = vm::mergetC(ch, n, handle.record.data());
    if (st == -2) continue;  // a deleted record gives no row
    if (st == -1) break;     // past the last record
    // A record that cannot be read fails the table as a record that cannot
    // be converted does: a table cut short is no export.
    vpf::row_type row = vpf::row_alloc(table);
    const bool converted = st == 0 && mero_record_to_row(handle, *row, table, feeds) == 1;
    if (!converted || vpf::write_next_row(row.get(), table) < 0) {
      vm::merclsC(ch);
      handle.channel = 0;
      table.close();
      remove_table(vpath, variable);
      if (converted) std::printf("\n expmero: Error writing VPF table: < %s >", vpath.c_str());
      else std::printf("\n expmero: Error in input file: < %s >", mpath.c_str());
      std::fflush(stdout);
      return -2;
    }
    ++written_rows;
  }
  // Rows that did not reach the disk, or an index that could not be
  // written, fail as a row that could not be written does (each reported).
  bool written = table.close();
  if (written) {
    vpf::table_handle back = vpf::vpf_open_table(vpath, vpf::DISK, "rb", "");
    const vpf::ConvCtrl ic = index_control(ccf);
    written = back.fp && vpf::create_thematic_indexes(back, &ic);
  }
  if (!written) {
    remove_table(vpath, variable);
    std::printf("\n expmero: Error writing VPF table: < %s >", vpath.c_str());
    std::fflush(stdout);
    return -2;
  }
  if (rows) *rows = written_rows;
  return 0;
}

}  // namespace plx
