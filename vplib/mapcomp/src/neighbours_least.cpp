// The least of what map composition asks of subsystems not built yet:
// no draping, the hardcopy option flag kept, no image processor. The
// display-list flag is the selection library's; the device resolution goes
// to the outline font engine.
#include "neighbours.hpp"
#include "selsys/accelerator.hpp"
#include "vplib/oftext/oftext.hpp"

namespace mc {

namespace {
int g_update_flag = 0;
}

double DRPVAL(int) { return 0.0; }
void DRPPGE(float, float, float, float) {}
int VXQDLS() { return sel::VXQDLS(); }
void UPDFLG(int flag) { g_update_flag = flag; }
int update_flag() { return g_update_flag; }
void IMPGEO(int& status, std::array<int, 3>&) { status = -1; }
void IMPBOX(float&, float&, float&, float&) {}
void OFSRES(int x, int y, int& status) { vp::OFSRES(x, y, status); }

}  // namespace mc
