// Statements of the feature library's own: an arbitrary statement given by
// the user (DBMSEXECUTE), the check and the drop of a table, and the copy of
// a system table into a new database table through a "create table" text
// and an insert cursor with one named parameter per column.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "db_reports.hpp"
#include "dbms_area.hpp"
#include "dbms_segment.hpp"
#include "vmbase/calltable.hpp"
#include "vmipc/csa_layout.hpp"
#include "dbms_sqltext.hpp"
#include "voklib/dbms_statements.hpp"

namespace vok {
namespace {

// The limit holds for each of the three copy texts separately, and also for the insert text once
// dbi_copyendC has joined the values to it.
constexpr std::size_t kCopyTextMax = 4095;

// State kept between calls. The dbi_copy... functions build the texts that dbi_createC and
// dbi_insprepC run later, so a second dbi_copybeginC discards a copy still being built.
struct StatementState {
  TableCopyTexts copy;
  // The server channel of each table channel used as an insert cursor.
  std::array<int, csa::kAreas> insert_server{};
};

StatementState& S() {
  static StatementState s;
  return s;
}

// Takes an unsigned char because std::isalnum is undefined for negative values. Bytes from 0x80 up
// count as letters, so names with national or multibyte characters stay unquoted.
bool ident_char(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80;
}

// Appends to a copy text unless it would pass its limit.
void append(std::string& text, const std::string& more) {
  TableCopyTexts& t = S().copy;
  // The flag is shared by the three texts and stays set until dbi_copybeginC, so the limit is
  // reported once and later pieces are ignored.
  if (t.too_long) return;
  // A piece goes in whole or not at all: 4090 characters accept 5 more, but 6 more set the flag
  // and leave the text as it was.
  if (text.size() + more.size() > kCopyTextMax) {
    t.too_long = true;
    dbrep::nonftl("Table copy text longer than 4095 characters");
    return;
  }
  text += more;
}

std::string format(const char* fmt, auto... args) {
  char b[1200];
  std::snprintf(b, sizeof b, fmt, args...);
  return b;
}

// The server channel of a database name field, or -1.
int find_database(vm::CFStr database) {
  const std::string n = database.str();
  char name[32] = {};
  // A name of up to 31 characters leaves the zero-filled buffer terminated. A longer one is
  // refused, since a cut name could match another database.
  if (n.size() >= sizeof name) return -1;
  std::memcpy(name, n.data(), n.size());
  return CsaFindServer(name);
}

// Runs one statement on a table channel of its own, freed afterwards.
CsaReply run_once(int server, std::string_view statement) {
  const CsaReply t = tch_allocate();
  // A negative status means that no channel was found, so there is nothing to release.
  if (t.status < 0) return t;
  const CsaReply r = tch_execute(server, t.status, statement);
  tch_release(t.status);
  return r;
}

// The server channel a copy's statements go to, or -1 (reported): the
// database must exist and the copy's texts must have kept their limit.
int copy_database(vm::CFStr database) {
  const int ch = find_database(database);
  if (ch < 0) {
    dbrep::notice("Execute FAILED - No such database name");
    return -1;
  }
  // Once a piece has been refused the texts are incomplete statements, so they must not reach the
  // server.
  if (S().copy.too_long) {
    dbrep::notice("Table copy text longer than 4095 characters");
    return -1;
  }
  return ch;
}

// Neither this nor the two helpers below check anything: the segment must be mapped and c must be
// a channel number from 0 to csa::kAreas - 1.
int kind_of(int c) { return csa::get32(csa_view(), csa::area(c) + csa::kAreaKind); }

void put16a(int c, int off, int v) { csa::put16(csa_view(), csa::area(c) + off, static_cast<std::int16_t>(v)); }
int get16a(int c, int off) { return csa::get16(csa_view(), csa::area(c) + off); }

}  // namespace

// Names ---------------------------------------------------------------------

bool sql_plain_ident(std::string_view name) {
  // A name, or an owner and a name joined by ".".
  auto part = [](std::string_view p) {
    // Refuses the empty name as well as a missing half, as in ".t" or "owner.".
    if (p.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(p[0]);
    // The first character is held to a stricter rule than the rest: digits, "$", "#" and "@" may
    // follow but not lead, so "a1" is plain and "1a" is not.
    if (!std::isalpha(first) && first != '_' && first < 0x80) return false;
    for (char c : p)
      if (!ident_char(static_cast<unsigned char>(c))) return false;
    return true;
  };
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return part(name);
  // The split is at the first dot. A second one ends up in the right half, where ident_char
  // refuses it, so "a.b.c" is not plain.
  return part(name.substr(0, dot)) && part(name.substr(dot + 1));
}

// Plain names pass unchanged, which keeps owner.table a two-part name. Others are quoted as a
// whole with inner quotes doubled: my tab becomes "my tab" and a"b becomes "a""b".
std::string sql_ident(std::string_view name) {
  if (sql_plain_ident(name)) return std::string(name);
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Splits at each comma, strips blanks around the parts and quotes where needed: a, b c gives a,"b
// c". An empty part becomes a pair of quotes.
std::string sql_ident_list(std::string_view names) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t comma = names.find(',', i);
    std::string_view one = names.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    // An empty result marks the first name: sql_ident returns at least the two quotes, so the text
    // is non-empty after one round.
    if (!out.empty()) out += ",";
    out += one == "*" ? std::string("*") : sql_ident(one);
    if (comma == std::string_view::npos) return out;
    // After a trailing comma i equals the length of the list, which substr accepts. It gives one
    // last empty name.
    i = comma + 1;
  }
}

// Doubles each single quote so that the text cannot end its own literal: it's becomes 'it''s'.
std::string sql_literal(std::string_view text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// Refers to the live state, so the contents change with the next copy call.
const TableCopyTexts& copy_texts() { return S().copy; }

// DBMSEXECUTE -----------------------------------------------------------------

void dbi_executeC(int& cursor, vm::CFStr database, vm::CFStr statement, int& count, int& status) {
  // A query is left open for the caller, with its channel in cursor and status 100. In the other
  // cases cursor stays 0, and since 0 is also a channel number, the status has to be tested.
  cursor = 0;
  count = 0;
  status = 0;
  std::string_view s = statement.trimmed();
  // With the leading blank and the closing bracket added below, 4093 characters make at most 4095.
  if (s.size() > 4093) s = s.substr(0, 4093);
  // The blank holds the place that "[" takes over when the statement is not a select.
  std::string text = " " + std::string(s);
  text.push_back('\0');
  sql_fold_lower(text.data());
  // Drops the terminator added for the in-place folding, so that "]" lands directly after the
  // statement.
  text.resize(std::strlen(text.c_str()));
  // body points into text, so it has to be used before text grows, which may move the buffer.
  const char* body = sql_skip_blanks(text.data());
  // The comparison can be in lower case because the text has just been folded.
  if (std::strncmp(body, "select", 6) != 0) {
    text[0] = '[';
    text += "]";
  }
  const CsaReply r = cur_open(database.str().c_str(), text);
  if (r.status < 0) {
    dbrep::nonftl(r.text);
    status = -1;
    return;
  }
  // A status that is not negative is the number of the open channel.
  const int c = r.status;
  // Read while the cursor is still open, because cur_close gives the area up.
  const int kind = kind_of(c);
  if (kind == csa::kKindQuery) {
    cursor = c;
    count = area_columns(c, true);
    status = 100;
    return;
  }
  cur_close(c);
  if (kind == csa::kKindParamQuery || kind == csa::kKindParamInsert || kind == csa::kKindParamUpdate ||
      kind == csa::kKindParamDelete) {
    // Reported as an error; the status stays 0 (the cursor is closed).
    dbrep::nonftl("Parameterized statement not allowed");
    return;
  }
  dbrep::notice("DBMSEXECUTE successful");
}

// Check and drop --------------------------------------------------------------

void dbi_chktableC(vm::CFStr database, vm::CFStr table, vm::CFStr columns, vm::CFStr access, vm::CFStr where,
                   int& status) {
  const std::string w = where.str();
  // The test is case-sensitive and looks at the first two characters of the access text.
  const bool rw = access.trimmed().substr(0, 2) == "RW";
  const std::string t = sql_ident(table.str()), cols = sql_ident_list(columns.str());
  // With RW access the where text is left out of the statement. Its presence is reported through
  // the final status instead.
  const std::string sql =
      !w.empty() && !rw ? "select " + cols + " from " + t + " where " + w : "select " + cols + " from " + t;
  const CsaReply r = cur_open(database.str().c_str(), sql);
  if (r.status < 0) {
    dbrep::nonftl(r.text);
    status = r.status;
    return;
  }
  // The select was opened to see whether the server accepts the table and columns; no row is
  // fetched.
  cur_close(r.status);
  status = 0;
  if (!rw) return;
  // The name travels as the control statement's operand; the server never
  // runs it as SQL.
  const CsaReply k = cur_open(database.str().c_str(), "KELDA " + table.str());
  if (k.status < 0) {
    dbrep::nonftl(format("%s is a registered Vokhelm table.", table.str().c_str()).c_str());
    status = -7;
    return;
  }
  cur_close(k.status);
  // Status 1 tells the caller that a where text was given with RW access and has not been tried on
  // the server.
  status = w.empty() ? 0 : 1;
}

int dbi_droptableC(vm::CFStr database, vm::CFStr table, int& status) {
  // The brackets are those dbi_executeC puts around statements other than a select.
  const CsaReply r = cur_open(database.str().c_str(), "[drop table " + sql_ident(table.str()) + "]");
  if (r.status < 0) {
    dbrep::nonftl(r.text);
    return status = -1;
  }
  cur_close(r.status);
  return status = 0;
}

// Table copy -------------------------------------------------------------------

void dbi_copybeginC(vm::CFStr table) {
  TableCopyTexts& t = S().copy;
  // Also clears the column count and the too_long flag left by an earlier copy.
  t = TableCopyTexts{};
  const std::string name = sql_ident(table.str());
  // The three texts grow side by side, each left open at its bracket. Every column adds a piece
  // ending in a comma, and dbi_copyendC closes them.
  append(t.create, "create table " + name + " (");
  append(t.insert, "insert into  " + name + " (");
  append(t.values, " values(");
}

void dbi_copycolC(vm::CFStr item, const int& type, const int& width, const int& decimals, vm::CFStr column,
                  vm::CFStr type_text, vm::CFStr clause) {
  TableCopyTexts& t = S().copy;
  const std::string given = column.str(), it = item.str();
  std::string name;
  // A column name of its own is quoted if needed. Without one the item name is used, with
  // unsuitable ASCII characters replaced: A-B becomes A_B.
  if (!given.empty() && given != it) {
    name = sql_ident(given);
  } else {
    name = it;
    for (char& ch : name) {
      const unsigned char u = static_cast<unsigned char>(ch);
      if (u < 128 && !std::isalnum(u) && ch != '$' && ch != '#' && ch != '@' && ch != '_') ch = '_';
    }
  }
  const std::string tt = type_text.str(), cl = clause.str();
  std::string def;
  if (!tt.empty()) {
    std::string low = tt;
    // The folded copy serves the comparison below; the statement gets the type text as the user
    // wrote it.
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // These two types take the width as a precision, so isotime with width 8 is written as
    // isotime(8).
    if (low == "isodatetime" || low == "isotime")
      def = cl.empty() ? format("%s %s(%d),", name.c_str(), tt.c_str(), width)
                       : format("%s %s(%d) %s,", name.c_str(), tt.c_str(), width, cl.c_str());
    else
      def = cl.empty() ? format("%s %s,", name.c_str(), tt.c_str())
                       : format("%s %s %s,", name.c_str(), tt.c_str(), cl.c_str());
  } else {
    switch (type) {
      case 1: def = format("%s date,", name.c_str()); break;
      case 2: def = format("%s char(%d),", name.c_str(), width); break;
      // The same width means different things by type: width 4 gives smallint here but integer
      // under type 5, where smallint needs width 2.
      case 3: def = format(width > 4 ? "%s integer," : "%s smallint,", name.c_str()); break;
      // With decimals, one position of the width is taken off: width 9 with 2 decimals gives
      // decimal(8,2), while width 9 with none gives decimal(9,0).
      case 4: def = format("%s decimal(%d,%d),", name.c_str(), decimals != 0 ? width - 1 : width, decimals); break;
      case 5: def = format(width == 2 ? "%s smallint," : "%s integer,", name.c_str()); break;
      case 6: def = format(width == 4 ? "%s smallfloat," : "%s double precision,", name.c_str()); break;
      default: def = format("%s char(%d),", name.c_str(), width); break;
    }
  }
  append(t.create, def);
  // The column list and the parameter list are extended in the same call, which keeps both in the
  // same order.
  append(t.insert, name + ",");
  // A parameter is named by a plain word: a quoted column gets one of its own.
  std::string param = name;
  if (!sql_plain_ident(name)) {
    // The column number keeps apart names that reduce to the same letters: "a b" and "a-b" as
    // columns 2 and 3 become C2_a_b and C3_a_b.
    param = "C" + std::to_string(t.columns + 1) + "_";
    for (char ch : given) param += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  append(t.values, "?" + param + ",");
  ++t.columns;
}

void dbi_copyendC(vm::CFStr clause) {
  TableCopyTexts& t = S().copy;
  // Turns the last comma of each text into the closing bracket, so at least one dbi_copycolC must
  // have come before: "(a integer," becomes "(a integer)".
  for (std::string* s : {&t.create, &t.insert, &t.values})
    if (!s->empty()) s->back() = ')';
  std::string_view c = clause.trimmed();
  if (c.size() > 1023) c = c.substr(0, 1023);
  // The clause goes in as one quoted literal after the column list. It is cut before quoting, so
  // the cut cannot split a doubled quote.
  if (!c.empty()) append(t.create, " " + sql_literal(c));
  // Must follow the loop, which closes the values list. Two parts of 2100 characters each fit
  // alone, but joined they pass the limit and set too_long.
  append(t.insert, t.values);
}

// Autocommit stays on after this call, whether or not the create worked. dbi_insendC or
// dbi_dropcopyC sends the statement that turns it off.
int dbi_createC(vm::CFStr database, int& status) {
  const int ch = copy_database(database);
  if (ch < 0) return status = -1;
  CsaReply r = run_once(ch, "[#autocommit on]");
  if (r.status >= 0) r = run_once(ch, S().copy.create);
  if (r.status < 0) {
    dbrep::notice(r.text);
    return status = r.status;
  }
  return status = 0;
}

void dbi_dropcopyC(vm::CFStr database, vm::CFStr table) {
  // Uses find_database and not copy_database, so the cleanup also runs after a copy whose texts
  // were too long.
  const int ch = find_database(database);
  if (ch < 0) {
    dbrep::notice("Execute FAILED - No such database name");
    return;
  }
  // Both statements are sent whatever the first one returns, so a failed drop still lets
  // autocommit be turned off.
  for (const std::string& s : {"[drop table " + sql_ident(table.str()) + "]", std::string("[#autocommit off]")}) {
    const CsaReply r = run_once(ch, s);
    if (r.status < 0) dbrep::notice(r.text);
  }
}

int dbi_insprepC(int& cursor, vm::CFStr database, int& status) {
  cursor = 0;
  const int ch = copy_database(database);
  if (ch < 0) return status = -1;
  const CsaReply t = tch_allocate();
  if (t.status < 0) {
    dbrep::notice(t.text);
    return status = -1;
  }
  const int c = t.status;
  const CsaReply r = tch_execute(ch, c, S().copy.insert);
  // The block size is read only after a successful execute. It must be at least one row, because
  // dbi_encodeC writes into that buffer.
  if (r.status < 0 || get16a(c, csa::kAreaInsertBlock) < 1) {
    tch_release(c);
    dbrep::notice(r.status < 0 ? r.text : "The insert statement has no insert buffer");
    return status = -1;
  }
  put16a(c, csa::kAreaInsertFirst, 0);
  put16a(c, csa::kAreaInsertCount, 0);
  // dbi_insendC gets only the cursor number and needs the server for its commit.
  S().insert_server[static_cast<std::size_t>(c)] = ch;
  cursor = c;
  return status = 0;
}

// Call it after the columns of a row have been encoded. Until the count is raised here,
// dbi_encodeC keeps writing to the same row.
void dbi_nextinsC(const int& cursor, int& status) {
  status = 0;
  if (cursor < 0 || cursor >= csa::kAreas || !csa_view()) {
    status = -1;
    return;
  }
  const int filled = get16a(cursor, csa::kAreaInsertCount) + 1;
  put16a(cursor, csa::kAreaInsertCount, filled);
  // With a block of 3 rows the first two calls return here and the third sends the block.
  if (filled < get16a(cursor, csa::kAreaInsertBlock)) return;
  const CsaReply r = tch_insert(cursor);
  // Emptied after a failure too, so a refused block is not sent again with the next rows.
  put16a(cursor, csa::kAreaInsertFirst, 0);
  put16a(cursor, csa::kAreaInsertCount, 0);
  if (r.status < 0) {
    dbrep::notice(r.text);
    status = -1;
  }
}

// Ends what dbi_insprepC began: sends the rows left over, commits, frees the channel and turns
// autocommit off.
void dbi_insendC(const int& cursor, int& status) {
  status = 0;
  if (cursor < 0 || cursor >= csa::kAreas || !csa_view()) {
    status = -1;
    return;
  }
  CsaReply last = csa_reply(0);
  // Has to come before the commit, since that statement replaces the insert on the same channel.
  if (get16a(cursor, csa::kAreaInsertCount) > 0) last = tch_insert(cursor);
  put16a(cursor, csa::kAreaInsertFirst, 0);
  put16a(cursor, csa::kAreaInsertCount, 0);
  const int ch = S().insert_server[static_cast<std::size_t>(cursor)];
  CsaReply commit = tch_execute(ch, cursor, "commit work");
  tch_release(cursor);
  CsaReply off = csa_reply(0);
  // Skipped when the commit failed; off then keeps its neutral 0 and adds no second report.
  if (commit.status >= 0) off = run_once(ch, "[#autocommit off]");
  // Reports each failed step on its own; one is enough to make the status -1.
  for (const CsaReply* r : {&last, &commit, &off})
    if (r->status < 0) {
      dbrep::notice(r->text);
      status = -1;
    }
}

}  // namespace vok
