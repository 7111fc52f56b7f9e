// Statement lines of any content through the token scanner, the parsers and
// the string scanner. The first byte picks the vocabulary and the order of
// parser calls; the rest is the input, one line per newline.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vmbase/calltable.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/lintrp.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"

namespace {

std::string_view g_input;

void fuzz_line(vm::FStr line, int& status) {
  if (g_input.empty()) {
    line.blank();
    status = 1;
    return;
  }
  const std::size_t nl = g_input.find('\n');
  line.assign(g_input.substr(0, nl));
  g_input.remove_prefix(nl == std::string_view::npos ? g_input.size() : nl + 1);
  status = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    vm::base::set_stdout_enabled(false);
    vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, fuzz_line);
    vm::BASE_Call().set<vm::RdlineFn>(vm::kRdline2Slot, fuzz_line);
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const std::uint8_t plan = data[0];
  g_input = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  vok::reset_command_line();
  vok::reset_parsers();
  vok::LNTVOC((plan & 1) ? 2 : 1);

  for (int step = 0, st = 0; step < 4096 && st != vok::kEndOfInputStatus; ++step) {
    const int mode = (step % 7 == 0) ? 0 : 1 + ((plan >> 1) & 2);
    int code = 0, kind = 0, len = 0, iv = 0;
    double d = 0;
    float f = 0;
    char text[40];
    switch ((step + (plan >> 2)) % 8) {
      case 0: vok::PRSTOK(mode % 2 ? 11 : 10, code, st); break;
      case 1: vok::PRSSTR(mode, text, 40, len, st); break;
      case 2: vok::PRSINT(mode, iv, st); break;
      case 3: vok::PRSDBL(mode, d, st); break;
      case 4: vok::PRSRL(mode, f, st); break;
      case 5:
        vok::PRSLOK(mode % 2, kind, st);
        vok::PRSSKP();
        break;
      case 6: vok::PRSEOL(st); break;
      case 7:
        if (vok::lntcmn.position != 0) {
          vok::PRSRST(1, text, 40, len, st);
        } else {
          vok::PRSLKT(mode % 2, kind, text, len, st);
        }
        break;
    }
    if (step % 5 == 0) {
      vok::DINSTR(std::string_view(vok::lntcmn.line, vok::kLineLen));
      for (int i = 0; i < 64; ++i) {
        vok::DINTOK(kind, text, len, iv, d);
        if (kind == vok::tok::kEndOfLine) break;
      }
    }
  }
  return 0;
}
