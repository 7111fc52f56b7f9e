// The marker primitive buffer: the primitives of one marker drawing, recorded
// once and replayed at every stamp position of a marker or dot fill, clipped
// to the shaded polygon where the stamp crosses its outline. Also the
// recording switches, the dot routines and two small device-state routines.
#pragma once

#include <span>
#include <vector>

#include "vplib/iglsta.hpp"
#include "vplib/symbols/marker_clip.hpp"

namespace vp {

struct MarkerItem {
  // 0 polyline, 1 fill colour, 2 line colour, 3 fill pattern, 4 polygon,
  // 5 circle, 6 size, 7 pen size, 8 line join, 9 line cap.
  int kind = 0;
  int value = 0;      // kinds 3, 6, 7, 8, 9
  XYList points;      // kinds 0, 4, 5
  Colour colour{};    // kinds 1, 2, 5
  float size = 0.0f;  // kind 5
};

struct MarkerPrimitiveBuffer {
  static constexpr int kMaxItems = 500;
  std::vector<MarkerItem> items;
  float origin_x = 0.0f, origin_y = 0.0f;
  float box_x = 0.0f, box_y = 0.0f, box_w = 0.0f, box_h = 0.0f;
  XYList scratch;
};

// The program's one buffer.
MarkerPrimitiveBuffer& mrkbuf();

void mrkbuf_set_origin(double ox, double oy);
// Points are n pairs (x, y); a polyline or polygon keeps at most 500 points.
void mrkbuf_add_polyline(int n, std::span<const float> points);
void mrkbuf_add_polygon(int n, std::span<const float> points);
void mrkbuf_add_circle(float size, const Colour& colour);
void mrkbuf_set_fillcolor(const Colour& colour);
void mrkbuf_set_linecolor(const Colour& colour);
void mrkbuf_set_fillpattern(int pattern);
void mrkbuf_set_size(float value);
void mrkbuf_set_pensize(float value);
void mrkbuf_set_linejoin(int style);
void mrkbuf_set_linecap(int style);
void mrkbuf_free();
// 0 when the marker's box at (px, py) touches an edge's box of the polygon,
// else 1 inside, -1 outside.
void mrkbuf_overlaps(int n, std::span<const float> xs, std::span<const float> ys, float px, float py, int& result);
// Replays the items at (px, py) clipped to the polygon; status -1 when a
// recorded ring could not be clipped, otherwise left as it was.
void mrkbuf_draw(int n, std::span<const float> xs, std::span<const float> ys, float px, float py,
                 std::span<const RingRange> rings, int ringcount, int& status);

// The recording device's number.
inline constexpr int kMarkerRecorder = 109;
struct MarkerPrimitive;
// The recording device's entry: one primitive it received into the buffer.
// MRKCPON makes it the sink of the kernel's recording workstation.
void DGMARK(const MarkerPrimitive& primitive);
void MRKCPON(int& dev1, int& dev2);
void MRKCPOF(int dev1, int dev2);
void DRWDOT(float x, float y, float size, const Colour& colour);
// `size` is raised to twice the pen width when it is not larger than it.
void GENDOT(float x, float y, float& size, int unused = 0);
// The picture system's flag that reports item 7: set once a picture was matched.
int& picture_match_flag();
void PICMCH();
void CLOCAP();

}  // namespace vp
