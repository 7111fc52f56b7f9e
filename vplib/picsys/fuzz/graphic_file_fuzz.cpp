// Graphic files from outside: measured (plot-file bounds, EPS boxes, CGM
// extents) and drawn onto the silent recording device.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "vmbase/msg.hpp"
#include "vplib/kernel.hpp"
#include "vplib/picsys.hpp"
#include "vplib/workstations.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    vm::MESOFF(1);
    vp::UIOINI();
    vp::test_device_configure("polylines=1,fills=1");
    vp::test_device_open();
    vp::iglsta.page_units = 1.0f;
    vp::TRIDNT(1);
    return true;
  }();
  (void)ready;
  FuzzInputFile input(data, size, "graphic-file-fuzz");
  int kind = 0, st = 0;
  vp::GRAEXI(input.path(), kind);
  float b[4];
  std::array<float, 2> scale{};
  vp::GRAEXT(input.path(), b[0], b[1], b[2], b[3], scale, st);
  int box[4];
  vp::epsbox(input.path(), box, st);
  vp::FDWPLT(input.path(), 1.0f, 0.0f, 0.0f, 1.0f, st);
  vp::IERRNM(1);
  return 0;
}
