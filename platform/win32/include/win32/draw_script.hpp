// Drawing scripts: one graphics call a line, drawn into a memory DC.
//
//   size W H                      first line; a black W x H bitmap
//   rop2 N                        raster mode 1..16
//   pen null | R G B [WIDTH [round|square|flat round|bevel|miter]]
//   brush R G B | null | pattern B0 ... B7   (hex rows, high bit left)
//   textcolor R G B / bkcolor R G B
//   fillmode 1|2                  alternate or winding
//   polyline X Y X Y ...   polygon X Y X Y ...
//   rectangle L T R B      ellipse L T R B
//   patblt X Y W H ROP            ROP in hex
//   mono W H X Y ROP BYTES...     a monochrome bitmap of rows of whole
//                                 16-bit words (hex bytes), copied by BitBlt
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <functional>
#include <istream>
#include <string>

#include "win32/types.hpp"

namespace win32 {

// Draws the script, then calls `done` with the memory DC (to save or read
// it) before everything is released. False with `error` ("line N: ...")
// for a bad line or a failed call; nothing more is drawn after it.
bool run_draw_script(std::istream& in, const std::function<bool(HDC, std::string&)>& done, std::string& error);

}  // namespace win32
