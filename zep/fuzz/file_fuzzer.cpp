// Macro files as they come from disk, plain or encoded: loaded into the file
// cache and read line by line, indexed, skipped and located, or read as the
// current source through an ordinary unit.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "vmbase/msg.hpp"
#include "vmbase/units.hpp"
#include "kernel_start.hpp"
#include "zep/encoded.hpp"
#include "zep/kunits.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/sources.hpp"

namespace {

using zep::fuzzing::Ended;
using zep::fuzzing::scratch;
void start() { zep::fuzzing::start("zepfile"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start();
  if (size == 0 || size > 300000 || scratch().empty()) return 0;
  const unsigned mode = data[0];
  const std::string path = scratch() + ((mode & 1) ? "/f.eaf" : "/f.zep");
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  try {
    int unit = 0, kind = 0, st = 0;
    zep::KOPEN(unit, 0, path, kind, st);
    if (st == 0) {
      char line[1024];
      int len = 0, rs = 0;
      for (int n = 0; n < 100000; ++n) {
        zep::KREAD(unit, line, len, rs);
        if (rs == 1) break;
      }
      zep::KLOC(unit, "MAIN", len);
      zep::KREWND(unit);
      zep::KSKIP(unit, static_cast<int>(mode >> 1), rs);
      zep::KREAD(unit, line, len, rs);
      zep::KCLOSE(unit);
    }
    char comment[128];
    zep::ENCCHK(path, comment, st);
    // The same file through an ordinary unit as the current source.
    zep::KSET(0);
    zep::SRCFIL(path, "", st);
    if (st == 0) {
      std::string text;
      for (int n = 0; n < 100000; ++n) {
        zep::src_read_file_line(text, st);
        if (st != 0) break;
      }
      zep::SRCMOV(1 + static_cast<int>(mode >> 4), st);
      zep::SRCRTN();
    }
    zep::KSET(1);
  } catch (const Ended&) {
    zep::ZEPRLS(false);
    vm::base::reset_units();
    zep::zep_record_init();
    zep::ZEPINI();
  }
  return 0;
}
