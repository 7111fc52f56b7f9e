// The stroke-font store.
#include "vplib/kernel.hpp"

namespace vp {

int stroke_font_highest() { return 0; }
bool stroke_font_defined(int font) { return font == 0; }
int stroke_font_load(int) { return 1; }

}  // namespace vp
