// Small TINs written record by record, and a private temporary directory.
#pragma once

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/temp_dir.hpp"
#include "voklib/tin.hpp"

namespace tintest {

// Members are initialised in declaration order and path is read from dir, so dir must stay first.
struct TempDir {
  testkit::TempDir dir{"tin_test_"};
  std::string path = dir.path();
};

struct Node {
  double x, y;
  float z;
};

// A memory TIN with the given nodes, triangles and adjacency entries.
inline vok::TIN_Object* make_tin(const std::vector<Node>& nodes, const std::vector<std::array<int, 3>>& tris,
                                 const std::vector<std::array<int, 3>>& entries) {
  const vok::TinOption mem{0, 0};
  vok::TIN_Object* tin = vok::TIN_OpenTin("", &mem, 1);
  // The box and z range start inside out, so the first node replaces both ends and later ones only
  // widen them. With no nodes they stay inverted.
  tin->box[0] = tin->box[1] = 1e300;
  tin->box[2] = tin->box[3] = -1e300;
  tin->zMin = 1e30f;
  tin->zMax = -1e30f;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const double xy[2] = {nodes[i].x, nodes[i].y};
    vok::TIN_PutNodeXY(tin, static_cast<int>(i) + 1, xy);
    vok::TIN_PutNodeZ(tin, static_cast<int>(i) + 1, &nodes[i].z);
    tin->box[0] = std::min(tin->box[0], xy[0]);
    tin->box[1] = std::min(tin->box[1], xy[1]);
    tin->box[2] = std::max(tin->box[2], xy[0]);
    tin->box[3] = std::max(tin->box[3], xy[1]);
    tin->zMin = std::min(tin->zMin, nodes[i].z);
    tin->zMax = std::max(tin->zMax, nodes[i].z);
  }
  // Record numbers start at 1 while the vectors start at 0. The loop runs over tris, so entries
  // needs a row for each triangle.
  for (std::size_t t = 0; t < tris.size(); ++t) {
    const std::int32_t n[3] = {tris[t][0], tris[t][1], tris[t][2]};
    const std::int32_t e[3] = {entries[t][0], entries[t][1], entries[t][2]};
    vok::TIN_PutTriangle(tin, static_cast<int>(t) + 1, n);
    vok::TIN_PutEdges(tin, static_cast<int>(t) + 1, e);
  }
  tin->nodeCount = static_cast<int>(nodes.size());
  tin->triangleCount = static_cast<int>(tris.size());
  tin->dataNodeCount = tin->nodeCount;
  tin->dataTriangleCount = tin->triangleCount;
  // The caller owns the TIN and releases it with TIN_CloseTin.
  return tin;
}

// The unit square (0,0), (0,1), (1,1), (1,0) split along (0,0)-(1,1):
// triangles (1,2,3) and (1,3,4), joined across edge 1 of the first and edge 2
// of the second.
inline vok::TIN_Object* square() {
  // An entry is 3 * (t - 1) + side, so 5 is side 2 of triangle 2 and 1 is side 1 of triangle 1; 0
  // means no neighbour. Side k ends at the triangle's node k, so side 1 runs from its third node
  // to its first.
  return make_tin({{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {1, 0, 4}}, {{1, 2, 3}, {1, 3, 4}}, {{5, 0, 0}, {0, 1, 0}});
}

inline std::array<int, 3> tri(vok::TIN_Object* tin, int t) {
  std::int32_t n[3];
  vok::TIN_GetTriangle(tin, t, n);
  return {n[0], n[1], n[2]};
}
inline std::array<int, 3> entries(vok::TIN_Object* tin, int t) {
  std::int32_t e[3];
  vok::TIN_GetEdges(tin, t, e);
  return {e[0], e[1], e[2]};
}

}  // namespace tintest
