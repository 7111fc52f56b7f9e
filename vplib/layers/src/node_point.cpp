/*
 * Finds the coordinates of a node by way of an arc that ends there: the node's own record supplies
 * the arc number, and the arc's vertex list supplies the point.
 */
#include "node_point.hpp"

#include <strings.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/mero.hpp"

namespace vp {

bool node_point(int table, int arc_channel, int node, double& x, double& y) {
  const int reclen = vm::MERINF(table, 2);
  std::vector<char> buf(static_cast<std::size_t>(std::max(reclen, 1)) + 1, ' ');
  if (vm::mergetC(table, node, buf.data()) != 0) return false;
  const vm::feat::ItemDef* arc_item = nullptr;
  for (const auto& it : vm::feat::table_items(table))
    if (strcasecmp(it.name.c_str(), "ARC#") == 0) arc_item = &it;
  if (!arc_item) return false;
  double arc_number = 0;
  char txt[322] = {};
  vm::merdecC(buf.data(), reclen, arc_item->position, arc_item->width, arc_item->type, arc_item->dec, &arc_number, txt);
  auto arc = std::make_unique<vm::ArcRecord>();
  if (vm::arcrdrC(arc_channel, static_cast<int>(arc_number), arc.get()) != 0) vm::fatalC("Error in reading ARC");
  const int n = std::clamp(arc->n, 1, vm::kArcMaxVertices);
  // Vertex 0 is used when fnode matches the node, otherwise the last vertex: with n = 5 that is at
  // = 4, so the point comes from xy[8] and xy[9].
  const int at = arc->fnode == node ? 0 : n - 1;
  x = arc->xy[2 * at];
  y = arc->xy[2 * at + 1];
  return true;
}

}  // namespace vp
