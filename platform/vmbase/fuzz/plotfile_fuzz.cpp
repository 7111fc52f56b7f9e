// Plot files from outside: every record read until the reader stops.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "vmbase/plotfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInputFile input(data, size, "plotfile-fuzz");
  float b[4];
  int st = 0;
  vm::PTBNDR(input.path(), b[0], b[1], b[2], b[3], st);
  vm::PTEXIS(input.path(), st);
  int ch = -1;
  vm::PTOPEN(ch, input.path(), st);
  if (st != 0) return 0;
  int code = 0, value = 0;
  std::array<float, 2> xy{};
  std::string text;
  do vm::PTREAD(ch, code, xy, value, text, st);
  while (st == 0);
  vm::PTCLOS(ch);
  return 0;
}
