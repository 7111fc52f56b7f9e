// Entries through which the window system, the graphics kernel and the map
// composition reach behaviour of programs other than the converters: the
// hooks of the interactive editing program, a canvas redraw and the
// coverage-cleaning entry. Here the hooks and the cleaning entry do nothing.
#pragma once

#include <array>

namespace vok {

// Per canvas 1 to 20, whether it is open.
struct CanCmn {
  static constexpr int kCanvases = 20;
  std::array<int, kCanvases + 1> open{};
};
extern CanCmn cancmn;

void EDTHK1(const int& value);
void EDTCUR(const double& x, const double& y);
void EDTHK3(const int& a, const int& b, const int& c);
void EDTHK4(const int& a, const int& b, const int& c, const int& d);
// Redraws an open canvas. The command log that it also resets is kept by
// the parent program in this system, so nothing is reset here.
void RDWCAN(const int& canvas);
// Building polygons in an index coverage is not offered: -1, nothing touched.
int covcleanC(const char* in, const char* out, int a, int b, double fuzzy, int option);

}  // namespace vok
