// The macro state as an argument file brings it: a damaged or short state is
// refused with its message (the program's end), never read past its end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel_start.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/sfile.hpp"
#include "zep/lifecycle.hpp"
#include "zep/records.hpp"
#include "zep/state_transfer.hpp"

#include "fuzz_folder.hpp"

namespace {

const std::string& path() {
  static const fuzzing::Folder folder("zepstate");
  static const std::string p = (folder.path() / "state").string();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zep::fuzzing::start_kernel();
  if (size > (1u << 20)) return 0;
  if (std::FILE* f = std::fopen(path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  vm::SSETFIL(path());
  int st = 0;
  vm::SOPEN(st);
  if (st != 0) return 0;
  try {
    zep::ZEPRCV();
  } catch (const zep::fuzzing::Ended&) {
  }
  vm::SCLOSE();
  return 0;
}
