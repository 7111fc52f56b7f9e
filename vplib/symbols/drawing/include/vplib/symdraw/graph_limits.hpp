// Limits, clipping and extent of the current graph (a window of the map
// composition with its own coordinates), each followed by the graph set-up,
// and the values read back.
#pragma once

namespace vp {

// Page-unit limits, stored ordered; all four summing to 0 marks them as
// "the whole page". A limit box of zero area is refused with a message.
void GRALMT(float x1, float y1, float x2, float y2);
void GRACLP(int flag);
// Graph-unit extent, stored as given.
void GRAXTN(double x1, double y1, double x2, double y2);
// 1 x scale, 2 y scale, 3..6 extent, 7..10 limits, 11 clipping (1.0 on);
// any other code ends the program.
double VALGRA(int code);

}  // namespace vp
