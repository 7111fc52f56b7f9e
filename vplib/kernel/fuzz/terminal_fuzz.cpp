// Terminal description files of any content, loaded by the table-driven
// terminal as model 4099.
#include <cstddef>
#include <cstdint>

#include "vplib/tektronix.hpp"

#include "fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The description is read from the current directory: each input works in
  // a directory of our own, and the one the fuzzer started in is put back.
  static const fuzzing::Folder folder("terminal-fuzz-");
  const fuzzing::InFolder scratch(folder);
  static const bool started = [] {
    vp::UIOINI();
    return true;
  }();
  (void)started;
  fuzzing::write_input("t4099", data, size);
  int found = 0;
  vp::UTDLOD(4099, 1, found);
  vp::IERRNM(1);
  return 0;
}
