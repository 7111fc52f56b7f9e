// Statements the feature library sends on its own account (DBMSEXECUTE, the
// check and the drop of a table, the copy of a table into a database) and
// relates of its records to database rows by key, answered by a cursor or by
// a keyed row cache; with the feature-library slots that reach them.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "voklib/dbms_cursors.hpp"

namespace vok {

// A name spliced into SQL: as it is when it is made of letters, digits and
// "_ $ # @" (with an owner prefix "owner."), else double-quoted with its
// double quotes doubled. `sql_ident_list` does so for every name of a
// comma-separated list ("*" stays).
std::string sql_ident(std::string_view name);
std::string sql_ident_list(std::string_view names);
// True when the name needs no quotes.
bool sql_plain_ident(std::string_view name);
// A text as an SQL string literal: in single quotes, inner ones doubled.
std::string sql_literal(std::string_view text);

// The three texts of a table copy (each at most 4,095 characters) and the
// column counter.
struct TableCopyTexts {
  std::string create, insert, values;
  int columns = 0;
  bool too_long = false;  // a text would have passed its limit
};
const TableCopyTexts& copy_texts();

// SQL statements, table copy and DBMSEXECUTE.
void dbi_copybeginC(vm::CFStr table);  // 22
void dbi_copycolC(vm::CFStr item, const int& type, const int& width, const int& decimals, vm::CFStr column,
                  vm::CFStr type_text, vm::CFStr clause);        // 23
void dbi_copyendC(vm::CFStr clause);                             // 24
int dbi_createC(vm::CFStr database, int& status);                // 25
void dbi_dropcopyC(vm::CFStr database, vm::CFStr table);         // 26
int dbi_insprepC(int& cursor, vm::CFStr database, int& status);  // 27
void dbi_nextinsC(const int& cursor, int& status);               // 29
void dbi_insendC(const int& cursor, int& status);                // 30
void dbi_chktableC(vm::CFStr database, vm::CFStr table, vm::CFStr columns, vm::CFStr access, vm::CFStr where,
                   int& status);                                                                   // 31
void dbi_executeC(int& cursor, vm::CFStr database, vm::CFStr statement, int& count, int& status);  // 32
int dbi_droptableC(vm::CFStr database, vm::CFStr table, int& status);                              // 45

// Relate cursors and the keyed row cache.
void dbi_relopenC(int& cursor, vm::CFStr database, vm::CFStr table, vm::CFStr key, const int& kind, const int& mode,
                  vm::CFStr where, int& status);                                       // 46
void dbi_relcolC(const int& cursor, vm::CFStr column, DbmsItemDef& def, int& status);  // 47
void dbi_relqueryC(const int& cursor, const int& option, vm::FStr text, int& status);  // 48
void dbi_rellayoutC(const int& cursor, const int& key_bytes, const int& rows, const int& mode,
                    int& status);  // 49
void dbi_relsearchC(const int& cursor, double& number, vm::FStr text, const DbmsItemDef& def, const int& mode,
                    int& status);  // 50
// `keyset` is a hash table (vmbase/hashtab.hpp) of the caller's keys.
void dbi_relbuildC(int& cursor, const double& nmax, const double& nmin, vm::CFStr tmax, vm::CFStr tmin,
                   const int& keyset, const int& step, const DbmsItemDef& next, int& status);        // 51
void dbi_relkeyC(const double& number, const int& cursor, int& status, vm::CFStr text);              // 52
void dbi_relnextC(const int& cursor, int& status);                                                   // 53
void dbi_relgetC(double& number, const int& cursor, const int& column, int& status, vm::FStr text);  // 57
void dbi_relcloseC(const int& cursor);                                                               // 59

// Inner routines of the relate cursors. rel_count: the number that a count
// statement gives, or -1; rel_keycheck: the key column of a new relate
// cursor (its name folded to upper case, as are the statement's column
// names), with its column; rel_copysetup: the relate state of one channel
// copied to the channel of its cache's cursor; rel_fill: the cache of a
// planned relate filled from its cursor for the step kind (0, or -1, -3).
int rel_count(const char* database, const std::string& sql);
CsaReply rel_keycheck(int cursor, std::string& key, int kind, int& column);
void rel_copysetup(int from, int to);
int rel_fill(int cursor, int step, int keyset, const DbmsItemDef& next_key, long rows);

// Slot types.
using DbiCopybeginFn = void(vm::CFStr);
using DbiCopycolFn = void(vm::CFStr, const int&, const int&, const int&, vm::CFStr, vm::CFStr, vm::CFStr);
using DbiCopyendFn = void(vm::CFStr);
using DbiCreateFn = int(vm::CFStr, int&);
using DbiDropcopyFn = void(vm::CFStr, vm::CFStr);
using DbiInsprepFn = int(int&, vm::CFStr, int&);
using DbiChktableFn = void(vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, vm::CFStr, int&);
using DbiExecuteFn = void(int&, vm::CFStr, vm::CFStr, int&, int&);
using DbiDroptableFn = int(vm::CFStr, vm::CFStr, int&);
using DbiRelopenFn = void(int&, vm::CFStr, vm::CFStr, vm::CFStr, const int&, const int&, vm::CFStr, int&);
using DbiRelcolFn = void(const int&, vm::CFStr, DbmsItemDef&, int&);
using DbiRelqueryFn = void(const int&, const int&, vm::FStr, int&);
using DbiRellayoutFn = void(const int&, const int&, const int&, const int&, int&);
using DbiRelsearchFn = void(const int&, double&, vm::FStr, const DbmsItemDef&, const int&, int&);
using DbiRelbuildFn = void(int&, const double&, const double&, vm::CFStr, vm::CFStr, const int&, const int&,
                           const DbmsItemDef&, int&);
using DbiRelkeyFn = void(const double&, const int&, int&, vm::CFStr);
using DbiRelgetFn = void(double&, const int&, const int&, int&, vm::FStr);

// Registers slots 22 to 32, 45 to 53, 57 and 59.
void DbmsStatementSlots();

}  // namespace vok
