// Capture of drawn features: while capture is on, every drawing command the
// window system issues for a feature is recorded, packed into the feature's
// command area and kept in the display list of the coverage being drawn.
// The capture list holds one cover list entry per captured layer and class,
// under it one cover entry per coverage drawn for that layer.
//
// Statuses are 0 on success. Failures report through cap_error.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vplib/displaylist/display_list.hpp"

namespace vp {

// Command opcodes of a command area.
enum CaptureOp : std::int32_t {
  kOpLineColour = 1,
  kOpFillColour = 2,
  kOpFillPattern = 3,
  kOpLineWidth = 4,
  kOpNone = 5,
  kOpSegment = 6,
  kOpPolyline = 7,
  kOpLineCap = 8,
  kOpLineJoin = 9,
  kOpPolygon = 10,
};

struct CoverEntry {
  std::string coverage;  // full path name of the coverage, at most 128 characters
  std::string subclass;  // at most 130 characters
  std::unique_ptr<DisplayList> list;
};

struct CoverListEntry {
  std::int32_t number = 0;
  std::string layer;      // at most 128 characters
  std::string className;  // the subclass or "ALL", at most 130 characters
  std::int32_t kind = 0;
  std::int32_t kind2 = 0;
  std::int32_t on = 1;
  std::vector<std::unique_ptr<CoverEntry>> covers;
};

// The calls the capture makes into the window system and the map settings.
// Each may be left empty; the window size then is 1000 by 1000 pixels and the
// canvas count 20.
struct CaptureHost {
  std::function<void(int& width, int& height)> window_size;
  std::function<int()> canvas_count;
  std::function<void(int on)> set_capture_mode;
  std::function<void(int on)> set_capture_feature;
  std::function<void(const std::array<double, 4>& extent)> set_origin;
  std::function<void(int width, int height)> set_extent;
  std::function<void(double factor)> set_scale;
  std::function<void()> set_covers;
  std::function<void()> reset_display_lists;
  // Makes the current window the drawing target (a capture starts).
  std::function<void()> select_window;
  // Gives the current window its real size again (a capture ends).
  std::function<void()> restore_window;
  // Enters (true) or leaves (false) the capture environment: the page and
  // map settings saved and set to the capture extent and raster, or
  // restored; the window resized to the raster or back.
  std::function<void(bool enter)> environment;
  // Sets the map extent to the capture extent (true) or back (false) while a
  // graphic image file is written.
  std::function<void(bool enter)> map_extent;
  // Draws a one-feature tree of that kind (erasing a feature).
  std::function<void(const FeatureTree* tree, int kind)> draw_feature_tree;
};

struct CaptureState {
  std::array<double, 4> extent{};  // xmin, ymin, xmax, ymax
  std::int32_t scale = 0;
  std::int32_t width = 0, height = 0;
  double factor = 0;
  std::int32_t coverCount = 0;
  bool started = false;
  std::vector<std::unique_ptr<CoverListEntry>> list;
  CoverListEntry* current = nullptr;
  CoverEntry* currentCover = nullptr;  // none: the entry's fixed head
  bool previousValid = false;          // the latest entry may be dropped
  std::unique_ptr<FeatureEntry> feature;
  struct Command {
    bool empty = true;
    std::vector<std::int32_t> words;  // opcode, operands as packed
  };
  std::vector<Command> pending;
  bool cursor = false;
  std::int32_t counted = 1;
  std::array<std::int32_t, 4> box{};  // minx, miny, maxx, maxy
};

CaptureHost& capture_host();
const CaptureState& capture_state();
// The capture state itself, for the graphic image file.
CaptureState& capture_state_mutable();

// The word naming a feature kind in messages ("" for codes without one).
std::string_view feature_kind_word(int kind);

void cap_init(int scale, const std::array<double, 4>& extent);
void cap_clist_init(std::string_view layer, int kind, int kind2, std::string_view class_name, int& number, int& status);
void cap_clist_drop();
void cap_clist_free();
void cap_cov_start(std::string_view coverage, std::string_view subclass, int& status);
void cap_cov_reopen(std::string_view coverage, int kind, std::string_view subclass, int& status);
void cap_cov_env();
void cap_cov_exists(std::string_view coverage, int kind, std::string_view subclass, int& status);
void cap_feat_start(int recno, int scale_flag, int& status);
void cap_feat_end(int& status);
int CaptureSimpleCommand(int op, int value);
int CaptureTwoPointCommand(int op, int x1, int y1, int x2, int y2);
int CaptureMultiPointCommand(int op, int n, std::span<const std::int32_t> points);
int CaptureAddCommand();
void cap_feat_delete(std::string_view coverage, int kind, std::string_view subclass, int recno);
// `aka` gives the new number of feature i (0: none).
void cap_feat_renumber(std::string_view coverage, int kind, std::string_view subclass, int count,
                       const std::function<int(int)>& aka);
void cap_get_extent(std::array<double, 4>& extent);
void cap_restore_window();
// The base library's double-byte text check.
void EUCCHK(int& result);

// Whether a command area (size word first) holds well-formed commands that
// end, with their 0 word, within the area.
bool command_area_valid(std::span<const std::int32_t> area);

}  // namespace vp
