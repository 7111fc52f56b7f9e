// Cursors: the program-side record of each table channel, the rules of which
// operation is allowed in which state, write-back of pending changes, the
// BLOB files of the current row and the cursor slots.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbms_area.hpp"
#include "dbms_segment.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_cursors.hpp"
#include "voklib/dbms_statements.hpp"
#include "db_reports.hpp"

namespace vok {
namespace {

// The result columns of a cursor as read from its descriptor, kept until the
// next statement runs on the channel.
struct ColumnCache {
  bool filled = false;
  // Descriptor pointer the columns were read from. When the area holds a different one,
  // area_result_column reads them again.
  unsigned pointer = 0;
  std::vector<AreaColumn> cols;
};

// The values of the buffer slot that a blank row for an insert overwrote:
// the slot keeps the identity of the stored row it held until the insert is
// sent (the server then gives it the inserted row's), so they go back when
// the pending insert is dropped or refused, and a later update of that slot
// never writes the blank or refused values over the stored row.
struct SavedRow {
  bool held = false;
  int row = -1;
  // Elements of the row in column order without separators. A column whose element can't be
  // located adds no bytes, so restore_row must skip the same columns to stay in step.
  std::vector<unsigned char> bytes;
  // One entry per column, even for those without bytes, so its size is also the column count at
  // the time of saving.
  std::vector<char> nulls;
};

// State kept per channel in parallel arrays, indexed by the cursor number. This is the program's
// side; row position, counts and descriptors live in the shared area and are read from there each
// time.
struct Cursors {
  std::array<DbmsCursor, csa::kAreas> cur{};
  std::array<int, csa::kAreas> blob_cleanup{};
  std::array<ColumnCache, csa::kAreas> cache{};
  std::array<SavedRow, csa::kAreas> saved{};
};

Cursors& K() {
  static Cursors k;
  return k;
}

bool in_range(int c) { return c >= 0 && c < csa::kAreas; }
// Does no range check: callers test in_range or cur_valid first.
DbmsCursor& R(int c) { return K().cur[static_cast<std::size_t>(c)]; }

int area_off(int c) { return csa::area(c); }
int get16a(int c, int off) { return csa::get16(csa_view(), area_off(c) + off); }
void put16a(int c, int off, int v) { csa::put16(csa_view(), area_off(c) + off, static_cast<std::int16_t>(v)); }
int current_row(int c) { return get16a(c, csa::kAreaCurrentRow); }
int rows_in_buffer(int c) { return get16a(c, csa::kAreaRowCount); }

int server_of(int c) { return csa::get32(csa_view(), area_off(c) + csa::kAreaServer); }

// A pointer field of the area as a segment offset of `length` bytes, or -1.
long pointer_at(int c, int field, long length) {
  // The stored pointer belongs to the server's address space, so csa_server_offset has to turn it
  // into an offset in the segment mapped here. It must not be dereferenced directly.
  const unsigned p = static_cast<unsigned>(csa::get32(csa_view(), area_off(c) + field));
  if (p == 0) return -1;
  return csa_server_offset(server_of(c), p, length);
}

// Sets a range of exactly one row for the tch_ call that follows. It has to run right before that
// call, with the row number still current.
void set_row(int c, int field_first, int field_count, int first) {
  put16a(c, field_first, first);
  put16a(c, field_count, 1);
}

// Blob block fields.
int blob_field(int c, int off) {
  // Without a block the field reads as 0, so both flags below look unset for a cursor that has no
  // BLOB columns.
  const long b = area_blob_block(c);
  return b < 0 ? 0 : csa::get16(csa_view(), static_cast<int>(b + off));
}
void set_blob_field(int c, int off, int v) {
  const long b = area_blob_block(c);
  if (b >= 0) csa::put16(csa_view(), static_cast<int>(b + off), static_cast<std::int16_t>(v));
}
// When not 0, cur_blobload and cur_blobclean leave the files alone. dbi_opensqlC sets it for
// statements with BLOB columns.
int caller_flag(int c) { return blob_field(c, 2); }
// State of the current row's files: 0 for not loaded, 1 after cur_blobload, 2 after cur_blobput
// stored a name. A nonzero value keeps a load from running again.
int rowfiles_flag(int c) { return blob_field(c, 4); }

std::string text_at(long off, int width) { return csa::get_text(csa_view(), static_cast<int>(off), width); }

// The directory of a path as resolved on disk, or empty.
std::string real_dir(const std::string& path, bool is_dir) {
  std::string d = path;
  if (!is_dir) {
    const std::size_t s = d.rfind('/');
    // "/tmp/a" gives "/tmp", "/a" gives "/", and a bare "a" gives the current directory.
    d = s == std::string::npos ? "." : (s == 0 ? "/" : d.substr(0, s));
  }
  if (d.empty()) d = ".";
  char buf[PATH_MAX];
  // Links and ".." are resolved here, so that two spellings of one directory compare equal in
  // removable. A directory that does not exist gives an empty result, which callers treat as no
  // match.
  if (!::realpath(d.c_str(), buf)) return {};
  return buf;
}

// A temporary BLOB file is removed only inside the directory of its entry's
// locator or the server's own directory, by its name as given (no
// environment references are expanded).
bool removable(int c, long block, int entry, const std::string& file) {
  const std::string dir = real_dir(file, false);
  if (dir.empty()) return false;
  // The locator starts 4 bytes into the entry and its directory ends at the first newline. An
  // empty directory stands for the current one; without a newline this test is skipped.
  const std::string loc = text_at(block + 6 + kBlobEntrySize * entry + 4, kLocatorSize + 1);
  const std::size_t nl = loc.find('\n');
  if (nl != std::string::npos) {
    const std::string ld = real_dir(loc.substr(0, nl).empty() ? "." : loc.substr(0, nl), true);
    if (!ld.empty() && ld == dir) return true;
  }
  const int n = csa::get16(csa_view(), static_cast<int>(block));
  // The server's directory is a 256-byte text right after the last entry, so its place depends on
  // the entry count. If it would reach past the end of the channel's area, the file is kept.
  const long after = block + 6 + static_cast<long>(kBlobEntrySize) * n;
  if (after + 256 > csa::area(c) + csa::kAreaSize) return false;
  const std::string sd = text_at(after, 256);
  return !sd.empty() && real_dir(sd, true) == dir;
}

CsaReply invalid() { return csa_reply(-1, "Scan cursor is no longer valid."); }

SavedRow& saved_row(int c) { return K().saved[static_cast<std::size_t>(c)]; }

// Copies the current slot's elements and null marks. It must run before the slot is blanked, and
// restore_row walks the columns in the same order.
void save_row(int c) {
  SavedRow& s = saved_row(c);
  s = SavedRow{};
  const int n = area_columns(c, false);
  const unsigned char* v = csa_view();
  for (int i = 0; i < n; ++i) {
    AreaColumn col;
    const long e = area_column(c, i, col) ? area_elem(c, col) : -1;
    if (e >= 0) s.bytes.insert(s.bytes.end(), v + e, v + e + col.elem);
    s.nulls.push_back(e >= 0 && area_null(c, col) ? 1 : 0);
  }
  s.row = current_row(c);
  s.held = true;
}

// Puts back the slot's stored values, when the cursor still stands on it;
// after an insert that was sent they are only forgotten.
void restore_row(int c, bool sent = false) {
  SavedRow& s = saved_row(c);
  if (!s.held) return;
  // Cleared first, so the copy is used at most once, whichever way the function returns.
  s.held = false;
  if (sent) return;
  // The saved bytes belong to one slot. If the cursor has moved, writing them would damage another
  // row, so they are dropped.
  if (!cur_valid(c) || current_row(c) != s.row) return;
  const int n = area_columns(c, false);
  if (static_cast<std::size_t>(n) != s.nulls.size()) return;
  unsigned char* v = csa_view();
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    AreaColumn col;
    const long e = area_column(c, i, col) ? area_elem(c, col) : -1;
    if (e < 0) continue;
    // Stops if the elements are now wider than those saved, rather than reading past the copy.
    if (at + static_cast<std::size_t>(col.elem) > s.bytes.size()) return;
    std::memcpy(v + e, s.bytes.data() + at, static_cast<std::size_t>(col.elem));
    at += static_cast<std::size_t>(col.elem);
    area_set_null(c, col, s.nulls[static_cast<std::size_t>(i)] != 0);
  }
}

int desc_field(Desc d) {
  return d == Desc::Result ? csa::kAreaResultDesc : d == Desc::Insert ? csa::kAreaInsertDesc : csa::kAreaParamDesc;
}

// Writes back a pending update or insert, as rewind and close do.
void write_back(int c, bool reset_on_failure) {
  // On success state and modified stay as they were, so the callers set them afterwards. Failures
  // are only reported, since rewind and close go on regardless.
  DbmsCursor& k = R(c);
  if (k.state == kCurInserting) {
    if (k.modified) {
      set_row(c, csa::kAreaInsertFirst, csa::kAreaInsertCount, current_row(c));
      const CsaReply r = tch_insert(c);
      // The reply decides the slot's fate: a sent insert keeps its new values there, a refused one
      // gives way to the stored row's.
      restore_row(c, r.status >= 0);
      if (r.status < 0) {
        if (reset_on_failure) k.state = kCurPositioned, k.modified = 0;
        dbrep::nonftl("Pending Insert unsuccessful");
        dbrep::notice(r.text);
      }
    } else {
      // An insert whose row was never modified is not sent at all; the slot just gets its old
      // values back.
      restore_row(c);
      dbrep::nonftl("Warning: An Insert must be followed by a modification of data");
    }
  } else if (k.modified && (k.state == kCurPositioned || k.state == kCurDeleted)) {
    set_row(c, csa::kAreaUpdateFirst, csa::kAreaUpdateCount, current_row(c));
    const CsaReply r = tch_update(c);
    if (r.status < 0) {
      if (reset_on_failure) k.state = kCurPositioned, k.modified = 0;
      dbrep::nonftl("Pending Update unsuccessful");
      dbrep::notice(r.text);
    }
  }
}

CsaReply update_current(int c) {
  // Leaves the modified flag alone. Callers clear it after success and failure alike, so a refused
  // update is not sent a second time.
  set_row(c, csa::kAreaUpdateFirst, csa::kAreaUpdateCount, current_row(c));
  return tch_update(c);
}

}  // namespace

// Column descriptors ------------------------------------------------------

int area_columns(int c, bool statement, Desc d) {
  // The descriptor holds two counts: the columns of the statement and the entries present. Loops
  // over entries use the second. A missing descriptor or a negative count gives 0.
  if (!in_range(c) || !csa_view()) return 0;
  const long off = pointer_at(c, desc_field(d), 8);
  if (off < 0) return 0;
  const int n =
      csa::get16(csa_view(), static_cast<int>(off + (statement ? csa::kDescStatementColumns : csa::kDescEntryCount)));
  return n < 0 ? 0 : n;
}

namespace {

bool read_column(int c, int column, AreaColumn& out, Desc d);

}  // namespace

void area_forget(int c) {
  // Needed when a new statement may place its descriptor at the same address, because comparing
  // pointers would not notice the change.
  if (in_range(c)) K().cache[static_cast<std::size_t>(c)] = ColumnCache{};
}

// The returned pointer goes into the cache and dies when the cache is refilled or forgotten, so
// don't keep it across a new statement. area_column hands out a copy instead.
const AreaColumn* area_result_column(int c, int column) {
  if (!in_range(c) || !csa_view()) return nullptr;
  ColumnCache& cc = K().cache[static_cast<std::size_t>(c)];
  const unsigned p = static_cast<unsigned>(csa::get32(csa_view(), area_off(c) + csa::kAreaResultDesc));
  if (!cc.filled || cc.pointer != p) {
    cc = ColumnCache{};
    const int n = area_columns(c, false);
    for (int i = 0; i < n; ++i) {
      AreaColumn a;
      // The first unreadable column ends the list. The cache still counts as filled, so later
      // columns stay missing until the pointer changes or area_forget runs.
      if (!read_column(c, i, a, Desc::Result)) break;
      cc.cols.push_back(std::move(a));
    }
    cc.pointer = p;
    cc.filled = true;
  }
  if (column < 0 || column >= static_cast<int>(cc.cols.size())) return nullptr;
  return &cc.cols[static_cast<std::size_t>(column)];
}

bool area_column(int c, int column, AreaColumn& out, Desc d) {
  if (!in_range(c) || !csa_view()) return false;
  // The cache covers result columns only; insert and parameter descriptors are read afresh on each
  // call.
  if (d != Desc::Result) return read_column(c, column, out, d);
  const AreaColumn* a = area_result_column(c, column);
  if (!a) return false;
  out = *a;
  return true;
}

namespace {

bool read_column(int c, int column, AreaColumn& out, Desc d) {
  const long off = pointer_at(c, desc_field(d), 8);
  if (off < 0) return false;
  const int n = csa::get16(csa_view(), static_cast<int>(off));
  if (column < 0 || column >= n) return false;
  const long e = off + csa::kDescEntries + static_cast<long>(kColEntrySize) * column;
  // The entry must lie wholly inside the segment before its fields are read.
  if (e + kColEntrySize > csa::kSegmentSize) return false;
  unsigned char* v = csa_view();
  out.entry = e;
  out.name = csa::get_text(v, static_cast<int>(e + csa::kColName), csa::kColNameSize);
  // The sign carries nullability: a stored -7 means code 7 and nullable, 7 the same type without
  // nulls.
  const int code = csa::get16(v, static_cast<int>(e + csa::kColCode));
  out.code = code < 0 ? -code : code;
  out.nullable = code < 0;
  // Read as a signed 16-bit number. For codes 2 to 4 a stored -32254 becomes 33282 below, that is
  // 130 * 256 + 2: precision 130, scale 2.
  out.width = csa::get16(v, static_cast<int>(e + csa::kColWidth));
  // Precision * 256 + scale of MONEY, DECIMAL and ZONED: precisions from
  // 128 up fill the sign bit.
  if (out.code >= 2 && out.code <= 4) out.width &= 0xFFFF;
  // Size of one row's element, and so the step between rows in the value array: 8 bytes for codes
  // 2 to 6, 4 for codes 7, 8 and 17, otherwise the column's width.
  out.elem = out.code >= 2 && out.code <= 6 ? 8 : (out.code == 7 || out.code == 8 || out.code == 17) ? 4 : out.width;
  if (out.elem < 0) out.elem = 0;
  const unsigned vp = static_cast<unsigned>(csa::get32(v, static_cast<int>(e + csa::kColValues)));
  // Translated for the length of the first element only; area_elem checks the offsets of later
  // rows against the segment.
  out.values = vp ? csa_server_offset(server_of(c), vp, out.elem) : -1;
  const unsigned ip = static_cast<unsigned>(csa::get32(v, static_cast<int>(e + csa::kColIndicators)));
  // Left at -1 for columns that can't be null, which makes area_null answer false and
  // area_set_null do nothing.
  out.indicators = out.nullable && ip ? csa_server_offset(server_of(c), ip, 2) : -1;
  return true;
}

}  // namespace

long area_blob_block(int c) {
  if (!in_range(c) || !csa_view()) return -1;
  // The block starts with 6 bytes, the entry count at 0 and the two flags at 2 and 4; the entries
  // follow from offset 6.
  return pointer_at(c, csa::kAreaBlobBlock, 6);
}

long area_elem(int c, const AreaColumn& col, int row) {
  if (col.values < 0) return -1;
  // A negative row asks for the current one. Values are stored column by column, so with 8-byte
  // elements row 3 lies 24 bytes after the column's start.
  if (row < 0) row = current_row(c);
  if (row < 0) return -1;
  const long off = col.values + static_cast<long>(col.elem) * row;
  if (off + col.elem > csa::kSegmentSize) return -1;
  return off;
}

bool area_null(int c, const AreaColumn& col, int row) {
  if (!col.nullable || col.indicators < 0) return false;
  if (row < 0) row = current_row(c);
  const long off = col.indicators + 2L * row;
  if (row < 0 || off + 2 > csa::kSegmentSize) return false;
  // Indicators are 16-bit numbers, one per row, and a negative one marks a null.
  return csa::get16(csa_view(), static_cast<int>(off)) < 0;
}

void area_set_null(int c, const AreaColumn& col, bool null, int row) {
  // For a column that can't be null the request is ignored without notice, so its value stands as
  // written.
  if (!col.nullable || col.indicators < 0) return;
  if (row < 0) row = current_row(c);
  const long off = col.indicators + 2L * row;
  if (row < 0 || off + 2 > csa::kSegmentSize) return;
  csa::put16(csa_view(), static_cast<int>(off), static_cast<std::int16_t>(null ? -1 : 0));
}

bool cur_column(int c, int column, DbmsColumn& out) {
  AreaColumn a;
  if (!area_column(c, column, a)) return false;
  out.name = a.name;
  out.code = a.code;
  out.width = a.width;
  out.nullable = a.nullable;
  return true;
}

int cur_column_count(int c) { return area_columns(c, true); }

bool cur_isnull(int c, int column) {
  AreaColumn a;
  // False also when the column does not exist, so this can't be used to test for one.
  return area_column(c, column, a) && area_null(c, a);
}

// Checks ------------------------------------------------------------------

const DbmsCursor& cur_record(int c) { return R(in_range(c) ? c : 0); }

// Valid means that the shared area is active and the record here is not closed. The check has a
// side effect: when either fails, the record is marked closed, which brings it into line with an
// area that ended elsewhere.
int cur_valid(int c) {
  if (!in_range(c) || !csa_view()) return 0;
  if (csa::get32(csa_view(), area_off(c) + csa::kAreaState) == csa::kActive && R(c).state != kCurClosed) return 1;
  R(c).state = kCurClosed;
  return 0;
}

int cur_updatable(int c) { return cur_valid(c) && csa::get32(csa_view(), area_off(c) + csa::kAreaUpdatable) == 1; }

int cur_hasrow(int c) {
  if (!cur_valid(c)) return 0;
  // A row being inserted counts although the server has not stored it yet. Otherwise the current
  // row must lie inside the buffer: with 5 rows buffered, 4 is a row and 5 is not.
  return R(c).state == kCurInserting || (rows_in_buffer(c) > 0 && current_row(c) < rows_in_buffer(c));
}

// At the end of the set a pending insert still offers its own row.
int cur_rowavail(int c) { return cur_valid(c) && !(R(c).fetch_status == kFetchEnded && R(c).state != kCurInserting); }

// Tells whether there is a result set to close: in state kCurOpen nothing has been fetched, so
// there is none.
int cur_active(int c) {
  if (!in_range(c)) return 0;
  const int s = R(c).state;
  return s != kCurOpen && s != kCurClosed && cur_valid(c);
}

void cur_markmod(int c) {
  if (cur_valid(c)) R(c).modified = 1;
}
void cur_markscan(int c) {
  if (cur_valid(c)) R(c).scan = 1;
}

// Open, fetch, change, close ------------------------------------------------

CsaReply cur_open(const char* database, std::string_view statement) {
  // Longer names are cut to 31 characters. The buffer is zeroed and copied whole into the record
  // below, so it must not be shorter than the record's field.
  char name[32] = {};
  std::snprintf(name, sizeof name, "%s", database ? database : "");
  const int ch = CsaFindServer(name);
  if (ch < 0) return csa_reply(-1, "No such database name");
  CsaReply t = tch_allocate();
  if (t.status < 0) return t;
  // A successful allocation returns the channel number as its status, and that number becomes the
  // cursor.
  const int c = t.status;
  K().blob_cleanup[static_cast<std::size_t>(c)] = 0;
  CsaReply r = tch_execute(ch, c, statement);
  if (r.status < 0) {
    // The channel goes back before returning, or each failed statement would use one up. Status -3
    // tells a refused statement from the -1 of an unknown database.
    tch_release(c);
    r.status = -3;
    return r;
  }
  DbmsCursor& k = R(c);
  // The record is set only once the statement has run; a channel used before would otherwise show
  // its last cursor's state.
  k.state = kCurOpen;
  k.scan = 0;
  k.modified = 0;
  k.fetch_status = kFetchNone;
  saved_row(c) = SavedRow{};
  std::memcpy(k.database, name, sizeof k.database);
  return csa_reply(c);
}

CsaReply cur_fetch(int c) {
  if (!cur_valid(c)) return invalid();
  // Works in fixed order: settle the pending change of the current row, clean up its BLOB files,
  // then move. The first two depend on the current row number and must come before it changes.
  DbmsCursor& k = R(c);
  if (k.state == kCurPositioned && k.modified) {
    // A refused update stops the fetch on the same row and its change is given up, so calling
    // again moves on. A refused insert below is only reported.
    const CsaReply r = update_current(c);
    if (r.status < 0) {
      k.state = kCurPositioned;
      k.modified = 0;
      dbrep::nonftl("Update unsuccessful - fetch aborted");
      return r;
    }
  } else if (k.state == kCurDeleted) {
    // Puts the cursor past the end when the last row is deleted. With 5 rows and current row 4 in
    // the last block: 5 here, 6 after the step below, then back to 5, so cur_hasrow is false.
    // Without this it would return to 4, the deleted row.
    if ((k.fetch_status == kFetchLastBlock || k.fetch_status == kFetchEnded) && current_row(c) >= rows_in_buffer(c) - 1)
      put16a(c, csa::kAreaCurrentRow, current_row(c) + 1);
  } else if (k.state == kCurInserting) {
    if (k.modified) {
      set_row(c, csa::kAreaInsertFirst, csa::kAreaInsertCount, current_row(c));
      const CsaReply r = tch_insert(c);
      restore_row(c, r.status >= 0);
      if (r.status < 0) {
        k.state = kCurPositioned;
        k.modified = 0;
        dbrep::nonftl("Insert unsuccessful");
        dbrep::notice(r.text);
      }
    } else {
      restore_row(c);
      k.state = kCurPositioned;
      k.modified = 0;
      dbrep::nonftl("Warning: An Insert must be followed by a modification of data");
    }
  }
  // The file names are read from the current row's values, so this can't wait until the row number
  // has moved.
  cur_blobclean(c);
  k.state = kCurPositioned;
  k.modified = 0;
  if (k.fetch_status == kFetchEnded) {
    dbrep::nonftl("End of Selected set reached");
    return csa_reply(csa::kNoMoreRows, "End of Selected set reached");
  }
  put16a(c, csa::kAreaCurrentRow, current_row(c) + 1);
  // The next row is already buffered and no server call is needed. After an open or rewind the
  // buffer's contents don't count yet, hence the test for kFetchNone.
  if (current_row(c) < rows_in_buffer(c) && k.fetch_status != kFetchNone) return csa_reply(0);
  if (k.fetch_status == kFetchLastBlock) {
    // Takes the step back, so the cursor stays on the last row and its values can still be read or
    // changed.
    put16a(c, csa::kAreaCurrentRow, current_row(c) - 1);
    k.fetch_status = kFetchEnded;
    return csa_reply(csa::kNoMoreRows, "End of Selected set reached");
  }
  CsaReply r = tch_fetch(c, k.fetch_status == kFetchNone ? -1 : 0);
  if (r.status == csa::kNoMoreRows) {
    // The server may report the end together with a last block of rows. These are handed out
    // first; the end is reported when they run out.
    if (rows_in_buffer(c) > 0) {
      k.fetch_status = kFetchLastBlock;
      return csa_reply(0);
    }
    k.fetch_status = kFetchEnded;
    return csa_reply(csa::kNoMoreRows, r.text);
  }
  if (r.status == csa::kMoreRows) {
    k.fetch_status = kFetchMoreBlocks;
    return csa_reply(0);
  }
  // Another status is an error. The set counts as ended, so later fetches don't call the server
  // until a rewind or refetch.
  k.fetch_status = kFetchEnded;
  return r;
}

CsaReply cur_refetch(int c) {
  // Forgets the buffered rows and a reached end, so the next fetch goes to the server as the first
  // one after an open does.
  if (in_range(c)) R(c).fetch_status = kFetchNone;
  return cur_fetch(c);
}

CsaReply cur_delete(int c) {
  if (!cur_valid(c)) return invalid();
  if (!cur_updatable(c)) return csa_reply(-1, "Scan cursor is Read Only.  Delete not permitted.");
  DbmsCursor& k = R(c);
  if (k.state == kCurInserting) {
    dbrep::notice("An Insert followed by a Delete is a Nil Operation");
    // Nothing was sent for this row, so dropping the insert means putting the slot's stored values
    // back and moving on.
    restore_row(c);
    k.state = kCurPositioned;
    k.modified = 0;
    return cur_fetch(c);
  }
  if (k.modified) dbrep::notice("Warning: Modified data will not be updated");
  k.state = kCurPositioned;
  k.modified = 0;
  if (!cur_hasrow(c)) return csa_reply(-1, "Current row is undefined.  No delete possible.");
  // Must come before the delete, while the row's values still name its files.
  cur_blobclean(c);
  set_row(c, csa::kAreaDeleteFirst, csa::kAreaDeleteCount, current_row(c));
  const CsaReply r = tch_delete(c);
  if (r.status < 0) {
    dbrep::nonftl("No delete of the current row occured");
    return r;
  }
  // Tells cur_fetch that the row under the cursor is gone. The reply returned is that of the
  // fetch, so an error there can follow a delete that succeeded.
  k.state = kCurDeleted;
  return cur_fetch(c);
}

CsaReply cur_blankrow(int c) {
  if (!cur_valid(c)) return invalid();
  DbmsCursor& k = R(c);
  // Before the first fetch nothing is blanked or saved, and the caller still gets success.
  if (k.state == kCurOpen) return csa_reply(0);
  if (k.state == kCurPositioned && k.modified) dbrep::notice("Warning: Modifications to current row discarded.");
  if (k.state == kCurInserting && k.modified) dbrep::notice("Warning: Modifications to inserted row discarded.");
  if (!cur_active(c)) return csa_reply(-1, "Cursor is not open");
  cur_blobclean(c);
  // If a copy is already held, the slot contains blank or edited values, and saving again would
  // lose the stored row's.
  if (!saved_row(c).held) save_row(c);
  const int n = area_columns(c, false);
  unsigned char* v = csa_view();
  for (int i = 0; i < n; ++i) {
    AreaColumn col;
    if (!area_column(c, i, col)) continue;
    const long e = area_elem(c, col);
    if (e < 0) continue;
    if (col.code == 1) {
      std::memset(v + e, 0, 8);
    } else if (col.code >= 2 && col.code <= 6) {
      const double z = 0;
      std::memcpy(v + e, &z, 8);
    } else if (col.code == 7 || col.code == 8 || col.code == 17) {
      const std::int32_t z = 0;
      std::memcpy(v + e, &z, 4);
    } else if (col.code == 11 || col.code < 1 || col.code > 17) {
      dbrep::notice("Bad data type");
    } else if (col.elem >= 2) {
      // A single space and its terminator, so the column reads as blank text. Elements shorter
      // than 2 bytes are left as they are.
      v[e] = ' ';
      v[e + 1] = '\0';
    }
    // Nullable columns become null; the others keep the zero or blank written above as their
    // value.
    area_set_null(c, col, true);
  }
  k.state = kCurPositioned;
  k.modified = 0;
  return csa_reply(0);
}

CsaReply cur_insert(int c) {
  if (!cur_valid(c)) return invalid();
  if (!cur_updatable(c)) return csa_reply(-1, "Scan cursor is Read Only.  Insert not permitted.");
  DbmsCursor& k = R(c);
  if (k.state != kCurInserting && k.modified) {
    // A changed row has to be sent before its slot is reused for the blank one. If that fails the
    // insert is given up, and the change with it.
    const CsaReply r = update_current(c);
    k.state = kCurPositioned;
    k.modified = 0;
    if (r.status < 0) {
      dbrep::notice("Update unsuccessful - insert aborted");
      return r;
    }
  } else if (k.state == kCurInserting && !k.modified) {
    dbrep::nonftl("Warning: An Insert must be followed by a modification of data");
    // The state remains kCurInserting, so the blank row is still there to be filled.
    return csa_reply(-1, "Warning: An Insert must be followed by a modification of data");
  } else if (k.state == kCurInserting) {
    set_row(c, csa::kAreaInsertFirst, csa::kAreaInsertCount, current_row(c));
    const CsaReply r = tch_insert(c);
    // Ends the hold on the old copy either way, so that cur_blankrow below saves the slot afresh.
    // A refused insert does not stop the new one.
    restore_row(c, r.status >= 0);
    if (r.status < 0) {
      dbrep::nonftl("Pending Insertion failed");
      dbrep::notice(r.text);
    }
    k.state = kCurPositioned;
    k.modified = 0;
  }
  const CsaReply b = cur_blankrow(c);
  if (b.status < 0) {
    k.state = kCurPositioned;
    k.modified = 0;
    dbrep::nonftl("Error occured getting blank row.");
    cur_fetch(c);
    return csa_reply(-1, "Error occured getting blank row.");
  }
  // Set last, because cur_blankrow leaves the state at kCurPositioned. The row is sent later, by a
  // fetch, another insert, a rewind or a close, and only if it was modified by then.
  k.state = kCurInserting;
  k.modified = 0;
  return csa_reply(0);
}

CsaReply cur_flush(int c) {
  if (!cur_valid(c)) return invalid();
  if (!cur_updatable(c)) return csa_reply(0);
  DbmsCursor& k = R(c);
  // A pending insert is not flushed: it stays pending and the reply is success.
  if (k.state == kCurInserting) return csa_reply(0);
  if (k.modified) {
    const CsaReply r = update_current(c);
    if (r.status < 0) {
      k.state = kCurPositioned;
      k.modified = 0;
      dbrep::notice("Update unsuccessful - insert aborted");
      return r;
    }
  }
  k.state = kCurPositioned;
  k.modified = 0;
  return csa_reply(0);
}

CsaReply cur_rewind(int c) {
  if (!cur_valid(c)) return invalid();
  DbmsCursor& k = R(c);
  if (k.state != kCurOpen) {
    // Failed changes need no reset here, as state and flag are overwritten below.
    write_back(c, false);
    // Closes the result set but keeps the channel and its statement, so the next fetch starts
    // again from the first row.
    if (cur_active(c)) tch_close(c);
  }
  k.state = kCurOpen;
  k.modified = 0;
  k.fetch_status = kFetchNone;
  return csa_reply(0);
}

CsaReply cur_close(int c) {
  // Closing a cursor twice, or one that was never opened, is no error.
  if (!cur_valid(c)) return csa_reply(0);
  DbmsCursor& k = R(c);
  if (k.state != kCurOpen) write_back(c, true);
  if (cur_active(c)) tch_close(c);
  // Needs the area's descriptors and values, so it must run before the channel is released.
  cur_blobclean(c);
  tch_release(c);
  K().blob_cleanup[static_cast<std::size_t>(c)] = 0;
  k.state = kCurClosed;
  k.modified = 0;
  return csa_reply(0);
}

// Values --------------------------------------------------------------------

void cur_getval(double& number, int c, int column, int& status, char* text) {
  status = 0;
  // The caller's buffer must hold at least 1024 bytes, the limit used for text below. Numeric and
  // null columns leave the single space; text columns leave number untouched.
  std::strcpy(text, " ");
  // Cursors answered by the row cache skip the check, since their rows don't depend on the fetch
  // status.
  if (!rel_cached(c) && !cur_rowavail(c)) {
    number = 0;
    return;
  }
  AreaColumn col;
  if (!area_column(c, column, col)) {
    dbrep::nonftl("Unknown data type");
    status = -1;
    return;
  }
  const bool blob = col.code == 12 || col.code == 13;
  if (area_null(c, col)) {
    if (blob && caller_flag(c) == 0 && rowfiles_flag(c) == 0) cur_blobload(c);
    number = 0;
    return;
  }
  const long e = area_elem(c, col);
  if (e < 0) {
    status = -1;
    return;
  }
  unsigned char* v = csa_view();
  if (col.code >= 1 && col.code <= 6) {
    std::memcpy(&number, v + e, 8);
  } else if (col.code == 7 || col.code == 8 || col.code == 17) {
    std::int32_t i;
    std::memcpy(&i, v + e, 4);
    number = i;
  } else if (col.code == 9 || col.code == 10 || (col.code >= 14 && col.code <= 16)) {
    std::snprintf(text, 1024, "%s", csa::get_text(v, static_cast<int>(e), col.width).c_str());
  } else if (blob) {
    // Files are loaded when a BLOB column is first read, not at fetch time. The flag then keeps
    // further reads of the same row from loading again. The text returned is the file's name.
    if (caller_flag(c) == 0 && rowfiles_flag(c) == 0) {
      const CsaReply r = cur_blobload(c);
      if (r.status < 0) {
        dbrep::nonftl(r.text);
        status = -1;
        return;
      }
    }
    std::snprintf(text, 1024, "%s", csa::get_text(v, static_cast<int>(e), col.width).c_str());
  } else {
    dbrep::nonftl("Unknown data type");
    status = -1;
  }
}

CsaReply cur_blobload(int c) {
  if (!in_range(c)) return invalid();
  // Set even if nothing is loaded below, since cur_blobclean ignores a channel until it is.
  K().blob_cleanup[static_cast<std::size_t>(c)] = 1;
  // A row being inserted has no stored BLOBs to load, and files already present or left to the
  // caller must not be overwritten.
  if (!cur_valid(c) || R(c).state == kCurInserting || caller_flag(c) != 0 || rowfiles_flag(c) != 0) return csa_reply(0);
  CsaReply r = tch_blobload(c);
  if (r.status == 0 || r.status == csa::kNoMoreRows) {
    set_blob_field(c, 4, 1);
    return csa_reply(0);
  }
  return r;
}

void cur_blobclean(int c) {
  if (!in_range(c) || !K().blob_cleanup[static_cast<std::size_t>(c)] || !csa_view() || caller_flag(c) != 0) return;
  const long block = area_blob_block(c);
  if (block < 0) return;
  if (rowfiles_flag(c)) {
    const int n = csa::get16(csa_view(), static_cast<int>(block));
    for (int i = 0; i < n; ++i) {
      const long ent = block + 6 + static_cast<long>(kBlobEntrySize) * i;
      if (ent + kBlobEntrySize > csa::kSegmentSize) break;
      // Skips entries that cur_blobput marked: their files were supplied by the program and are
      // not temporary.
      if (csa::get16(csa_view(), static_cast<int>(ent + 2)) != 0) continue;
      AreaColumn col;
      if (!area_column(c, csa::get16(csa_view(), static_cast<int>(ent)), col) || area_null(c, col)) continue;
      const long e = area_elem(c, col);
      if (e < 0) continue;
      const std::string file = text_at(e, col.width);
      struct stat st {};
      // Only a regular file in one of the two permitted directories is deleted, as the name comes
      // from shared memory.
      if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && removable(c, block, i, file))
        std::remove(file.c_str());
    }
  }
  // Back to not loaded, so the next row's files are fetched when they are first read.
  set_blob_field(c, 4, 0);
}

CsaReply cur_blobput(int c, int column, int row, const char* file) {
  // Loads the row's files first. A load after the put would find the flag set and leave the other
  // BLOB columns without their files.
  if (rowfiles_flag(c) == 0) cur_blobload(c);
  if (!file) return csa_reply(-1, "Invalid blob data pointer.");
  const long block = area_blob_block(c);
  if (block < 0) return csa_reply(0);
  const int n = csa::get16(csa_view(), static_cast<int>(block));
  for (int i = 0; i < n; ++i) {
    const long ent = block + 6 + static_cast<long>(kBlobEntrySize) * i;
    if (ent + kBlobEntrySize > csa::kSegmentSize) break;
    if (csa::get16(csa_view(), static_cast<int>(ent)) != column) continue;
    AreaColumn col;
    if (!area_column(c, column, col)) return csa_reply(0);
    const long e = area_elem(c, col, row);
    if (e < 0) return csa_reply(-1, "Invalid blob data pointer.");
    const std::string old = text_at(e, col.width);
    // The replaced file is deleted only if it was a temporary one and is not the file being put;
    // otherwise the new value would name a file just removed.
    if (csa::get16(csa_view(), static_cast<int>(ent + 2)) == 0 && !old.empty() && old != file) {
      struct stat st {};
      if (::stat(old.c_str(), &st) == 0 && S_ISREG(st.st_mode) && removable(c, block, i, old)) std::remove(old.c_str());
    }
    csa::put_text(csa_view(), static_cast<int>(e), col.width, file);
    area_set_null(c, col, false, row);
    // Any nonzero flag blocks a later load, which would write over the name just stored.
    set_blob_field(c, 4, 2);
    // Marks the file as the program's own, so neither a second put nor cur_blobclean removes it.
    csa::put16(csa_view(), static_cast<int>(ent + 2), 2);
    return csa_reply(0);
  }
  // A column without an entry in the block is not stored, yet the reply is success.
  return csa_reply(0);
}

// Slots ---------------------------------------------------------------------

void dbi_nextrowC(const int& cursor, int& status) {
  const CsaReply r = cur_fetch(cursor);
  status = r.status;
  if (r.status < 0 && r.text[0]) dbrep::notice(r.text);
}

void dbi_closeC(const int& cursor) { cur_close(cursor); }

int dbi_fetchC(const int& cursor, int& status) {
  const CsaReply r = cur_fetch(cursor);
  status = r.status;
  if (r.status < 0 && r.text[0]) dbrep::nonftl(r.text);
  return status;
}

void dbi_flushC(const int& cursor, int& status) {
  const CsaReply r = cur_flush(cursor);
  status = 0;
  // Errors are folded to -1; the server's own status is seen only in the message.
  if (r.status < 0) {
    if (r.text[0]) dbrep::nonftl(r.text);
    status = -1;
  }
}

void dbi_deleteC(const int& cursor, int& status) {
  const CsaReply r = cur_delete(cursor);
  status = 0;
  if (r.status < 0) {
    if (r.text[0]) dbrep::nonftl(r.text);
    status = -1;
  }
}

void dbi_putvalC(const double& number, const int& c, const int& column, int& status, vm::CFStr text) {
  // Assume failure: the early returns below leave this value, and 0 is set only once the value is
  // stored.
  status = -1;
  // The rows of a cursor that the keyed row cache answers are its own: a
  // put needs no current row there and is never written back.
  const bool cached = rel_cached(c) != 0;
  if (!cur_valid(c) || (!cached && !cur_hasrow(c))) return;
  AreaColumn col;
  if (!area_column(c, column, col) || col.code == 11 || col.code < 1 || col.code > 17) {
    dbrep::nonftl("Unknown data type");
    return;
  }
  const long e = area_elem(c, col);
  if (e < 0) return;
  unsigned char* v = csa_view();
  // Tested before the null mark is cleared, so a refused value leaves the column as it was.
  // Fractions are cut toward zero, which is why -2147483648.5 still passes and is stored as
  // -2147483648.
  if (col.code == 7 || col.code == 8 || col.code == 17) {
    // A value outside the 32-bit range is refused rather than wrapped.
    if (!std::isfinite(number) || number <= -2147483649.0 || number >= 2147483648.0) {
      dbrep::nonftl("Value out of range for an integer column");
      return;
    }
  }
  area_set_null(c, col, false);
  if (col.code >= 1 && col.code <= 6) {
    std::memcpy(v + e, &number, 8);
  } else if (col.code == 7 || col.code == 8 || col.code == 17) {
    const std::int32_t i = static_cast<std::int32_t>(number);
    std::memcpy(v + e, &i, 4);
  } else {
    std::string t = text.str();
    if (col.width <= 0) return;
    // The width includes the terminator: a column of width 10 keeps at most 9 characters, and
    // longer text is cut without notice.
    if (static_cast<int>(t.size()) >= col.width) t.resize(static_cast<std::size_t>(col.width - 1));
    // For BLOB columns the text is a file name, so it goes through cur_blobput, which also deals
    // with the file it replaces.
    if (col.code == 12 || col.code == 13) {
      const CsaReply r = cur_blobput(c, column, current_row(c), t.c_str());
      if (r.status < 0) {
        dbrep::nonftl(r.text);
        return;
      }
    } else {
      csa::put_text(v, static_cast<int>(e), col.width, t);
    }
  }
  // This flag is what makes a later fetch, flush, rewind or close send the row.
  if (!cached) R(c).modified = 1;
  status = 0;
}

void dbi_fetchfirstC(double& number, const int& cursor, int& status, vm::FStr text) {
  number = 0;
  const CsaReply r = cur_fetch(cursor);
  if (r.status < 0) {
    if (r.text[0]) dbrep::nonftl(r.text);
    status = r.status;
    return;
  }
  if (r.status == csa::kNoMoreRows) {
    status = csa::kNoMoreRows;
    return;
  }
  // Set before the value is read: a null or unreadable first column still counts as success, with
  // number 0 and text unchanged.
  status = 0;
  AreaColumn col;
  if (!area_column(cursor, 0, col)) return;
  if (area_null(cursor, col)) return;
  const long e = area_elem(cursor, col);
  if (e < 0) return;
  unsigned char* v = csa_view();
  if (col.code >= 1 && col.code <= 6) {
    std::memcpy(&number, v + e, 8);
  } else if (col.code == 7 || col.code == 8 || col.code == 17) {
    std::int32_t i;
    std::memcpy(&i, v + e, 4);
    number = i;
  } else if (col.code == 9 || col.code == 10) {
    text.assign(csa::get_text(v, static_cast<int>(e), col.width));
  } else {
    dbrep::notice("Unknown data type");
  }
}

void dbi_selectC(int& cursor, vm::CFStr database, vm::CFStr table, vm::CFStr columns, const int&, vm::CFStr where,
                 int& status) {
  // The names (the tables may be a list of them) are checked or quoted; the
  // where clause is a condition by design.
  const std::string sql =
      "select " + sql_ident_list(columns.str()) + " from " + sql_ident_list(table.str()) + " where " + where.str();
  const CsaReply r = cur_open(database.str().c_str(), sql);
  if (r.status < 0) {
    dbrep::nonftl(r.text);
    cursor = -1;
    status = -1;
    return;
  }
  cursor = r.status;
  status = 0;
}

void dbi_opensqlC(int& cursor, vm::CFStr database, vm::CFStr statement, int& count, int& status) {
  std::string_view s = statement.trimmed();
  // Longer statements are cut at 4098 characters without notice, before the server sees them.
  if (s.size() > 4098) s = s.substr(0, 4098);
  const CsaReply r = cur_open(database.str().c_str(), s);
  if (r.status < 0) {
    dbrep::notice(r.text);
    // Keeps the reply's status, so -3 for a refused statement can be told from -1. The caller's
    // cursor and count are not changed.
    status = r.status;
    return;
  }
  cursor = r.status;
  count = area_columns(cursor, true);
  for (int i = 0; i < count; ++i) {
    AreaColumn col;
    // Hands the BLOB files to the caller: with this flag set, this code neither loads nor removes
    // them when rows are read or left.
    if (area_column(cursor, i, col) && (col.code == 12 || col.code == 13)) set_blob_field(cursor, 2, 1);
  }
  status = 0;
}

}  // namespace vok
