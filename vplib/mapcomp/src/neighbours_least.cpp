// What map composition asks of its neighbours that are no subsystems of its
// own: draping is an add-on this system does not have, so its routines
// answer for none (no draped value; the image processor's queries are
// among the placeholders of voklib/addons.hpp); the hardcopy option flag is
// kept here. The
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
void OFSRES(int x, int y, int& status) { vp::OFSRES(x, y, status); }
void OFLDFN(int font, vm::CFStr name, int& status) { vp::OFLDFN(font, name, status); }

}  // namespace mc
