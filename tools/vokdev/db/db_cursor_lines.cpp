/*
 * Carries out one split line of "vokdev db run" as a cursor call and prints the answer.
 * run_cursor_line picks the call by the verb and the number of words, then prints the status, the
 * outputs and the texts reported meanwhile; row_line supplies the row text for fetch and rows.
 * Nothing is kept here between lines: the cursor number that open, table or select prints is what
 * later lines must give.
 */
#include "db_cursor_lines.hpp"
#include "db_line_aids.hpp"
#include "db_statement_lines.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "vmbase/calltable.hpp"
#include "vmbase/featslots.hpp"
#include "vmbase/msg.hpp"
#include "voklib/dbms_cursors.hpp"

namespace vokdev::db {
namespace {

void say(const std::string& verb, const std::string& rest) {
  std::printf("%s: %s\n", verb.c_str(), rest.c_str());
  std::fflush(stdout);
}

std::string with_reports(std::string s, const std::string& reports) { return reports.empty() ? s : s + " " + reports; }

}  // namespace

// Values stand in column order with a bar between them. The bar is written before the column is
// looked up, so one whose facts cannot be had leaves an empty place and the later ones keep their
// position, as in "a||c".
std::string row_line(int c) {
  std::string line;
  const int n = vok::cur_column_count(c);
  for (int i = 0; i < n; ++i) {
    if (i) line += "|";
    vok::DbmsColumn col;
    if (!vok::cur_column(c, i, col)) continue;
    if (vok::cur_isnull(c, i)) {
      line += "NULL";
      continue;
    }
    double num = 0;
    int st = 0;
    char text[1024];
    vok::cur_getval(num, c, i, st, text);
    char b[64];
    if (col.code == 1) {
      // Printed from the double and not through int, so a value beyond the int range such as
      // 3000000000 comes out in full.
      std::snprintf(b, sizeof b, "%.0f", num);
      line += b;
    } else if (col.code >= 2 && col.code <= 6) {
      std::snprintf(b, sizeof b, "%.15g", num);
      line += b;
    } else if (col.code == 7 || col.code == 8 || col.code == 17) {
      std::snprintf(b, sizeof b, "%d", static_cast<int>(num));
      line += b;
    } else if (col.code == 12 || col.code == 13) {
      // For these two codes the text is the path of a file that holds the value, and the row shows
      // that file's size, as in "blob:512". An unread value, an empty path or an absent file gives
      // "blob:-".
      const std::string f = rtrim(text);
      struct stat sb {};
      if (st == 0 && !f.empty() && ::stat(f.c_str(), &sb) == 0) line += "blob:" + std::to_string(sb.st_size);
      else line += "blob:-";
    } else {
      line += rtrim(text);
    }
  }
  return line;
}

// The tests run left to right: the word count is checked before w[1] or w[2] is read, and to_int
// fills c and col while checking them. A known verb with a wrong count or a bad number in those
// words therefore falls to the last branch, the statement lines.
bool run_cursor_line(const std::vector<std::string>& w, const std::function<std::string()>& reports) {
  const std::string& verb = w[0];
  const std::size_t n = w.size();
  int c = 0, col = 0, st = 0;
  if ((verb == "open" || verb == "table") && n == 3) {
    int cur = -1, count = 0;
    if (verb == "open") slot<vok::DbiOpensqlFn>(vm::kDbiOpensqlSlot, cur, vm::CFStr(w[1]), vm::CFStr(w[2]), count, st);
    else slot<vok::DbiDescopenFn>(vm::kDbiDescopenSlot, cur, vm::CFStr(w[1]), vm::CFStr(w[2]), count, st);
    // A failed open shows -1 as the cursor, whatever the call left in cur. "0 2 5" means status 0,
    // cursor 2 and five columns.
    say(verb, with_reports(std::to_string(st) + " " + std::to_string(st < 0 ? -1 : cur) + " " + std::to_string(count),
                           reports()));
  } else if (verb == "select" && n == 5) {
    int cur = -1;
    const int unused = 0;
    slot<vok::DbiSelectFn>(vm::kDbiSelectSlot, cur, vm::CFStr(w[1]), vm::CFStr(w[2]), vm::CFStr(w[3]), unused,
                           vm::CFStr(w[4]), st);
    say(verb, with_reports(std::to_string(st) + " " + std::to_string(cur) + " " +
                               std::to_string(st < 0 ? 0 : vok::cur_column_count(cur)),
                           reports()));
  } else if (verb == "columns" && n == 2 && to_int(w[1], c)) {
    const int count = vok::cur_column_count(c);
    for (int i = 0; i < count; ++i) {
      std::string line;
      slot<vok::DbiDesclineFn>(vm::kDbiDesclineSlot, c, i, vm::FStr(line, 80));
      say("column", rtrim(line));
    }
  } else if (verb == "item" && n == 3 && to_int(w[1], c) && to_int(w[2], col)) {
    std::string name;
    vok::DbmsItemDef d;
    // The call has no status output, so the type is set to -1 beforehand and a type still negative
    // afterwards counts as failure.
    d.item_type = -1;
    slot<vok::DbiItemdefFn>(vm::kDbiItemdefSlot, c, col, vm::FStr(name, 32), d);
    if (d.item_type < 0) say(verb, with_reports("-1", reports()));
    else
      say(verb, "0 " + rtrim(name) + " " + std::to_string(d.column) + " " + std::to_string(d.width) + " " +
                    std::to_string(d.item_type) + " " + std::to_string(d.decimals) + " " +
                    std::to_string(d.output_width));
  } else if (verb == "facts" && n == 3 && to_int(w[1], c) && to_int(w[2], col)) {
    std::string name;
    int len = 0, code = 0, size = 0, dec = 0, disp = 0;
    slot<vok::DbiColfactsFn>(vm::kDbiColfactsSlot, c, col, vm::FStr(name, 32), len, code, size, dec, disp, st);
    say(verb,
        with_reports(std::to_string(st) + " " + rtrim(name) + " " + std::to_string(len) + " " + std::to_string(code) +
                         " " + std::to_string(size) + " " + std::to_string(dec) + " " + std::to_string(disp),
                     reports()));
  } else if (verb == "get" && n == 4 && to_int(w[1], c) && to_int(w[2], col)) {
    vok::DbmsItemDef d;
    // The item type is an input of this call. A word that is no whole number returns false at
    // once, without trying the statement lines.
    if (!to_int(w[3], d.item_type)) return false;
    double num = 0;
    std::string text;
    slot<vok::DbiGetcolFn>(vm::kDbiGetcolSlot, c, col, d, num, vm::FStr(text, 321));
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", num);
    say(verb, with_reports(std::string("0 ") + b + " " + rtrim(text), reports()));
  } else if (verb == "print" && n == 4 && to_int(w[1], c) && to_int(w[2], col)) {
    int form = 0;
    if (!to_int(w[3], form)) return false;
    std::string text;
    slot<vok::DbiPrintvalFn>(vm::kDbiPrintvalSlot, c, col, form, vm::FStr(text, 320));
    say(verb, "0 " + rtrim(text));
  } else if (verb == "fetch" && n == 2 && to_int(w[1], c)) {
    slot<vok::DbiCursorStatusFn>(vm::kDbiNextrowSlot, c, st);
    const std::string rep = reports();
    say(verb, with_reports(std::to_string(st), rep));
    if (st == 0) say("row", row_line(c));
  } else if (verb == "rows" && n == 2 && to_int(w[1], c)) {
    int count = 0;
    // Walks until the status is not 0 and prints that last status unchanged, so a normal end shows
    // the client's end-of-rows code before the count, not 0.
    for (;;) {
      slot<vok::DbiCursorStatusFn>(vm::kDbiNextrowSlot, c, st);
      if (st != 0) break;
      say("row", row_line(c));
      ++count;
    }
    say(verb, with_reports(std::to_string(st) + " " + std::to_string(count), reports()));
  } else if (verb == "put" && n == 4 && to_int(w[1], c) && to_int(w[2], col)) {
    // The word is passed both as a number and as text: "12.5" goes in as 12.5 and "12.5", "abc" as
    // 0 and "abc".
    const double num = std::atof(w[3].c_str());
    slot<vok::DbiPutvalFn>(vm::kDbiPutvalSlot, num, c, col, st, vm::CFStr(w[3]));
    say(verb, with_reports(std::to_string(st), reports()));
  } else if ((verb == "insert" || verb == "delete" || verb == "flush" || verb == "close") && n == 2 &&
             to_int(w[1], c)) {
    // insert is called directly and its reply reduced to 0 or -1. close has no status output, so
    // its answer keeps the 0 that st began with.
    if (verb == "insert") st = vok::cur_insert(c).status < 0 ? -1 : 0;
    else if (verb == "delete") slot<vok::DbiCursorStatusFn>(vm::kDbiDeleteSlot, c, st);
    else if (verb == "flush") slot<vok::DbiCursorStatusFn>(vm::kDbiFlushSlot, c, st);
    else slot<vok::DbiCursorFn>(vm::kDbiCloseSlot, c);
    say(verb, with_reports(std::to_string(st), reports()));
  } else if (verb == "blobloc" && n == 4 && to_int(w[1], c) && to_int(w[2], col)) {
    const int unused = 0;
    slot<vok::DbiColoptFn>(vm::kDbiColoptSlot, c, col, unused, vm::CFStr("BLOBLOCATION " + w[3]), st);
    say(verb, with_reports(std::to_string(st), reports()));
  } else if (verb == "blob" && n == 4 && to_int(w[1], c) && to_int(w[2], col)) {
    double num = 0;
    char text[1024];
    vok::cur_getval(num, c, col, st, text);
    const std::string f = rtrim(text);
    std::error_code ec;
    // Stays -1 unless the value is read, names a file and the copy succeeds. With ec, file errors
    // do not throw: a failed file_size returns the largest unsigned value, which the cast makes
    // -1, so the answer is again "-1 -1".
    long size = -1;
    if (st == 0 && !f.empty() &&
        std::filesystem::copy_file(f, w[3], std::filesystem::copy_options::overwrite_existing, ec))
      size = static_cast<long>(std::filesystem::file_size(w[3], ec));
    say(verb, with_reports(std::to_string(size < 0 ? -1 : 0) + " " + std::to_string(size), reports()));
  } else if (verb == "dbs" && (n == 1 || n == 2)) {
    int count = 0;
    std::string text;
    slot<vok::DbiListdbFn>(vm::kDbiListdbSlot, vm::CFStr(n == 2 ? w[1] : std::string("*")), count, vm::FStr(text, 1024),
                           st);
    std::string t = rtrim(text);
    for (std::size_t i = 0; (i = t.find('\n', i)) != std::string::npos;) t.replace(i, 1, "\\n");
    say(verb, with_reports(std::to_string(st) + " " + std::to_string(count) + " " + t, reports()));
  } else if (verb == "tables" && n == 3) {
    int count = 0;
    std::string text;
    slot<vok::DbiListtablesFn>(vm::kDbiListtablesSlot, vm::CFStr(w[1]), vm::CFStr(w[2]), vm::FStr(text, 320), count,
                               st);
    say(verb, with_reports(std::to_string(st) + " " + std::to_string(count) + " " + rtrim(text), reports()));
  } else {
    return run_statement_line(w, reports);
  }
  return true;
}

}  // namespace vokdev::db
