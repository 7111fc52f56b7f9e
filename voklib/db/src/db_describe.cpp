// Table description and listing: columns of an open cursor as table and
// relate items, as facts, as description lines and as printable values, and
// the lists of connected databases and of a database's tables.
#include <cstdio>
#include <cstring>
#include <string>

#include "dbms_area.hpp"
#include "dbms_segment.hpp"
#include "vmbase/msg.hpp"
#include "vmipc/csa_layout.hpp"
#include "voklib/dbms_cursors.hpp"
#include "dbms_sqltext.hpp"
#include "voklib/dbms_statements.hpp"
#include "db_reports.hpp"

namespace vok {
namespace {

const char* const kTypeNames[18] = {"",
                                    "DATE        ",
                                    "MONEY       ",
                                    "DECIMAL     ",
                                    "ZONED       ",
                                    "SMALLFLOAT  ",
                                    "DOUBLE      ",
                                    "SMALLINT    ",
                                    "INTEGER     ",
                                    "CHAR        ",
                                    "VARCHAR     ",
                                    "",
                                    "TEXTBLOB    ",
                                    "BYTEBLOB    ",
                                    "ISODATE     ",
                                    "ISOTIME     ",
                                    "ISODATETIME ",
                                    "TINYINT     "};

bool known(int code) { return code >= 1 && code <= 17 && code != 11; }

std::string format(const char* fmt, auto... args) {
  char b[1100];
  std::snprintf(b, sizeof b, fmt, args...);
  return b;
}

void open_table(int& cursor, vm::CFStr database, vm::CFStr table, int& count, int& status, bool keep_cursor) {
  const std::string sql = "select * from " + sql_ident(table.str());
  const CsaReply r = cur_open(database.str().c_str(), sql);
  if (r.status < 0) {
    dbrep::nonftl(r.text);
    if (!keep_cursor) cursor = 0;
    count = 0;
    status = -1;
    return;
  }
  cursor = r.status;
  count = area_columns(cursor, true);
  status = 0;
}

}  // namespace

void dbi_itemdefC(const int& cursor, const int& column, vm::FStr name, DbmsItemDef& def) {
  AreaColumn c;
  if (!area_column(cursor, column, c) || !known(c.code)) {
    dbrep::notice("Unknown Data Type");
    return;
  }
  const int p = c.width / 256, s = c.width % 256;
  DbmsItemDef d;
  d.column = column;
  switch (c.code) {
    case 1: d = {column, 8, 1, -1, 10}; break;
    case 2: {
      const int w = p + 2 > 16 ? 16 : p + 2;
      d = {column, w, 4, 2, w};
      break;
    }
    case 3:
    case 4:
      if (p + 2 > 16) d = {column, 8, 6, s, 18};
      else if (s != 0 || p > 9) d = {column, p + 2, 4, s, p + 2};
      else d = {column, p + 1, 3, -1, p + 1};
      break;
    case 5: d = {column, 4, 6, 3, 12}; break;
    case 6: d = {column, 8, 6, 5, 18}; break;
    case 7:
    case 17: d = {column, 2, 5, -1, 5}; break;
    case 8: d = {column, 4, 5, -1, 10}; break;
    default: d = {column, c.width - 1, 2, -1, c.width - 1}; break;
  }
  name.assign(c.name.substr(0, 32));
  def = d;
}

CsaReply rel_itemdef(int cursor, int column, DbmsItemDef& def) {
  AreaColumn c;
  if (!area_column(cursor, column, c) || !known(c.code)) return csa_reply(-1, "Unknown Data Type");
  const int p = c.width / 256, s = c.width % 256;
  switch (c.code) {
    case 2: def = {column, p + 2, 4, 2, p + 4}; break;
    case 3:
    case 4:
      if (s != 0) def = {column, p + 2, 4, s, p + 4};
      else def = {column, p + 1, 3, -1, p + 1};
      break;
    default: {
      vm::FStr none;
      dbi_itemdefC(cursor, column, none, def);
    }
  }
  return csa_reply(0);
}

void dbi_desclineC(const int& cursor, const int& column, vm::FStr text) {
  AreaColumn c;
  if (!area_column(cursor, column, c)) {
    text.blank();
    return;
  }
  const char* yn = c.nullable ? "YES" : "NO ";
  const char* name = c.name.c_str();
  std::string line;
  if (!known(c.code)) line = format("%-40s %s ", name, "UNKNOWN     ");
  else if (c.code == 2) line = format("%-32s %3d,%-3d %s %s", name, c.width / 256, 2, kTypeNames[2], yn);
  else if (c.code == 3 || c.code == 4)
    line = format("%-32s %3d,%-3d %s %s", name, c.width / 256, c.width % 256, kTypeNames[c.code], yn);
  else if (c.code == 9 || c.code == 10) line = format("%-32s %-7d %s %s", name, c.width - 1, kTypeNames[c.code], yn);
  else line = format("%-40s %s %s", name, kTypeNames[c.code], yn);
  text.assign(line);
}

void dbi_colfactsC(const int& cursor, const int& column, vm::FStr name, int& name_length, int& code, int& size,
                   int& decimals, int& display, int& status) {
  name_length = code = size = decimals = display = 0;
  AreaColumn c;
  if (column < 0 || column >= area_columns(cursor, true) || !area_column(cursor, column, c)) {
    name.blank();
    status = -1;
    return;
  }
  status = 0;
  name.assign(c.name);
  const int p = c.width / 256, s = c.width % 256;
  switch (c.code) {
    case 1: size = 16, decimals = 0, display = 16; break;
    case 2: size = 8, decimals = 2, display = 18; break;
    case 3: size = 8, decimals = s, display = p + 2; break;
    case 5: size = 4, decimals = 3, display = 15; break;
    case 6: size = 8, decimals = 5, display = 24; break;
    case 7: size = 2, decimals = 0, display = 6; break;
    case 8: size = 4, decimals = 0, display = 11; break;
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: size = c.width, decimals = 0, display = c.width; break;
    case 17: size = 1, decimals = 0, display = 4; break;
    default: dbrep::notice("Unknown data type."); return;
  }
  name_length = static_cast<int>(c.name.size());
  code = c.code;
}

void dbi_colnameC(const int& cursor, const int& column, vm::FStr text) {
  AreaColumn c;
  if (area_column(cursor, column - 1, c)) text.assign(c.name);
  else text.blank();
}

void dbi_printvalC(const int& cursor, const int& column, const int& form, vm::FStr text) {
  AreaColumn c;
  if (!area_column(cursor, column, c) || !known(c.code)) {
    text.assign("Unknown data type");
    return;
  }
  const bool bare = form == 1;
  const char* nm = c.name.c_str();
  const int nw = 15;
  unsigned char* v = csa_view();
  const long e = area_elem(cursor, c);
  if (e < 0 || area_null(cursor, c)) {
    text.assign(bare ? std::string(" ") : format("  %-*s  ", nw, nm));
    return;
  }
  double d = 0;
  std::int32_t i = 0;
  if (c.code >= 1 && c.code <= 6) std::memcpy(&d, v + e, 8);
  if (c.code == 7 || c.code == 8 || c.code == 17) std::memcpy(&i, v + e, 4);
  const int p = c.width / 256, s = c.width % 256;
  const std::string t = csa::get_text(v, static_cast<int>(e), c.width);
  std::string out;
  switch (c.code) {
    case 1: {
      const char* dt = sql_date_to_text(d);
      const std::string ds = dt ? dt : "BAD-DATE";
      out = bare ? format("%-16s", ds.c_str()) : format("  %-*s  %s ", nw, nm, ds.c_str());
      break;
    }
    case 2: out = bare ? format("%*.2f", p + 2, d) : format("  %-*s [%*.2f] ", nw, nm, p + 2, d); break;
    case 3:
    case 4: out = bare ? format("%*.*f", p + 2, s, d) : format("  %-*s [%*.*f] ", nw, nm, p + 2, s, d); break;
    case 5: out = bare ? format("%15.9G", d) : format("  %-*s [%15.9G]  ", nw, nm, d); break;
    case 6: out = bare ? format("%24.17G", d) : format("  %-*s [%24.17G] ", nw, nm, d); break;
    case 7: out = bare ? format("%6d", i) : format("  %-*s [%6d]    ", nw, nm, i); break;
    case 8: out = bare ? format("%11d", i) : format("  %-*s [%11d]   ", nw, nm, i); break;
    case 17: out = bare ? format("%4d", i) : format("  %-*s [%4d]    ", nw, nm, i); break;
    case 12:
    case 13:
      out = bare ? std::string("*** Unprintable BLOB Data ***")
                 : format("  %-*s '*** Unprintable BLOB Data ***'", nw, nm);
      break;
    default:
      out = bare ? format("%-*s", c.width - 1, t.c_str()) : format("  %-*s '%-*s'", nw, nm, c.width - 1, t.c_str());
  }
  text.assign(out);
}

void dbi_descopenC(int& cursor, vm::CFStr database, vm::CFStr table, int& count, int& status) {
  open_table(cursor, database, table, count, status, false);
}
void dbi_tabopenC(int& cursor, vm::CFStr database, vm::CFStr table, int& count, int& status) {
  open_table(cursor, database, table, count, status, true);
}

void dbi_listdbC(vm::CFStr name, int& count, vm::FStr text, int& status) {
  const std::string n = name.str();
  status = 0;
  if (n == "*") {
    const CsaReply r = CsaListServers();
    count = r.status;
    text.assign(r.text);
    return;
  }
  char b[32] = {};
  std::snprintf(b, sizeof b, "%s", n.c_str());
  const int ch = n.size() < sizeof b ? CsaFindServer(b) : -1;
  if (ch < 0) {
    dbrep::nonftl("No such database name");
    status = -1;
    return;
  }
  const CsaReply r = CsaServerDescribe(ch);
  count = r.status < 0 ? r.status : 0;
  text.assign(r.text);
}

void dbi_listtablesC(vm::CFStr database, vm::CFStr pattern, vm::FStr text, int& count, int& status) {
  const std::string p = pattern.str();
  const std::string sql = p == "*" ? std::string("table") : "table " + p;
  const CsaReply o = cur_open(database.str().c_str(), sql);
  if (o.status < 0) {
    dbrep::nonftl(o.text);
    count = 0;
    status = -1;
    return;
  }
  const int c = o.status;
  std::string list;
  int n = 0;
  for (;;) {
    const CsaReply f = cur_fetch(c);
    if (f.status == csa::kNoMoreRows) break;
    if (f.status < 0) {
      dbrep::nonftl(f.text);
      cur_close(c);
      count = 0;
      status = -1;
      return;
    }
    double num = 0;
    int st = 0;
    char t[1024];
    cur_getval(num, c, 0, st, t);
    sql_trim_right(t);
    const std::string name = t;
    if (n > 0 && static_cast<int>(list.size() + 1 + name.size()) > text.n - 3) {
      list += "...";
      break;
    }
    list += (n ? "," : "") + name;
    ++n;
  }
  cur_close(c);
  count = n;
  status = 0;
  text.assign(list);
}

}  // namespace vok
