// Relates of system records to database rows by a key column: a relate
// cursor re-run for each key through its one named parameter, or a keyed row
// cache filled by one select (restricted by a key range, by the keys of the
// previous step of a relate chain or by the caller's key set) and kept in a
// hash table of the base library.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db_reports.hpp"
#include "dbms_area.hpp"
#include "dbms_segment.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/hashtab.hpp"
#include "vmipc/csa_layout.hpp"
#include "dbms_sqltext.hpp"
#include "voklib/dbms_statements.hpp"

namespace vok {
namespace {

constexpr int kMaxLayouts = 255;

struct Layout {
  int length = 0, offset = 0, kind = 0;  // kind 1 number (8 bytes), 2 text
};

struct RelateRecord {
  std::array<Layout, kMaxLayouts> layouts{};
  int mode = 0;
  int row_length = 0;
  int rows = 0;
  int key_length = 0;
  std::string key_name, table, database, where;
};

struct RelState {
  bool open = false;
  DbmsItemDef key_item;
  RelateRecord rec;
  std::vector<int> selected;  // statement columns, the key first
  std::vector<int> origin;    // per selected place, the column of the relate's own statement
  int key_column = 0;         // in the current statement
  int key_kind = 0;           // 1 date, 2 character, else a number
  bool cached = false;
  int blob_load = 1;
  int hash = 0;
  bool blob = false;
  int layout_mode = 0;
  std::vector<unsigned char> key_buffer;
  bool row_loaded = false;
  long long budget = 0;
  // The cache's own copies of the cached rows' BLOB values, one file each,
  // removed with the cache.
  std::vector<std::string> blob_files;
};

struct Chain {
  int previous = 0;  // the previous step's key table
  int next = 0;      // the next step's, while it is filled
  bool range = false;
  std::string text_min, text_max;
  double number_min = 0, number_max = 0;
};

struct Relates {
  std::array<RelState, csa::kAreas> rel{};
  Chain chain;
};

Relates& K() {
  static Relates k;
  return k;
}

bool in_range(int c) { return c >= 0 && c < csa::kAreas; }
RelState& R(int c) { return K().rel[static_cast<std::size_t>(c)]; }

bool text_code(int code) { return code == 9 || code == 10 || (code >= 12 && code <= 16); }
bool number_code(int code) { return (code >= 1 && code <= 8) || code == 17; }

std::string format(const char* fmt, auto... args) {
  char b[1400];
  std::snprintf(b, sizeof b, fmt, args...);
  return b;
}

std::string padded(std::string t, int n) {
  if (n < 0) n = 0;
  t.resize(static_cast<std::size_t>(n), ' ');
  return t;
}

void free_state(int c) {
  RelState& r = R(c);
  if (r.hash > 0) vm::htclose(r.hash);
  for (const std::string& f : r.blob_files) std::remove(f.c_str());
  r = RelState{};
}

// The free space of the directory that scratch files go to, in bytes.
long long scratch_space() {
  char name[1024];
  int st = 0;
  vm::scrnamC(name, sizeof name, st);
  if (st != 0) return -1;
  std::remove(name);
  std::string dir = name;
  const std::size_t s = dir.rfind('/');
  dir = s == std::string::npos ? "." : dir.substr(0, s);
  const long kb = vm::kbavailable(dir);
  return kb < 0 ? -1 : static_cast<long long>(kb) * 1024;
}

std::string scratch_name() {
  char name[1024];
  int st = 0;
  vm::scrnamC(name, sizeof name, st);
  return st == 0 ? std::string(name) : std::string();
}

// The BLOB value of column `column` at the current row of cursor c copied
// into a file of the cache's own (the server's file goes with the row):
// its name, empty for NULL. False when it cannot be kept in `length`
// characters or copied.
bool cache_blob(RelState& r, int c, int column, int length, std::string& name) {
  name.clear();
  double num = 0;
  int st = 0;
  char text[1024];
  cur_getval(num, c, column, st, text);
  if (st < 0) return false;
  std::string from = text;
  while (!from.empty() && from.back() == ' ') from.pop_back();
  if (from.empty()) return true;
  const std::string to = scratch_name();
  std::error_code ec;
  if (to.empty() || static_cast<int>(to.size()) > length ||
      !std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec)) {
    if (!to.empty()) std::remove(to.c_str());
    dbrep::nonftl("A BLOB value cannot be kept in the row cache");
    return false;
  }
  r.blob_files.push_back(to);
  name = to;
  return true;
}

// Raises the tables' memory limit when 31 buffers of `size` bytes can be had.
void limit_if_possible(long size) {
  if (size <= 0) return;
  void* p = std::malloc(static_cast<std::size_t>(31) * static_cast<std::size_t>(size));
  if (!p) return;
  std::free(p);
  vm::htlimit(31, size);
}

// The key of a relate in the bytes a cached row begins with.
std::vector<unsigned char> key_bytes(const RelState& r, double number, std::string_view text) {
  std::vector<unsigned char> k(static_cast<std::size_t>(r.key_kind == 2 ? r.key_item.width : 8), 0);
  if (r.key_kind == 2) {
    const std::string t = padded(std::string(text.substr(0, k.size())), static_cast<int>(k.size()));
    std::memcpy(k.data(), t.data(), k.size());
  } else {
    std::memcpy(k.data(), &number, 8);
  }
  return k;
}

}  // namespace

int rel_count(const char* database, const std::string& sql) {
  const CsaReply o = cur_open(database, sql);
  if (o.status < 0) return -1;
  const int c = o.status;
  const CsaReply f = cur_refetch(c);
  if (f.status < 0) {
    dbrep::nonftl(f.text);
    cur_close(c);
    return -1;
  }
  double n = 0;
  int st = 0;
  char text[1024];
  cur_getval(n, c, 0, st, text);
  cur_close(c);
  return n < 0 || n > 2147483647.0 ? -1 : static_cast<int>(n);
}

// Checks the key column of a new relate cursor: the statement's column names
// are folded to upper case in the descriptor.
CsaReply rel_keycheck(int c, std::string& key, int kind, int& column) {
  char k[64] = {};
  std::snprintf(k, sizeof k, "%s", key.c_str());
  sql_upcase(k);
  key = k;
  const int n = area_columns(c, true);
  column = -1;
  for (int i = 0; i < n; ++i) {
    AreaColumn col;
    if (!area_column(c, i, col)) continue;
    char name[33] = {};
    std::snprintf(name, sizeof name, "%s", col.name.c_str());
    sql_upcase(name);
    csa::put_text(csa_view(), static_cast<int>(col.entry), 32, name);
    if (column < 0 && key == name) column = i;
  }
  area_forget(c);
  if (column < 0) return csa_reply(-1, "Parameter column does not exist");
  AreaColumn col;
  area_column(c, column, col);
  const bool fits = col.code == 1 ? kind == 1 : text_code(col.code) ? kind == 2 : kind != 2;
  if (!fits) return csa_reply(-1, "Parameter column type mismatch");
  return csa_reply(0);
}

// Copies the relate state to the channel of the cache's cursor.
void rel_copysetup(int from, int to) {
  RelState& a = R(from);
  RelState& b = R(to);
  b = RelState{};
  b.open = true;
  b.key_item = a.key_item;
  b.rec = a.rec;
  b.key_kind = a.key_kind;
  b.blob = a.blob;
  b.layout_mode = a.layout_mode;
  b.budget = a.budget;
  b.origin = a.origin;
  if (a.layout_mode == 3) {
    // The cache's statement names the selected columns in their order.
    for (std::size_t i = 0; i < a.selected.size(); ++i) b.selected.push_back(static_cast<int>(i));
    b.key_column = 0;
  } else {
    b.selected = a.selected;
    b.key_column = a.key_column;
  }
}

namespace {

// The place of a column of the relate's statement in a cached row's layouts.
int layout_place(const RelState& r, int column) {
  if (r.layout_mode != 3) return column;
  for (std::size_t i = 0; i < r.origin.size(); ++i)
    if (r.origin[i] == column) return static_cast<int>(i);
  return -1;
}

}  // namespace

int rel_cached(int c) { return in_range(c) && R(c).open && R(c).cached ? 1 : 0; }

// Fills the cache of cursor c from its select, for step kind `step`.
int rel_fill(int c, int step, int keyset, const DbmsItemDef& next_key, long n) {
  // Only a relate whose cache is planned and open has rows to fill.
  if (!in_range(c) || !R(c).open || R(c).rec.row_length <= 0 || R(c).hash <= 0) return -1;
  RelState& r = R(c);
  Chain& ch = K().chain;
  std::vector<unsigned char> row(static_cast<std::size_t>(r.rec.row_length));
  const bool collect_step = step == 3 || step == 4;
  bool collect = false;
  int next_column = -1;
  const int next_len = next_key.item_type == 2 ? next_key.width : 8;
  if (collect_step) {
    ch.range = false;
    if (ch.next > 0) vm::htclose(ch.next), ch.next = 0;
    const int place = layout_place(r, next_key.column);
    next_column = r.layout_mode == 3 ? place : next_key.column;
    const long size = (vm::prime(n) * next_len / 31744 + 2) * 1024;
    limit_if_possible(size);
    const std::string f = scratch_name();
    if (next_column >= 0 && next_len > 0 && !f.empty()) {
      ch.next = vm::htopen(f, next_len, next_len, static_cast<int>(n), 1);
      collect = ch.next > 0;
      if (!collect) std::remove(f.c_str());
    }
  }
  auto drop_collection = [&] {
    if (ch.next > 0) vm::htclose(ch.next);
    ch.next = 0;
    collect = false;
  };
  CsaReply f = cur_fetch(c);
  if (f.status < 0) {
    drop_collection();
    return -3;
  }
  const int ncols = area_columns(c, true);
  std::vector<unsigned char> next_buf(static_cast<std::size_t>(next_len));
  while (f.status != csa::kNoMoreRows) {
    std::memset(row.data(), ' ', row.size());
    double num = 0;
    int st = 0;
    char text[1024];
    cur_getval(num, c, r.key_column, st, text);
    const std::vector<unsigned char> key = key_bytes(r, num, text);
    std::memcpy(row.data(), key.data(), std::min(key.size(), row.size()));
    bool keep = true;
    if (step == 1 || step == 3) keep = ch.previous <= 0 || vm::HSHFUN(ch.previous, key.data()) == 1;
    else keep = keyset <= 0 || vm::HSHFUN(keyset, key.data()) == 1;
    if (keep) {
      const int places = r.layout_mode == 3 ? static_cast<int>(r.selected.size()) : ncols;
      for (int p = 0; p < places; ++p) {
        const int column = r.layout_mode == 3 ? r.selected[static_cast<std::size_t>(p)] : p;
        const Layout& l = r.rec.layouts[static_cast<std::size_t>(p)];
        if (l.length <= 0 || l.offset + l.length > r.rec.row_length) continue;
        AreaColumn col;
        if (!area_column(c, column, col)) continue;
        if (col.code == 12 || col.code == 13) {
          // The cached row holds the name of the cache's copy of the value.
          std::string name;
          if (!cache_blob(r, c, column, l.length, name)) {
            drop_collection();
            return -1;
          }
          const std::string t = padded(name, l.length);
          std::memcpy(row.data() + l.offset, t.data(), static_cast<std::size_t>(l.length));
          continue;
        }
        if (column == r.key_column && l.offset == 0) {
          if (l.kind == 2) {
            const std::string t = padded(std::string(reinterpret_cast<const char*>(key.data()), key.size()), l.length);
            std::memcpy(row.data(), t.data(), static_cast<std::size_t>(l.length));
          }
          continue;
        }
        cur_getval(num, c, column, st, text);
        if (l.kind == 1) {
          std::memcpy(row.data() + l.offset, &num, 8);
        } else {
          const std::string t = padded(text, l.length);
          std::memcpy(row.data() + l.offset, t.data(), static_cast<std::size_t>(l.length));
        }
      }
      if (collect) {
        cur_getval(num, c, next_column, st, text);
        std::string t;
        if (next_key.item_type == 2) {
          t = padded(text, next_len);
          std::memcpy(next_buf.data(), t.data(), next_buf.size());
        } else {
          std::memcpy(next_buf.data(), &num, 8);
        }
        std::string tk = text;
        while (!tk.empty() && tk.back() == ' ') tk.pop_back();
        if (!ch.range) {
          ch.range = true;
          ch.number_min = ch.number_max = num;
          ch.text_min = ch.text_max = tk;
        } else {
          ch.number_min = std::min(ch.number_min, num);
          ch.number_max = std::max(ch.number_max, num);
          if (tk < ch.text_min) ch.text_min = tk;
          if (tk > ch.text_max) ch.text_max = tk;
        }
        if (vm::HSHFUN(ch.next, next_buf.data()) != 1 && vm::htsearch(ch.next, next_buf.data(), 0) < 0)
          drop_collection();
      }
      if (vm::htsearch(r.hash, row.data(), 0) < 0) {
        drop_collection();
        return -1;
      }
    }
    f = cur_fetch(c);
    if (f.status < 0) {
      drop_collection();
      return -3;
    }
  }
  if (step == 1 || step == 3 || step == 4) {
    if (step != 4 || collect) {
      if (ch.previous > 0) vm::htclose(ch.previous);
      ch.previous = 0;
    }
    if (collect_step && collect) {
      ch.previous = ch.next;
      ch.next = 0;
    }
  }
  return 0;
}

// Open and describe ---------------------------------------------------------

void dbi_relopenC(int& cursor, vm::CFStr database, vm::CFStr table, vm::CFStr key, const int& kind, const int& mode,
                  vm::CFStr where, int& status) {
  std::string k = key.str();
  // The key names its parameter, so it must be a plain name.
  if (!sql_plain_ident(k) || k.size() > 31) {
    dbrep::nonftl("Invalid key column name");
    status = -5;
    return;
  }
  const std::string t = sql_ident(table.str()), db = database.str();
  std::string sql = "select * from " + t + " where " + k + " = ?" + k;
  CsaReply o = cur_open(db.c_str(), sql);
  if (o.status < 0) {
    if (o.status == -3 || o.status == -1) {
      dbrep::nonftl(o.text);
      status = -3;
    } else {
      status = -8;
    }
    return;
  }
  int c = o.status;
  int column = -1;
  if (rel_keycheck(c, k, kind, column).status < 0) {
    cur_close(c);
    status = -5;
    return;
  }
  if (mode == 2) {
    std::string names;
    const int n = area_columns(c, true);
    for (int i = 0; i < n; ++i) {
      AreaColumn col;
      if (area_column(c, i, col)) names += (names.empty() ? "" : ",") + sql_ident(col.name);
    }
    cur_close(c);
    o = cur_open(db.c_str(), sql + " for update of " + names);
    if (o.status < 0) {
      dbrep::nonftl(o.text);
      status = -3;
      return;
    }
    c = o.status;
    if (rel_keycheck(c, k, kind, column).status < 0) {
      cur_close(c);
      status = -5;
      return;
    }
  }
  free_state(c);
  RelState& r = R(c);
  r.open = true;
  for (int i = 0; i <= column; ++i) {
    DbmsItemDef d;
    if (rel_itemdef(c, i, d).status == 0 && i == column) r.key_item = d;
  }
  r.rec.mode = mode;
  r.rec.key_name = k;
  r.rec.table = table.str();
  r.rec.database = db;
  r.rec.where = where.str();
  r.key_column = column;
  r.key_kind = kind == 2 ? 2 : kind == 1 ? 1 : 3;
  r.selected = {column};
  r.origin = {column};
  r.blob_load = 1;
  r.budget = scratch_space();
  cursor = c;
  status = 0;
}

void dbi_relcolC(const int& cursor, vm::CFStr column, DbmsItemDef& def, int& status) {
  status = -1;
  if (!in_range(cursor) || !R(cursor).open) return;
  RelState& r = R(cursor);
  const std::string want = column.str();
  const int n = area_columns(cursor, true);
  for (int i = 0; i < n; ++i) {
    AreaColumn col;
    if (!area_column(cursor, i, col)) continue;
    if (col.code == 11) {
      dbrep::nonftl("Unknown Data Type");
      return;
    }
    if (col.name != want) continue;
    if (rel_itemdef(cursor, i, def).status < 0) return;
    if (col.code == 12 || col.code == 13) r.blob = true;
    if (i != r.key_column) {
      r.selected.push_back(i);
      r.origin.push_back(i);
    }
    status = 0;
    return;
  }
  dbrep::nonftl("Column name not found");
}

void dbi_relqueryC(const int& cursor, const int& option, vm::FStr text, int& status) {
  status = 0;
  if (option == 1) {
    const bool row = in_range(cursor) && (R(cursor).cached ? R(cursor).row_loaded : cur_hasrow(cursor) != 0);
    text.assign(row ? ".TRUE." : ".FALSE.");
  } else if (option == 2) {
    text.assign(std::to_string(area_columns(cursor, true)));
  } else {
    dbrep::notice("Undefined Option");
    status = -1;
  }
}

// Plan and build the cache -----------------------------------------------------

void dbi_rellayoutC(const int& cursor, const int& key_bytes_in, const int& rows, const int& mode, int& status) {
  if (!in_range(cursor) || !R(cursor).open) {
    status = -1;
    return;
  }
  RelState& r = R(cursor);
  if (r.rec.mode == 2 || r.rec.rows > 0 || mode < 1 || mode > 3) {
    status = -1;
    return;
  }
  if (r.budget < 0) {
    status = -2;
    return;
  }
  r.layout_mode = mode;
  r.rec.key_length = rows > 0 ? key_bytes_in / rows : 0;
  int off = 0;
  auto place = [&](int slot, const AreaColumn& col) {
    if (slot >= kMaxLayouts) return false;
    Layout& l = r.rec.layouts[static_cast<std::size_t>(slot)];
    if (number_code(col.code) || col.code == 17) l = {8, off, 1};
    else if (text_code(col.code)) l = {col.width > 1 ? col.width - 1 : 0, off, 2};
    else return false;
    off += l.length;
    return true;
  };
  r.rec.layouts.fill(Layout{});
  if (mode == 3) {
    if (r.blob) {
      const int all = area_columns(cursor, false), stmt = area_columns(cursor, true);
      for (int i = stmt; i < all; ++i) r.selected.push_back(i), r.origin.push_back(i);
    }
    for (std::size_t p = 0; p < r.selected.size(); ++p) {
      AreaColumn col;
      if (!area_column(cursor, r.selected[p], col) || !place(static_cast<int>(p), col)) {
        status = -2;
        return;
      }
    }
  } else {
    bool blob = false;
    const int stmt = area_columns(cursor, true);
    for (int i = 0; i < stmt; ++i) {
      AreaColumn col;
      if (area_column(cursor, i, col) && (col.code == 12 || col.code == 13)) blob = true;
    }
    const int n = blob ? area_columns(cursor, false) : stmt;
    const int key_len = r.key_kind == 2 ? r.key_item.width : 8;
    r.rec.layouts[static_cast<std::size_t>(r.key_column)] = {key_len, 0, r.key_kind == 2 ? 2 : 1};
    off = key_len;
    for (int i = 0; i < n; ++i) {
      if (i == r.key_column) continue;
      AreaColumn col;
      if (!area_column(cursor, i, col) || !place(i, col)) {
        status = -2;
        return;
      }
    }
  }
  r.rec.row_length = off;
  r.rec.rows = rows;
  r.budget -= static_cast<long long>(off) * rows + key_bytes_in;
  status = r.budget < 0 ? -2 : 0;
}

void dbi_relbuildC(int& cursor, const double& nmax, const double& nmin, vm::CFStr tmax, vm::CFStr tmin,
                   const int& keyset, const int& step, const DbmsItemDef& next, int& status) {
  const int old = cursor;
  if (!in_range(old) || !R(old).open || !cur_valid(old)) {
    dbrep::nonftl("Scan cursor is no longer valid.");
    status = -1;
    return;
  }
  RelState& r = R(old);
  if (r.rec.mode == 2 || r.layout_mode == 0 || r.rec.row_length <= 0 || step < 1 || step > 4) {
    status = -1;
    return;
  }
  const std::string t = sql_ident(r.rec.table);
  std::string sql;
  if (r.layout_mode == 3) {
    sql = "select ";
    const int stmt = area_columns(old, true);
    bool first = true;
    for (int col_index : r.selected) {
      if (col_index >= stmt) continue;
      AreaColumn col;
      if (!area_column(old, col_index, col)) continue;
      sql += (first ? "" : ",") + sql_ident(col.name);
      first = false;
    }
    sql += " from " + t;
  } else {
    sql = "select * from " + t;
  }
  std::string cond;
  const Chain& ch = K().chain;
  const bool own = step == 2 || step == 4;
  const std::string& key = r.rec.key_name;
  if (!r.rec.where.empty()) {
    cond = " where " + r.rec.where;
  } else if (r.key_kind == 2) {
    const std::string lo = own ? tmin.str() : ch.text_min, hi = own ? tmax.str() : ch.text_max;
    if (!lo.empty()) cond = " where " + key + " >= " + sql_literal(lo) + " and " + key + " <= " + sql_literal(hi);
    else if (!hi.empty()) cond = " where " + key + " <= " + sql_literal(hi);
  } else if (r.key_kind == 3) {
    const double lo = own ? nmin : ch.number_min, hi = own ? nmax : ch.number_max;
    cond = format(" where %s > %f and %s < %f", key.c_str(), lo - 1, key.c_str(), hi + 1);
  }
  sql += cond;
  if (r.layout_mode == 2) {
    const int n = rel_count(r.rec.database.c_str(), "select count(*) from " + t + " " + cond);
    if (n < 0) {
      status = -2;
      return;
    }
    r.rec.rows = n;
  }
  const CsaReply o = cur_open(r.rec.database.c_str(), sql);
  if (o.status < 0) {
    status = -2;
    return;
  }
  const int c = o.status;
  rel_copysetup(old, c);
  // The cache's own statement: its columns are checked again by name.
  {
    char up[64];
    for (int i = 0; i < area_columns(c, true); ++i) {
      AreaColumn col;
      if (!area_column(c, i, col)) continue;
      std::snprintf(up, sizeof up, "%s", col.name.c_str());
      sql_upcase(up);
      csa::put_text(csa_view(), static_cast<int>(col.entry), 32, up);
    }
    area_forget(c);
  }
  cur_markscan(c);
  RelState& nr = R(c);
  const long n = static_cast<long>(nr.rec.rows * 1.25);
  const long size = (vm::prime(n) * nr.rec.row_length / 31 / 1024 + 2) * 1024;
  if (nr.layout_mode != 2 || 31 * size <= 10000000) limit_if_possible(size);
  const int key_len = nr.key_kind == 2 ? nr.key_item.width : 8;
  const std::string file = scratch_name();
  nr.hash = file.empty()
                ? -1
                : vm::htopen(file, nr.rec.row_length, key_len, static_cast<int>(n), nr.layout_mode == 2 ? 5 : 1);
  if (nr.hash <= 0) {
    if (!file.empty()) std::remove(file.c_str());
    nr.hash = 0;
    free_state(c);
    cur_close(c);
    status = -1;
    return;
  }
  nr.blob_load = 0;
  const int fs = rel_fill(c, step, keyset, next, n);
  if (fs != 0) {
    free_state(c);
    cur_close(c);
    status = fs;
    return;
  }
  nr.blob_load = 1;
  nr.cached = true;
  free_state(old);
  cur_close(old);
  cursor = c;
  status = 0;
}

// Keys and rows ------------------------------------------------------------------

void dbi_relkeyC(const double& number, const int& cursor, int& status, vm::CFStr text) {
  if (!in_range(cursor) || !R(cursor).open || !cur_valid(cursor)) {
    dbrep::nonftl("Scan cursor is no longer valid.");
    status = -1;
    return;
  }
  RelState& r = R(cursor);
  if (r.cached) {
    cur_blobclean(cursor);
    r.key_buffer.assign(static_cast<std::size_t>(r.rec.row_length), ' ');
    const std::vector<unsigned char> k = key_bytes(r, number, text.trimmed());
    std::memcpy(r.key_buffer.data(), k.data(), std::min(k.size(), r.key_buffer.size()));
    r.row_loaded = vm::htsearch(r.hash, r.key_buffer.data(), 2) > 0;
    status = r.row_loaded ? 0 : -1;
    return;
  }
  AreaColumn p;
  if (!area_column(cursor, 0, p, Desc::Param)) {
    dbrep::nonftl("Unknown data type");
    status = -2;
    return;
  }
  const long e = area_elem(cursor, p, 0);
  if (e < 0 || p.code == 11 || p.code < 1 || p.code > 17) {
    dbrep::nonftl("Unknown data type");
    status = -2;
    return;
  }
  unsigned char* v = csa_view();
  if (p.code >= 1 && p.code <= 6) {
    std::memcpy(v + e, &number, 8);
  } else if (p.code == 7 || p.code == 8 || p.code == 17) {
    if (!std::isfinite(number) || number <= -2147483649.0 || number >= 2147483648.0) {
      dbrep::nonftl("Key value out of range for an integer column");
      status = -2;
      return;
    }
    const std::int32_t i = static_cast<std::int32_t>(number);
    std::memcpy(v + e, &i, 4);
  } else {
    const std::string_view t = text.trimmed();
    // A longer key would relate the rows of another, cut key.
    if (static_cast<int>(t.size()) > p.width - 1) {
      dbrep::nonftl("Key text longer than its column");
      status = -2;
      return;
    }
    csa::put_text(v, static_cast<int>(e), p.width, t);
  }
  area_set_null(cursor, p, false, 0);
  cur_markscan(cursor);
  const CsaReply f = cur_refetch(cursor);
  if (f.status < 0) dbrep::nonftl(f.text);
  status = f.status;
}

void dbi_relnextC(const int& cursor, int& status) {
  if (!in_range(cursor) || !R(cursor).open) {
    dbrep::nonftl("Scan cursor is no longer valid.");
    status = -2;
    return;
  }
  RelState& r = R(cursor);
  if (r.cached) {
    const int h = r.key_buffer.empty() ? -2 : vm::htsearch(r.hash, r.key_buffer.data(), 4);
    if (h == -2) {
      r.row_loaded = false;
      status = -10;
    } else if (h > 0) {
      status = 0;
    } else {
      dbrep::nonftl("error fetching record");
      status = -2;
    }
    return;
  }
  const CsaReply f = cur_fetch(cursor);
  if (f.status < 0) {
    dbrep::nonftl(f.text);
    status = -2;
  } else {
    status = f.status == csa::kNoMoreRows ? -10 : 0;
  }
}

void dbi_relgetC(double& number, const int& cursor, const int& column, int& status, vm::FStr text) {
  number = 0;
  text.blank();
  status = 0;
  if (!in_range(cursor) || !R(cursor).open) {
    status = -1;
    return;
  }
  RelState& r = R(cursor);
  if (!r.cached) {
    char t[1024];
    cur_getval(number, cursor, column, status, t);
    text.assign(t);
    return;
  }
  const int place = layout_place(r, column);
  AreaColumn col;
  const int stmt_column = r.layout_mode == 3 ? place : column;
  if (place < 0 || place >= kMaxLayouts || !area_column(cursor, stmt_column, col)) {
    status = -1;
    return;
  }
  const Layout& l = r.rec.layouts[static_cast<std::size_t>(place)];
  if (!r.row_loaded || l.length <= 0 || l.offset + l.length > static_cast<int>(r.key_buffer.size())) {
    status = -1;
    return;
  }
  if (l.kind == 1) std::memcpy(&number, r.key_buffer.data() + l.offset, 8);
  else
    text.assign(
        std::string(reinterpret_cast<const char*>(r.key_buffer.data() + l.offset), static_cast<std::size_t>(l.length)));
}

void dbi_relsearchC(const int& cursor, double& number, vm::FStr text, const DbmsItemDef& def, const int& mode,
                    int& status) {
  status = -1;
  if (!in_range(cursor) || !R(cursor).cached) return;
  RelState& r = R(cursor);
  std::vector<unsigned char> buf(static_cast<std::size_t>(r.rec.row_length), ' ');
  const std::vector<unsigned char> k = key_bytes(r, number, text.trimmed());
  std::memcpy(buf.data(), k.data(), std::min(k.size(), buf.size()));
  const int h = vm::htsearch(r.hash, buf.data(), mode);
  if ((mode == 4 && h < 0) || (mode == 2 && h < 1) || (mode != 2 && mode != 4)) return;
  const int place = layout_place(r, def.column);
  if (place < 0 || place >= kMaxLayouts) return;
  const Layout& l = r.rec.layouts[static_cast<std::size_t>(place)];
  if (l.length <= 0 || l.offset + l.length > r.rec.row_length) return;
  if (def.item_type == 2)
    text.assign(std::string(reinterpret_cast<const char*>(buf.data() + l.offset), static_cast<std::size_t>(l.length)));
  else if (l.kind == 1) std::memcpy(&number, buf.data() + l.offset, 8);
  status = 0;
}

void dbi_insertC(const int& cursor, const double& number, vm::CFStr text, int& status) {
  status = -1;
  if (!in_range(cursor) || !R(cursor).open) {
    dbrep::nonftl("Cursor has no key column");
    return;
  }
  const CsaReply r = cur_insert(cursor);
  if (r.status < 0) {
    if (r.text[0]) dbrep::nonftl(r.text);
    return;
  }
  int st = 0;
  dbi_putvalC(number, cursor, R(cursor).key_column, st, text);
  status = st < 0 ? -1 : 0;
}

void dbi_relcloseC(const int& cursor) {
  if (!in_range(cursor)) return;
  free_state(cursor);
  cur_close(cursor);
}

void DbmsStatementSlots() {
  auto& f = vm::FEAT_Call();
  vm::CALL_SetCall<DbiCopybeginFn>(f, vm::kDbiCopybeginSlot, &dbi_copybeginC);
  vm::CALL_SetCall<DbiCopycolFn>(f, vm::kDbiCopycolSlot, &dbi_copycolC);
  vm::CALL_SetCall<DbiCopyendFn>(f, vm::kDbiCopyendSlot, &dbi_copyendC);
  vm::CALL_SetCall<DbiCreateFn>(f, vm::kDbiCreateSlot, &dbi_createC);
  vm::CALL_SetCall<DbiDropcopyFn>(f, vm::kDbiDropcopySlot, &dbi_dropcopyC);
  vm::CALL_SetCall<DbiInsprepFn>(f, vm::kDbiInsprepSlot, &dbi_insprepC);
  vm::CALL_SetCall<DbiCursorStatusFn>(f, vm::kDbiNextinsSlot, &dbi_nextinsC);
  vm::CALL_SetCall<DbiCursorStatusFn>(f, vm::kDbiInsendSlot, &dbi_insendC);
  vm::CALL_SetCall<DbiChktableFn>(f, vm::kDbiChktableSlot, &dbi_chktableC);
  vm::CALL_SetCall<DbiExecuteFn>(f, vm::kDbiExecuteSlot, &dbi_executeC);
  vm::CALL_SetCall<DbiDroptableFn>(f, vm::kDbiDroptableSlot, &dbi_droptableC);
  vm::CALL_SetCall<DbiRelopenFn>(f, vm::kDbiRelopenSlot, &dbi_relopenC);
  vm::CALL_SetCall<DbiRelcolFn>(f, vm::kDbiRelcolSlot, &dbi_relcolC);
  vm::CALL_SetCall<DbiRelqueryFn>(f, vm::kDbiRelquerySlot, &dbi_relqueryC);
  vm::CALL_SetCall<DbiRellayoutFn>(f, vm::kDbiRellayoutSlot, &dbi_rellayoutC);
  vm::CALL_SetCall<DbiRelsearchFn>(f, vm::kDbiRelsearchSlot, &dbi_relsearchC);
  vm::CALL_SetCall<DbiRelbuildFn>(f, vm::kDbiRelbuildSlot, &dbi_relbuildC);
  vm::CALL_SetCall<DbiRelkeyFn>(f, vm::kDbiRelkeySlot, &dbi_relkeyC);
  vm::CALL_SetCall<DbiCursorStatusFn>(f, vm::kDbiRelnextSlot, &dbi_relnextC);
  vm::CALL_SetCall<DbiRelgetFn>(f, vm::kDbiRelgetSlot, &dbi_relgetC);
  vm::CALL_SetCall<DbiCursorFn>(f, vm::kDbiRelcloseSlot, &dbi_relcloseC);
  vm::CALL_SetCall<DbiInsertFn>(f, vm::kDbiInsertSlot, &dbi_insertC);
}

}  // namespace vok
