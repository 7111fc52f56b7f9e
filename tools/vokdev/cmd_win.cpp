// Windows layer checks:
//   vokdev win draw SCRIPT OUT.png   draws SCRIPT (one graphics call a line)
//                                    into a memory DC and writes the bitmap
#include <cstdio>
#include <fstream>
#include <string>

#include "vokdev.hpp"
#include "win32/draw_script.hpp"
#include "win32/gdi.hpp"

namespace {

int run_win(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[0] != "draw") {
    std::fprintf(stderr, "usage: vokdev win draw SCRIPT OUT.png\n");
    return 2;
  }
  std::ifstream in(args[1]);
  if (!in) {
    std::fprintf(stderr, "vokdev win: cannot open %s\n", args[1].c_str());
    return 1;
  }
  std::string error;
  const std::string out = args[2];
  const bool ok = win32::run_draw_script(
      in, [&](win32::HDC dc, std::string& why) { return win32::SavePng(dc, out, why); }, error);
  if (!ok) {
    std::fprintf(stderr, "vokdev win: %s: %s\n", args[1].c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

VOKDEV_COMMAND("win", run_win, "win draw SCRIPT OUT.png");
