// The workstations that produce no output of their own (capture, marker
// recording and drawing detection), the per-workstation fields they share
// with the display drivers, and the least of the picture system's services
// they call: the drawn flag, the marker primitive buffer, the capture file
// close and the saved display size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/iglsta.hpp"

namespace vp {

// Fields the display workstations keep beside `iglsta` (the hardware cell
// is `character_metrics`, the current cell `device_cell`).
struct WorkstationFields {
  int graphic_input = 0;
  int pen_moved = 0;
  int polar_move = 0;
  int last_function = 0;
  // The three hardware-text capability words and the two text device words.
  std::array<int, 3> text_capabilities{0, 0, 0};
  std::array<int, 2> text_device_words{0, 0};
  int graph_mode = 0;
  // 1 when the device was selected with a variant below 100.
  int variant_below_100 = 1;
};
extern WorkstationFields wsfields;

// ---- device selection and device commands ----
// Selects the device of MODEL and VARIANT (MODEL may be changed: 0 when
// unknown, 43xx stored as 42xx).
void NEWDEV(int& model, int variant);
void BAUDRT(int rate);
void CLRMAP(int index, const Colour& colour);
void BKGCLR(int index);
void HOME();
void HDCOPY();
void BELL();
void GRANUL();
void CLRNUL2();
// At most 2,048 bitmap words (error 919/1 beyond).
void TILDLD(int tile, int width, int height, int n, std::span<const std::int32_t> bitmap);
void EPSSTR(float x, float y, float scale, const std::array<float, 4>& box);
void EPSDAT(int n, std::span<const std::int32_t> data);
void EPSEND();
void DEVESC(int number, std::string_view text);
// N characters of NAME (-1: all of it, a length below -1 is error 608/1).
void CHGFIL(int n, std::string_view name);
void PASSGN(int a, int b);
void IMGREP(int channel);

// ---- kernel error texts ----
// The 80-character line of error NUMBER with its message from the
// error-text file "IGLERR" (opened on a free kernel unit 1..8 when no unit
// holds it). The pending kernel error is left as it was, except when no
// unit is free (161/21 pending, TEXT untouched).
void REPORT(int number, std::string& text);

// ---- replay of capture files ----
// Draws capture file NAME scaled by FACTOR and moved by XOFF, YOFF; a
// capture file written meanwhile receives the same records. Failures are
// left pending (16025 a record too large, 16026 an include too deep or
// without a free channel, 16027 a restore without a save, NNN48/NNN49 a
// command that cannot be replayed).
void REPLAY(std::string_view name, float factor, float xoff, float yoff, int trace);

// ---- drawing a plot file ----
// Draws plot file NAME into the current page, translated by XOFF, YOFF and
// scaled by SCALE, every point multiplied by FACTOR; the caller's graphics
// environment is restored afterwards. STATUS 0 when drawn (also when a
// damaged record or an interrupt ended it early), -1 when the file cannot
// be opened or is the plot file being written.
void FDWPLT(std::string_view name, float scale, float xoff, float yoff, float factor, int& status);

// Registers the capture (106), drawing-detection (108) and marker-recording
// (109) workstations with the device switch; the switch does this itself on
// first use.
void install_builtin_workstations();

// ---- picture system services ----
// PICMCH(1) sets the drawn flag, PICMCH(0) clears it. VALPIC answers the
// picture queries: 1 the integer item, 2..5 and 8 the real items (all 0),
// 6 999.0, 7 1.0 when the drawn flag is set; other codes end the run.
void PICMCH(int drawn);
float VALPIC(int code);
// Closes the journal's capture file when one is open.
void CLOCAP();
// The saved display size: COUNT units per inch and three integers, the
// second and third of which are width and height. A source of these words
// may be installed (nullptr: no saved size, all zero).
void DVISIZ(int& count, std::array<int, 3>& values);
using DisplaySizeSource = void(int& count, std::array<int, 3>& values);
void set_display_size_source(DisplaySizeSource* source);
DisplaySizeSource* display_size_source();
// The two saved colour values of the display record (-1 and -1 until the
// frame installs its record's answer).
using DisplayColourSource = void(int& first, int& second);
void set_display_colour_source(DisplayColourSource* source);
DisplayColourSource* display_colour_source();
void DVICLR(int& first, int& second);

// The marker-recording workstation's record of what a marker symbol draws
// (page units). The line-symbol library's marker primitive buffer
// (vplib/symbols/marker_buffer.hpp), which markers are replayed from,
// installs itself as the record's sink; without a sink the workstation keeps
// its own list.
struct MarkerPrimitive {
  enum Kind { kPolyline, kPolygon, kLineColour, kFillColour, kFillPattern, kSize, kPenSize, kLineCap, kLineJoin };
  Kind kind = kPolyline;
  std::vector<float> xy;  // polylines and polygons: x, y pairs
  std::array<std::int32_t, 3> ints{0, 0, 0};
  float value = 0.0f;
};
std::vector<MarkerPrimitive>& ws_marker_buffer();
// Where recorded primitives go while set (nullptr: the list above).
struct MarkerRecordSink {
  void (*add)(const MarkerPrimitive& primitive);
  void (*clear)();
};
void set_marker_record_sink(const MarkerRecordSink* sink);

// The window the marker-recording workstation opens (control code 17): the
// window system started with the device qualifier and its raster set up
// (0 done), and the line and fill colours sent to it. Map composition's
// display installs it; without one the workstation cannot open.
struct MarkerWindow {
  int (*open)(int qualifier) = nullptr;
  void (*colours)(const Colour& line, const Colour& fill) = nullptr;
};
void set_marker_window(const MarkerWindow* window);
const MarkerWindow* marker_window();
void ws_marker_clear();
void ws_marker_add_polyline(std::span<const float> xy);
void ws_marker_add_polygon(std::span<const float> xy);
void ws_marker_set_linecolor(const Colour& c);
void ws_marker_set_fillcolor(const Colour& c);
void ws_marker_set_fillpattern(int pattern);
void ws_marker_set_size(float size);
void ws_marker_set_pensize(float size);
void ws_marker_set_linecap(int cap);
void ws_marker_set_linejoin(int join);
// Makes the marker-recording workstation current (saving the device number
// and switch) and starts the buffer; MRKCPOF restores them.
void MRKCPON();
void MRKCPOF();

}  // namespace vp
