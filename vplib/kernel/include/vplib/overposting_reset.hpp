// The overposting reset that a new page runs (OVPRST of the kernel), filled
// in by map composition, which holds the overposting state.
#pragma once

namespace vp {

using OverpostReset = void(int option);
// Installs the reset (nullptr removes it); without one a new page resets
// nothing.
void set_overposting_reset(OverpostReset* reset);

}  // namespace vp
