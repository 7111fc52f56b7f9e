// The PostScript driver's state record: options and layout values read at
// open, the page, the bounding-box accumulator, the channels and the drawing
// state. One document is open at a time.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/iglsta.hpp"

namespace vp {

struct PstCommon {
  // options and layout
  int type = 2;
  std::string output, model, paper, device, calibration;
  int step = 300;
  double stepr = 300.0;
  float screen = -1;
  int pass = 0;
  std::array<float, 8> angles{};
  std::array<std::string, 8> includes;
  std::string spots;
  int landscape = 0, registration = 0, crop = 0, bar = 0, information = 0, emulsion = 0, negative = 0;
  int exclusive = 0, vokpress = 0, transimg = 0, ucr = 1, compress = 1, imgbits = 8, monothresh = 1;
  double mark_distance = 0.25 * 72, setpage = -1, xoffset = 0, yoffset = 0;
  int layout_resolution = 0, layout_colour = 1;
  std::array<float, 5> frequencies{-1, -1, -1, -1, -1};
  int paper_x1 = -1, paper_y1 = 0, paper_x2 = 0, paper_y2 = 0;
  bool opened = false;  // the open went through to the end
  // page
  double scale = 1;
  int page_width = 0, page_height = 0;
  double printable_width = 0, printable_height = 0;
  int margin_x = 0, margin_y = 0;
  double box_x1 = 1e9, box_y1 = 1e9, box_x2 = 0, box_y2 = 0;
  long box_position = -1, mirror_position = -1;
  int page_output = 1;
  int fixed_box = 0;    // survives documents
  int pass_memory = 0;  // survives documents
  bool filter = false;
  // channels
  int channel_count = 1;
  std::array<int, 1> channels{-1};
  std::array<int, 1> enabled{0};
  // drawing state
  int path_x = -10000, path_y = 0;
  double line_width = -1;
  int width_from_pen = 0;
  Colour line_colour{-1, -1, -1}, fill_colour{-1, -1, -1}, saved_line_colour{-1, -1, -1};
  int group_open = 0;
  double clip[4] = {0, 0, 0, 0};
  int clip_pending = 0;
  double clip_applied[4] = {-1, -1, -1, -1};
  int tile = 0;
  double tile_width = 0, tile_height = 0;
  int tile_mode = 0, restore_line = 0;
  int line_suppressed = 0, fill_suppressed = 0, line_spot_seen = 0, fill_spot_seen = 0;
  int font = 0;
  // text and fonts
  int font_kind = -1;          // -1 none chosen; 0 contour, 1 bitmap, 2 download, 3 resident
  std::vector<int> font_list;  // re-encoded or downloaded fonts of the document
  std::string last_font_name;
  double last_font_size = -1;
  bool in_font_def = false;
  bool measuring_font = false;                        // the boxes of a font to download are being measured
  double glyph_dx = 0, glyph_dy = 0;                  // points, inside a font definition
  std::array<std::array<double, 4>, 224> char_boxes;  // codes 32 to 255
  std::array<double, 4> running_box{999999, 999999, -999999, -999999};
};
extern PstCommon pstcmn;

// Device units to points: the polyline rule (divisor 0.013889) and the rule
// of every other operation (times 72), each with the margin.
inline double ps_line_x(double v) { return v / pstcmn.stepr / 0.013889 + pstcmn.margin_x; }
inline double ps_line_y(double v) { return v / pstcmn.stepr / 0.013889 + pstcmn.margin_y; }
inline double ps_pt_x(double v) { return v / pstcmn.stepr * 72.0 + pstcmn.margin_x; }
inline double ps_pt_y(double v) { return v / pstcmn.stepr * 72.0 + pstcmn.margin_y; }

// Room for n bytes written in place at the end of a channel's output (null
// for a channel not open or n past kPsReserveBytes), and the bytes of it
// then written.
inline constexpr std::size_t kPsReserveBytes = 1 << 20;
char* psout_reserve(int channel, std::size_t n);
void psout_commit(int channel, std::size_t n);

// Ends an open path with "S".
void ps_end_stroke();
// Writes the built line to all channels.
void ps_emit();
// A text as a PostScript string, its delimiters and backslashes escaped.
std::string ps_string(std::string_view text);
// Empties the text state of a new document and hands the outline text
// engine this driver's outline and bitmap writers.
void ps_text_reset();

}  // namespace vp
