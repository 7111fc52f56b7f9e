// The point of a coverage node, as the shape-file and the database sources
// load it.
#pragma once

namespace vp {

// The end, at `node`, of the arc named by the ARC# item of the node's record
// in `table`. False when the record cannot be read or has no ARC# item; an
// arc that cannot be read is fatal.
bool node_point(int table, int arc_channel, int node, double& x, double& y);

}  // namespace vp
