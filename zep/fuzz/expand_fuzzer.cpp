// Lines as the line reader hands them to the function evaluator: variables
// substituted, functions expanded, and the result taken apart word by word
// as the directive handlers do. The first byte chooses the function
// brackets and the code page; the rest is the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel_start.hpp"
#include "vmbase/envsect.hpp"
#include "vmbase/msg.hpp"
#include "functions.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/strpool.hpp"

namespace {

bool no_terminal(std::string&) { return false; }

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  zep::fuzzing::start_kernel();
  zep::set_terminal_reader(&no_terminal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start();
  if (size == 0 || size > 1100) return 0;
  const std::uint8_t mode = data[0];
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 1) zep::zep_set_brackets("<<", 2, ">>", 2);
  else zep::zep_set_brackets("[", 1, "]", 1);
  vm::base::code_page() = (mode & 2) ? 12 : (mode & 4) ? 11 : 0;
  try {
    std::string out;
    if (zep::text_expand(line, out)) {
      int pos = 1, len = 0, kind = 0;
      char token[64];
      for (int k = 0; k < 2048; ++k) {
        zep::zep_next_token(out, static_cast<int>(out.size()), pos, token, len, kind);
        if (kind == 1) break;
      }
    }
  } catch (const zep::fuzzing::Ended&) {
  }
  vm::base::code_page() = 0;
  if (zep::strpool_in_use() > 50000) {
    zep::ZEPRLS(false);
    zep::zep_record_init();
    zep::ZEPINI();
  }
  return 0;
}
