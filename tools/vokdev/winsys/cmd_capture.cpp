// Capture files:
//   vokdev capture open FILE...     opens each and keeps it open: "channel C"
//   vokdev capture dump FILE...     "version NN", "extent X1 Y1 X2 Y2",
//                                   "scales S1 S2", "state S1 ... S8", then
//                                   "op OPCODE NINT NREAL V ..." per record
//                                   down to "op 0 0 0"
//   vokdev capture bounds FILE...   "extent X1 Y1 X2 Y2", "scales S1 S2"
//   vokdev capture exists FILE...   "status S"
//   vokdev capture delete FILE...   "status S"
// Reals print with %g. A failure prints the message and "status S".
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vokdev.hpp"
#include "voklib/capture_files.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: vokdev capture open|dump|bounds|exists|delete FILE...\n");
  return 2;
}

bool bounds(const std::string& file) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0, scales[2] = {0, 0};
  int st = 0;
  vok::CPBNDR(vm::CFStr(file), x1, y1, x2, y2, scales, st);
  if (st != 0) {
    std::printf("status %d\n", st);
    return false;
  }
  std::printf("extent %g %g %g %g\nscales %g %g\n", x1, y1, x2, y2, scales[0], scales[1]);
  return true;
}

void dump(const std::string& file) {
  int chan = 0, st = 0;
  std::array<float, vok::kCaptureStateReals> state{};
  std::array<float, vok::kCaptureBlockReals> block{};
  vok::CPOPEN(chan, vm::CFStr(file), 1, state, block, st);
  if (st != 0) {
    std::printf("status %d\n", st);
    return;
  }
  std::printf("version %02d\n", vok::capture_version(chan));
  if (!bounds(file)) {
    vok::CPCLOS(chan);
    return;
  }
  std::printf("state");
  for (float s : state) std::printf(" %g", s);
  std::printf("\n");
  std::vector<std::int32_t> values(65536);
  for (;;) {
    int op = 0, ni = 0, nr = 0;
    vok::CPREAD(chan, op, ni, nr, values, st);
    if (st != 0) {
      std::printf("status %d\n", st);
      break;
    }
    std::printf("op %d %d %d", op, ni, nr);
    for (int i = 0; i < ni; ++i) std::printf(" %d", values[static_cast<std::size_t>(i)]);
    for (int i = ni; i < ni + nr; ++i) std::printf(" %g", std::bit_cast<float>(values[static_cast<std::size_t>(i)]));
    std::printf("\n");
    if (op == 0) break;
  }
  vok::CPCLOS(chan);
}

int capture(const std::vector<std::string>& a) {
  if (a.size() < 2) return usage();
  const std::string& op = a[0];
  for (std::size_t i = 1; i < a.size(); ++i) {
    int st = 0;
    if (op == "open") {
      int chan = 0;
      std::array<float, vok::kCaptureStateReals> state{};
      std::array<float, vok::kCaptureBlockReals> block{};
      vok::CPOPEN(chan, vm::CFStr(a[i]), 1, state, block, st);
      if (st == 0) std::printf("channel %d\n", chan);
      else std::printf("status %d\n", st);
    } else if (op == "dump") {
      dump(a[i]);
    } else if (op == "bounds") {
      bounds(a[i]);
    } else if (op == "exists" || op == "delete") {
      if (op == "exists") vok::CPEXIS(vm::CFStr(a[i]), st);
      else vok::CPDELE(vm::CFStr(a[i]), st);
      std::printf("status %d\n", st);
    } else {
      return usage();
    }
  }
  return 0;
}

}  // namespace

// "vokdev gk capdump FILE...": the dump above.
int capture_dump_files(const std::vector<std::string>& files) {
  std::vector<std::string> a{"dump"};
  a.insert(a.end(), files.begin(), files.end());
  return capture(a);
}

VOKDEV_COMMAND("capture", capture, "open|dump|bounds|exists|delete FILE...");
