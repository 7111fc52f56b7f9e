// Image record groups of any content in a drawing journal: the input is cut
// into records (opcode offset from 930, integer and real counts, values),
// written to a capture file, then the group is skipped, copied into a second
// capture file and read as an image of type 100.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "voklib/capture_files.hpp"
#include "voklib/capture_state.hpp"
#include "voklib/page_state.hpp"
#include "vplib/images.hpp"
#include "vplib/kernel.hpp"

namespace {

std::string dir() {
  static const std::string d = [] {
    std::string t = (std::filesystem::temp_directory_path() / "journal-fuzz-XXXXXX").string();
    if (!mkdtemp(t.data())) return std::string(".");
    // The folder and the capture files in it go when the run ends.
    static const std::string made = t;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return t;
  }();
  return d;
}

void start() {
  vp::iglsta = vp::IglSta{};
  vok::cpcmn = vok::CpCommon{};
  vok::pgecmn = vok::PageState{};
  vok::pgecmn.values[1] = 100.0;
  vok::pgecmn.values[2] = 100.0;
}

int open_read(const std::string& name) {
  int chan = 0;
  float state[8], block[220];
  return vok::cpopenC(&chan, name.c_str(), 1, state, block) == 0 ? chan : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start();
  const std::string src = dir() + "/src", copy = dir() + "/copy";
  if (vp::capture_create(src) != 0) return 0;
  const float limits[4] = {0, 0, 1000, 1000};
  std::size_t p = 0;
  while (p + 3 <= size) {
    const int opcode = 930 + static_cast<int>(static_cast<std::int8_t>(data[p]) % 12);
    const int nint = data[p + 1] % 64, nreal = data[p + 2] % 32;
    p += 3;
    std::vector<std::int32_t> v(std::size_t(nint + nreal), 0);
    for (auto& w : v) {
      if (p + 4 > size) break;
      std::memcpy(&w, data + p, 4);
      p += 4;
    }
    vok::cpwritC(opcode, nint, nreal, v.empty() ? nullptr : v.data(), limits);
  }
  vp::capture_close();

  std::vector<std::int32_t> buffer(4096);
  if (int chan = open_read(src + ".GRA")) {
    int status = 0;
    vp::IMGSKP(chan, status);
    vok::cpclosC(chan);
  }
  if (int chan = open_read(src + ".GRA")) {
    if (vp::capture_create(copy) == 0) {
      vp::img_copy_group(chan);
      vp::capture_close();
    }
    vok::cpclosC(chan);
  }
  if (int chan = open_read(src + ".GRA")) {
    double t[6], box[4];
    vp::img_read_transform(chan, t);
    vp::img_read_box(chan, box);
    vp::ImageContext ctx;
    if (vp::img_open(ctx, "GRA", 100, chan, 1, " ", " ") == 1) {
      ctx.win_cols = ctx.cols;
      for (int r = 0; r < ctx.rows && r < 64; ++r)
        if (ctx.read_row(ctx, r) != 0) break;
    }
    vp::img_close(ctx);
    vok::cpclosC(chan);
  }
  return 0;
}
