// Window-system checks, reached through "vokdev win":
//   vokdev win run SCRIPT        one window-system routine a line, by name,
//                                with its arguments in order; prints
//                                "NAME -> RESULT" and the arguments after
//                                the call (on an X display, what it made
//                                stays until closed)
//   vokdev win bitmap FILE OUT   loads a .bmp or text bitmap, draws it in
//                                black on white and writes OUT as PNG
//
// Script arguments: integers (a leading 0x reads hex, also for handles),
// reals, "texts", comma lists (1,2,3,4) for arrays, rectangles and
// transforms, ? for an out argument, W for the window of the last
// "window WIDTH HEIGHT" line. "snap FILE" writes the screen as PNG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vokdev.hpp"
#include "win32/gdi.hpp"
#include "win32/kernel.hpp"
#include "win32/user.hpp"
#include "winsys_script.hpp"
#include "xlib/bitmap.hpp"

namespace {

using namespace win32;

int bitmap_command(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: vokdev win bitmap FILE OUT.png\n");
    return 2;
  }
  const std::string& file = args[1];
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = nullptr;
  std::int32_t w = 0, h = 0;
  const bool is_bmp = file.size() >= 4 &&
                      (file.compare(file.size() - 4, 4, ".bmp") == 0 || file.compare(file.size() - 4, 4, ".BMP") == 0);
  const wsys::Status st = is_bmp ? wsys::LoadBmpFile(screen, file.c_str(), bitmap, w, h)
                                 : wsys::LoadBitmapTextFile(file.c_str(), bitmap, w, h);
  if (st != 1 || !bitmap) {
    std::fprintf(stderr, "vokdev win: cannot read the picture %s\n", file.c_str());
    ReleaseDC(nullptr, screen);
    return 1;
  }
  const int height = h < 0 ? -h : h;
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, w, height);
  HGDIOBJ old = SelectObject(dc, target);
  PatBlt(dc, 0, 0, w, height, WHITENESS);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  wsys::DrawBitmapAt(dc, bitmap, RECT{0, 0, w, height});
  std::string error;
  const bool saved = SavePng(dc, args[2], error);
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  if (!saved) {
    std::fprintf(stderr, "vokdev win: %s\n", error.c_str());
    return 1;
  }
  std::printf("width %d height %d\n", static_cast<int>(w), static_cast<int>(h));
  return 0;
}

int run_command(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vokdev win run SCRIPT\n");
    return 2;
  }
  std::ifstream in(args[1]);
  if (!in) {
    std::fprintf(stderr, "vokdev win: cannot open %s\n", args[1].c_str());
    return 1;
  }
  const bool ok = vokdev::winsys::run_script(in);
  // On a real screen what the script made stays until it is closed.
  vokdev::stay_on_display();
  return ok ? 0 : 1;
}

}  // namespace

namespace vokdev::winsys {
int dispatch(const std::vector<std::string>& args) {
  if (args[0] == "bitmap") return bitmap_command(args);
  return run_command(args);
}
}  // namespace vokdev::winsys
