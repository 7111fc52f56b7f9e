// Input: one byte choosing the file kind (bit 0: lines or points) and the
// surface feature type (bits 1-3), then the text of a generate file. Any
// text must be read to its end or refused with a status, without a crash
// or a hang.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "general/tin_break_files.hpp"
#include "vmbase/msg.hpp"

#include "fuzz_folder.hpp"

namespace {
std::string& file() {
  static const fuzzing::Folder folder("bf_fuzz_");
  static std::string f = [] {
    vm::base::set_stdout_enabled(false);
    return (folder.path() / "f.gen").string();
  }();
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* types[8] = {"", "MASS", "HARDLINE", "SOFTREPLACE", "HARDCLIP", "BARRIER", "7", "#"};
  const int kind = (data[0] & 1) + 1;
  std::string sftype = types[(data[0] >> 1) & 7];
  sftype.resize(128, ' ');
  std::ofstream(file(), std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  static std::vector<double> xy(2 * vok::kBreakPiece + 4);
  static std::vector<float> z(vok::kBreakPiece + 2);
  vok::BFINIT();
  int ch = 0, st = 0;
  vok::BFOPEN(ch, vm::CFStr(file()), kind, vm::FStr(sftype, 128), vm::CFStr(""), st);
  if (st != 0) return 0;
  for (int i = 0; i < 100000 && st == 0; ++i) {
    int id = 0, n = 0;
    vok::BFREAD(ch, id, xy, z, n, st);
  }
  vok::BFCLOS(ch);
  return 0;
}
