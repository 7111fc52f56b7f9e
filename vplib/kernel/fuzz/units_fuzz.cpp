// Files of any content read through the kernel file units: as text lines,
// as unformatted records and as direct-access records, each to its end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vplib/kernel.hpp"

#include "fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The units take names that start with six letters or digits, relative to
  // the current directory: each input works in a directory of our own, and the
  // directory the fuzzer started in is put back after it (the fuzzer's corpus
  // paths are relative to it).
  static const fuzzing::Folder folder("units-fuzz-");
  const fuzzing::InFolder scratch(folder);
  static const bool started = [] {
    vp::UIOINI();
    return true;
  }();
  (void)started;
  fuzzing::write_input("fuzzin.dat", data, size);
  int eof = 0;
  vp::UIOOPN(1, "fuzzin.dat", 1, 0, 0);
  std::string line;
  for (int i = 0; i < 10000 && vp::IERRNM(1) == 0; ++i) {
    vp::UIORDL(1, 80, line, eof);
    if (eof != 0) break;
  }
  vp::UIOCLS(1, 0);
  vp::UIOOPN(1, "fuzzin.dat", 3, 0, 0);
  std::array<std::int32_t, 20> words{};
  for (int i = 0; i < 10000 && vp::IERRNM(1) == 0; ++i) {
    vp::UIORDU(1, 20, words, eof);
    if (eof != 0) break;
  }
  vp::UIOCLS(1, 0);
  vp::UIOOPN(1, "fuzzin.dat", 6, 4, 20);
  std::array<float, 20> record{};
  for (int r = 1; r <= 5; ++r) vp::UIORDR(1, r, record);
  vp::UIOCLS(1, 0);
  vp::IERRNM(1);
  return 0;
}
