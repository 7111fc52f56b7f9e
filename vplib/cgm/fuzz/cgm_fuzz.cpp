// Any bytes interpreted as a metafile with the recording host.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vplib/cgm_dump.hpp"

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
  return 0;
}
