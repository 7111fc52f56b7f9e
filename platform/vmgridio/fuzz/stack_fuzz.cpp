// Stack directories of any content: the input is the layer list "stk.adf"
// of a stack beside two small grids; the stack's description calls run on it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vmgridio/grid_describe.hpp"

#include "fuzz_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Folder folder("stack_fuzz_");
  static const std::string ws = [] {
    std::string t = folder.path().string();
    std::string reason;
    const std::vector<double> cells = {1, 2, 3, 4};
    const std::vector<bool> missing = {false, true, false, false};
    if (!vm::GridWrite(t + "/a", 1, 2, 2, 0, 0, 1, 1, cells, missing, reason) ||
        !vm::GridWrite(t + "/b", 2, 2, 2, 1, 1, 1, 1, cells, missing, reason))
      std::abort();
    std::filesystem::create_directories(t + "/s");
    return t;
  }();
  std::ofstream(ws + "/s/stk.adf", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::string s = ws + "/s";
  std::vector<std::string> layers;
  if (vm::StackLayers(s, layers)) {
    double box[4], cell[2];
    int type = 0, depth = 0, handle = 0;
    vm::StackBnd(s, box);
    vm::StackCellSize(s, cell);
    vm::StackDtypeDepth(s, type, depth);
    vm::StackNumLyr(s);
    if (vm::StakOpen(s, "INDEX", 1, handle) == 0) {
      vm::MeroNbytes(handle);
      vm::StakClose(handle);
    }
  }
  return 0;
}
