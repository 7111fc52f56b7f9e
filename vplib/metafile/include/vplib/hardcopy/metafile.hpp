// The update-driver switch: one entry per hardcopy device operation, handed
// to the driver of the device type chosen by UPDOPN (2 PostScript, 3 EPS in
// the illustration-program format, 4 to 6 CGM, 7 and 8 metafiles). Other
// types make every entry a no-op that returns 0. Coordinates, sizes and
// widths are device units; colours are colour words.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vplib/iglsta.hpp"

namespace vp {

struct UpdCommon {
  int device_type = 0;
  int open = 0;         // 1 from UPDBGN to UPDEND
  int option_flag = 0;  // last UPDFLG value
  float scale = 1.0f;   // the driver's SCALE option
  int pass = 0;         // the PostScript separation pass
  char input[128];      // full path of the INPUT option, blank-padded
  UpdCommon() { std::fill(input, input + 128, ' '); }
};
extern UpdCommon updcmn;

using DeviceValues = std::array<float, 17>;
// Vertices: count (x, y) pairs in device units.
using Vertices = std::span<const std::int32_t>;

void UPDOPN(int type, vm::CFStr name, int& status);
void UPDBGN(DeviceValues& values);
void UPDEND();
void UPDFLS();
void UPDCLR();
void UPDCLT(int index, const Colour& colour);
void UPDGRB();
void UPDGRE();
void UPDLIN(int n, Vertices xy);
void UPDLCL(const Colour& colour);
void UPDDSH(int dash);
void UPDLWD(int width);
void UPDCAP(int style);
void UPDJON(int style);
void UPDFCL(const Colour& colour);
void UPDFPT(int pattern);
void UPDSTL(int tile, int width, int height, const Colour& line, const Colour& fill);
void UPDPNB(int value);
void UPDPLG(int n, Vertices xy);
// Bit rows: each row padded to a multiple of 4 bytes, high bit leftmost.
void UPDTLD(int tile, int width, int height, std::span<const std::uint8_t> bits);
void UPDTXT(std::string_view text, int count, int spacing, float size, float height, float rotation, float slant,
            float ratio, const Colour& colour, int x, int y);
void UPDFNT(int font, int& status);
void UPDMRK(int x, int y, int marker, int a1, int a2);
int UPDCLP(int x1, int y1, int x2, int y2);
int UPDHTX(int x1, int y1, int x2, int y2);
void UPDINQ(int key, int& x, int& y);
void UPDIMB(int mode, int columns, int rows, int width, int height, int x, int y);
// Pixels: columns x rows 32-bit values (cyan, magenta, yellow in the three
// high bytes).
void UPDIMG(int a1, int a2, int a3, int a4, int columns, int rows, std::span<const std::uint32_t> pixels);
void UPDDOT(int x, int y, int diameter, const Colour& colour);
void UPDEPB(int x, int y, float scale, int unused);
void UPDEPD(int words, std::span<const std::int32_t> text);
void UPDEPE();
void UPDESC(int code, std::string_view text);
void UPDFLG(int value);
void UPDBOX(int value);
void UPDPAG(float& x1, float& y1, float& x2, float& y2);
// The entries of the family that nothing calls.
void UPDNOP();
void UPDINT(int value);
void UPDCWD(const Colour& colour);
void UPDCIN(int value);
void UPDANY(int& status);

// Text words of an EPS line: 4 characters a word, as UPDEPD takes them.
std::vector<std::int32_t> eps_words(std::string_view line);

}  // namespace vp
