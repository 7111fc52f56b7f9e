// The calls from the display driver back into the graphics code. Each goes
// through a replaceable hook; until the graphics code installs its own, the
// hooks only record the call, so that the driver can be run and checked on
// its own.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace wsys {

struct GraphicsCallbacks {
  std::function<void(int& canvas_id)> canclr;                                  // CANCLR
  std::function<void(int& width, int& height, int& window_number)> iglresize;  // IGLRESIZE
  std::function<void()> cmap;                                                  // CMAP
  std::function<void(int device)> set_color_device;
  std::function<void(int& window_number)> redraw;    // REDRAW
  std::function<void(double& x, double& y)> edtcur;  // EDTCUR
};

// The hooks in force; assigning a member replaces that callback.
GraphicsCallbacks& graphics_callbacks();
// Puts the recording hooks back and empties the record.
void ResetGraphicsCallbacks();
// The calls the recording hooks received, one text each ("cb_canclr 3",
// "cb_iglresize 400 300 9999", "cb_cmap", "set_color_device 9999",
// "REDRAW 9999", "cb_edtcur 12.5 40").
const std::vector<std::string>& RecordedCallbacks();

void cb_canclr(int& canvas_id);
void cb_iglresize(int& width, int& height, int& window_number);
void cb_cmap();
void set_color_device(int device);
void REDRAW(int& window_number);
void cb_edtcur(double& x, double& y);

}  // namespace wsys
