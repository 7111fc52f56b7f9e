// The MERO table handle: opening a table with its item definitions, creating
// an empty one, the item list operations and the debugging listing.
#include "mero_handle.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "itemtypes.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/ifile.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/safe_path.hpp"
#include "vmfeat/mero.hpp"

namespace plx {

namespace {

// Output fields of merpthC, NUL-terminated.
struct SplitPath {
  char dir[130] = {};
  char user[10] = {};
  char table[34] = {};
};

int16_t be16(const char* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  vm::SWI2BN(&v, 1);
  return v;
}

}  // namespace

// ---------------------------------------------------------------- item records

int16_t mero_item_record::number(int offset) const {
  int16_t v;
  std::memcpy(&v, image.data() + offset, 2);
  return v;
}

void mero_item_record::set_number(int offset, int16_t value) { std::memcpy(image.data() + offset, &value, 2); }

std::string mero_item_record::text(int offset, int length) const {
  std::string s(image.data() + offset, static_cast<std::size_t>(length));
  const std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void mero_item_record::set_text(int offset, int length, std::string_view value) {
  const std::size_t n = std::min(value.size(), static_cast<std::size_t>(length));
  std::memset(image.data() + offset, ' ', static_cast<std::size_t>(length));
  std::memcpy(image.data() + offset, value.data(), n);
}

// ---------------------------------------------------------------- opening

std::unique_ptr<mero_item_list> read_mero_items(uint32_t channel) {
  // The item file read whole, in one go rather than a record at a time.
  std::string file;
  int nitems = 0;
  if (!vm::feat::table_item_file(static_cast<int>(channel), file, nitems) || nitems < 1) return nullptr;
  const std::size_t nrecs = file.size() / kItemRecordBytes;
  std::unique_ptr<mero_item_list> list;
  try {
    list = std::make_unique<mero_item_list>();
    list->defs.reserve(nrecs);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (std::size_t i = 0; i < nrecs; ++i) {
    const char* rec = file.data() + i * kItemRecordBytes;
    mero_item_def d;
    d.name.assign(rec, 16);
    while (!d.name.empty() && (d.name.back() == ' ' || d.name.back() == '\0')) d.name.pop_back();
    d.start_position = be16(rec + item_field::kPosition);
    d.width = be16(rec + item_field::kWidth);
    d.type = be16(rec + item_field::kType);
    d.decimals = be16(rec + item_field::kDecimals);
    d.output_width = be16(rec + item_field::kOutput);
    list->defs.push_back(std::move(d));
  }
  list->total_count = static_cast<int32_t>(list->defs.size());
  list->item_count = std::min(nitems, list->total_count);
  return list;
}

int open_mero(mero_table_rec& handle, std::string_view path) {
  SplitPath sp;
  const std::string p(path);
  handle.items.reset();
  handle.record.clear();
  handle.vpf_definition.clear();
  handle.channel = 0;
  if (vm::merpthC(p.c_str(), sp.dir, sp.user, sp.table) != 0) {
    // A path the feature library cannot split names no table.
    vm::meschrC(p.c_str());
    vm::informC(" Bad mero table exist code for %1%.");
    return -1;
  }
  handle.directory = sp.dir;
  handle.name = sp.table;
  const int code = vm::merexfC(sp.table, sp.dir, sp.user);
  if (code <= 0) {
    vm::meschrC(sp.table);
    vm::informC(" Bad mero table exist code for %1%.");
    return code - 1;
  }
  handle.external = code == 2 ? 1 : 0;
  int ch = 0, count = 0, reclen = 0;
  vm::meropnC(sp.table, sp.dir, sp.user, 1, &ch, &count, &reclen);
  if (ch < 1) {
    vm::meschrC(sp.dir);
    vm::meschrC(sp.table);
    vm::informC("  open_mero: error opening < %1%/%2% >");
    return -3;
  }
  handle.channel = static_cast<uint32_t>(ch);
  try {
    handle.record.assign(static_cast<std::size_t>(std::max(reclen, 0)) + 5, ' ');
  } catch (const std::bad_alloc&) {
    vm::merclsC(ch);
    handle.channel = 0;
    vm::informC(" open_mero: error mallocing record");
    return -4;
  }
  handle.items = read_mero_items(handle.channel);
  if (!handle.items) {
    vm::merclsC(ch);
    handle.channel = 0;
    handle.record.clear();
    vm::meschrC(sp.table);
    vm::informC(" open_mero: error getting list from mero file %1%.");
    return -5;
  }
  handle.vpf_definition.clear();
  return 0;
}

int define_mero_table(std::string_view path, mero_table_rec& handle) {
  SplitPath sp;
  const std::string p(path);
  if (vm::merpthC(p.c_str(), sp.dir, sp.user, sp.table) != 0) {
    vm::meschrC(p.c_str());
    vm::informC("MERO file <%1%> already exists or Directory not found");
    return -1;
  }
  // The workspace gets its tabular database when it has none yet.
  const std::string probe = (sp.dir[0] ? std::string(sp.dir) + "/" : std::string()) + sp.table;
  const int made = vm::creiftC(probe.c_str());
  // A table folder of another user's (made first in a sticky workspace,
  // after the run checked it) is not written into. One that could not be
  // made was named already.
  if (const auto r =
          vm::base::safe::own_entry_refused((sp.dir[0] ? std::string(sp.dir) + "/" : std::string()) + "mero")) {
    if (made == 0) vm::base::safe::report_refusal(*r);
    return -1;
  }
  int ch = 0;
  if (vm::merdefC(sp.table, sp.dir, sp.user, 0, &ch) != 0) {
    vm::meschrC(sp.table);
    vm::informC("MERO file <%1%> already exists or Directory not found");
    if (ch > 0) vm::merclsC(ch);
    handle.channel = 0;
    return -1;
  }
  handle.channel = static_cast<uint32_t>(ch);
  handle.directory = sp.dir;
  handle.name = sp.table;
  handle.external = 0;
  return 0;
}

// ---------------------------------------------------------------- item lists

int set_mero_item(mero_item_def& def, std::string_view name, int32_t position, int32_t width, int32_t type,
                  int32_t decimals, int32_t output_width) {
  def.name.assign(name.substr(0, std::min<std::size_t>(name.size(), 19)));
  def.start_position = position;
  def.width = width;
  def.type = type;
  def.decimals = decimals;
  def.output_width = output_width;
  return 0;
}

int set_mero_item_values(mero_item_def& def, std::string_view name, const int32_t (&values)[5]) {
  return set_mero_item(def, name, values[0], values[1], values[2], values[3], values[4]);
}

int append_mero_item(mero_item_list& list, std::string_view name, const int32_t (&values)[5]) {
  // Lists that are appended to hold no redefined items: the new element
  // goes to the end, which is index item_count.
  const auto at = static_cast<std::size_t>(std::max(list.item_count, 0));
  if (list.defs.size() < at + 1) list.defs.resize(at + 1);
  set_mero_item_values(list.defs[at], name, values);
  ++list.item_count;
  ++list.total_count;
  return 0;
}

void free_mero_items(std::unique_ptr<mero_item_list>& list) { list.reset(); }

int free_mero_handle(mero_table_rec* handle) {
  if (!handle) return 0;
  handle->directory.clear();
  handle->vpf_definition.clear();
  std::vector<char>().swap(handle->record);
  free_mero_items(handle->items);
  return 0;
}

bool ralloc_list(std::vector<mero_item_def>& array, std::size_t count) {
  try {
    array.resize(count);
    return true;
  } catch (const std::bad_alloc&) {
    vm::informC(" ralloc_list: out of memory");
    return false;
  }
}

std::vector<mero_item_def>& store_mero_item(int used, int total, std::vector<mero_item_def>& array,
                                            std::string_view name, const int32_t (&values)[5]) {
  if (!ralloc_list(array, static_cast<std::size_t>(std::max(total, 0)) + 1)) return array;
  if (used >= 0 && static_cast<std::size_t>(used) < array.size())
    set_mero_item_values(array[static_cast<std::size_t>(used)], name, values);
  return array;
}

// ---------------------------------------------------------------- listing

std::string format_mero_item(const mero_item_def& def) {
  char line[100];
  const char letter = def.type >= 1 && def.type <= 6 ? itemtype_c(def.type) : ' ';
  int n = std::snprintf(line, sizeof line, "%5d  %-16s    %4d  %4d     %c", def.start_position, def.name.c_str(),
                        def.width, def.output_width, letter);
  n = std::clamp(n, 0, static_cast<int>(sizeof line) - 1);
  if (def.decimals > 0) std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "    %2d ", def.decimals);
  else std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "     - ");
  return line;
}

void dump_mero_head(std::FILE* stream, const mero_table_rec& handle) {
  std::fprintf(stream, "\n    MERO table name:\t < %s >  %s", handle.name.c_str(),
               handle.external == 1 ? "File External" : "");
  if (!handle.directory.empty()) std::fprintf(stream, "\n    MERO  directory:\t < %s >", handle.directory.c_str());
  const int items = handle.items ? handle.items->item_count : 0;
  const int total = handle.items ? handle.items->total_count : 0;
  std::fprintf(stream, "\n    Number of items:\t < %d >", items);
  std::fprintf(stream, "\n    Redefine  items:\t < %d >", total - items);
}

int dump_mero_handle(std::FILE* stream, const mero_table_rec& handle) {
  static const char* const kRule = "\n------ ----------------   ----- ------  ---- -----  ";
  dump_mero_head(stream, handle);
  std::fprintf(stream, "\n    Item Definitions:\n");
  std::fprintf(stream, "\nCOLUMN   ITEM NAME        WIDTH OUTPUT  TYPE N.DEC  ");
  std::fprintf(stream, "%s", kRule);
  if (handle.items) {
    const mero_item_list& l = *handle.items;
    const int total = std::min<int>(l.total_count, static_cast<int>(l.defs.size()));
    const int ordinary = std::min(l.item_count, total);
    for (int i = 0; i < ordinary; ++i)
      std::fprintf(stream, "\n%s", format_mero_item(l.defs[static_cast<std::size_t>(i)]).c_str());
    if (total > ordinary) {
      std::fprintf(stream, "\n     **  redefined items  **");
      for (int i = ordinary; i < total; ++i)
        std::fprintf(stream, "\n%s", format_mero_item(l.defs[static_cast<std::size_t>(i)]).c_str());
    }
  }
  std::fprintf(stream, "%s\n", kRule);
  return 0;
}

}  // namespace plx
