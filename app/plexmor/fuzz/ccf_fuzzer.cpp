// Fuzz target: reads the input as a conversion control file through the
// macro language's reader and the token routines, then dumps the record.
// A run that the system ends with ERROR or FATAL is a handled input; a
// crash, hang or sanitizer report is a finding. Seeds are in ccf_seeds/,
// the keywords in ccf.dict (-dict=ccf.dict).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plexmor/ccf_reader.hpp"
#include "plexmor/convctrl.hpp"
#include "vmbase/msg.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace {

const std::string& ccf_path() {
  static const std::string path = [] {
    std::string tmpl = "/tmp/ccf-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    static const std::string dir = tmpl;
    std::atexit([] {
      std::remove((dir + "/f.ccf").c_str());
      ::rmdir(dir.c_str());
    });
    return tmpl + "/f.ccf";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool once = [] {
    vm::base::set_stdout_enabled(false);
    vm::base::set_exit_hook([](int code) { throw vm::base::ProcessExit{code}; });
    return true;
  }();
  (void)once;
  std::FILE* f = std::fopen(ccf_path().c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  vm::base::reset_messages();
  zep::zep_record_init();
  zep::ZEPINI();
  int st = 0;
  zep::ZEPREG(st);
  zep::set_terminal_reader([](std::string&) { return false; });
  vok::reset_parsers();
  vok::LNTVOC(1);
  plx::ccf_byte_order() = 0;
  try {
    int status = 0;
    plx::ConvCtrlPtr cc = plx::ccf::ConvCtrl(ccf_path(), status);
    (void)plx::convctrl_dump_text(cc.get());
    plx::free_convctrl(cc);
  } catch (const vm::base::ProcessExit&) {
  }
  zep::ZEPRLS(false);
  return 0;
}
