// Fuzz target: reads the input as a VPF table (with an extra item table made
// from the same bytes) and imports it as a MERO table, with and without the
// extra table. A run that the system ends with ERROR or FATAL is a handled
// input; a crash, hang or sanitizer report is a finding. Seeds are in
// mero_import_seeds/.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "plexmor/drivers.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"

namespace {

const std::string& work_dir() {
  static const std::string dir = [] {
    std::string tmpl = "/tmp/mero-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    std::filesystem::create_directories(tmpl + "/ws");
    if (!vm::feat::create_mero_dir(tmpl + "/ws")) std::abort();
    static const std::string keep = tmpl;
    std::atexit([] { std::filesystem::remove_all(keep); });
    return tmpl;
  }();
  return dir;
}

void put(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool once = [] {
    vm::base::set_stdout_enabled(false);
    vm::base::set_exit_hook([](int code) { throw vm::base::ProcessExit{code}; });
    return true;
  }();
  (void)once;
  const std::string dir = work_dir();
  put(dir + "/t.tab", data, size);
  // The second half of the input doubles as the extra item table.
  put(dir + "/x_itmdef", data + size / 2, size - size / 2);
  for (int option : {0, 1}) {
    vm::feat::table_erase(dir + "/ws", "VOK", "T", false);
    try {
      plx::vimero((dir + "/t.tab").c_str(), (dir + "/ws!VOK!T").c_str(), "", option);
    } catch (const vm::base::ProcessExit&) {
    }
  }
  return 0;
}
