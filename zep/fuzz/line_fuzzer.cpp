// Lines as a control file brings them: the quoted strings are reserved, and
// the line is taken apart into variable names, values and patterns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel_start.hpp"
#include "vmbase/msg.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"
#include "zep/strpool.hpp"
#include "zep/symbols.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zep::fuzzing::start_kernel();
  if (size == 0 || size > 1100) return 0;
  const bool tolerate = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    char line[1024];
    vm::FStr(line).assign(text);
    int length = static_cast<int>(std::min<std::size_t>(text.size(), sizeof line));
    int status = 0;
    zep::ZEPCRV(line, length, tolerate ? 1 : 0, status);
    const std::string processed(line, static_cast<std::size_t>(length));
    const auto eq = processed.find('=');
    const std::string name = processed.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : processed.substr(eq + 1);
    zep::SYMSET(name, value, static_cast<int>(value.size()));
    char out[1024];
    int len = 0, found = 0;
    zep::SYMVAL(name, out, len, found);
    int handle = 0;
    zep::RSVHDL(processed, 8, handle);
    zep::SYMSHW(name);
    zep::SYMDEL(name, status);
  } catch (const zep::fuzzing::Ended&) {
  }
  // Keep the pool from growing without end across runs.
  if (zep::strpool_in_use() > 50000) {
    zep::ZEPRLS(false);
    zep::zep_record_init();
    zep::ZEPINI();
  }
  return 0;
}
