/*
 * Runs one script line at a time: the first word, the number of words and whether certain words
 * are whole numbers choose a branch, which calls a client routine through its numbered slot and
 * prints the status handed back, followed by the pending reports. The client keeps its cursors
 * between lines, so the number that relate prints is the one given later to relplan, relbuild,
 * relnext, relget and relclose. Two verbs are whole sequences: execute fetches from and closes its
 * own cursor, and copy defines, creates and fills a table. A line that matches no branch goes on
 * to the routine lines.
 */
#include "db_statement_lines.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db_cursor_lines.hpp"
#include "db_line_aids.hpp"
#include "db_routine_lines.hpp"
#include "vmbase/calltable.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/hashtab.hpp"
#include "vmbase/scratch.hpp"
#include "vmfeat/mero.hpp"
#include "voklib/dbms_statements.hpp"

namespace vokdev::db {
namespace {

// The blank before the reports is printed only when there are some, so a line without them ends at
// its last value. The flush puts each line out before the next call runs.
void say(const std::string& verb, const std::string& rest, const std::string& reports) {
  std::printf("%s: %s%s%s\n", verb.c_str(), rest.c_str(), reports.empty() ? "" : " ", reports.c_str());
  std::fflush(stdout);
}

// Fifteen significant digits keep binary rounding out of the output: 0.1 prints as 0.1, and 1e300
// as 1e+300.
std::string num(double d) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", d);
  return b;
}

// Copies a MERO table into a new database table: slots 22 to 30.
void copy(const std::vector<std::string>& w, const std::function<std::string()>& reports) {
  vm::feat::TablePath tp;
  int ch = -1, nrec = 0, reclen = 0;
  // When either step fails there is no table to close, so the early return is enough. Past this
  // point every path runs down to table_close.
  if (vm::feat::split_table_path(w[3], tp) != 0 ||
      vm::feat::table_open(tp.dir, tp.user, tp.table, 1, ch, nrec, reclen) != 0) {
    say("copy", "-1 0", "Cannot open the table " + w[3]);
    return;
  }
  const std::vector<vm::feat::ItemDef> items = vm::feat::table_items(ch);
  const vm::CFStr db(w[1]);
  slot<vok::DbiCopybeginFn>(vm::kDbiCopybeginSlot, vm::CFStr(w[2]));
  for (const auto& it : items) {
    // The encoding loop below skips the same items. With items A, B (redefined) and C, C is the
    // second column here and must be number 2 there too.
    if (it.redefined) continue;
    slot<vok::DbiCopycolFn>(vm::kDbiCopycolSlot, vm::CFStr(it.name), it.type, it.width, it.dec < 0 ? 0 : it.dec,
                            vm::CFStr(""), vm::CFStr(""), vm::CFStr(""));
  }
  slot<vok::DbiCopyendFn>(vm::kDbiCopyendSlot, vm::CFStr(w.size() > 4 ? w[4] : std::string()));
  slot<vok::DbiDropcopyFn>(vm::kDbiDropcopySlot, db, vm::CFStr(w[2]));
  int st = 0, cursor = 0, rows = 0;
  slot<vok::DbiCreateFn>(vm::kDbiCreateSlot, db, st);
  if (st == 0) slot<vok::DbiInsprepFn>(vm::kDbiInsprepSlot, cursor, db, st);
  if (st == 0) {
    std::vector<char> rec(static_cast<std::size_t>(reclen > 0 ? reclen : 1));
    for (int n = 1; n <= nrec && st == 0; ++n) {
      // A record that cannot be read is passed over and not counted, and the copy goes on; a
      // failed insert ends the loop through st.
      if (vm::feat::table_get(ch, n, rec.data()) != 0) continue;
      int column = 0;
      for (const auto& it : items) {
        if (it.redefined) continue;
        ++column;
        double value = 0;
        std::string text;
        vm::feat::decode_value(rec.data(), reclen, it.position, it.width, it.type, it.dec, value, text);
        vok::DbmsItemDef def;
        def.item_type = it.type;
        def.width = it.width;
        def.decimals = it.dec;
        const std::string field = vm::padded(text, 320);
        slot<vok::DbiEncodeFn>(vm::kDbiEncodeSlot, cursor, column, def, value, vm::CFStr(field));
      }
      slot<vok::DbiCursorStatusFn>(vm::kDbiNextinsSlot, cursor, st);
      if (st == 0) ++rows;
    }
    // The end of the insert has its own status, so it cannot hide an earlier failure. If the
    // second of three records is refused with -1, the line reads "copy: -1 1" whatever the end
    // returns.
    int end = 0;
    slot<vok::DbiCursorStatusFn>(vm::kDbiInsendSlot, cursor, end);
    if (st == 0) st = end;
  }
  vm::feat::table_close(ch);
  say("copy", std::to_string(st) + " " + std::to_string(rows), reports());
}

}  // namespace

// The words must include at least the verb, as w[0] is read unchecked. The to_int calls in the
// conditions also fill c, a, b and m, so a branch uses only the numbers that its own condition has
// parsed.
bool run_statement_line(const std::vector<std::string>& w, const std::function<std::string()>& reports) {
  const std::string& verb = w[0];
  const std::size_t n = w.size();
  int c = 0, st = 0, a = 0, b = 0, m = 0;
  if (verb == "execute" && n == 3) {
    int cursor = 0, count = 0;
    slot<vok::DbiExecuteFn>(vm::kDbiExecuteSlot, cursor, vm::CFStr(w[1]), vm::CFStr(w[2]), count, st);
    say(verb, std::to_string(st) + " " + std::to_string(cursor) + " " + std::to_string(count), reports());
    // Only status 100 leaves rows to fetch. They are read until the status is no longer 0, and
    // that last status is printed with the count: "rows: 100 3" is three rows and then the end.
    if (st == 100) {
      int rows = 0, fs = 0;
      for (;;) {
        slot<vok::DbiCursorStatusFn>(vm::kDbiNextrowSlot, cursor, fs);
        if (fs != 0) break;
        std::printf("row: %s\n", row_line(cursor).c_str());
        ++rows;
      }
      slot<vok::DbiCursorFn>(vm::kDbiCloseSlot, cursor);
      say("rows", std::to_string(fs) + " " + std::to_string(rows), "");
    }
  } else if (verb == "check" && n == 6) {
    slot<vok::DbiChktableFn>(vm::kDbiChktableSlot, vm::CFStr(w[1]), vm::CFStr(w[2]), vm::CFStr(w[3]), vm::CFStr(w[4]),
                             vm::CFStr(w[5]), st);
    say(verb, std::to_string(st), reports());
  } else if (verb == "drop" && n == 3) {
    slot<vok::DbiDroptableFn>(vm::kDbiDroptableSlot, vm::CFStr(w[1]), vm::CFStr(w[2]), st);
    say(verb, std::to_string(st), reports());
  } else if (verb == "copy" && (n == 4 || n == 5)) {
    copy(w, reports);
  } else if (verb == "relate" && (n == 6 || n == 7) && to_int(w[4], a) && to_int(w[5], b)) {
    int cursor = -1;
    slot<vok::DbiRelopenFn>(vm::kDbiRelopenSlot, cursor, vm::CFStr(w[1]), vm::CFStr(w[2]), vm::CFStr(w[3]), a, b,
                            vm::CFStr(n == 7 ? w[6] : std::string()), st);
    say(verb, std::to_string(st) + " " + std::to_string(st == 0 ? cursor : -1), reports());
  } else if (verb == "relcol" && n == 3 && to_int(w[1], c)) {
    vok::DbmsItemDef d;
    slot<vok::DbiRelcolFn>(vm::kDbiRelcolSlot, c, vm::CFStr(w[2]), d, st);
    say(verb,
        std::to_string(st) + (st == 0 ? " " + std::to_string(d.column) + " " + std::to_string(d.width) + " " +
                                            std::to_string(d.item_type) + " " + std::to_string(d.decimals)
                                      : std::string()),
        reports());
  } else if (verb == "relplan" && n == 5 && to_int(w[1], c) && to_int(w[2], a) && to_int(w[3], b) && to_int(w[4], m)) {
    slot<vok::DbiRellayoutFn>(vm::kDbiRellayoutSlot, c, a, b, m, st);
    // The mode is the last of the four numbers; a word that is not a whole number sends the line
    // on to the routine lines instead.
    say(verb, std::to_string(st), reports());
  } else if (verb == "relbuild" && n == 4 && to_int(w[1], c) && !(to_int(w[2], a) && to_int(w[3], b))) {
    // A text key's range, without a key set of the caller's.
    const double none = 0;
    // No key set is handed over, so keys is 0 and both number bounds are 0; the range lies in the
    // two texts alone, the upper one first. One bound that is not a whole number is enough to come
    // here: "relbuild 0 5 abc" is a text range, "relbuild 0 5 9" a number range.
    const int step = 2, keys = 0;
    vok::DbmsItemDef next;
    slot<vok::DbiRelbuildFn>(vm::kDbiRelbuildSlot, c, none, none, vm::CFStr(w[3]), vm::CFStr(w[2]), keys, step, next,
                             st);
    say(verb, std::to_string(st) + " " + std::to_string(c), reports());
  } else if (verb == "relbuild" && (n == 4 || n == 6) && to_int(w[1], c) && to_int(w[2], a) && to_int(w[3], b)) {
    // The caller's key set: the whole numbers NMIN to NMAX. A step of a
    // chain names its kind and the column of the next step's number key.
    int step = 2;
    vok::DbmsItemDef next;
    next.item_type = 3;
    next.width = 8;
    // Leaves before the scratch file is made, so a bad step or column has nothing to clean up.
    if (n == 6 && (!to_int(w[4], step) || !to_int(w[5], next.column))) return false;
    const std::string file = vm::base::scratch_file();
    // The set is sized for the range: 5 to 9 gives 5 keys. An empty range such as 5 to 3 is sized
    // for 1 and the loop adds none.
    const int keys = file.empty() ? -1 : vm::htopen(file, 8, 8, b >= a ? b - a + 1 : 1, 1);
    for (int k = a; keys > 0 && k <= b; ++k) {
      double d = k;
      vm::htsearch(keys, &d, 0);
    }
    const double hi = b, lo = a;
    slot<vok::DbiRelbuildFn>(vm::kDbiRelbuildSlot, c, hi, lo, vm::CFStr(""), vm::CFStr(""), keys, step, next, st);
    // The set has to stay open until the build call has returned, since that call is given its
    // handle.
    if (keys > 0) vm::htclose(keys);
    say(verb, std::to_string(st) + " " + std::to_string(c), reports());
  } else if (verb == "relkey" && n == 3 && to_int(w[1], c)) {
    // The key goes in both as a number and as text. A text such as ABC gives the number 0.
    const double key = std::atof(w[2].c_str());
    slot<vok::DbiRelkeyFn>(vm::kDbiRelkeySlot, key, c, st, vm::CFStr(w[2]));
    say(verb, std::to_string(st), reports());
  } else if (verb == "relnext" && n == 2 && to_int(w[1], c)) {
    slot<vok::DbiCursorStatusFn>(vm::kDbiRelnextSlot, c, st);
    say(verb, std::to_string(st), reports());
  } else if (verb == "relget" && (n == 3 || n == 4) && to_int(w[1], c) && to_int(w[2], a)) {
    double number = 0;
    std::string text;
    slot<vok::DbiRelgetFn>(vm::kDbiRelgetSlot, number, c, a, st, vm::FStr(text, 320));
    if (n == 4) {
      // A BLOB column: its value is the file the text names, copied to FILE.
      std::error_code ec;
      // Status and copy are told apart: "relget: 0 -" means that the value was read but no file
      // was copied. The error code keeps a failed copy from throwing.
      const bool copied =
          st == 0 && !rtrim(text).empty() &&
          std::filesystem::copy_file(rtrim(text), w[3], std::filesystem::copy_options::overwrite_existing, ec);
      say(verb, std::to_string(st) + " " + (copied ? std::to_string(std::filesystem::file_size(w[3], ec)) : "-"),
          reports());
    } else {
      say(verb, std::to_string(st) + " " + num(number) + " " + rtrim(text), reports());
    }
  } else if (verb == "relquery" && n == 3 && to_int(w[1], c) && to_int(w[2], a)) {
    std::string text;
    slot<vok::DbiRelqueryFn>(vm::kDbiRelquerySlot, c, a, vm::FStr(text, 32), st);
    say(verb, std::to_string(st) + " " + rtrim(text), reports());
  } else if (verb == "relsearch" && n == 5 && to_int(w[1], c) && to_int(w[3], a) && to_int(w[4], m)) {
    // The number is passed in and printed after the call, so the line shows what the routine left
    // in it. Only the column of the item definition is filled in.
    double number = std::atof(w[2].c_str());
    std::string text = w[2];
    vok::DbmsItemDef d;
    d.column = a;
    slot<vok::DbiRelsearchFn>(vm::kDbiRelsearchSlot, c, number, vm::FStr(text, 320), d, m, st);
    say(verb, std::to_string(st) + " " + num(number), reports());
  } else if (verb == "relinsert" && n == 3 && to_int(w[1], c)) {
    // Slot 56: a new row holding the key value, sent by the next fetch,
    // insert or close.
    const double key = std::atof(w[2].c_str());
    slot<vok::DbiInsertFn>(vm::kDbiInsertSlot, c, key, vm::CFStr(w[2]), st);
    say(verb, std::to_string(st), reports());
  } else if (verb == "relclose" && n == 2 && to_int(w[1], c)) {
    slot<vok::DbiCursorFn>(vm::kDbiRelcloseSlot, c);
    // The close hands back no status, so the 0 is fixed and trouble shows only in the reports.
    say(verb, "0", reports());
  } else {
    return run_routine_line(w, reports);
  }
  return true;
}

}  // namespace vokdev::db
