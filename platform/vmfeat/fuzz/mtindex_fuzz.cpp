// Opens arbitrary bytes as a sorted item index and looks values up in it.
#include <cstdint>

#include "vmbase/bitmap.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/lookup.hpp"

#include "fuzz_input.hpp"

using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    vm::base::set_stdout_enabled(false);
    return true;
  }();
  (void)quiet;
  FuzzInputFile input(data, size, "mtindex-fuzz");
  if (input.path().empty()) return 0;
  int ch = 0;
  if (mtopenC(input.path().c_str(), 1, &ch) != 0) return 0;
  for (int op = 1; op <= 6; ++op) {
    mtseekC(ch, 2.0, "b", op);
    double v = 0;
    char text[321];
    int rec = 0;
    for (int i = 0; i < 1000 && mtnextC(ch, &v, text, &rec) == 1; ++i) {
    }
    int map = 0;
    mtmapC(ch, 2.0, "b", op, &map);
    if (map) BITCLS(map);
  }
  mtclsC(ch);
  return 0;
}
