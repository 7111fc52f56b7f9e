// Fuzz target: the query over a spatial index file. The input is the file;
// it is asked for a point, a quarter and the whole of the extent its
// header gives, and for a box of its own bytes. Run with -close_fd_mask=3
// to keep the reports out of the fuzzer's output.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "plexmor/spatial_index_search.hpp"

namespace {

const std::string& path() {
  static const std::string p = [] {
    std::string tmpl = "/tmp/plexmor-sindex-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    // The folder goes when the run ends.
    static const std::string dir = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return tmpl + "/esi";
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path().c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  float e[4] = {0, 0, 1, 1};
  if (size >= 20) std::memcpy(e, data + 4, 16);
  const float mx = e[0] / 2 + e[2] / 2, my = e[1] / 2 + e[3] / 2;
  plx::spatial_index_search(path(), mx, my, mx, my);
  plx::spatial_index_search(path(), e[0], e[1], mx, my);
  plx::spatial_index_search(path(), e[0], e[1], e[2], e[3]);
  if (size >= 40) {
    float q[4];
    std::memcpy(q, data + size - 16, 16);
    plx::spatial_index_search(path(), q[0], q[1], q[2], q[3]);
  }
  return 0;
}
