// Any bytes interpreted as a metafile with the recording host, then drawn
// through the graphics kernel onto a small framebuffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vplib/cgm_canvas.hpp"
#include "vplib/cgm_dump.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::fopen("/dev/null", "w");
  if (!in || !out) {
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    return 0;
  }
  if (size) std::fwrite(data, 1, size, in);
  std::rewind(in);
  (void)vp::cgm::cgm_dump(in, out, 1);
  std::fclose(in);
  std::fclose(out);

  const FuzzInputFile input(data, size, "cgm-fuzz");
  if (!input.ok()) return 0;
  (void)vp::cgm::cgm_draw_canvas(input.path().c_str(), 64, 64, false, "");
  return 0;
}
