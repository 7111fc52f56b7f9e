// Input: seven 2-byte big-endian lengths, then the bytes of the header, xy,
// z, triangle, edge, hull and mask components in that order (the last takes
// what is left). Any input must be refused with a message or open and walk
// without a crash or a hang.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "vmbase/msg.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"

#include "fuzz_folder.hpp"

namespace {
std::string& dir() {
  static const fuzzing::Folder folder("tin_fuzz_");
  static std::string d = [] {
    vm::base::set_stdout_enabled(false);
    return folder.path().string();
  }();
  return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* names[7] = {"header.tin", "xy.tin", "z.tin", "triangles.tin", "edges.tin", "hull.tin", "mask.tin"};
  if (size < 14) return 0;
  std::size_t len[7];
  for (int i = 0; i < 7; ++i) len[i] = (std::size_t(data[2 * i]) << 8) | data[2 * i + 1];
  std::size_t off = 14;
  const std::string t = dir() + "/t";
  std::filesystem::remove_all(t);
  std::filesystem::create_directory(t);
  for (int i = 0; i < 7; ++i) {
    const std::size_t n = i == 6 ? size - off : std::min(len[i], size - off);
    if (i == 6 && n == 0) break;
    std::ofstream(t + "/" + names[i], std::ios::binary)
        .write(reinterpret_cast<const char*>(data + off), static_cast<std::streamsize>(n));
    off += n;
  }
  vok::TIN_Object* tin = vok::TIN_OpenTin(t, nullptr, 0);
  if (tin == nullptr) return 0;
  (void)vok::TIN_CheckTriangulation(tin);
  if (tin->triangleCount > 0 && vok::TIN_CheckTriangulation(tin).clockwise) {
    const double p[2] = {(tin->box[0] + tin->box[2]) / 2, (tin->box[1] + tin->box[3]) / 2};
    if (std::isfinite(p[0]) && std::isfinite(p[1])) vok::TIN_LocateCursor(tin, p);
  }
  vok::TIN_CloseTin(tin);
  return 0;
}
