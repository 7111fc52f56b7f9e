// Text files read through the macro file units: opened, read line by line to
// the end, then read again after a hand-over, skipping the lines the first
// byte asks for; and read as GETCHOICE's choice file, split into the display
// and value columns the first byte chooses, then sorted and matched.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "kernel_start.hpp"
#include "zep/choosers.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"
#include "zep/services.hpp"
#include "zep/workers.hpp"

namespace {

using zep::fuzzing::Ended;
using zep::fuzzing::scratch;
void start() { zep::fuzzing::start("zepunits"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start();
  if (size == 0 || size > 300000 || scratch().empty()) return 0;
  const std::string path = scratch() + "/f.txt";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  try {
    char unit[4], line[1025];
    int len = 0, st = 0;
    zep::ZEPUOP(path, 1, unit, len, st);
    if (st == 0) {
      const std::string u(unit, static_cast<std::size_t>(len));
      for (int n = 0; n < 100000; ++n) {
        zep::ZEPURD(u, line, len, st);
        if (st != 0 && st != 104) break;
      }
      // As after a hand-over: the unit opens again and skips what was read.
      zep::ZEPUCA();
      zep::zepufl.count[0] = data[0];
      zep::ZEPURD(u, line, len, st);
      zep::ZEPUCL("-ALL", line, len, st);
    }
    std::vector<std::string> args = {"-FILE", path};
    const int display = data[0] & 7, value = (data[0] >> 3) & 7;
    if (display) args.insert(args.end(), {"-DISPLAY", std::to_string(display)});
    if (display && value) args.insert(args.end(), {"-VALUE", std::to_string(value), "-VAR", "v"});
    if (data[0] & 64) args.push_back("-SORT");
    int count = 0, longest = 0, flags = 0;
    zep::PopupPosition position{};
    std::string prompt;
    zep::getchoice_prepare(args, count, longest, position, flags, prompt, -1, -1, st);
    if (st == 0 && count > 0) {
      zep::FUNSORTLIST(st);
      std::string typed = zep::chooser_entry(1, 40).substr(0, 3);
      int found = 0;
      zep::FUNVCH(typed, zep::funget.count, zep::funget.width, 0, st, found);
    }
  } catch (const Ended&) {
    zep::ZEPRLS(false);
    zep::zep_channels_reset();
    zep::zep_record_init();
    zep::ZEPINI();
  }
  return 0;
}
