/*
 * Keeps one statement per cursor area and moves its rows between the statement and the arrays in
 * the segment `seg`. `open` or `prepare_insert` puts a statement into an area, and `layout` then
 * divides that area into descriptors, a BLOB block and value arrays. `fetch` binds parameters from
 * the area and fills the arrays through `copy_row`; `change` goes the other way, reading values
 * back with `row_values` and addressing rows by the ids saved while fetching. `Results` forwards
 * to `Impl`, which holds the state, and `set_engine` must come before any `open`. A `Query` may
 * use its engine while being destroyed, as `PgQuery` does, so areas have to be dropped while that
 * engine still lives.
 */
#include "results.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "vmipc/csa_layout.hpp"
#include "engine.hpp"

namespace dbsrv {
namespace {

// A floating value as an integer for a range check; one no 64-bit integer
// holds (out of range, not a number) comes out as the largest, which every
// integer column refuses.
std::int64_t int_of(double v) {
  // The bounds lie just inside the 64-bit range (about 9.22e18), so the cast is defined. A NaN
  // fails both comparisons and takes the same way out as 1e30.
  return v > -9.2e18 && v < 9.2e18 ? static_cast<std::int64_t>(v) : std::numeric_limits<std::int64_t>::max();
}

using csa::kBlobEntrySize;
using csa::kLocatorSize;
// Compared with `elem()` in bytes, not with `width`: a column held as a number counts as 8 or 4
// whatever precision its width encodes.
constexpr int kMaxWidth = 16000;

// The offset of BLOB entry `b` in a BLOB block.
constexpr int blob_entry(int b) { return csa::kBlobEntries + kBlobEntrySize * b; }
// The offset of column entry `i` in a column descriptor.
constexpr int column_entry(int i) { return csa::kDescEntries + csa::kColEntrySize * i; }

// One column or parameter of an area. Both offsets count from the start of the area, and `layout`
// adds the area's own offset when it writes them into a descriptor.
struct Column {
  std::string name;    // as the statement names it
  std::string origin;  // the table's column, empty for an expression
  int code = kVarchar;
  int width = kTextWidth;
  bool nullable = true;
  int values = 0;  // area offsets of the value and indicator arrays
  int indicators = 0;
  // Bytes one value takes in the value array, which is also the stride from row to row. A text
  // takes its full width, terminating zero included, so a varchar(10) with width 11 takes 11
  // bytes.
  int elem() const {
    if (held_as_double(code)) return 8;
    if (held_as_int32(code)) return 4;
    return width;
  }
  bool blob() const { return code == kTextblob || code == kByteblob; }
  // The descriptor's 16-bit width holds precision * 256 + scale for
  // MONEY, DECIMAL and ZONED: a precision or scale above 255 has no form.
  bool described(std::string& err) const {
    // Precision 100 and scale 2 make 25602 and pass; precision 300 and scale 2 make 76802, above
    // 65535, and are refused with both numbers split out again for the message.
    if (!has_precision_and_scale(code) || (width >= 0 && width <= 0xFFFF)) return true;
    err = "Column " + name + ": precision " + std::to_string(width / 256) + " and scale " +
          std::to_string(width % 256) + " cannot be described (at most 255 each)";
    return false;
  }
};

// The state of one cursor area. Assigning a fresh `Result` empties it and destroys its statement.
// `rowids` and `blobs` are sized to `cap` by `layout`, so a buffer row below `cap` is a valid
// index into both.
struct Result {
  std::unique_ptr<Query> st;
  // Added to a column's index whenever the statement is asked for it, since `cols` leaves the
  // leading row id out.
  int first = 0;         // result column 0 in the statement (1 when the row id leads)
  // The statement runs one row ahead of the buffer; this is how `fetch` can tell whether more rows
  // follow without a further call.
  bool pending = false;  // a stepped row waits to be copied
  bool started = false;  // stepped since the last reset
  std::string table;     // set when the rows can be changed
  std::vector<Column> cols;
  std::vector<Value> rowids;                    // of the buffered rows
  std::vector<std::vector<std::string>> blobs;  // per buffered row, per BLOB column
  int cap = 0;
  int desc = 0, block = 0;  // area offsets
  int nblobs = 0;
  std::vector<Column> params;  // the parameter descriptor (one row)
  int pdesc = 0;
  bool insert_only = false;  // a prepared insert: its rows come from the insert buffer
  // They come first in the bound list; `fetch` appends the values of the parameter descriptor
  // behind them.
  std::vector<Value> fixed;  // parameters the server binds itself
};

// An embedded quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string quote_id(const std::string& id) {
  std::string q = "\"";
  for (char c : id) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
int align8(int v) { return (v + 7) & ~7; }

// "yyyy-mm-dd..." as yyyymmdd (a leading "-" for years before 0); false
// when it is no date.
bool date_number(const char* t, double& v) {
  // "2024-03-15 10:30" gives 20240315: three digit groups are read and whatever follows a space or
  // T is ignored. `v` is written only on success.
  if (!t) return false;
  const bool neg = *t == '-';
  if (neg) ++t;
  long part[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    int digits = 0;
    while (*t >= '0' && *t <= '9' && digits < 9) part[k] = part[k] * 10 + (*t++ - '0'), ++digits;
    // Reading stops after nine digits, which keeps a group within a 32-bit long. A longer group
    // then fails at the separator or end test, where another digit stands.
    if (digits == 0) return false;
    if (k < 2 && *t++ != '-') return false;
  }
  if (*t && *t != ' ' && *t != 'T') return false;
  if (part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > 31) return false;
  v = (neg ? -1.0 : 1.0) * (part[0] * 10000.0 + part[1] * 100 + part[2]);
  return true;
}

// Seventeen significant digits are enough for the text to read back as the same double.
std::string fmt_double(double d) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", d);
  return b;
}

// The reverse of `date_number`: 20240315 splits into 2024, 202403 % 100 = 3 and 15, giving
// "2024-03-15". The sign is taken from `v`, so the digits are split from a positive number.
std::string date_text(double v) {
  const long n = std::lround(std::fabs(v));
  char b[32];
  std::snprintf(b, sizeof b, "%s%04ld-%02ld-%02ld", v < 0 ? "-" : "", n / 10000, n / 100 % 100, n % 100);
  return b;
}

}  // namespace

// Does the work behind `Results`. `engine` is borrowed, not owned, and stays null until
// `set_engine`.
struct Results::Impl {
  unsigned char* seg;
  Engine* engine = nullptr;
  // Called before rows are changed; a result other than 0 stops the change and its message goes
  // into the reply.
  std::function<int(std::string&)> begin;
  std::array<Result, csa::kAreas> areas{};
  std::string private_dir;

  // The server's own directory goes with its files, while files written under a caller's locator
  // stay where they are. `remove_all` gets an error code so that a failed removal does not throw
  // out of the destructor.
  ~Impl() {
    for (int i = 0; i < csa::kAreas; ++i) drop(i);
    if (!private_dir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(private_dir, ec);
    }
  }

  // The slot is emptied, not removed, so a `Result&` held by a caller still refers to the slot but
  // finds nothing in it. For a `PgQuery` this closes the cursor and deallocates the prepared
  // statement.
  void drop(int a) { areas[static_cast<std::size_t>(a)] = Result{}; }

  int area_off(int a) const { return csa::area(a); }

  // The directory for BLOB files without a locator, made on first need.
  const std::string& server_dir() {
    if (private_dir.empty()) {
      // `mkdtemp` overwrites the X's in this array, so it has to be writable. On failure
      // `private_dir` stays empty, `write_blob` reports it, and the next call tries again.
      char t[] = "/tmp/dbserver-XXXXXX";
      if (::mkdtemp(t)) private_dir = t;  // mode 0700
    }
    return private_dir;
  }

  // Takes over a prepared select: decides whether its rows can be changed, starts it if no
  // parameters are awaited, describes its columns and lays out the area. The failures below drop
  // the area, so no half-built result is left behind.
  Reply open(int a, std::unique_ptr<Query> st, const std::string& sql, bool read_only,
             const std::vector<std::string>& params, std::vector<Value> fixed) {
    drop(a);
    Result& r = areas[static_cast<std::size_t>(a)];
    r.fixed = std::move(fixed);
    // A select from one table keeps each row's identity: it is run again with
    // the row id as its first column.
    std::string table;
    const int n = st->columns();
    // Stays true only if the columns all come from the same table; an expression, or a column
    // without an origin, turns it off.
    bool one = n > 0 && !read_only;
    for (int i = 0; i < n && one; ++i) {
      const ColumnInfo ci = st->column(i);
      if (ci.table.empty() || ci.origin.empty()) one = false;
      else if (table.empty()) table = ci.table;
      else if (table != ci.table) one = false;
    }
    // A match anywhere in the text counts, even inside a name. The cost is only that the cursor
    // can be read but not changed.
    const std::string low = lower(sql);
    // Grouped and combined rows have no single row behind them; joins are
    // refused by the row id (ambiguous) below.
    for (const char* w : {" group ", "distinct", "union", "except", "intersect"})
      if (low.find(w) != std::string::npos) one = false;
    // Leading white space is skipped so that the row id can be put right after the keyword.
    std::size_t k = 0;
    while (k < sql.size() && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
    if (one && low.compare(k, 6, "select") == 0 && k + 6 < sql.size() &&
        std::isspace(static_cast<unsigned char>(sql[k + 6]))) {
      // "select name from t" becomes "select ctid, name from t" on PostgreSQL. The rest of the
      // text is untouched, so the caller's columns keep their order, one place further on.
      const std::string again = sql.substr(0, k + 6) + " " + engine->row_id() + "," + sql.substr(k + 6);
      // A failed second prepare is no error: the message is thrown away, the first statement stays
      // in use, and `r.table` stays empty, which marks the rows as unchangeable.
      std::string ignored;
      std::unique_ptr<Query> s2 = engine->query(again, static_cast<int>(params.size()), ignored);
      // One extra column must have appeared. Outside PostgreSQL the row id must also be reported
      // as belonging to the same table.
      if (s2 && s2->columns() == n + 1 && (engine->dialect() == Dialect::Postgres || s2->column(0).table == table)) {
        // This destroys the statement first prepared. `n` still counts the caller's columns, which
        // is why the loop further down reads column `i + r.first`.
        st = std::move(s2);
        r.first = 1;
        r.table = table;
      }
    }
    r.st = std::move(st);
    // With parameters the rows wait for the first fetch, which binds them.
    if (params.empty()) {
      // Running the statement here lets `open` itself report an execution error. The first row is
      // stepped to but not copied; `pending` hands it to the first `fetch`.
      std::string err;
      if (!r.st->start(r.fixed, err)) {
        drop(a);
        return {-1, err};
      }
      const int rc = r.st->step(err);
      if (rc < 0) {
        drop(a);
        return {-1, err};
      }
      r.pending = rc == 1;
      r.started = true;
    }
    for (int i = 0; i < n; ++i) {
      const ColumnInfo ci = r.st->column(i + r.first);
      Column c;
      c.name = ci.name;
      // Only the descriptor's name is cut. `origin` keeps its full length, because the UPDATE and
      // INSERT texts are built from it.
      if (c.name.size() > 31) c.name.resize(31);
      c.origin = ci.origin;
      c.code = ci.code;
      c.width = ci.width;
      // A varchar(20000) has width 20001 and is refused here.
      if (c.elem() > kMaxWidth) {
        Reply e{-1, "Column " + c.name + " is too wide for a cursor"};
        drop(a);
        return e;
      }
      if (std::string why; !c.described(why)) {
        drop(a);
        return {-1, why};
      }
      c.nullable = !ci.notnull;
      if (c.blob()) ++r.nblobs;
      r.cols.push_back(c);
    }
    // A parameter takes the type of the result column it is named after.
    for (const std::string& p : params) {
      // Without a matching column the parameter stays a varchar of `kTextWidth`. The first match
      // wins, by result name or by table column, ignoring case.
      Column c;
      c.name = p.substr(0, 31);
      for (const Column& rc : r.cols)
        if (lower(rc.name) == lower(p) || (!rc.origin.empty() && lower(rc.origin) == lower(p))) {
          // A parameter matching a BLOB column is taken as text, so its value is bound as it
          // stands and not read as the name of a file.
          c.code = rc.blob() ? kVarchar : rc.code;
          c.width = rc.blob() ? kTextWidth : rc.width;
          break;
        }
      r.params.push_back(c);
    }
    return layout(a);
  }

  // A prepared insert with one parameter per column: its insert descriptor
  // takes the types of the table's columns named by the parameters.
  Reply prepare_insert(int a, std::unique_ptr<Query> st, const std::string& table,
                       const std::vector<std::string>& params) {
    // Unlike `open`, nothing is run here. The statement waits for `insert_rows`, which starts it
    // once per buffered row.
    drop(a);
    Result& r = areas[static_cast<std::size_t>(a)];
    r.st = std::move(st);
    r.insert_only = true;
    r.table = table;
    for (const std::string& p : params) {
      Column c;
      c.name = p.substr(0, 31);
      c.origin = p;
      ColumnInfo ci;
      // When the table has no such column, the type stays the default varchar.
      if (engine->table_column(table, p, ci)) c.code = ci.code, c.width = ci.width;
      // Nullable even where the table's column is not: each value gets an indicator, and refusing
      // a null is left to the database.
      c.nullable = true;
      if (c.elem() > kMaxWidth) {
        drop(a);
        return {-1, "Column " + c.name + " is too wide for a cursor"};
      }
      if (std::string why; !c.described(why)) {
        drop(a);
        return {-1, why};
      }
      if (c.blob()) ++r.nblobs;
      r.cols.push_back(c);
    }
    return layout(a);
  }

  // Places the descriptor, the BLOB block and the arrays after the text.
  Reply layout(int a) {
    Result& r = areas[static_cast<std::size_t>(a)];
    const int base = area_off(a);
    const int n = static_cast<int>(r.cols.size());
    // The text already in the area stays in place; the descriptor starts at the next multiple of 8
    // after its terminating zero.
    const int text = static_cast<int>(csa::get_text(seg, base + csa::kAreaText, csa::kAreaTextSize).size());
    int off = align8(csa::kAreaText + text + 1);
    r.desc = off;
    off = align8(off + column_entry(n));
    const int np = static_cast<int>(r.params.size());
    if (np > 0) {
      r.pdesc = off;
      off = align8(off + column_entry(np));
      // Parameters have one row, so each takes a single value and a 2-byte indicator.
      for (Column& c : r.params) {
        c.values = off;
        off = align8(off + c.elem());
        c.indicators = off;
        off = align8(off + 2);
      }
    }
    r.block = off;
    off = align8(off + blob_entry(r.nblobs) + csa::kBlobDirSize);
    int row = 0;
    // A row costs its values plus a 2-byte indicator per column.
    for (const Column& c : r.cols) row += c.elem() + 2;
    // Each column has two arrays and each array may need up to 7 bytes of padding, so 16 bytes per
    // column are set aside. An integer and a text of width 21 make 6 + 23 = 29 bytes a row; with a
    // room of 1000 that gives 34 rows.
    const int room = csa::kAreaSize - off - 8 * 2 * n;
    int cap = row > 0 ? room / row : 0;
    if (r.nblobs > 0) cap = std::min(cap, 1);  // BLOB values are held in memory
    // Row numbers and counts are kept in the area as signed 16-bit values.
    cap = std::min(cap, 32767);
    // Also reached by a statement without columns, whose row size of 0 gives a capacity of 0.
    if (cap < 1) {
      drop(a);
      return {-1, "A row of this statement is too wide for a cursor"};
    }
    r.cap = cap;
    // The layout goes by column: `cap` values, then `cap` indicators, then the next column. Row k
    // of a column lies at `values + elem() * k`.
    for (Column& c : r.cols) {
      c.values = off;
      off = align8(off + c.elem() * cap);
      c.indicators = off;
      off = align8(off + 2 * cap);
    }
    // Clears what an earlier statement left and zeroes the BLOB states and locators. It must
    // precede the writes below, and it starts at the descriptor so that the statement text
    // survives.
    std::memset(seg + base + r.desc, 0, static_cast<std::size_t>(off - r.desc));
    auto entries = [&](int at, const std::vector<Column>& cols, int rows) {
      const int k = static_cast<int>(cols.size());
      csa::put16(seg, base + at + csa::kDescEntryCount, static_cast<std::int16_t>(k));
      csa::put16(seg, base + at + csa::kDescStatementColumns, static_cast<std::int16_t>(k));
      for (int i = 0; i < k; ++i) {
        const Column& c = cols[static_cast<std::size_t>(i)];
        const int e = base + at + column_entry(i);
        csa::put_text(seg, e + csa::kColName, csa::kColNameSize, c.name);
        // A negative code marks a column that may be null; such a column also gets an indicator
        // offset, where others get 0.
        csa::put16(seg, e + csa::kColCode, static_cast<std::int16_t>(c.nullable ? -c.code : c.code));
        csa::put16(seg, e + csa::kColWidth, static_cast<std::int16_t>(c.width));
        // Descriptor offsets count from the start of the segment, hence the added `base`.
        csa::put32(seg, e + csa::kColValues, base + c.values);
        csa::put32(seg, e + csa::kColIndicators, c.nullable ? base + c.indicators : 0);
        // Values start out as null, so a parameter the caller never fills in is bound as null.
        for (int row2 = 0; row2 < rows; ++row2) csa::put16(seg, base + c.indicators + 2 * row2, -1);
      }
    };
    entries(r.desc, r.cols, cap);
    if (np > 0) entries(r.pdesc, r.params, 1);
    csa::put16(seg, base + r.block + csa::kBlobCount, static_cast<std::int16_t>(r.nblobs));
    // Each BLOB entry records which column it belongs to; entries are numbered by BLOB columns
    // alone.
    for (int i = 0, b = 0; i < n; ++i)
      if (r.cols[static_cast<std::size_t>(i)].blob())
        csa::put16(seg, base + r.block + blob_entry(b++) + csa::kBlobColumn, static_cast<std::int16_t>(i));
    csa::put32(seg, base + csa::kAreaKind,
               r.insert_only ? csa::kKindParamInsert
               : np > 0      ? csa::kKindParamQuery
                             : csa::kKindQuery);
    csa::put32(seg, base + csa::kAreaUpdatable, r.table.empty() || r.insert_only ? 0 : 1);
    csa::put32(seg, base + csa::kAreaParamDesc, np > 0 ? base + r.pdesc : 0);
    // A query uses the same descriptor for results and inserts, so a row to insert is taken from
    // the fetch buffer. A prepared insert has no result descriptor.
    csa::put32(seg, base + csa::kAreaResultDesc, r.insert_only ? 0 : base + r.desc);
    csa::put32(seg, base + csa::kAreaInsertDesc, base + r.desc);
    csa::put32(seg, base + csa::kAreaBlobBlock, base + r.block);
    csa::put16(seg, base + csa::kAreaCurrentRow, 0);
    csa::put16(seg, base + csa::kAreaRowCount, 0);
    csa::put16(seg, base + csa::kAreaInsertFirst, 0);
    csa::put16(seg, base + csa::kAreaInsertCount, 0);
    csa::put16(seg, base + csa::kAreaInsertBlock, static_cast<std::int16_t>(r.insert_only ? cap : 1));
    r.rowids.assign(static_cast<std::size_t>(cap), Value{});
    r.blobs.assign(static_cast<std::size_t>(cap), std::vector<std::string>(static_cast<std::size_t>(r.nblobs)));
    return {};
  }

  // Column i of a buffered row.
  unsigned char* elem(int a, const Column& c, int row) { return seg + area_off(a) + c.values + c.elem() * row; }
  // Without an indicator nothing is recorded; the value then stays as the zeros `copy_row` wrote
  // beforehand.
  void set_null(int a, const Column& c, int row, bool null) {
    if (c.nullable) csa::put16(seg, area_off(a) + c.indicators + 2 * row, static_cast<std::int16_t>(null ? -1 : 0));
  }
  bool is_null(int a, const Column& c, int row) {
    return c.nullable && csa::get16(seg, area_off(a) + c.indicators + 2 * row) < 0;
  }

  // The locator of BLOB entry b: directory, base name, extension.
  bool locator(int a, const Result& r, int b, std::string& dir, std::string& name, std::string& ext) {
    // Each of the three parts must end in a newline: "/data\npic\njpg\n" gives /data, pic and jpg.
    // If the third newline is missing the locator does not count, and `write_blob` uses the
    // server's own directory.
    const std::string loc =
        csa::get_text(seg, area_off(a) + r.block + blob_entry(b) + csa::kBlobLocator, kLocatorSize + 1);
    // A search that fails passes npos on to the next one, so testing `z` covers all three.
    const std::size_t x = loc.find('\n'), y = x == std::string::npos ? x : loc.find('\n', x + 1),
                      z = y == std::string::npos ? y : loc.find('\n', y + 1);
    if (z == std::string::npos) return false;
    dir = loc.substr(0, x);
    name = loc.substr(x + 1, y - x - 1);
    ext = loc.substr(y + 1, z - y - 1);
    if (dir.empty()) dir = ".";
    return true;
  }

  // Writes a BLOB value into a new numbered file; its name, or empty.
  std::string write_blob(int a, const Result& r, int b, const Column& c, const std::string& bytes, std::string& err) {
    std::string dir, name, ext;
    // Without a locator the file is named after the column, as in photo0.byb, in the private
    // directory.
    if (!locator(a, r, b, dir, name, ext)) {
      dir = server_dir();
      name = lower(c.name);
      ext = c.code == kTextblob ? "txb" : "byb";
      if (dir.empty()) {
        err = "Cannot make a directory for BLOB files";
        return {};
      }
    }
    if (name.empty()) name = "blob";
    // Numbers are tried from 0 upwards, so the first files are pic0.jpg and pic1.jpg.
    for (int i = 0; i < 100000; ++i) {
      const std::string path = dir + "/" + name + std::to_string(i) + (ext.empty() ? "" : "." + ext);
      // The name must fit the column before any file is made.
      if (static_cast<int>(path.size()) >= c.width) {
        err = "The BLOB file name of column " + c.name + " is too long";
        return {};
      }
      // O_EXCL tests for the name and creates the file in one step, so an existing file is never
      // overwritten. Only EEXIST moves on to the next number; other errors end the search.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        err = "Cannot create the BLOB file " + path + " of column " + c.name;
        return {};
      }
      // `write` may take fewer bytes than offered, so it is repeated from where it stopped.
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
      }
      ::close(fd);
      // An incomplete file is removed, so a returned path names a file that received the whole
      // value.
      if (done != bytes.size()) {
        ::unlink(path.c_str());
        err = "Cannot write the BLOB file " + path;
        return {};
      }
      return path;
    }
    err = "No free BLOB file name for column " + c.name;
    return {};
  }

  // Copies the stepped row into buffer row `row`.
  Reply copy_row(int a, Result& r, int row) {
    Query& st = *r.st;
    // Kept so that `change` can find this row in the table later.
    if (r.first) r.rowids[static_cast<std::size_t>(row)] = st.cell(0);
    int b = 0;
    for (const Column& c : r.cols) {
      // The index comes from the element's address, so the loop must bind `c` by reference; a copy
      // would give a meaningless number.
      const int si = static_cast<int>(&c - r.cols.data()) + r.first;
      unsigned char* e = elem(a, c, row);
      // Texts rely on this for their terminating zero, since only their own bytes are copied in
      // below.
      std::memset(e, 0, static_cast<std::size_t>(c.elem()));
      const Value v = st.cell(si);
      const bool null = v.kind == Value::Null;
      set_null(a, c, row, null);
      if (c.blob()) {
        // The bytes wait in memory and the element stays empty until `load_blobs` puts a file name
        // there.
        std::string& keep = r.blobs[static_cast<std::size_t>(row)][static_cast<std::size_t>(b++)];
        keep = null ? std::string() : v.s;
        continue;
      }
      if (null) continue;
      // The value as a number; a text is read as one only where it is used.
      const auto number = [&v] {
        return v.kind == Value::Int      ? static_cast<double>(v.i)
               : v.kind == Value::Double ? v.d
                                         : std::strtod(v.s.c_str(), nullptr);
      };
      // Tested before the other kinds: a date arriving as text must be parsed, as `strtod` would
      // stop at the first hyphen and keep just the year.
      if (c.code == kDate) {
        double d = 0;
        if (v.kind == Value::Text) {
          if (!date_number(v.s.c_str(), d)) return {-1, "Column " + c.name + " holds a value that is not a date"};
        } else {
          d = number();
        }
        std::memcpy(e, &d, 8);
      } else if (held_as_double(c.code)) {
        const double num = number();
        std::memcpy(e, &num, 8);
      } else if (held_as_int32(c.code)) {
        // Texts "t" and "f" count as 1 and 0; a floating value loses its fraction, so 2.9 becomes
        // 2.
        const std::int64_t i = v.kind == Value::Int    ? v.i
                               : v.kind == Value::Text ? (v.s == "t"   ? 1
                                                          : v.s == "f" ? 0
                                                                       : std::strtoll(v.s.c_str(), nullptr, 10))
                                                       : int_of(number());
        // Checked in 64 bits before narrowing: 3000000000 is refused instead of wrapping to a
        // negative number.
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
          return {-1, "Value too large for column " + c.name};
        const std::int32_t w = static_cast<std::int32_t>(i);
        std::memcpy(e, &w, 4);
      } else {
        // Texts and bytes go in as they are, numbers as their text.
        std::string formatted;
        if (v.kind == Value::Int) formatted = std::to_string(v.i);
        else if (v.kind == Value::Double) formatted = fmt_double(v.d);
        const std::string& t = v.kind == Value::Int || v.kind == Value::Double ? formatted : v.s;
        // The last byte is kept for the terminating zero, so width 11 takes at most 10 bytes. A
        // longer value is an error and is not cut.
        if (static_cast<int>(t.size()) >= c.width) return {-1, "Value too long for column " + c.name};
        if (!t.empty()) std::memcpy(e, t.data(), t.size());
      }
    }
    return {};
  }

  // BLOB files of buffered row `row` (entries holding the caller's file keep it).
  Reply load_blobs(int a, Result& r, int row) {
    int b = 0;
    for (const Column& c : r.cols) {
      if (!c.blob()) continue;
      // Counted before the tests that skip a column, so that the number stays in step with the
      // BLOB entries and with `r.blobs`.
      const int bi = b++;
      if (csa::get16(seg, area_off(a) + r.block + blob_entry(bi) + csa::kBlobState) == csa::kBlobCallersFile) continue;
      if (is_null(a, c, row)) continue;
      std::string err;
      const std::string path =
          write_blob(a, r, bi, c, r.blobs[static_cast<std::size_t>(row)][static_cast<std::size_t>(bi)], err);
      if (path.empty()) return {-1, err};
      csa::put_text(seg, static_cast<int>(elem(a, c, row) - seg), c.width, path);
    }
    if (!private_dir.empty())
      csa::put_text(seg, area_off(a) + r.block + blob_entry(r.nblobs), csa::kBlobDirSize, private_dir);
    return {};
  }

  // Fills the buffer from row 0 with up to `cap` rows. With a capacity of 100, a result of 250
  // rows comes as 100, 100 and 50, the last with `kNoMoreRows`.
  Reply fetch(int a) {
    Result& r = areas[static_cast<std::size_t>(a)];
    if (!r.st) return {-1, "No open result on this cursor"};
    const int base = area_off(a);
    if (r.insert_only) return {-1, "No rows to fetch from an insert statement"};
    std::string err;
    // Option -1 runs the statement again from its first row. The same happens on the first fetch
    // of a statement with parameters and after `close`, as both leave `started` false.
    if (csa::get32(seg, base + csa::kAreaFetchOption) == -1 || !r.started) {
      std::vector<Value> params = r.fixed;
      if (!r.params.empty()) {
        std::vector<int> all(r.params.size());
        for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
        // Appends to `params`, behind the server's fixed values.
        const Reply e = row_values(a, r, r.params, 0, all, params);
        if (e.status != 0) return e;
      }
      if (!r.st->start(params, err)) return {-1, err};
      const int rc = r.st->step(err);
      if (rc < 0) return {-1, err};
      r.pending = rc == 1;
      r.started = true;
    }
    // When set, the BLOB files are written while fetching; otherwise the bytes stay in memory
    // until `blobload` asks for them.
    const bool caller = csa::get16(seg, base + r.block + csa::kBlobCaller) == 1;
    int rows = 0;
    // Cleared first and set again only at the end, so a fetch that fails midway shows no rows.
    csa::put16(seg, base + csa::kAreaRowCount, 0);
    csa::put16(seg, base + csa::kAreaCurrentRow, 0);
    while (rows < r.cap && r.pending) {
      Reply e = copy_row(a, r, rows);
      if (e.status == 0 && caller) e = load_blobs(a, r, rows);
      if (e.status != 0) return e;
      ++rows;
      // Steps on even after the last row that fits, so a result of exactly `cap` rows already
      // reports `kNoMoreRows`.
      const int rc = r.st->step(err);
      if (rc < 0) return {-1, err};
      r.pending = rc == 1;
    }
    csa::put16(seg, base + csa::kAreaRowCount, static_cast<std::int16_t>(rows));
    return {r.pending ? csa::kMoreRows : csa::kNoMoreRows, ""};
  }

  // The rows [first, first + count) named at two area offsets.
  bool rows_named(int a, const Result& r, int first_off, int count_off, int& first, int& count) {
    const int base = area_off(a);
    first = csa::get16(seg, base + first_off);
    count = csa::get16(seg, base + count_off);
    // With a capacity of 50, first 48 and count 3 reach 51 and are refused. Both come from 16-bit
    // fields, so the sum cannot overflow.
    return first >= 0 && count >= 0 && first + count <= r.cap;
  }

  // The values of columns `which` of `cols` at buffer row `row`. BLOB
  // values of a prepared insert and of parameters are read from the files
  // named, as are those the caller put.
  Reply row_values(int a, Result& r, const std::vector<Column>& cols, int row, const std::vector<int>& which,
                   std::vector<Value>& out) {
    // Told by address: `r.blobs` holds bytes only for the fetched rows of `r.cols`, so parameters
    // and prepared inserts have nothing kept in memory.
    const bool files = &cols != &r.cols || r.insert_only;
    int b = -1;
    for (int i : which) {
      const Column& c = cols[static_cast<std::size_t>(i)];
      const unsigned char* e = elem(a, c, row);
      if (c.blob()) {
        b = 0;
        // Counted afresh because `which` may leave columns out: with id, photo and note, the last
        // two BLOBs, note is entry 1.
        for (int j = 0; j < i; ++j) b += cols[static_cast<std::size_t>(j)].blob() ? 1 : 0;
      }
      Value v;
      if (is_null(a, c, row)) {
        out.push_back(v);
        continue;
      }
      // Bound as text such as "2024-03-15", not as the number 20240315.
      if (c.code == kDate) {
        double d;
        std::memcpy(&d, e, 8);
        v.kind = Value::Text;
        v.s = date_text(d);
      } else if (held_as_double(c.code)) {
        v.kind = Value::Double;
        std::memcpy(&v.d, e, 8);
      } else if (held_as_int32(c.code)) {
        std::int32_t i32;
        std::memcpy(&i32, e, 4);
        v.kind = Value::Int;
        v.i = i32;
      } else if (c.blob()) {
        const std::string name = csa::get_text(seg, static_cast<int>(e - seg), c.width);
        const bool put =
            files || csa::get16(seg, area_off(a) + r.block + blob_entry(b) + csa::kBlobState) == csa::kBlobCallersFile;
        if (put) {
          // A put's file is read now.
          std::ifstream in(name, std::ios::binary);
          if (!in) return {-1, "Cannot read the BLOB file " + name + " of column " + c.name};
          v.s.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
          // The value was not replaced, so the bytes `copy_row` kept are written back and no file
          // is needed.
          v.s = r.blobs[static_cast<std::size_t>(row)][static_cast<std::size_t>(b)];
        }
        v.kind = c.code == kTextblob ? Value::Text : Value::Blob;
      } else {
        v.kind = Value::Text;
        v.s = csa::get_text(seg, static_cast<int>(e - seg), c.width);
      }
      out.push_back(std::move(v));
    }
    return {};
  }

  // The rows [first, first + count) of the insert buffer, through the
  // prepared insert.
  Reply insert_rows(int a, Result& r) {
    int first = 0, count = 0;
    if (!rows_named(a, r, csa::kAreaInsertFirst, csa::kAreaInsertCount, first, count))
      return {-1, "Rows outside the insert buffer"};
    std::string err;
    // Comes before the question whether a transaction is open, so that one opened by `begin` is
    // seen and no second is started.
    if (begin(err) != 0) return {-1, err};
    // A block is one unit: under autocommit its rows are committed together.
    const bool own = !engine->in_transaction();
    if (own && engine->run("BEGIN", {}, err) != 0) return {-1, err};
    std::vector<int> all(r.cols.size());
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
    Reply out;
    for (int row = first; row < first + count && out.status == 0; ++row) {
      std::vector<Value> values;
      out = row_values(a, r, r.cols, row, all, values);
      // Both calls can report the failure: `PgQuery` runs an insert in `start`, and its `step`
      // then returns 0.
      if (out.status == 0 && (!r.st->start(values, err) || r.st->step(err) < 0)) out = {-1, err};
    }
    // Ends the statement before the transaction is committed or rolled back.
    r.st->stop();
    if (own) {
      std::string ignored;
      // After a failed row the COMMIT is not tried and the row's own message is kept; a failed
      // COMMIT is rolled back too and becomes the reply.
      if (out.status != 0 || engine->run("COMMIT", {}, err) != 0) {
        engine->run("ROLLBACK", {}, ignored);
        if (out.status == 0) out = {-1, err};
      }
    }
    return out;
  }

  // An update, insert or delete of the rows the area names.
  Reply change(int a, csa::Request kind) {
    // Builds one statement text for the request and runs it once for each named row, with that
    // row's values.
    Result& r = areas[static_cast<std::size_t>(a)];
    if (!r.st) return {-1, "No open result on this cursor"};
    if (r.insert_only) {
      if (kind == csa::kInsert) return insert_rows(a, r);
      return {-1, "The rows of this cursor cannot be changed"};
    }
    if (r.table.empty()) return {-1, "The rows of this cursor cannot be changed"};
    int first = 0, count = 0;
    const int fo = kind == csa::kUpdate   ? csa::kAreaUpdateFirst
                   : kind == csa::kInsert ? csa::kAreaInsertFirst
                                          : csa::kAreaDeleteFirst;
    const int co = kind == csa::kUpdate   ? csa::kAreaUpdateCount
                   : kind == csa::kInsert ? csa::kAreaInsertCount
                                          : csa::kAreaDeleteCount;
    if (!rows_named(a, r, fo, co, first, count)) return {-1, "Rows outside the fetch buffer"};
    std::vector<int> which;
    // The assignments and the bound values both follow this list, so their order must stay the
    // same.
    for (int i = 0; i < static_cast<int>(r.cols.size()); ++i)
      if (!r.cols[static_cast<std::size_t>(i)].origin.empty()) which.push_back(i);
    std::string sql;
    const int nw = static_cast<int>(which.size());
    // For columns a and b of t on PostgreSQL: UPDATE "t" SET "a"=$1,"b"=$2 WHERE ctid=$3::tid.
    if (kind == csa::kUpdate) {
      sql = "UPDATE " + quote_id(r.table) + " SET ";
      for (int k = 0; k < nw; ++k)
        sql += (k ? "," : "") + quote_id(r.cols[static_cast<std::size_t>(which[static_cast<std::size_t>(k)])].origin) +
               "=" + engine->placeholder(k + 1);
      sql += " WHERE " + engine->row_match(nw + 1);
    } else if (kind == csa::kInsert) {
      sql = "INSERT INTO " + quote_id(r.table) + " (";
      for (int k = 0; k < nw; ++k)
        sql += (k ? "," : "") + quote_id(r.cols[static_cast<std::size_t>(which[static_cast<std::size_t>(k)])].origin);
      sql += ") VALUES (";
      for (int k = 0; k < nw; ++k) sql += (k ? "," : "") + engine->placeholder(k + 1);
      sql += ")";
    } else {
      sql = "DELETE FROM " + quote_id(r.table) + " WHERE " + engine->row_match(1);
      // A delete binds the row id alone, which is therefore parameter 1.
      which.clear();
    }
    std::string err;
    if (begin(err) != 0) return {-1, err};
    for (int row = first; row < first + count; ++row) {
      std::vector<Value> values;
      Reply e = row_values(a, r, r.cols, row, which, values);
      if (e.status != 0) return e;
      // Goes last, to match placeholder `nw + 1` of the update.
      if (kind != csa::kInsert) values.push_back(r.rowids[static_cast<std::size_t>(row)]);
      Value inserted;
      if (engine->run(sql, values, err, nullptr, kind == csa::kInsert ? &inserted : nullptr) != 0) return {-1, err};
      // The buffer row now stands for the new table row, so a later update or delete of it finds
      // that row.
      if (kind == csa::kInsert) r.rowids[static_cast<std::size_t>(row)] = inserted;
    }
    // A put's file has been read; the entries go back to the server's files.
    for (int b = 0; b < r.nblobs; ++b) csa::put16(seg, area_off(a) + r.block + blob_entry(b) + csa::kBlobState, 0);
    return {};
  }

  // Writes the BLOB files of the row the area marks as current. A row outside the fetched ones, as
  // after an empty fetch, gives `kNoMoreRows`, not an error.
  Reply blobload(int a) {
    Result& r = areas[static_cast<std::size_t>(a)];
    if (!r.st) return {-1, "No open result on this cursor"};
    const int row = csa::get16(seg, area_off(a) + csa::kAreaCurrentRow);
    const int rows = csa::get16(seg, area_off(a) + csa::kAreaRowCount);
    if (row < 0 || row >= rows) return {csa::kNoMoreRows, ""};
    return load_blobs(a, r, row);
  }
};

Results::Results(unsigned char* seg, std::function<int(std::string&)> begin) : impl_(std::make_unique<Impl>()) {
  impl_->seg = seg;
  impl_->begin = std::move(begin);
}
// Defined here because destroying the `unique_ptr` needs the complete `Impl`.
Results::~Results() = default;

void Results::set_engine(Engine* engine) { impl_->engine = engine; }
Reply Results::open(int area, std::unique_ptr<Query> st, const std::string& sql, bool read_only,
                    const std::vector<std::string>& params, std::vector<Value> fixed) {
  return impl_->open(area, std::move(st), sql, read_only, params, std::move(fixed));
}
Reply Results::prepare_insert(int area, std::unique_ptr<Query> st, const std::string& table,
                              const std::vector<std::string>& params) {
  return impl_->prepare_insert(area, std::move(st), table, params);
}
Reply Results::fetch(int area) { return impl_->fetch(area); }
Reply Results::update(int area) { return impl_->change(area, csa::kUpdate); }
Reply Results::insert(int area) { return impl_->change(area, csa::kInsert); }
Reply Results::remove(int area) { return impl_->change(area, csa::kDelete); }
Reply Results::blobload(int area) { return impl_->blobload(area); }
// Ends the run but keeps the statement, its columns and the layout, so a later `fetch` starts it
// again from the first row.
Reply Results::close(int area) {
  Result& r = impl_->areas[static_cast<std::size_t>(area)];
  if (r.st) {
    r.st->stop();
    r.started = false;
    r.pending = false;
  }
  return {};
}
// Counts results that are running; a closed one, one still waiting for its parameters and a
// prepared insert do not count.
int Results::open_count() const {
  int n = 0;
  for (const Result& r : impl_->areas) n += r.st && r.started && !r.insert_only ? 1 : 0;
  return n;
}
void Results::drop(int area) { impl_->drop(area); }
void Results::drop_all() {
  for (int i = 0; i < csa::kAreas; ++i) impl_->drop(i);
}
// Removes only what has been started. Prepared inserts and queries not yet run hold no rows and
// stay usable.
void Results::drop_cursors() {
  for (int i = 0; i < csa::kAreas; ++i)
    if (impl_->areas[static_cast<std::size_t>(i)].started && !impl_->areas[static_cast<std::size_t>(i)].insert_only)
      impl_->drop(i);
}

}  // namespace dbsrv
