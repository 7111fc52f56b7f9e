// Compiles and evaluates arbitrary selection expressions over a small table.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/mero.hpp"
#include "vmfeat/mexpr.hpp"

#include "fuzz_folder.hpp"

namespace fs = std::filesystem;
using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Folder folder("vmfuzz-");
  static int ch = [] {
    const fs::path dir = folder.path();
    feat::create_mero_dir(dir);
    int c = 0, st = 0;
    feat::table_create(dir.string(), "VOK", "T", {}, c);
    MERADI(c, 0, CFStr("NAME"), CFStr(""), CFStr(""), 2, 8, 8, -1, 0, 0, 0, 0, 0, 0, 0);
    MERADI(c, 0, CFStr("N"), CFStr(""), CFStr(""), 3, 4, 4, -1, 0, 0, 0, 0, 0, 0, 0);
    MERADI(c, 0, CFStr("F"), CFStr(""), CFStr(""), 6, 8, 24, 3, 0, 0, 0, 0, 0, 0, 0);
    std::vector<char> rec(20);
    for (int i = 1; i <= 3; ++i) {
      MERIBF(c, rec.data(), 20);
      MERENC(9, 4, 3, -1, i, CFStr(""), 20, rec.data(), st);
      MERPUT(c, i, rec.data(), st);
    }
    vm::base::set_stdout_enabled(false);
    return c;
  }();
  const std::string expr(reinterpret_cast<const char*>(data), size);
  unsigned char map[1] = {0};
  int nsel = 0, st = 0, type = 0, h = 0;
  MERRES(ch, CFStr(expr), 3, 3, map, nsel, st);
  MERTRN(ch, CFStr(expr), type, h);
  if (h > 0) {
    double v = 0;
    MEREVL(h, 2, v, st);
    MERCLE(h);
  }
  return 0;
}
