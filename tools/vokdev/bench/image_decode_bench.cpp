// Images decoded through the image readers (vokdev img decode) beside the
// libraries' own programs in the same run: a 6000 x 6000 JPEG, grey and
// colour, beside djpeg, and a 4000 x 4000 LZW TIFF beside tiffcp writing it
// uncompressed.  image_decode_bench [RUNS]   (default 5)
// Each program runs RUNS times, the two taking turns; the shortest wall
// time of each counts. The samples are made by Debian's python3 with numpy
// and PIL. Prints the seconds of each and
//   ratio jpeg-decode ours/anchor X   (the larger of grey and colour)
//   ratio tiff-decode ours/anchor X
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

const char* kSamples = R"(import sys
import numpy as np
from PIL import Image
d = sys.argv[1]
n = 6000
y, x = np.mgrid[0:n, 0:n]
rng = np.random.default_rng(1)
g = ((x * 3 + y * 5) // 7 ^ rng.integers(0, 8, (n, n))).astype(np.uint8)
Image.fromarray(g, 'L').save(d + '/grey.jpg', quality=90)
rgb = np.stack([g, (x // 3 + y // 2).astype(np.uint8), ((x * y) >> 8).astype(np.uint8)], -1)
Image.fromarray(rgb, 'RGB').save(d + '/colour.jpg', quality=90)
m = 4000
y, x = np.mgrid[0:m, 0:m]
t = (((x * 3 + y * 5) // 7) ^ rng.integers(0, 4, (m, m))).astype(np.uint8)
Image.fromarray(t, 'L').save(d + '/lzw.tif', compression='tiff_lzw')
)";

double run_seconds(const std::string& line) {
  const auto t0 = Clock::now();
  const int rc = std::system(line.c_str());
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (rc != 0) {
    std::fprintf(stderr, "image_decode_bench: failed: %s\n", line.c_str());
    std::exit(1);
  }
  return s;
}

// The shortest times of ours and the anchor over `runs` turns each.
std::pair<double, double> race(const std::string& ours, const std::string& anchor, int runs) {
  double a = 1e30, b = 1e30;
  for (int i = 0; i < runs; ++i) {
    a = std::min(a, run_seconds(ours));
    b = std::min(b, run_seconds(anchor));
  }
  return {a, b};
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  for (const char* tool : {"djpeg", "tiffcp"})
    if (testkit::run_shell(std::string("command -v ") + tool + " >/dev/null").code != 0) {
      std::fprintf(stderr, "image_decode_bench: %s is not installed\n", tool);
      return 1;
    }
  const std::string vokdev = std::string(VOK_BIN_DIR) + "/vokdev";
  testkit::TempDir dir("vok-imgbench-");
  const std::string d = dir.path();
  testkit::spit(dir / "samples.py", kSamples);
  if (testkit::run_shell("/usr/bin/python3 " + quoted(dir / "samples.py") + " " + quoted(d)).code != 0) {
    std::fprintf(stderr, "image_decode_bench: the samples need /usr/bin/python3 with numpy and PIL\n");
    return 1;
  }
  // Outputs that must be files go to memory where it can be had, so that
  // neither side waits on the disk.
  const std::string out = ::access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : d;
  const std::string tag = "/vok-imgbench-" + std::to_string(::getpid());

  double worst_jpeg = 0;
  for (const char* name : {"grey", "colour"}) {
    const std::string jpg = quoted(dir / (std::string(name) + ".jpg"));
    const auto [ours, anchor] =
        race(vokdev + " img decode " + jpg + " /dev/null > /dev/null", "djpeg -outfile /dev/null " + jpg, runs);
    std::printf("jpeg-decode %s 6000x6000: ours %.3f s, djpeg %.3f s, ratio %.2f\n", name, ours, anchor, ours / anchor);
    worst_jpeg = std::max(worst_jpeg, ours / anchor);
  }
  const std::string tif = quoted(dir / "lzw.tif");
  const auto [ours, anchor] = race(vokdev + " img decode " + tif + " " + quoted(out + tag + ".raw") + " > /dev/null",
                                   "tiffcp -c none " + tif + " " + quoted(out + tag + ".tif"), runs);
  std::filesystem::remove(out + tag + ".raw");
  std::filesystem::remove(out + tag + ".tif");
  std::printf("tiff-decode lzw 4000x4000: ours %.3f s, tiffcp %.3f s\n", ours, anchor);
  std::printf("ratio jpeg-decode ours/anchor %.2f\n", worst_jpeg);
  std::printf("ratio tiff-decode ours/anchor %.2f\n", ours / anchor);
  return 0;
}
