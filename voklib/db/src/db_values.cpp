// Value encoding: item values into the insert buffer of a cursor, columns of
// the current row out as item values, and the BLOBLOCATION column option.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbms_area.hpp"
#include "dbms_segment.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/datenum.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/msg.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_cursors.hpp"
#include "dbms_sqltext.hpp"
#include "db_reports.hpp"

namespace vok {
namespace {

// The open bounds admit what truncates into 32 bits: 2147483647.9 becomes 2147483647, while
// 2147483648 is refused. Infinities and NaN fail as well.
bool int_range(double d) { return std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0; }

// Stores a text in an element, cut to width - 1 with the notice.
void store_text(long e, int width, std::string t, bool date) {
  if (width <= 0) return;
  // The width includes the terminator, so width 5 keeps "abcd" of "abcdef", and a text of exactly
  // 5 characters is cut too.
  if (static_cast<int>(t.size()) >= width) {
    t.resize(static_cast<std::size_t>(width - 1));
    dbrep::notice(date ? "Input date string truncated" : "Input String - truncated");
  }
  csa::put_text(csa_view(), static_cast<int>(e), width, t);
}

// The count of finished rows is also the index of the row now being filled.
int rows_filled(int c) { return csa::get16(csa_view(), csa::area(c) + csa::kAreaInsertCount); }

}  // namespace

// Converts an item value to the column's type and stores it in the current row of the insert
// buffer. The column counts from 0 here.
CsaReply Iencode(int c, int column, const DbmsItemDef& def, const double& value, vm::CFStr text) {
  AreaColumn col;
  if (!csa_view() || !area_column(c, column, col, Desc::Insert)) return csa_reply(-1, "Invalid column (Iencode)");
  const int row = rows_filled(c);
  const long e = area_elem(c, col, row);
  if (e < 0) return csa_reply(-1, "Invalid column (Iencode)");
  // Row slots are used again after each block, so a null mark from an earlier row has to be
  // cleared.
  area_set_null(c, col, false, row);
  unsigned char* v = csa_view();
  char b[400];
  switch (col.code) {
    case 1: std::memcpy(v + e, &value, 8); break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: std::memcpy(v + e, &value, 8); break;
    case 7:
    case 8:
    case 17: {
      // Checked first because converting an out-of-range double to an integer is undefined.
      if (!int_range(value)) return csa_reply(-1, "Value out of range for an integer column (Iencode)");
      const std::int32_t i = static_cast<std::int32_t>(value);
      std::memcpy(v + e, &i, 4);
      break;
    }
    case 9:
    case 10: {
      std::string t;
      if (def.item_type == 2) {
        t = text.str();
      } else if (def.item_type == 1) {
        char fmt[8] = {};
        vm::mesrdfC(fmt);
        char d[32] = {};
        // Without a date format, or when the conversion fails, t stays empty and an empty text is
        // stored.
        if (fmt[0] && fmt[0] != ' ' && vm::dtechrC(value, fmt, d, 11) == 0) t = d;
        if (t.size() > 11) t.resize(11);
      } else {
        // Integer and numeric items hold their value as a double: it is
        // written with the item's decimals.
        std::snprintf(b, sizeof b, "%-.*f", def.decimals < 0 ? 0 : def.decimals, value);
        t = b;
      }
      while (!t.empty() && t.back() == ' ') t.pop_back();
      store_text(e, col.width, t, false);
      break;
    }
    case 12:
    case 13:
    case 15: store_text(e, col.width, text.str(), false); break;
    case 14:
    case 16:
      if (def.item_type == 1) {
        char d[32] = {};
        std::string t;
        // A date that cannot be converted is stored as an empty text, not returned as an error.
        if (vm::dtechrC(value, "YMD-- ", d, 10) == 0) t = d;
        if (t.size() > 10) t.resize(10);
        store_text(e, col.width, t, true);
      } else {
        store_text(e, col.width, text.str(), true);
      }
      break;
    default: std::snprintf(b, sizeof b, "Unknown data type code: %d (Iencode)", col.code); return csa_reply(-1, b);
  }
  return csa_reply(0);
}

// Copies the caller's data without conversion: value must point to 8 bytes, 4 bytes or a
// terminated text, as the column code requires.
CsaReply Iencode_SQL(int c, int column, int indicator_flag, const void* value, const short* indicator) {
  // Needed even for a null row, because the value is copied whatever the indicator says.
  if (!value) return csa_reply(-1, "Invalid sqldata pointer (Iencode_SQL).");
  AreaColumn col;
  if (!csa_view() || !area_column(c, column, col, Desc::Insert)) return csa_reply(-1, "Invalid column (Iencode_SQL)");
  const int row = rows_filled(c);
  const long e = area_elem(c, col, row);
  if (e < 0) return csa_reply(-1, "Invalid column (Iencode_SQL)");
  if (col.nullable && col.indicators >= 0) {
    // The indicator is read when the flag is negative and a pointer is given; otherwise the row is
    // marked as not null.
    const short ind = indicator_flag < 0 && indicator ? *indicator : 0;
    // Indicators take two bytes per row, so row 3 lies 6 bytes after the start of the array.
    csa::put16(csa_view(), static_cast<int>(col.indicators + 2L * row), ind);
  }
  unsigned char* v = csa_view();
  switch (col.code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: std::memcpy(v + e, value, 8); break;
    case 7:
    case 8:
    case 17: std::memcpy(v + e, value, 4); break;
    case 9:
    case 10:
    case 12:
    case 13:
    case 15: store_text(e, col.width, static_cast<const char*>(value), false); break;
    case 14:
    case 16: store_text(e, col.width, static_cast<const char*>(value), true); break;
    default: {
      char b[80];
      std::snprintf(b, sizeof b, "Unknown data type code: %d (Iencode_SQL)", col.code);
      return csa_reply(-1, b);
    }
  }
  return csa_reply(0);
}

void dbi_encodeC(const int& cursor, const int& column, const DbmsItemDef& def, const double& value, vm::CFStr text) {
  // Callers count insert columns from 1, Iencode from 0. A failure reaches them as a notice only,
  // since there is no status argument.
  const CsaReply r = Iencode(cursor, column - 1, def, value, text);
  if (r.status < 0) dbrep::notice(r.text);
}

void dbi_getcolC(const int& cursor, const int& column, const DbmsItemDef& def, double& number, vm::FStr text) {
  // Cleared first, so a null column or an early return leaves 0 and blanks.
  number = 0;
  text.blank();
  const AreaColumn* entry = area_result_column(cursor, column);
  if (!entry) {
    dbrep::notice("Unknown data type");
    return;
  }
  const AreaColumn& col = *entry;
  // A null is not reported; the caller cannot tell it from a stored 0 or blank text by these
  // results.
  if (area_null(cursor, col)) return;
  const long e = area_elem(cursor, col);
  if (e < 0) return;
  unsigned char* v = csa_view();
  std::string t;
  if (col.code >= 1 && col.code <= 6) {
    // Copied byte by byte, as the offset in the segment need not be aligned for a double.
    std::memcpy(&number, v + e, 8);
  } else if (col.code == 7 || col.code == 8 || col.code == 17) {
    std::int32_t i;
    std::memcpy(&i, v + e, 4);
    number = i;
  } else if (col.code == 9 || col.code == 10 || (col.code >= 12 && col.code <= 16)) {
    t = csa::get_text(v, static_cast<int>(e), col.width);
  } else {
    dbrep::notice("Unknown data type");
    return;
  }
  if (def.item_type == 1 && (col.code == 14 || col.code == 16)) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, f = 0;
    const int n = col.code == 14 ? std::sscanf(t.c_str(), "%d-%d-%d", &y, &m, &d)
                                 : std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &m, &d, &hh, &mm, &ss, &f);
    // Three parts are enough, so a missing time does no harm. With fewer the number stays 0,
    // though the text is still returned.
    if (n >= 3) {
      // 1999-12-31 becomes 19991231. The sign is applied last so that month and day add to the
      // size of the number: year -44, month 3, day 15 gives -440315.
      number = std::abs(y) * 10000.0 + m * 100 + d;
      if (y < 0) number = -number;
    }
  }
  if (t.size() > 321) t.resize(321);
  text.assign(t);
}

// Puts a user's path into the locator of a blob column. Options that do not begin with "blobl" in
// any case are passed over with status 0.
void dbi_coloptC(const int& cursor, const int& column, const int&, vm::CFStr option, int& status) {
  status = 0;
  std::string given = option.str();
  std::string folded = given;
  // Folding is for recognising the option; the path is taken from the unfolded text and keeps its
  // case.
  sql_fold_lower(folded.data());
  if (folded.rfind("blobl", 0) != 0) return;
  AreaColumn col;
  if (!area_column(cursor, column, col) || (col.code != 12 && col.code != 13)) {
    dbrep::nonftl("Illegal specification: BLOBLOCATION - DBMS column is not of type BLOB");
    status = -1;
    return;
  }
  const std::size_t blank = given.find(' ');
  // An option without a path changes nothing and is no error.
  if (blank == std::string::npos) return;
  std::size_t k = blank;
  while (k < given.size() && given[k] == ' ') ++k;
  std::string path = given.substr(k);
  const long block = area_blob_block(cursor);
  long entry = -1;
  if (block >= 0) {
    const int n = csa::get16(csa_view(), static_cast<int>(block));
    for (int i = 0; i < n && entry < 0; ++i) {
      const long ent = block + 6 + static_cast<long>(kBlobEntrySize) * i;
      // The whole entry must lie inside the segment before its column number is read, since the
      // count comes from the shared block.
      if (ent + kBlobEntrySize <= csa::kSegmentSize && csa::get16(csa_view(), static_cast<int>(ent)) == column)
        entry = ent;
    }
  }
  if (entry < 0) {
    dbrep::nonftl("Unable to find blob locator for this column.");
    status = -1;
    return;
  }
  if (path.empty()) return;
  int kind = -1;
  // A path ending in "/" is a directory: the column name is added and the whole path folded, so
  // /Data/ with column Note gives /data/note.
  if (path.back() == '/') {
    path += col.name;
    sql_fold_lower(path.data());
    kind = col.code == 12 ? 0 : 1;
  }
  char locator[512];
  blobspC(locator, path.c_str(), kind);
  // The locator field holds 132 characters; a longer one would be cut into
  // a different place, so it is refused.
  if (path.size() > static_cast<std::size_t>(kLocatorSize) ||
      std::strlen(locator) > static_cast<std::size_t>(kLocatorSize)) {
    dbrep::nonftl("BLOBLOCATION path longer than 132 characters");
    status = -1;
    return;
  }
  // The locator starts 4 bytes into the entry; the column number at its start stays untouched.
  csa::put_text(csa_view(), static_cast<int>(entry + 4), kLocatorSize, locator);
}

// Enters the cursor functions in the call table. Each slot's function type must match the function
// stored, as callers reach it through the slot.
void DbmsCursorSlots() {
  auto& f = vm::FEAT_Call();
  vm::CALL_SetCall<DbiOpensqlFn>(f, vm::kDbiOpensqlSlot, &dbi_opensqlC);
  vm::CALL_SetCall<DbiItemdefFn>(f, vm::kDbiItemdefSlot, &dbi_itemdefC);
  vm::CALL_SetCall<DbiColoptFn>(f, vm::kDbiColoptSlot, &dbi_coloptC);
  vm::CALL_SetCall<DbiCursorStatusFn>(f, vm::kDbiNextrowSlot, &dbi_nextrowC);
  vm::CALL_SetCall<DbiGetcolFn>(f, vm::kDbiGetcolSlot, &dbi_getcolC);
  // Several slots share one close function.
  for (int s : vm::kDbiCloseSlots) vm::CALL_SetCall<DbiCursorFn>(f, s, &dbi_closeC);
  vm::CALL_SetCall<DbiEncodeFn>(f, vm::kDbiEncodeSlot, &dbi_encodeC);
  vm::CALL_SetCall<DbiFetchFn>(f, vm::kDbiFetchSlot, &dbi_fetchC);
  vm::CALL_SetCall<DbiPrintvalFn>(f, vm::kDbiPrintvalSlot, &dbi_printvalC);
  vm::CALL_SetCall<DbiDescopenFn>(f, vm::kDbiDescopenSlot, &dbi_descopenC);
  vm::CALL_SetCall<DbiDesclineFn>(f, vm::kDbiDesclineSlot, &dbi_desclineC);
  vm::CALL_SetCall<DbiColfactsFn>(f, vm::kDbiColfactsSlot, &dbi_colfactsC);
  vm::CALL_SetCall<DbiDescopenFn>(f, vm::kDbiTabopenSlot, &dbi_tabopenC);
  vm::CALL_SetCall<DbiDesclineFn>(f, vm::kDbiColnameSlot, &dbi_colnameC);
  vm::CALL_SetCall<DbiListdbFn>(f, vm::kDbiListdbSlot, &dbi_listdbC);
  vm::CALL_SetCall<DbiListtablesFn>(f, vm::kDbiListtablesSlot, &dbi_listtablesC);
  vm::CALL_SetCall<DbiCursorStatusFn>(f, vm::kDbiFlushSlot, &dbi_flushC);
  vm::CALL_SetCall<DbiCursorStatusFn>(f, vm::kDbiDeleteSlot, &dbi_deleteC);
  vm::CALL_SetCall<DbiPutvalFn>(f, vm::kDbiPutvalSlot, &dbi_putvalC);
  vm::CALL_SetCall<DbiFetchfirstFn>(f, vm::kDbiFetchfirstSlot, &dbi_fetchfirstC);
  vm::CALL_SetCall<DbiSelectFn>(f, vm::kDbiSelectSlot, &dbi_selectC);
}

}  // namespace vok
