// Canvases of one class show one graph.
#pragma once

namespace vp {

// Copies the current canvas's graph window to every other open canvas of
// its class and recomputes their graph and map transformations; nothing
// unless a graph and an open current canvas are set and drawing is on.
void GRACPY();

}  // namespace vp
