// The triangle across a side, and walks around a node.
#include "vmbase/msg.hpp"
#include "tin_records.hpp"
#include "voklib/tin.hpp"

namespace vok {

TinSide TIN_Neighbor(TIN_Object* tin, int triangle, int side) {
  std::int32_t e[3];
  if (side < 1 || side > 3 || records::get_edges(tin, triangle, e) < 0) {
    vm::mesrtnC("TIN_Neighbor");
    vm::nonftlC("Error geting triangle neighbors");
    return TinSide{0, -1};
  }
  return TIN_DecodeCode(e[side - 1]);
}

TinSide TIN_NeighborKind(TIN_Object* tin, int triangle, int side, int* kind) {
  std::int32_t e[3];
  if (side < 1 || side > 3 || records::get_edges(tin, triangle, e) < 0) {
    vm::mesrtnC("TIN_Neighbor");
    vm::nonftlC("Error geting triangle neighbors");
    return TinSide{0, -1};
  }
  const std::int32_t c = e[side - 1];
  const TinSide s = TIN_DecodeCode(c);
  if (kind) {
    if (s.triangle == 0 || c > 0) *kind = 1;
    else if (c >= -0x3FFFFFFE) *kind = 3;
    else *kind = 4;
  }
  return s;
}

TinSide TIN_ActiveNeighbor(TIN_Object* tin, int triangle, int side) {
  std::int32_t e[3];
  if (side < 1 || side > 3 || records::get_edges(tin, triangle, e) < 0) {
    vm::mesrtnC("TIN_Neighbor");
    vm::nonftlC("Error geting triangle neighbors");
    return TinSide{0, -1};
  }
  const std::int32_t c = e[side - 1];
  TinSide s = TIN_DecodeCode(c);
  if (s.triangle != 0) {
    if (!records::unmasked(tin, s.triangle)) return TinSide{0, 0};
    if (c < 0 && c >= -0x3FFFFFFE) s.triangle = -s.triangle;
  }
  return s;
}

namespace {
// Walks from triangle to triangle, leaving each through the side after (or
// before) the entry side, until a side without neighbour. The walk is bounded
// by the triangle count so that damaged adjacency cannot make it circle.
TinSide fan_end(TIN_Object* tin, int t, int s, bool next) {
  TinSide last{t, s};
  long long guard = static_cast<long long>(tin->triangleCount) + 2;
  while (t != 0 && guard-- > 0) {
    const int s2 = next ? TIN_NextSide(s) : TIN_PrevSide(s);
    last = TinSide{t, s2};
    const TinSide n = TIN_Neighbor(tin, t, s2);
    if (n.side < 0) break;
    t = n.triangle;
    s = n.side;
  }
  return last;
}
}  // namespace

TinSide TIN_FanEndNext(TIN_Object* tin, int triangle, int side) { return fan_end(tin, triangle, side, true); }
TinSide TIN_FanEndPrev(TIN_Object* tin, int triangle, int side) { return fan_end(tin, triangle, side, false); }

TinSide TIN_NeighborNextSide(TIN_Object* tin, int triangle, int side) {
  TinSide n = TIN_Neighbor(tin, triangle, side);
  if (n.triangle != 0) n.side = TIN_NextSide(n.side);
  return n;
}

TinSide TIN_NeighborPrevSide(TIN_Object* tin, int triangle, int side) {
  TinSide n = TIN_Neighbor(tin, triangle, side);
  if (n.triangle != 0) n.side = TIN_PrevSide(n.side);
  return n;
}

}  // namespace vok
