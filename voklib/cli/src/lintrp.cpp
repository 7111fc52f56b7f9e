/*
 * Splits command lines into tokens, each with a kind, its text and its numeric values. LINTRP
 * scans the shared line in lntcmn: fetch_line takes a line handed in by LINPUT or reads a new one,
 * and later calls go on from the stored position until the line is used up. DINTOK does the same
 * for a string set by DINSTR, in its own buffer dntcmn, so the two scans do not disturb each
 * other. Positions count from 1, and a command-line position of 0 makes the next LINTRP call fetch
 * a line.
 */
#include "voklib/lintrp.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "lintrp_internal.hpp"
#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/cmdfile.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"

namespace vok {
namespace {

// Both limits are exact as doubles, so comparing with them before a cast keeps out-of-range
// values, whose conversion to int is undefined, away from it.
constexpr double kIntMin = static_cast<double>(std::numeric_limits<int>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<int>::max());

// Index (from 1) of the last non-blank character of the first n characters.
int last_nonblank(const char* p, int n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// Copies `src` into a line buffer, blank-padded. Returns false when the
// non-blank part did not fit.
bool store_line(char* dest, vm::CFStr src) {
  const std::string_view s = src.trimmed();
  const std::size_t k = std::min<std::size_t>(s.size(), kLineLen);
  std::memcpy(dest, s.data(), k);
  std::memset(dest + k, ' ', kLineLen - k);
  return s.size() <= static_cast<std::size_t>(kLineLen);
}

// Reads into the line buffer from fill point n (0-based) to its end.
int read_at(bool scanner, int n) {
  Lntcmn& c = lntcmn;
  vm::FStr dest(c.line + n, kLineLen - n);
  int status = 0;
  if (scanner && filtrp.from_file) {
    LINRDF(dest, status);
  } else if (scanner && CURVOC() == 2) {
    vm::RDLINE2(dest, status);
  } else {
    vm::RDLINE(dest, status);
  }
  prslok.end_of_line = 0;
  return status;
}

// Fetches the line that a new command scans. False at the end of input.
bool fetch_line() {
  Lntcmn& c = lntcmn;
  int open = 0;
  char name[kCmdFileNameLen];
  LINCFQ(open, name);
  int n = 0;
  if (c.given) {
    // Text before the position is dropped by moving the rest to the front: position 5 shifts by 4
    // and blanks the last 4 columns. The cap matters because a quoted string ending in the last
    // column can leave the position at kLineLen + 2, which would make the move length negative.
    if (c.position > 1) {
      const int from = std::min(c.position, kLineLen + 1) - 1;
      std::memmove(c.line, c.line + from, static_cast<std::size_t>(kLineLen - from));
      std::memset(c.line + (kLineLen - from), ' ', static_cast<std::size_t>(from));
    }
    n = last_nonblank(c.line, kLineLen);
    if (n >= 1 && c.line[n - 1] == '\r') {
      c.line[n - 1] = ' ';
      --n;
    }
  } else if (detail::read_command_line(true, n) != 0) {
    c.position = 0;
    prslok.end_of_line = 1;
    return false;
  }
  c.position = 1;
  c.last = n;
  return true;
}

bool is_number_start(char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-'; }

// Kind and values of a word that is not quoted.
void classify_word(std::string_view word, bool any_word, bool dintok, int& kind, int& ivalue, double& rvalue) {
  if (word == "#") {
    kind = tok::kDefault;
    return;
  }
  // front() needs a non-empty word; both callers rule out a blank, a comma and the end of the line
  // before collecting it.
  if (is_number_start(word.front())) {
    double v = 0.0;
    int st = 1;
    vm::DECSTR(word, v, st);
    if (st != 0) {
      kind = tok::kUnknown;
      return;
    }
    rvalue = v;
    // For DINTOK a value below the range gives the smallest int, while one at or above kIntMax
    // leaves ivalue at 0. For LINTRP either side leaves 0, and PRSINT detects the overflow from
    // rvalue.
    if (dintok) {
      if (v < kIntMax) ivalue = v < kIntMin ? std::numeric_limits<int>::min() : static_cast<int>(std::trunc(v));
    } else if (v >= kIntMin && v <= kIntMax) {
      ivalue = static_cast<int>(std::trunc(v));
    }
    // The spelling decides, not the value: 12 is an integer and 12.0 a real, though both give
    // ivalue 12.
    kind = word.find('.') != std::string_view::npos ? tok::kReal : tok::kInteger;
    return;
  }
  char key[kVocWordLen];
  const int k = static_cast<int>(std::min<std::size_t>(word.size(), kVocWordLen));
  std::memcpy(key, word.data(), static_cast<std::size_t>(k));
  vm::CHRFCS(vm::FStr(key, k));
  int code = 0, status = -1;
  FNDVOC(vm::CFStr(key, k), any_word ? 1 : 0, code, status);
  kind = status == 0 ? code : (status == -2 ? tok::kAmbiguous : tok::kUnknown);
}

// Skips blanks from p and then one comma.
int skip_separator(const char* s, int p, int last) {
  int q = p;
  while (q <= last && s[q - 1] == ' ') ++q;
  if (q <= last && s[q - 1] == ',') return q + 1;
  return q <= last ? q : p;
}

// Collects a word from p: up to a blank, a comma or the end of the line; the
// terminator is consumed, and after a blank further blanks and one comma.
std::string_view collect_word(const char* s, int& p, int last) {
  const int start = p;
  while (p <= last && s[p - 1] != ' ' && s[p - 1] != ',') ++p;
  const std::string_view word(s + start - 1, static_cast<std::size_t>(p - start));
  // In A,,B the first comma is consumed with A and p stops on the second, so the next token is
  // empty; in A , B the blanks and the comma together form one separator.
  if (p <= last) {
    const char term = s[p - 1];
    ++p;
    if (term == ' ') p = skip_separator(s, p, last);
  }
  return word;
}

// Cuts the word to the caller's size and reports the cut length. The rest of text is not touched,
// so callers blank it first.
void store_text(vm::FStr text, std::string_view word, int& length) {
  const int k = static_cast<int>(std::min<std::size_t>(word.size(), static_cast<std::size_t>(std::max(text.n, 0))));
  if (k > 0) std::memcpy(text.p, word.data(), static_cast<std::size_t>(k));
  length = k;
}

}  // namespace

namespace detail {

int read_command_line(bool scanner, int& n) {
  Lntcmn& c = lntcmn;
  n = 0;
  for (;;) {
    const int before = n;
    const int status = read_at(scanner, n);
    if (status != 0) return status;
    n = last_nonblank(c.line, kLineLen);
    if (scanner && n >= 1 && c.line[n - 1] == '\r') {
      c.line[n - 1] = ' ';
      --n;
    }
    if (n >= 1 && vm::WCHK(vm::CFStr(c.line, kLineLen), n, '\\') && n != before) {
      --n;
      vm::PRMSTR("/&", 1);
      continue;
    }
    return 0;
  }
}

void report_long_line(int width) {
  vm::MESINT(width);
  vm::NONFTL("Command line longer than %1% characters; the rest is ignored.");
}

}  // namespace detail

constinit Lntcmn lntcmn;

constinit Prslok prslok;

constinit Dntcmn dntcmn;

// Modes ending in 1 go on with the current line and others start a new one; modes 10 to 19 also
// pass 0 instead of 1 to the vocabulary lookup, so mode 11 does both. The outputs are reset first,
// so kinds without a value return blanks and zeros.
void LINTRP(const int& mode, int& kind, vm::FStr text, int& length, int& ivalue, double& rvalue) {
  Lntcmn& c = lntcmn;
  text.blank();
  length = 0;
  ivalue = 0;
  rvalue = 0.0;
  kind = tok::kUnknown;
  vm::AQUOTE(0);
  const bool continue_line = mode % 10 == 1;
  if (!continue_line || c.position == 0) {
    if (!fetch_line()) {
      kind = tok::kEndOfInput;
      return;
    }
  }
  c.given = 0;

  int& p = c.position;
  const char* s = c.line;
  const int last = std::min(c.last, kLineLen);
  while (p <= last && s[p - 1] == ' ') ++p;
  if (p > last) {
    kind = tok::kEndOfLine;
    // With position 0 even a continuing call fetches a new line, so a caller that must stay on
    // this one has to test end_of_line first.
    p = 0;
    prslok.end_of_line = 1;
    return;
  }
  c.token_start = p;

  // AQUOTE keeps the quote state between calls: below, 0 ends the string, 1 marks a character of
  // its text, and other results are passed over. count may run past the size of text; only the
  // reported length is cut.
  if (vm::AQUOTE(1, s[p - 1]) != 0) {
    ++p;
    int count = 0;
    while (p <= last) {
      const char ch = s[p - 1];
      const int r = vm::AQUOTE(1, ch);
      if (r == 0) break;
      if (r == 1) {
        if (count < text.n) text.p[count] = ch;
        ++count;
      }
      ++p;
    }
    const bool after_comma = p <= last && s[p - 1] == ',';
    ++p;  // the separator, whatever it is
    length = std::min(count, text.n);
    if (vm::AQUOTE(9) != 0) {
      kind = tok::kUnknown;
    } else {
      kind = tok::kString;
      // A comma right after the string was its separator, so a further comma is left to give an
      // empty token; after a blank, one comma may still belong to the separator.
      if (!after_comma && p <= last) p = skip_separator(s, p, last);
    }
    return;
  }

  if (s[p - 1] == ',') {
    kind = tok::kEmpty;
    ++p;
    return;
  }

  const std::string_view word = collect_word(s, p, last);
  store_text(text, word, length);
  classify_word(word, !(mode >= 10 && mode <= 19), false, kind, ivalue, rvalue);
}

// Supplies the next command line in place of a read. Setting given and position lets both a new
// command and a continuing scan start on it, and clearing held drops a token peeked from the line
// before.
void LINPUT(vm::CFStr line) {
  Lntcmn& c = lntcmn;
  if (!store_line(c.line, line)) detail::report_long_line(kLineLen);
  c.last = last_nonblank(c.line, kLineLen);
  prscmn.held = 0;
  c.given = 1;
  c.position = 1;
  prslok.end_of_line = 0;
}

// Stores a line but marks it as used up: the next LINTRP call reads a new line over it, and a
// continuing peek reports the end of the line.
void LINLST(vm::CFStr line) {
  Lntcmn& c = lntcmn;
  if (!store_line(c.line, line)) detail::report_long_line(kLineLen);
  c.last = last_nonblank(c.line, kLineLen);
  c.given = 0;
  c.position = 0;
  prslok.end_of_line = 1;
}

int DINSTR(vm::CFStr string) {
  Dntcmn& d = dntcmn;
  if (!store_line(d.string, string)) detail::report_long_line(kLineLen);
  d.last = last_nonblank(d.string, kLineLen);
  d.position = 1;
  return d.last;
}

void DINTOK(int& kind, vm::FStr text, int& length, int& ivalue, double& rvalue) {
  Dntcmn& d = dntcmn;
  text.blank();
  length = 0;
  ivalue = 0;
  rvalue = 0.0;
  kind = tok::kUnknown;
  int& p = d.position;
  const char* s = d.string;
  const int last = d.last;
  // DINRST leaves position 0 when nothing remained; here that counts as past the end, not as a
  // request for another line.
  if (p < 1) p = last + 1;
  while (p <= last && s[p - 1] == ' ') ++p;
  if (p > last) {
    kind = tok::kEndOfLine;
    return;
  }
  if (s[p - 1] == '\'') {
    // Characters up to an apostrophe that is not doubled; the scan stops
    // before the string's last character, which closes it whatever it is.
    std::string buf;
    ++p;
    // For 'IT''S' last is 7: the apostrophes in columns 4 and 5 give one, S is taken, and the loop
    // stops at 7 with IT'S. Since p < last, looking ahead at s[p] stays within the string.
    while (p < last) {
      const char ch = s[p - 1];
      if (ch == '\'') {
        if (s[p] == '\'') {
          buf += '\'';
          p += 2;
          continue;
        }
        break;
      }
      buf += ch;
      ++p;
    }
    ++p;  // the closing quote
    store_text(text, buf, length);
    kind = tok::kString;
    if (p <= last) p = skip_separator(s, p, last);
    return;
  }
  if (s[p - 1] == ',') {
    kind = tok::kEmpty;
    ++p;
    return;
  }
  const std::string_view word = collect_word(s, p, last);
  store_text(text, word, length);
  classify_word(word, true, true, kind, ivalue, rvalue);
}

// Hands over the unscanned tail as it stands, leading blanks included, and moves past the end, so
// a second call returns status 1 with blank text.
void DINRST(vm::FStr text, int& length, int& status) {
  Dntcmn& d = dntcmn;
  if (d.position < 1 || d.position > d.last) {
    text.blank();
    length = 0;
    d.position = 0;
    status = 1;
    return;
  }
  const std::string_view rest(d.string + d.position - 1, static_cast<std::size_t>(d.last - d.position + 1));
  text.assign(rest);
  length = vm::LENCHR(text);
  d.position = d.last + 1;
  status = 0;
}

int linputC(const char* line) {
  LINPUT(std::string_view(line ? line : ""));
  return 0;
}

int linlstC(const char* line) {
  LINLST(std::string_view(line ? line : ""));
  return 0;
}

// Restores the line state only; a token held by the parsers is cleared by reset_parsers.
void reset_command_line() {
  lntcmn = Lntcmn();
  dntcmn = Dntcmn();
  prslok = Prslok();
}

}  // namespace vok
