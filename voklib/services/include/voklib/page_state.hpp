// What the library services ask of the map composition and drawing state:
// whether plot and journal recording is held, and the parameters of the
// current page. The map composition subsystem owns the page; until it sets
// one, the page parameters keep their start values.
#pragma once

#include <array>

namespace vok {

struct PageState {
  int plot_hold = 0;  // 1 while plot and journal recording is held
  // Page parameters 1 to 21 (index 0 is parameter 1). Parameters 4 and 6
  // are the page's scale values, 1 until a page sets them.
  std::array<double, 21> values{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
extern PageState pgecmn;

// 1 while plot and journal recording is held, else 0, in FLAG and as the result.
int PLTQHL(int& flag);
// Page parameter CODE (1 to 21); any other code is the fatal error
// "BAD KINFO (VALPGE)".
double VALPGE(const int& code);
// The map composition library's page query, which VALPGE then answers
// through (range check included); nullptr goes back to the values above.
using ValpgeFn = double(const int& code);
void set_valpge(ValpgeFn* fn);

}  // namespace vok
