// Edge fitting of resident characters.
#include "vplib/rasterizer/hints.hpp"

namespace vp::fr {

bool fs_hints_enabled = true;

int fs_hint_fit(HintEdge*, int, HintEdge*, int) { return 0; }

}  // namespace vp::fr
