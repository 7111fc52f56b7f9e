/*
 * Turns the tokens of LINTRP into typed values, with a look-ahead of one token. The shared record
 * prscmn holds the latest token: a peek scans it and sets held, and the next parser uses that
 * token instead of scanning, then clears held. Mode 0 drops a held token and starts a new command
 * line, while mode 1 goes on with the current one. The prompted lists are built on these same
 * peeks and parsers and ask again on a fresh line after bad input.
 */
#include "voklib/parsers.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <limits>

#include "vmbase/cliaids.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/cmdfile.hpp"

namespace vok {
namespace {

constexpr int kStringValueLen = 128;
constexpr char kEndOfInputMark = '\x01';
constexpr int kEofTextQuery = 5006;

void scan(int mode) {
  Prscmn& t = prscmn;
  LINTRP(mode, t.kind, vm::FStr(t.text), t.length, t.ivalue, t.rvalue);
}

bool new_command(int mode) { return mode % 10 != 1; }

void set_end_of_line_token() {
  Prscmn& t = prscmn;
  t.kind = tok::kEndOfLine;
  t.length = 0;
  t.ivalue = 0;
  t.rvalue = 0.0;
  std::memset(t.text, ' ', sizeof t.text);
}

// The common peek; returns its status.
int peek(int mode) {
  Prscmn& t = prscmn;
  // Both resets come before the end_of_line test, or a new command would be answered with the end
  // of the previous line.
  if (new_command(mode)) {
    t.held = 0;
    prslok.end_of_line = 0;
  }
  // LINTRP fetches a new line once its position is 0, so after the end of a line a continuing peek
  // must not call it and builds the token here instead.
  if (prslok.end_of_line) {
    set_end_of_line_token();
    t.held = 1;
    return 0;
  }
  if (!t.held) scan(mode);
  if (t.kind == tok::kEndOfInput) return kEndOfInputStatus;
  t.held = 1;
  return 0;
}

// The token of a value parser. Returns false at the end of input. With mode
// 2 or 3 an empty token is rewritten by `fill_default`.
template <class Default>
bool value_token(int mode, Default fill_default) {
  // Modes 2 and 3 are modes 0 and 1 with defaults allowed: 3 becomes m = 1, which continues the
  // line and turns an empty token into the default.
  Prscmn& t = prscmn;
  const bool defaults = mode > 1;
  const int m = defaults ? mode - 2 : mode;
  if (m == 0) t.held = 0;
  if (!t.held) scan(m);
  if (t.kind == tok::kEndOfInput) return false;
  // The token is consumed before its kind is checked, so one that a parser rejects is gone unless
  // PRSBAK brings it back.
  t.held = 0;
  if (defaults && t.kind == tok::kEmpty) {
    t.ivalue = 0;
    t.rvalue = 0.0;
    fill_default(t);
  }
  return true;
}

void default_integer(Prscmn& t) { t.kind = tok::kInteger; }
void default_real(Prscmn& t) { t.kind = tok::kReal; }
// The default is one blank with length 1, not an empty text.
void default_string(Prscmn& t) {
  t.kind = tok::kString;
  t.text[0] = ' ';
  t.length = 1;
}

std::string_view token_text() {
  const Prscmn& t = prscmn;
  return {t.text, static_cast<std::size_t>(std::clamp(t.length, 0, kLineLen))};
}

std::string_view prompt_at(vm::CFStr prompts, int prompt_len, int i) {
  const std::string_view all = prompts.view();
  // With prompt_len 10, item 2 takes characters 20 to 29; an item whose slot starts past the end
  // gets no prompt.
  const std::size_t from = static_cast<std::size_t>(i) * static_cast<std::size_t>(std::max(prompt_len, 0));
  if (from >= all.size()) return {};
  return all.substr(from, static_cast<std::size_t>(std::max(prompt_len, 0)));
}

// The prompted lists; `strings` is used only when `with_text`.
void prompted_list(int count, vm::CFStr prompts, int prompt_len, std::span<const int> kinds,
                   std::span<std::int32_t> values, vm::FStr strings, int string_len, bool with_text, int& status) {
  // The end-of-input text is saved before the mark replaces it. The loop below is left by break,
  // not return, so that the calls at the end can restore it.
  char saved_eof[kStringValueLen];
  vm::ZEPCHS(kEofTextQuery, saved_eof);
  const char mark[1] = {kEndOfInputMark};
  vm::ZEPEOF(vm::CFStr(mark, 1));
  const int n = std::min({count, static_cast<int>(kinds.size()), static_cast<int>(values.size())});
  for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = 0;

  auto string_slot = [&](int i) {
    const int w = std::max(string_len, 0);
    const long from = static_cast<long>(i) * w;
    // A slot must fit as a whole: with string_len 8 and room for 20 characters, items 0 and 1 have
    // slots and item 2 gets an empty one.
    if (!with_text || from + w > strings.n) return vm::FStr();
    return vm::FStr(strings.p + from, w);
  };

  // In phase 1 no item has been accepted yet and end of input gives -1; in phase 2 it gives 0, and
  // entries not reached keep their 0.
  int result = -1;
  int phase = 1;
  int i = 0;
  bool new_line = true;
  while (i < n) {
    int kind = 0, st = 0;
    // The prompt must be set before PRSPEK, which reads the new line.
    if (new_line) {
      const std::string_view p = prompt_at(prompts, prompt_len, i);
      const std::string blanks(static_cast<std::size_t>(std::max(prompt_len, 0)), ' ');
      vm::ZEPPRM(p.empty() ? vm::CFStr(blanks) : vm::CFStr(p));
      PRSPEK(0, kind, st);
    } else {
      PRSPEK(1, kind, st);
    }
    if (st == kEndOfInputStatus) {
      result = phase == 1 ? -1 : 0;
      break;
    }
    if (kind == tok::kEndOfLine) {
      // An empty line in place of the first item abandons the list; later, the end of a line only
      // means that item i is asked for on a new one. With three items, entering 4 5 fills two and
      // prompts for the third.
      if (i == 0) {
        result = -1;
        break;
      }
      int eol = 0;
      PRSEOL(eol);
      new_line = true;
      continue;
    }
    const int item = kinds[static_cast<std::size_t>(i)];
    // A number is a valid answer to a text item, so 12 is then read by PRSSTR as its spelling, and
    // the entry in values stays 0.
    const bool text_item = with_text && item == 3;
    int item_status = 0;
    if ((kind == tok::kInteger || kind == tok::kReal) && !text_item) {
      if (item == 1) {
        int v = 0;
        PRSINT(1, v, item_status);
        if (item_status == 0) values[static_cast<std::size_t>(i)] = v;
      } else {
        float v = 0.0f;
        PRSRL(1, v, item_status);
        // Reals share the integer array as bit patterns, so the caller must turn them back into
        // floats: 1.0 is stored as 0x3F800000.
        if (item_status == 0) values[static_cast<std::size_t>(i)] = std::bit_cast<std::int32_t>(v);
      }
    } else {
      char buf[kStringValueLen];
      int len = 0;
      PRSSTR(1, buf, kStringValueLen, len, item_status);
      if (item_status == 0 && buf[0] == kEndOfInputMark) {
        result = phase == 1 ? -1 : 0;
        break;
      }
      if (item_status == 0) {
        if (text_item) {
          string_slot(i).assign(std::string_view(buf, kStringValueLen));
        } else {
          item_status = 1;
        }
      }
    }
    if (item_status == kEndOfInputStatus) {
      result = phase == 1 ? -1 : 0;
      break;
    }
    if (item_status != 0) {
      // Starting a new line drops the rest of the old one: for three integers, 5 X 7 keeps 5,
      // rejects X, does not reach 7 and asks for the second item again.
      new_line = true;
      continue;
    }
    phase = 2;
    ++i;
    new_line = false;
    // Extra tokens after the last item only cause the message from PRSEOL; the list still
    // succeeds.
    if (i == n) {
      int eol = 0;
      PRSEOL(eol);
      result = 0;
    }
  }
  // With no items the loop does not run, and -1 would remain.
  if (n <= 0) result = 0;
  vm::ZEPPRM("                ");
  vm::ZEPEOF(saved_eof);
  status = result;
}

}  // namespace

constinit Prscmn prscmn;

void PRSPEK(const int& mode, int& kind, int& status) {
  status = peek(mode);
  kind = prscmn.kind;
}

// Peeks like PRSPEK but refines an unknown word, trying point word, angle and number in that
// order. The new kind is written into the held token, so the parser that consumes it sees it too.
// End of input comes back with status 0 and shows only in kind.
void PRSLOK(const int& mode, int& kind, int& status) {
  Prscmn& t = prscmn;
  status = peek(mode);
  if (status == kEndOfInputStatus) {
    status = 0;
    t.held = 1;
  } else if (t.kind == tok::kUnknown) {
    char head[3] = {' ', ' ', ' '};
    for (int i = 0; i < 3 && i < t.length; ++i)
      head[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t.text[i])));
    // Only a letter and a colon alone match: x: gives X, colon, blank, while X:3 fails on the
    // third character. strchr also finds the terminating NUL, hence the last test.
    const bool point_word =
        head[1] == ':' && head[2] == ' ' && std::strchr("XPARL", head[0]) != nullptr && head[0] != '\0';
    double v = 0.0;
    int st = 1;
    if (point_word) {
      t.kind = tok::kPointWord;
    } else if (vm::CHRSDI(token_text(), v, st), st == 0) {
      t.kind = tok::kAngleWord;
    } else if (vm::CHRSAN(token_text(), v, st), st == 0) {
      t.kind = tok::kNumberWord;
    }
  }
  kind = t.kind;
}

// The status of the peek is not passed on, so end of input shows only in kind. length is that of
// the token and can exceed the size of text.
void PRSLKT(const int& mode, int& kind, vm::FStr text, int& length, int& status) {
  peek(mode);
  const Prscmn& t = prscmn;
  kind = t.kind;
  length = t.length;
  if (t.length <= 0) {
    text.blank();
    length = 0;
  } else {
    text.assign(token_text());
  }
  status = 0;
}

void PRSSKP() { prscmn.held = 0; }

// Gives back the token just consumed, which works only while prscmn still holds it, so one token
// is the limit.
void PRSBAK() { prscmn.held = 1; }

void PRSINT(const int& mode, int& value, int& status) {
  if (!value_token(mode, default_integer)) {
    status = kEndOfInputStatus;
    return;
  }
  const Prscmn& t = prscmn;
  if (t.kind == tok::kInteger) {
    // An out-of-range word leaves ivalue at 0, so rvalue is tested: 3000000000 gives status -1 and
    // leaves value as it was.
    if (t.rvalue < static_cast<double>(std::numeric_limits<int>::min()) ||
        t.rvalue > static_cast<double>(std::numeric_limits<int>::max())) {
      vm::NONFTL("Integer overflow.");
      status = -1;
      return;
    }
    value = t.ivalue;
    status = 0;
  } else if (t.kind == tok::kReal) {
    vm::NONFTL("Integer value expected -- truncating");
    value = t.ivalue;
    status = 0;
  } else {
    vm::NONFTL("Integer value expected.");
    status = -1;
  }
}

void PRSRL(const int& mode, float& value, int& status) {
  if (!value_token(mode, default_real)) {
    status = kEndOfInputStatus;
    return;
  }
  const Prscmn& t = prscmn;
  if (t.kind != tok::kInteger && t.kind != tok::kReal) {
    vm::NONFTL("Real value expected.");
    status = -1;
    return;
  }
  // IEEE conversion: a value beyond single precision becomes an infinity.
  value = static_cast<float>(t.rvalue);
  status = 0;
}

void PRSDBL(const int& mode, double& value, int& status) {
  if (!value_token(mode, default_real)) {
    status = kEndOfInputStatus;
    return;
  }
  const Prscmn& t = prscmn;
  if (t.kind != tok::kInteger && t.kind != tok::kReal) {
    vm::NONFTL("Real value expected.");
    status = -1;
    return;
  }
  value = t.rvalue;
  status = 0;
}

// Takes numbers and vocabulary words by their spelling as well as quoted strings; the end of the
// line, and an empty token when defaults are off, are refused. The size limit comes from text
// itself.
void PRSSTR(const int& mode, vm::FStr text, const int& /*declared*/, int& length, int& status) {
  if (!value_token(mode, default_string)) {
    status = kEndOfInputStatus;
    return;
  }
  const Prscmn& t = prscmn;
  if (t.kind == tok::kEndOfLine || t.kind == tok::kEmpty) {
    vm::NONFTL("Character string expected.");
    text.blank();
    length = 0;
    status = -1;
    return;
  }
  text.assign(token_text());
  length = std::min(t.length, text.n);
  status = 0;
}

// Returns the token kind as the code, so strings, unknown words and the end of the line also come
// back with status 0. A number is an error, whereas an ambiguous word is reported but gives code 0
// with status 0.
void PRSTOK(const int& mode, int& code, int& status) {
  Prscmn& t = prscmn;
  if (new_command(mode)) t.held = 0;
  if (!t.held) scan(mode);
  if (t.kind == tok::kEndOfInput) {
    code = tok::kEndOfInput;
    status = kEndOfInputStatus;
    return;
  }
  t.held = 0;
  if (t.kind == tok::kInteger || t.kind == tok::kReal) {
    vm::NONFTL("Literal token expected.");
    code = 0;
    status = -1;
  } else if (t.kind == tok::kAmbiguous) {
    vm::MESCHR(token_text());
    vm::NONFTL("%1% is ambiguous");
    code = 0;
    status = 0;
  } else {
    code = t.kind;
    status = 0;
  }
}

// A token that is not the end of the line is consumed all the same.
void PRSEOL(int& status) {
  Prscmn& t = prscmn;
  if (!t.held) scan(1);
  if (t.kind == tok::kEndOfInput) {
    status = kEndOfInputStatus;
    return;
  }
  t.held = 0;
  if (t.kind == tok::kEndOfLine) {
    status = 0;
  } else {
    vm::NONFTL("End of line expected.");
    status = -1;
  }
}

void PRSRST(const int& mode, vm::FStr text, const int& /*declared*/, int& length, int& status) {
  Prscmn& t = prscmn;
  int rest_mode = 0;
  if (mode == 0) {
    t.held = 0;
  } else {
    // A peeked token has already moved the scan position; 2 tells LINRST that one is pending, 1
    // that none is.
    rest_mode = t.held ? 2 : 1;
  }
  int len = 0, st = 0;
  LINRST(rest_mode, vm::FStr(t.text), len, st);
  t.held = 0;
  if (st != 0) {
    vm::NONFTL("End of line encountered.");
    text.blank();
    length = 0;
    status = -1;
    return;
  }
  t.kind = tok::kEndOfLine;
  t.length = len;
  text.assign(token_text());
  length = std::min(len, text.n);
  status = 0;
}

void PRSSET(const int& count, vm::CFStr prompts, const int& prompt_len, std::span<const int> kinds,
            std::span<std::int32_t> values, int& status) {
  prompted_list(count, prompts, prompt_len, kinds, values, vm::FStr(), 0, false, status);
}

void PRSSET2(const int& count, vm::CFStr prompts, const int& prompt_len, std::span<const int> kinds,
             std::span<std::int32_t> values, vm::FStr strings, const int& string_len, int& status) {
  prompted_list(count, prompts, prompt_len, kinds, values, strings, string_len, true, status);
}

// The entries from here to GINECH touch no shared state and give fixed answers, except GINECH,
// which returns its argument. PRSLXY leaves x and y as the caller set them.
void PRSLXY(double& /*x*/, double& /*y*/, int& status) { status = 9999; }
void PRSCLR() {}
void PRSPSH(const double&, const double&, const int&, int& status) { status = 9997; }
void PRSLOC(const int&, const int&, double&, double&, int&, int& status) { status = 9997; }
int VALGIN(const int& /*device*/) { return 99; }
void PRSNUL(const int&, const int&, const int&, int& status) { status = 0; }
int GINNUL(const int& /*a*/) { return 0; }
int GINECH(const int& value) { return value; }

// Clears only the token; the line behind it is reset by reset_command_line.
void reset_parsers() { prscmn = Prscmn(); }

}  // namespace vok
