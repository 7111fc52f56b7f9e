// Token scanner and vocabulary checks:
//   vokdev tokens [--vocab N]       reads standard input, one token a line
//   vokdev vocab N WORD [--commands] looks a word up
//   vokdev lstvoc N [PATTERN]        lists the command keywords
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/vocab.hpp"
#include "vokdev.hpp"

namespace {

// The tool's line source in place of the macro language's reader.
void stdin_line(vm::FStr line, int& status) {
  std::string text;
  if (!std::getline(std::cin, text)) {
    // End of input and a failed read look the same to the caller: a blank line with status 1.
    line.blank();
    status = 1;
    return;
  }
  // The second test keeps quiet about a line that overruns the buffer only by blanks: with line.n
  // at 80, 78 characters and 10 trailing spaces give no message.
  if (!line.assign(text) && vm::CFStr(text).trimmed().size() > static_cast<std::size_t>(line.n)) {
    vm::MESINT(line.n);
    vm::NONFTL("Command line longer than %1% characters; the rest is ignored.");
  }
  status = 0;
}

void no_tools(vm::CFStr, const int&) {}

// Must run before LINTRP or LSTVOC is called here; run_vocab only looks a word up and does without
// it.
void install_reader() {
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, stdin_line);
  vm::BASE_Call().set<vm::RdlineFn>(vm::kRdline2Slot, stdin_line);
  vm::BASE_Call().set<vm::ZeplatFn>(vm::kZeplatSlot, no_tools);
}

// Accepts a string only if strtol consumes it whole, so "12x" and "" fail. The range test comes
// before the cast, so the value fits an int and an overflowing number, which strtol clamps, is
// refused too. On failure v keeps its old value.
bool parse_int(const char* s, int& v) {
  char* end = nullptr;
  const long l = std::strtol(s, &end, 10);
  if (!s[0] || *end || l < -1000000 || l > 1000000) return false;
  v = static_cast<int>(l);
  return true;
}

int run_tokens(int argc, char** argv) {
  int voc = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A missing or unreadable number falls through to the usage text; if the option is repeated,
    // the last one wins.
    if (a == "--vocab" && i + 1 < argc && parse_int(argv[i + 1], voc)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: vokdev tokens [--vocab N]\n");
      return 2;
    }
  }
  install_reader();
  vok::LNTVOC(voc);
  int mode = 0;
  for (;;) {
    char text[vok::kLineLen];
    int kind = 0, length = 0, ivalue = 0;
    double rvalue = 0.0;
    vok::LINTRP(mode, kind, text, length, ivalue, rvalue);
    if (kind == vok::tok::kEndOfInput) break;
    // The token's extent comes from length, not from a terminating null.
    const std::string t(text, static_cast<std::size_t>(length));
    if (kind == vok::tok::kInteger || kind == vok::tok::kReal) {
      // Seventeen significant digits are enough to tell any two doubles apart.
      std::printf("%d %s = %.17g [%d]\n", kind, t.c_str(), rvalue, ivalue);
    } else if (kind == vok::tok::kEndOfLine || kind == vok::tok::kEmpty) {
      std::printf("%d\n", kind);
    } else {
      std::printf("%d %s\n", kind, t.c_str());
    }
    // Mode is 0 for the first call and after an end of line, and 1 within a line.
    mode = kind == vok::tok::kEndOfLine ? 0 : 1;
  }
  return 0;
}

int run_vocab(int argc, char** argv) {
  int voc = 0;
  bool commands_only = false;
  if (argc >= 4 && std::string(argv[3]) == "--commands") commands_only = true;
  if (argc < 3 || argc > 4 || (argc == 4 && !commands_only) || !parse_int(argv[1], voc)) {
    std::fprintf(stderr, "usage: vokdev vocab N WORD [--commands]\n");
    return 2;
  }
  vok::LNTVOC(voc);
  int code = 0, status = 0;
  vok::FNDVOC(std::string_view(argv[2]), commands_only ? 0 : 1, code, status);
  if (status == 0) {
    std::printf("code %d\n", code);
  } else {
    std::printf("status %d\n", status);
  }
  // An unsuccessful lookup also exits with 0; only the printed status tells it apart.
  return 0;
}

int run_lstvoc(int argc, char** argv) {
  int voc = 0;
  if (argc < 2 || argc > 3 || !parse_int(argv[1], voc)) {
    std::fprintf(stderr, "usage: vokdev lstvoc N [PATTERN]\n");
    return 2;
  }
  install_reader();
  vok::LNTVOC(voc);
  // Without a pattern a single blank is passed with a count of 0.
  std::string pattern = argc == 3 ? argv[2] : " ";
  const int count = argc == 3 ? static_cast<int>(pattern.size()) : 0;
  vok::LSTVOC(vm::FStr(pattern.data(), static_cast<int>(pattern.size())), count);
  return 0;
}

}  // namespace

VOKDEV_COMMAND("tokens", run_tokens);
VOKDEV_COMMAND("vocab", run_vocab);
VOKDEV_COMMAND("lstvoc", run_lstvoc);
