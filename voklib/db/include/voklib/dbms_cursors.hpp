// Cursors of the database client: statements whose rows are walked, read,
// changed, inserted and deleted through the cursor areas of the segment; the
// description of their columns as items; and the encoding of item values
// into database columns. A cursor is numbered by its table channel (0-9).
#pragma once

#include <string>

#include "vmbase/ftext.hpp"
#include "voklib/dbms_client.hpp"

namespace vok {

// Cursor states.
inline constexpr int kCurOpen = 1001, kCurPositioned = 1002, kCurDeleted = 1003, kCurInserting = 1004,
                     kCurClosed = 1005;
// Fetch statuses: before the first fetch; more blocks follow the one in the
// buffer; the buffer holds the last block; the end of the selected set was
// reached. (The middle two are the server's replies that left them.)
inline constexpr int kFetchNone = -100, kFetchMoreBlocks = 101, kFetchLastBlock = 100, kFetchEnded = -101;

struct DbmsCursor {
  int state = kCurClosed;
  int scan = 0;
  int modified = 0;
  int fetch_status = kFetchNone;
  char database[32] = {};
};

// The item definition handed to the feature library.
struct DbmsItemDef {
  int column = 0;
  int width = 0;
  int item_type = 0;
  int decimals = -1;
  int output_width = 0;
};

const DbmsCursor& cur_record(int c);

CsaReply cur_open(const char* database, std::string_view statement);
CsaReply cur_close(int c);
CsaReply cur_fetch(int c);
CsaReply cur_refetch(int c);
CsaReply cur_delete(int c);
CsaReply cur_insert(int c);
CsaReply cur_flush(int c);
CsaReply cur_rewind(int c);
CsaReply cur_blankrow(int c);
CsaReply cur_blobload(int c);
void cur_blobclean(int c);
CsaReply cur_blobput(int c, int column, int row, const char* file);
// Reads one column of the current row: number, status and text (a text
// buffer of at least 1,024 bytes).
void cur_getval(double& number, int c, int column, int& status, char* text);
int cur_valid(int c);
int cur_updatable(int c);
int cur_hasrow(int c);
int cur_rowavail(int c);
int cur_active(int c);
void cur_markmod(int c);
void cur_markscan(int c);
// 1 while the keyed row cache of a relate answers the cursor's rows.
int rel_cached(int c);

// Column facts straight from the descriptor (for tools and tests): false
// when the cursor or the column is not there.
struct DbmsColumn {
  std::string name;
  int code = 0;  // without its sign
  int width = 0;
  bool nullable = false;
};
bool cur_column(int c, int column, DbmsColumn& out);
int cur_column_count(int c);
// True when the column is NULL at the current row.
bool cur_isnull(int c, int column);

// Feature-library slots.
void dbi_nextrowC(const int& cursor, int& status);  // 19
void dbi_closeC(const int& cursor);                 // 21 35 38 42 60
int dbi_fetchC(const int& cursor, int& status);     // 33
void dbi_flushC(const int& cursor, int& status);    // 54
void dbi_deleteC(const int& cursor, int& status);   // 55
// A new row with the key value (the number, or the text for a text key) in
// the key column of a relate cursor; 0, or -1.
void dbi_insertC(const int& cursor, const double& number, vm::CFStr text, int& status);  // 56
void dbi_putvalC(const double& number, const int& cursor, const int& column, int& status,
                 vm::CFStr text);                                                     // 58
void dbi_fetchfirstC(double& number, const int& cursor, int& status, vm::FStr text);  // 61
void dbi_selectC(int& cursor, vm::CFStr database, vm::CFStr table, vm::CFStr columns, const int& unused,
                 vm::CFStr where, int& status);                                                    // 62
void dbi_opensqlC(int& cursor, vm::CFStr database, vm::CFStr statement, int& count, int& status);  // 16

void dbi_itemdefC(const int& cursor, const int& column, vm::FStr name, DbmsItemDef& def);       // 17
void dbi_printvalC(const int& cursor, const int& column, const int& form, vm::FStr text);       // 34
void dbi_descopenC(int& cursor, vm::CFStr database, vm::CFStr table, int& count, int& status);  // 36
void dbi_desclineC(const int& cursor, const int& column, vm::FStr text);                        // 37
void dbi_colfactsC(const int& cursor, const int& column, vm::FStr name, int& name_length, int& code, int& size,
                   int& decimals, int& display, int& status);                                         // 39
void dbi_tabopenC(int& cursor, vm::CFStr database, vm::CFStr table, int& count, int& status);         // 40
void dbi_colnameC(const int& cursor, const int& column, vm::FStr text);                               // 41
void dbi_listdbC(vm::CFStr name, int& count, vm::FStr text, int& status);                             // 43
void dbi_listtablesC(vm::CFStr database, vm::CFStr pattern, vm::FStr text, int& count, int& status);  // 44
CsaReply rel_itemdef(int cursor, int column, DbmsItemDef& def);

// Value encoding.
CsaReply Iencode(int cursor, int column, const DbmsItemDef& def, const double& value, vm::CFStr text);
CsaReply Iencode_SQL(int cursor, int column, int indicator_flag, const void* value, const short* indicator);
void dbi_encodeC(const int& cursor, const int& column, const DbmsItemDef& def, const double& value,
                 vm::CFStr text);  // 28
void dbi_getcolC(const int& cursor, const int& column, const DbmsItemDef& def, double& number,
                 vm::FStr text);  // 20
void dbi_coloptC(const int& cursor, const int& column, const int& unused, vm::CFStr option,
                 int& status);  // 18

// Slot types.
using DbiCursorStatusFn = void(const int&, int&);
using DbiCursorFn = void(const int&);
using DbiFetchFn = int(const int&, int&);
using DbiPutvalFn = void(const double&, const int&, const int&, int&, vm::CFStr);
using DbiInsertFn = void(const int&, const double&, vm::CFStr, int&);
using DbiFetchfirstFn = void(double&, const int&, int&, vm::FStr);
using DbiSelectFn = void(int&, vm::CFStr, vm::CFStr, vm::CFStr, const int&, vm::CFStr, int&);
using DbiOpensqlFn = void(int&, vm::CFStr, vm::CFStr, int&, int&);
using DbiItemdefFn = void(const int&, const int&, vm::FStr, DbmsItemDef&);
using DbiPrintvalFn = void(const int&, const int&, const int&, vm::FStr);
using DbiDescopenFn = void(int&, vm::CFStr, vm::CFStr, int&, int&);
using DbiDesclineFn = void(const int&, const int&, vm::FStr);
using DbiColfactsFn = void(const int&, const int&, vm::FStr, int&, int&, int&, int&, int&, int&);
using DbiListdbFn = void(vm::CFStr, int&, vm::FStr, int&);
using DbiListtablesFn = void(vm::CFStr, vm::CFStr, vm::FStr, int&, int&);
using DbiEncodeFn = void(const int&, const int&, const DbmsItemDef&, const double&, vm::CFStr);
using DbiGetcolFn = void(const int&, const int&, const DbmsItemDef&, double&, vm::FStr);
using DbiColoptFn = void(const int&, const int&, const int&, vm::CFStr, int&);

// Registers the cursor, description and encoding slots.
void DbmsCursorSlots();

}  // namespace vok
