// Feature class relate chains.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_relate.hpp"
#include "vpf/vpf_tidx.hpp"
#include "vpf/vpf_types.hpp"
#include "vpf_internal.hpp"

namespace vpf {

using namespace detail;

namespace {

struct fcs_row {
  std::string fclass, table1, key1, table2, key2;
};

// The FCS rows as texts; empty when a needed column is missing.
std::vector<fcs_row> fcs_rows(const vpf_table_rec& fcs) {
  std::vector<fcs_row> out;
  const int fc = find_column("FEATURE_CLASS", fcs), t1 = find_column("TABLE1", fcs), t2 = find_column("TABLE2", fcs);
  int k1 = find_column("FOREIGN_KEY", fcs);
  if (k1 < 0) k1 = find_column("TABLE1_KEY", fcs);
  int k2 = find_column("PRIMARY_KEY", fcs);
  if (k2 < 0) k2 = find_column("TABLE2_KEY", fcs);
  if (fc < 0 || t1 < 0 || t2 < 0 || k1 < 0 || k2 < 0) return out;
  for (int32_t r = 1; r <= fcs.nrows; ++r) {
    row_type row = fetch_row(r, fcs);
    if (!row) break;
    out.push_back({text_value(fcs, row.get(), fc), text_value(fcs, row.get(), t1), text_value(fcs, row.get(), k1),
                   text_value(fcs, row.get(), t2), text_value(fcs, row.get(), k2)});
  }
  return out;
}

bool same_class(const std::string& value, std::string_view fc) { return iequal(value, fc.substr(0, 8)); }
bool same_table(const std::string& value, std::string_view t) { return iequal(value, t.substr(0, 12)); }

// Row numbers (from 1) of a feature class whose first table matches.
std::vector<int32_t> rows_leaving(const std::vector<fcs_row>& rows, std::string_view fc, std::string_view table) {
  std::vector<int32_t> out;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (same_class(rows[i].fclass, fc) && same_table(rows[i].table1, table)) out.push_back(static_cast<int32_t>(i + 1));
  return out;
}

// The depth-first chain search. Each (table, row) state is entered at most
// once on the current path, so broken or cyclic schemas end.
struct chain_search {
  const std::vector<fcs_row>& rows;
  std::string_view fc;
  std::string start;
  std::set<std::pair<std::string, int32_t>> on_path;

  bool run(std::string_view from, std::string_view to, int32_t row, bool first) {
    if (same_table(std::string(from), to)) return true;
    const std::vector<int32_t> leaving = rows_leaving(rows, fc, from);
    if (leaving.empty()) return false;
    if (first) {
      start = std::string(from);
      if (row < 1 || row > static_cast<int32_t>(rows.size())) return false;
      const std::string t = rows[static_cast<std::size_t>(row - 1)].table2;
      const std::vector<int32_t> next = rows_leaving(rows, fc, t);
      return step(t, to, next.empty() ? 0 : next.front());
    }
    if (same_table(start, from)) return false;
    for (const int32_t r : leaving) {
      if (r < row) continue;
      if (step(rows[static_cast<std::size_t>(r - 1)].table2, to, r)) return true;
    }
    return false;
  }

  bool step(const std::string& from, std::string_view to, int32_t row) {
    auto key = std::make_pair(lower(from), row);
    if (!on_path.insert(key).second) return false;
    const bool ok = run(from, to, row, false);
    on_path.erase(key);
    return ok;
  }
};

std::vector<int32_t> matching_rows(const std::vector<fcs_row>& rows, std::string_view start, std::string_view end,
                                   std::string_view fc) {
  std::vector<int32_t> out;
  for (const int32_t r : rows_leaving(rows, fc, start)) {
    chain_search s{rows, fc, {}, {}};
    if (same_table(std::string(start), end) || s.run(start, end, r, true)) out.push_back(r);
  }
  return out;
}

fcs_relate relate_of(const fcs_row& r) { return {r.table1, r.key1, r.table2, r.key2}; }

int32_t next_row(const std::vector<fcs_row>& rows, std::string_view fc, std::string_view table,
                 std::string_view previous) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (same_class(rows[i].fclass, fc) && same_table(rows[i].table1, table) && !same_table(rows[i].table2, previous))
      return static_cast<int32_t>(i + 1);
  return -1;
}

std::vector<fcs_relate> relate_list(const std::vector<fcs_row>& rows, std::string_view fc, std::string_view start,
                                    std::string_view end, int32_t k) {
  std::vector<fcs_relate> list;
  const std::vector<int32_t> leaving = rows_leaving(rows, fc, start);
  if (leaving.empty()) return list;
  const std::vector<int32_t> good = matching_rows(rows, start, end, fc);
  const int32_t chosen =
      k >= 0 && static_cast<std::size_t>(k) < good.size() ? good[static_cast<std::size_t>(k)] : leaving.back();
  fcs_relate rel = relate_of(rows[static_cast<std::size_t>(chosen - 1)]);
  // Each step adds a relate whose first table is new to the list, so the
  // loop ends within the row count.
  for (std::size_t steps = 0; steps <= rows.size(); ++steps) {
    list.push_back(rel);
    if (iequal(rel.table2, end)) return list;
    const int32_t n = next_row(rows, fc, rel.table2, rel.table1);
    if (n < 0) return {};
    rel = relate_of(rows[static_cast<std::size_t>(n - 1)]);
    if (relate_list_has_table(rel.table1, list)) return list;
  }
  return list;
}

const char* cs(const std::string& s) { return s.c_str(); }

// The key of a row for a relate's key column: 0 none, -2 a triplet in
// another tile (when `tile_check`).
template <typename RowNumber>
int32_t key_of(const vpf_table_rec& t, const vpf_row* row, RowNumber row_number, const std::string& column,
               int32_t tile, bool& other_tile) {
  other_tile = false;
  if (iequal(column, "ID")) {
    if constexpr (std::is_invocable_v<RowNumber>) return row_number();
    else return row_number;
  }
  const int f = find_column(column, t);
  if (f < 0) return 0;
  const char type = t.header[static_cast<std::size_t>(f)].type;
  if (type == 'I' || type == 'S') {
    const int32_t v = table_element_as_int(f, row, t, 0);
    return v == INT32_MIN ? 0 : v;
  }
  if (type == 'K') {
    const int32_t tl = table_element_as_int(f, row, t, 1);
    if (tl != tile) other_tile = true;
    const int32_t v = table_element_as_int(f, row, t, 2);
    return v == INT32_MIN ? 0 : v;
  }
  return 0;
}

// A key column holding the null value: the row relates to no row.
bool null_key(const vpf_table_rec& t, const vpf_row* row, const std::string& column) {
  if (iequal(column, "ID")) return false;
  const int f = find_column(column, t);
  if (f < 0) return false;
  const char type = t.header[static_cast<std::size_t>(f)].type;
  if (type == 'I' || type == 'S') return table_element_as_int(f, row, t, 0) == INT32_MIN;
  if (type == 'K') return table_element_as_int(f, row, t, 2) == INT32_MIN;
  return false;
}

// The row id of a start row: its ID, or its position.
int32_t row_id(const vpf_table_rec& t, const vpf_row* row) {
  const int f = find_column("ID", t);
  if (f < 0) return 0;
  const int32_t v = table_element_as_int(f, row, t, 0);
  return v == INT32_MIN ? 0 : v;
}

// A row of the start table outside the tile.
bool outside_tile(const vpf_table_rec& t, const vpf_row* row, int32_t tile) {
  if (tile == 0) return false;
  const int f = find_column("TILE_ID", t);
  return f >= 0 && table_element_as_int(f, row, t, 0) != tile;
}

// The candidate rows and matches of a key lookup.
struct lookup {
  const vpf_table_rec& t;
  int field = -1;
  char type = 0;
  int32_t count = 0;
  int tile_field = -1;
  int32_t tile = 0;

  std::string index_path(int f) const {
    const std::string& tdx = t.header[static_cast<std::size_t>(f)].tdx;
    if (tdx.empty() || tdx == "-" || !plain_name(tdx)) return {};
    std::string dir = t.path;
    rtrim_white(dir);
    const std::string p = join(dir, tdx);
    if (vpf_file_access(p, 4) != 0) return {};
    // Two tables may name one index file; it finds the rows of the table
    // its header names, and no other's.
    thematic_index_handle h = open_thematic_index(p, true);
    if (!h.fp) return {};
    const auto bare = [](std::string n) {
      rtrim_white(n);
      if (!n.empty() && n.back() == '.') n.pop_back();
      return n;
    };
    const std::string indexed = bare(h.h.vpf_table_name);
    return indexed.empty() || iequal(indexed, bare(t.name)) ? p : std::string();
  }

  static bool integer(const vpf_column_type& c) { return c.part == vpf_part::int16 || c.part == vpf_part::int32; }

  bool matches(const vpf_row* row, int32_t key, const std::string& text) const {
    if (tile_field > 0) {
      const vpf_column_type* tt = vpf_type_of(t.header[static_cast<std::size_t>(tile_field)].type);
      if (tt && integer(*tt) && table_element_as_int(tile_field, row, t, 0) != tile) return false;
    }
    const vpf_column_type* kind = vpf_type_of(type);
    if (!kind) return false;
    if (integer(*kind)) return table_element_as_int(field, row, t, 0) == key;
    // A triplet matches by its external id.
    if (kind->part == vpf_part::triplet) return table_element_as_int(field, row, t, 2) == key;
    if (kind->part != vpf_part::text) return false;
    const std::string v = text_value(t, row, field);
    if (count == 1) return !v.empty() && !text.empty() && v[0] == text[0];
    std::string k = text;
    rtrim_white(k);
    return iequal(v, k);
  }
};

// `field` is the key column's number when the caller has found it.
std::vector<int32_t> related(const void* key, const vpf_table_rec& table, std::string_view column, int32_t tile,
                             bool all, std::optional<int> field = std::nullopt) {
  if (!key) return {};
  if (iequal(column, "ID")) return {*static_cast<const int32_t*>(key)};
  lookup lk{table};
  lk.field = field ? *field : find_column(column, table);
  if (lk.field < 0) return {};
  const vpf_column_def& col = table.header[static_cast<std::size_t>(lk.field)];
  lk.type = col.type;
  lk.count = col.count;
  if (!(lk.type == 'I' || lk.type == 'S' || lk.type == 'K' || lk.type == 'T')) return {};
  if (lk.type != 'T' && col.count != 1 && (!all || lk.type == 'I')) return {};
  if (tile >= 1) {
    lk.tile_field = find_column("TILE_ID", table);
    lk.tile = tile;
  }
  int32_t ikey = 0;
  std::string tkey;
  if (lk.type == 'T') tkey = static_cast<const char*>(key);
  else std::memcpy(&ikey, key, 4);

  vpf_bitset cand;
  bool have_cand = false;
  if (const std::string idx = lk.index_path(lk.field); !idx.empty()) {
    const int16_t skey = static_cast<int16_t>(ikey);
    const void* k = lk.type == 'S'   ? static_cast<const void*>(&skey)
                    : lk.type == 'T' ? static_cast<const void*>(tkey.c_str())
                                     : static_cast<const void*>(&ikey);
    cand = search_thematic_index(idx, k);
    have_cand = true;
    if (lk.tile_field < 0) {
      std::vector<int32_t> out;
      const int32_t lo = set_first(cand), hi = set_last(cand);
      for (int32_t r = std::max(lo, 1); lo >= 0 && r <= std::min(hi, table.nrows); ++r) {
        if (!set_contains(cand, r)) continue;
        out.push_back(r);
        if (!all) break;
      }
      return out;
    }
  }
  if (lk.tile_field >= 0) {
    const char tt = table.header[static_cast<std::size_t>(lk.tile_field)].type;
    const std::string tidx = (tt == 'S' || tt == 'I') ? lk.index_path(lk.tile_field) : std::string();
    if (!tidx.empty()) {
      const int32_t it = tile;
      const int16_t st = static_cast<int16_t>(tile);
      vpf_bitset tiles = search_thematic_index(tidx, tt == 'S' ? static_cast<const void*>(&st) : &it);
      cand = have_cand ? set_and(cand, tiles) : tiles;
      have_cand = true;
    }
  }
  int32_t lo = 1, hi = table.nrows;
  if (have_cand) {
    const int32_t f = set_first(cand);
    if (f < 0) return {};
    lo = std::max(f, 1);
    hi = std::min(set_last(cand), table.nrows);
  }
  std::vector<int32_t> out;
  for (int32_t r = lo; r <= hi; ++r) {
    if (have_cand && !set_contains(cand, r)) continue;
    // From memory for a table read whole, from its file otherwise.
    row_type row = fetch_row(r, table);
    if (!row) break;
    if (lk.matches(row.get(), ikey, tkey)) {
      out.push_back(r);
      if (!all) break;
    }
  }
  return out;
}

// A key looked up on a key column, in the key's form for the column.
std::vector<int32_t> lookup_key(int32_t key, const vpf_table_rec& table, const std::string& column, int32_t tile,
                                bool all) {
  const int f = find_column(column, table);
  if (f >= 0 && table.header[static_cast<std::size_t>(f)].type == 'T') {
    const std::string text = std::to_string(key);
    return related(text.c_str(), table, column, tile, all, f);
  }
  return related(&key, table, column, tile, all, f);
}

// The rows of `table` matching any of `keys` on `column`, each once, in the
// order found.
std::vector<int32_t> lookup_keys(const std::vector<int32_t>& keys, const vpf_table_rec& table,
                                 const std::string& column, int32_t tile) {
  // The rows of one key are distinct already.
  if (keys.size() == 1) return lookup_key(keys.front(), table, column, tile, true);
  std::vector<int32_t> out;
  std::set<int32_t> seen;
  for (const int32_t k : keys)
    for (const int32_t r : lookup_key(k, table, column, tile, true))
      if (seen.insert(r).second) out.push_back(r);
  return out;
}

}  // namespace

int vpf_file_access(std::string_view path, int mode) {
  int m;
  switch (mode) {
    case 0: m = F_OK; break;
    case 2: m = W_OK; break;
    case 4: m = R_OK; break;
    case 6: m = R_OK | W_OK; break;
    default: return -1;
  }
  return ::access(std::string(path).c_str(), m);
}

vpf_bitset fcs_rows_from_table(const vpf_table_rec& fcs, std::string_view feature_class, std::string_view table) {
  vpf_bitset set = set_init(fcs.nrows);
  for (const int32_t r : rows_leaving(fcs_rows(fcs), feature_class, table)) set_insert(r, set);
  return set;
}

bool fcs_relate_path_exists(std::string_view feature_class, std::string_view from, std::string_view to,
                            int32_t row_number, const vpf_table_rec& fcs, bool first_call, std::string& search_start) {
  const std::vector<fcs_row> rows = fcs_rows(fcs);
  chain_search s{rows, feature_class, search_start, {}};
  const bool ok = s.run(from, to, row_number, first_call);
  search_start = s.start;
  return ok;
}

int32_t count_relate_matches(std::string_view start, std::string_view end, std::string_view feature_class,
                             const vpf_table_rec& fcs) {
  return static_cast<int32_t>(matching_rows(fcs_rows(fcs), start, end, feature_class).size());
}

std::vector<fcs_relate> fcs_relate_list(std::string_view feature_class, std::string_view start, std::string_view end,
                                        const vpf_table_rec& fcs, int32_t k) {
  return relate_list(fcs_rows(fcs), feature_class, start, end, k);
}

int32_t fcs_next_relate_row(const vpf_table_rec& fcs, std::string_view feature_class, std::string_view table,
                            std::string_view previous) {
  return next_row(fcs_rows(fcs), feature_class, table, previous);
}

bool relate_list_has_table(std::string_view table, const std::vector<fcs_relate>& list) {
  return std::any_of(list.begin(), list.end(), [&](const fcs_relate& r) { return r.table1 == table; });
}

fc_relate_chain select_feature_class_relate(std::string& coverage, std::string_view feature_class,
                                            std::string_view start, std::string_view end, int32_t k) {
  fc_relate_chain chain;
  rtrim_white(coverage);
  const std::string path = join(coverage, "fcs");
  table_handle fcs = vpf_open_table(path, RAM, "rb", "");
  if (fcs.status != 1) {
    vpf_error_printf("select_feature_class_relate::Error opening <%s>", cs(path));
    return chain;
  }
  chain.relate_list = fcs_relate_list(feature_class, start, end, fcs, k);
  fcs.close();
  if (chain.relate_list.empty()) return chain;
  chain.nchain = static_cast<int32_t>(chain.relate_list.size()) + 1;
  chain.table.resize(static_cast<std::size_t>(chain.nchain));
  for (int32_t i = 0; i < chain.nchain; ++i) {
    const std::string& name =
        i < chain.nchain - 1 ? chain.relate_list[static_cast<std::size_t>(i)].table1 : chain.relate_list.back().table2;
    if (is_primitive_table(name)) continue;
    // Table names from the schema name files inside the coverage only.
    if (!check_plain_name(name, path)) continue;
    chain.table[static_cast<std::size_t>(i)] = vpf_open_table(join(coverage, lower(name)), DISK, "rb", "");
  }
  return chain;
}

void close_feature_class_relate(fc_relate_chain& chain) {
  chain.table.clear();  // the handles close their tables
  chain.relate_list.clear();
  chain.nchain = 0;
}

int32_t relate_one_row(const vpf_row* row, const fc_relate_chain& chain, int32_t tile) {
  if (chain.nchain < 2 || !row) return 0;
  const vpf_table_rec& t0 = chain.table[0];
  if (outside_tile(t0, row, tile)) return 0;
  bool other = false;
  int32_t key = key_of(
      t0, row, [&] { return row_id(t0, row); }, chain.relate_list[0].key1, tile, other);
  if (other) return kOtherTile;
  std::size_t cur = 0;
  for (int32_t m = 1; m <= chain.nchain - 2; ++m) {
    const vpf_table_rec& t = chain.table[static_cast<std::size_t>(m)];
    if (t.status != 1) return 0;
    const std::vector<int32_t> r = lookup_key(key, t, chain.relate_list[cur].key2, tile, false);
    if (r.empty() || r.front() <= 0) return 0;
    row_type mr = read_row_at(r.front(), t);
    if (!mr) return 0;
    ++cur;
    key = key_of(t, mr.get(), r.front(), chain.relate_list[cur].key1, tile, other);
    if (other) return kOtherTile;
  }
  if (iequal(chain.relate_list[cur].key2, "ID")) return key;
  const vpf_table_rec& last = chain.table.back();
  if (last.status != 1) return 0;
  const std::vector<int32_t> r = lookup_key(key, last, chain.relate_list[cur].key2, tile, false);
  return r.empty() ? 0 : r.front();
}

std::vector<int32_t> relate_row_list(const vpf_row* row, const fc_relate_chain& chain, int32_t tile) {
  if (chain.nchain < 2 || !row) return {};
  const vpf_table_rec& t0 = chain.table[0];
  if (outside_tile(t0, row, tile) || null_key(t0, row, chain.relate_list[0].key1)) return {};
  bool other = false;
  int32_t key = key_of(
      t0, row, [&] { return row_id(t0, row); }, chain.relate_list[0].key1, tile, other);
  if (other) key = kOtherTile;
  std::vector<int32_t> keys{key};
  std::size_t cur = 0;
  for (int32_t m = 1; m <= chain.nchain - 2; ++m) {
    const vpf_table_rec& t = chain.table[static_cast<std::size_t>(m)];
    if (t.status != 1) continue;
    const std::vector<int32_t> found = lookup_keys(keys, t, chain.relate_list[cur].key2, tile);
    ++cur;
    if (found.empty()) return {};
    keys.clear();
    for (const int32_t r : found) {
      row_type mr = read_row_at(r, t);
      if (!mr) continue;
      // Only the start row's key may name another tile; a join row whose
      // triplet does relates to nothing.
      const int32_t k = key_of(t, mr.get(), r, chain.relate_list[cur].key1, tile, other);
      if (k > 0 && !other) keys.push_back(k);
    }
  }
  const vpf_table_rec& last = chain.table.back();
  if (last.status != 1 || keys.empty()) return {};
  return lookup_keys(keys, last, chain.relate_list[cur].key2, tile);
}

int32_t find_related_row(const void* key, const vpf_table_rec& table, std::string_view column, int32_t tile) {
  const std::vector<int32_t> r = related(key, table, column, tile, false);
  if (r.empty()) return 0;
  const int32_t v = r.front();
  return v < 0 || v > table.nrows ? (iequal(column, "ID") ? v : 0) : v;
}

std::vector<int32_t> find_related_rows(const void* key, const vpf_table_rec& table, std::string_view column,
                                       int32_t tile) {
  return related(key, table, column, tile, true);
}

}  // namespace vpf
