// Building a TIN on the current TIN of the handle layer: the header reset
// before loading, the removal of duplicate nodes, the start from a frame of
// four nodes or from three nodes, the insertion of every node, the box index
// and the masking of the frame. Also the value-argument bindings of the
// surface interpolation session.
#pragma once

#include <array>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kFrameRequest = 12071981;

struct TbiWrk {
  std::array<int, 7> workspace{};
};
extern TbiWrk tbiwrk;

void BLDTIN(vm::CFStr name, const double& tolerance, const float& zfactor, const int& frame, const int& unused1,
            const int& unused2, const int& typed, const int& order);
void TINTRI(const int& order, const int& typed, int& start);
void TINGEN(const int& n, int& start);
void TINRNG();
void TBIACT();
void TBIEND();

// The order in which TINTRI inserts n nodes: in number order, or coarse to
// fine (multiples of the largest power of two up to 2048 first).
std::vector<int> TinInsertionOrder(int n, bool numberOrder);
// The box index density TINTRI builds after 2000 insertions of n nodes.
int TinBuildIndexDensity(int n);

int ziniC(const char* name, int kind, int method, double zfactor);
void zresetC();
float zvalueC(double x, double y);
void zintrC(double x, double y, float* z);
void zvaldpC(int code, double* value);
void zprjunC();
void zendC();
double zqueryC(int code);

}  // namespace vok
