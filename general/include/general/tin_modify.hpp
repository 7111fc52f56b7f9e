// Changing a built TIN with the polygons of a break record file: replace
// polygons give the nodes inside them the polygon's z, clip polygons keep the
// triangles inside them, erase polygons remove those inside, a hull polygon
// removes the frame triangles outside it; a final pass masks what was
// flagged. Also the point-in-polygon record, a node filter, the writer of
// boundary edges as arcs and the node-triangle index file. Every argument is
// passed by reference; all work on the current TIN of the handle layer.
#pragma once

#include <cstdint>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vok {

inline constexpr int kPipVertices = 20000;

// The point-in-polygon record: one polygon at a time, vertices from 1.
struct PipCmn {
  std::vector<double> x = std::vector<double>(kPipVertices + 1);
  std::vector<double> y = std::vector<double>(kPipVertices + 1);
  int n = 0;
  int m = 0;  // the ring end: n, or the vertex before the first return to the bridge point
  double bridge[2] = {0, 0};
  double box[4] = {0, 0, 0, 0};
};
extern PipCmn pipcmn;

// Option must be 1. The hull polygon holds (x, y) pairs with room for one
// more vertex (its ring is closed in place).
void MODTIN(const int& unused1, const int& unused2, const int& option, vm::CFStr breakFile, const int& hullFlag,
            double* hull, const int& hullCount);
// Action 0 erase, 1 clip; in hull mode triangles outside with a no-data node
// flag the fan of that node.
void FLGTRI(const int& workspace, const int& action, const int& hullMode);
void HULCUT(const int& workspace, double* hull, const int& count);
void ZREPLC(const float& z);
void FLGMSK(const int& unused1, const int& unused2, const int& workspace);
void KEPNOD(const int& workspace, int& success);
void HULWRT(const int& arcChannel, const int& nodeA, const int& nodeB, const int& unused, const std::int32_t& code);

void NODTRI(vm::CFStr name, const int& unused, int& status);
void IDXNOD(const int& node, std::vector<int>& buffer, int& count);
void IDXEND();

void PIPINI(const double* polygon, const int& n, int& status);
bool PIPTST(const double& x, const double& y);
void PIPBOX(double& xmin, double& ymin, double& xmax, double& ymax);
bool PIPINB(const double& x, const double& y);

}  // namespace vok
