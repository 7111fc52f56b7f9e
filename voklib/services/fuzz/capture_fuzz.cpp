// Capture files of any content: the input becomes a ".gra" file whose
// header is bounded, which is opened and read record by record.
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "voklib/capture_files.hpp"
#include "fuzz_folder.hpp"

namespace {

const std::string& file() {
  static const fuzzing::Folder folder("capture-fuzz-");
  static const std::string f = (folder.path() / "input.gra").string();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::write_input(file(), data, size);
  float box[4], scales[2];
  int st = 0;
  vok::CPBNDR(vm::CFStr(file()), box[0], box[1], box[2], box[3], scales, st);
  std::array<float, vok::kCaptureStateReals> state{};
  std::array<float, vok::kCaptureBlockReals> block{};
  int chan = 0;
  vok::CPOPEN(chan, vm::CFStr(file()), 1, state, block, st);
  if (st != 0) return 0;
  std::vector<std::int32_t> values(256);
  for (int i = 0; i < 100000; ++i) {
    int op = 0, ni = 0, nr = 0;
    vok::CPREAD(chan, op, ni, nr, values, st);
    if (st != 0 || op == 0) break;
  }
  vok::CPCLOS(chan);
  return 0;
}
