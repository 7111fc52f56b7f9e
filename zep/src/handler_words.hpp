// What the directive handlers share: reading the words of the current line
// from the scan position, keyword lists, the rest of the line, putting the
// quoted strings back, usage reports and traces.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "line_text.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepaids.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/strpool.hpp"
#include "zep/zepmsg.hpp"
#include "vmbase/text.hpp"

namespace zep::words {

// A word of the current line: its text and the tokenizer's kind (1 none,
// 2 a word, 5 longer than the receiving buffer).
struct Word {
  std::string text;
  int kind = 1;
  bool none() const { return kind == 1; }
};

// The next word of the current line from the scan position, which moves past
// it. Quoted strings stand as their reserved tokens until they are put back.
inline Word next(int width = 1024) {
  char buf[1024];
  const int w = std::clamp(width, 1, 1024);
  int len = 0, kind = 1;
  int pos = zepcmn.m.w.scnpos;
  zep_next_token(vm::CFStr(zepcmn.m.c.line, 1024), zepcmn.m.w.linlen, pos, vm::FStr(buf, w), len, kind);
  zepcmn.m.w.scnpos = static_cast<word>(pos);
  Word r;
  r.kind = kind;
  if (kind != 1) r.text.assign(buf, static_cast<std::size_t>(std::clamp(len, 0, w)));
  return r;
}

// The text of the current line from the scan position to its end, from the
// first non-blank character on (empty when only blanks are left).
inline std::string rest() {
  const std::string line = text::current_line();
  std::size_t p = static_cast<std::size_t>(std::max<int>(zepcmn.m.w.scnpos - 1, 0));
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size()) return {};
  std::string r = line.substr(p);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// The position (from 1) in LIST of the keyword WORD abbreviates: above 0
// found, 0 none, -1 ambiguous. Entries are WIDTH characters wide.
inline int keyword(std::string_view word, std::initializer_list<const char*> list, int width) {
  std::string packed(list.size() * static_cast<std::size_t>(width), ' ');
  std::size_t i = 0;
  for (const char* k : list) std::memcpy(packed.data() + (i++) * static_cast<std::size_t>(width), k, std::strlen(k));
  return vm::FNDLST(word, packed, width, static_cast<int>(list.size()));
}

// True when WORD is a reserved-string token that stands for a quoted string.
inline bool is_quoted(const std::string& word) {
  if (word.size() != 8 || word.compare(0, 3, "$$$") != 0) return false;
  std::string t = word;
  text::restore(t, 0);
  return t != word;
}

// WORD with its quoted strings put back (kept for later use of the line).
inline std::string shown(std::string word) {
  text::restore(word, 0);
  return word;
}

// Puts the quoted strings of the current line back and releases them;
// status 0 or -1 (reported).
inline int release_line() {
  std::string line = text::current_line();
  const int st = text::restore(line, 1);
  if (st == 0) text::set_current_line(line);
  return st;
}

// The usage of directive CODE; the status of a syntax error.
inline int usage(int code) {
  ZEPUSG(code);
  return -1;
}

// Reports TEMPLATE of KIND with one value; the status of a failure.
inline int fail(const char* tmpl, std::string_view value, int kind = kError) {
  vm::MESCHR(value);
  ZEPMSG(kind, std::string_view(tmpl));
  return -1;
}
inline int fail(const char* tmpl, int kind = kError) {
  ZEPMSG(kind, std::string_view(tmpl));
  return -1;
}

inline void trace(const char* tmpl) {
  if (debug.gen) ZEPMSG(kTrace, std::string_view(tmpl));
}

// Checks the context of the directive WORD: MODE 0 files only, 1 files or
// between line delimiters. False after the report.
inline bool context_ok(int mode, std::string_view name) {
  vm::FStr(zepcmn.m.c.token).assign(name);
  zepcmn.m.w.toklen = static_cast<word>(name.size());
  int st = 0;
  return ZEPOKD(mode, st) == 1;
}

// The directive word the dispatcher looked up.
inline std::string directive_word() {
  return std::string(zepcmn.m.c.token, static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.toklen, 0, 1024)));
}

// Makes TEXT the next line to execute (the tail of an &IF or &ELSE line).
inline void install_next_line(std::string_view line) {
  text::set_current_line(line);
  zepcmn.m.w.linpnd = 1;
}

// The unsubstituted tail that the split of an &IF, &ELSE or &DO line cut
// off, taken out of the reader.
inline std::string take_tail() {
  std::string t(reader.tail, static_cast<std::size_t>(std::clamp<int>(reader.tail_len, 0, 1024)));
  std::memset(reader.tail, ' ', sizeof reader.tail);
  reader.tail_len = 0;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// TEXT without blanks at either end.
inline std::string trimmed(std::string_view t) { return vm::base::trim(t); }

// The loop forms of &DO, as the directive record keeps them.
enum DoForm { kPlain = 100, kUntil = 101, kWhile = 102, kCounted = 103, kRepeat = 104, kList = 105 };

// The index variable of the current loop.
inline std::string loop_variable() {
  return std::string(zepcmn.m.c.dovar, static_cast<std::size_t>(std::clamp<int>(zepcmn.m.w.doloop[kIdxlen], 0, 32)));
}

// VALUE evaluated as &SET does when it is a numeric or logical expression;
// false after a reported failure.
bool evaluate(std::string& value);

// Hands the message flags of the macro language to the base library: all
// messages off wins, else information messages on or off.
inline void pass_message_flags() {
  if (zepcmn.m.w.msgall) return;
  if (zepcmn.m.w.meson) vm::MESON();
  else vm::MESOFF(0);
}

// Lets every message through while it lives (information messages switched
// on when they are off, all messages on when they are off), then puts the
// settings back.
class LetMessagesThrough {
 public:
  LetMessagesThrough() : info_(vm::base::info_enabled()), all_(vm::base::all_enabled()) {
    if (!info_ || !all_) vm::MESON();
  }
  ~LetMessagesThrough() {
    if (!all_) vm::MESOFF(1);
    else if (!info_) vm::MESOFF(0);
  }
  LetMessagesThrough(const LetMessagesThrough&) = delete;
  LetMessagesThrough& operator=(const LetMessagesThrough&) = delete;

 private:
  bool info_, all_;
};

}  // namespace zep::words
