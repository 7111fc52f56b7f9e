// Any bytes as a shadeset file (loaded into the initial table, then saved
// and restored) and as a shade state array (restored when it is one CSHRST
// takes; the others would end the run, as they should).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vplib/shade.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzInputFile input(data, size, "shade-fuzz");
  if (!input.ok()) return 0;
  const char* name = input.path().c_str();
  vp::CSHINI();
  vp::cshsetC(name);
  // What was loaded saves and restores.
  const int need = static_cast<int>(vp::VALCSH(18));
  std::vector<std::int32_t> saved(static_cast<std::size_t>(need));
  int used = 0;
  vp::CSHSAV(saved.data(), need, used);
  if (vp::shade_state_entries(saved.data(), used) < 0) std::abort();
  vp::CSHRST(saved.data(), used);
  // The input as an array.
  std::vector<std::int32_t> array(size / 4 + 1, 0);
  std::memcpy(array.data(), data, size / 4 * 4);
  const int words = static_cast<int>(size / 4);
  if (vp::shade_state_entries(array.data(), words) >= 0) {
    vp::CSHRST(array.data(), words);
    vp::CSHFIX();
    int status = 0;
    vp::ShadeRecord r;
    vp::CSHPUT(5, 5, r, status);
    vp::CSHCPY(5, 6, status);
  }
  return 0;
}
