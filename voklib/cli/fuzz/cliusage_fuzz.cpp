// Usage files and command lines of any content through the usage-file
// reader, the usage-string parser and the command decoder, and tablet report
// lines through the report reader. The input is a usage file, a line "%%",
// then command lines; the first line of the command part is also taken as a
// report format for the lines after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/calltable.hpp"
#include "vmbase/cmdusage.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/zepentry.hpp"
#include "voklib/cliusage.hpp"
#include "voklib/digitizer.hpp"

namespace {

std::string_view g_file;
std::string_view g_lines;

bool next_line(std::string_view& from, std::string_view& line) {
  if (from.empty()) return false;
  const std::size_t nl = from.find('\n');
  line = from.substr(0, nl);
  from.remove_prefix(nl == std::string_view::npos ? from.size() : nl + 1);
  return true;
}

void open_unit(int& unit, vm::CFStr, int& status) {
  unit = 1;
  status = 0;
}
void read_unit(const int&, vm::FStr text, int& length, int& status) {
  std::string_view line;
  if (!next_line(g_file, line)) {
    status = -2;
    return;
  }
  line = line.substr(0, 1024);
  text.assign(line);
  length = static_cast<int>(std::min<std::size_t>(line.size(), static_cast<std::size_t>(text.n)));
  status = 0;
}
void close_unit(const int&) {}

void read_command(vm::FStr text, int& status) {
  std::string_view line;
  if (!next_line(g_lines, line)) {
    text.blank();
    status = 1;
    return;
  }
  text.assign(line);
  status = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    vm::base::set_stdout_enabled(false);
    vm::base::set_exit_hook([](int code) { throw vm::base::ProcessExit{code}; });
    vm::BASE_Call().set<vm::ZepcopFn>(vm::kZepcopSlot, open_unit);
    vm::BASE_Call().set<vm::ZepcrdFn>(vm::kZepcrdSlot, read_unit);
    vm::BASE_Call().set<vm::ZepcclFn>(vm::kZepcclSlot, close_unit);
    vm::BASE_Call().set<vm::RdlineFn>(vm::kRdlineSlot, read_command);
    return true;
  }();
  (void)once;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t split = in.find("\n%%\n");
  g_file = in.substr(0, split);
  g_lines = split == std::string_view::npos ? std::string_view() : in.substr(split + 4);
  const std::string_view reports = g_lines;
  vok::USGSAB(size % 2 == 0 ? 1 : 0);
  vok::USGSGI(size % 3 == 0 ? 1 : 0);
  try {
    int st = 0;
    vok::USGRD("fuzz.usg", st);
    for (int k = 0; k < 64 && st != -10001; ++k) {
      char name[16];
      int code = 0, count = 0;
      vok::CLINEXT(0, name, code, count, st);
    }
  } catch (const vm::base::ProcessExit&) {
  }
  std::string_view rest = reports, format, line;
  if (next_line(rest, format)) {
    while (next_line(rest, line)) {
      std::array<char, 4> key{};
      double x = 0, y = 0;
      vok::dg_read_report(format.substr(0, 40), line.substr(0, 32), key, x, y);
    }
  }
  vok::CLIEND();
  return 0;
}
