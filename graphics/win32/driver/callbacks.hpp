// The calls from the display driver back into the graphics code and the
// services it asks of its neighbours (canvas table, symbol windows, editing
// hooks, the display environment, the colour file, the pattern store, the
// inter-application link, selected sets and feature capture). Each goes
// through a replaceable hook that the owning code fills; until it does, the
// hooks stand in with the least that their callers rely on and record the
// call, so that the driver can be run and checked on its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wsys {

using CanvasRedrawRoutine = void (*)(int& window_number);

// The room of the buffer a tile pattern is asked into: 256 rows of 256
// pixels, each row padded to 4 bytes.
inline constexpr std::size_t kPatternBufferBytes = 8192;

struct GraphicsCallbacks {
  std::function<void(int& canvas_id)> canclr;                                  // CANCLR
  std::function<void(int& width, int& height, int& window_number)> iglresize;  // IGLRESIZE
  std::function<void()> cmap;                                                  // CMAP
  std::function<void(int device)> set_color_device;
  std::function<void(int& window_number)> redraw;    // REDRAW
  std::function<void(double& x, double& y)> edtcur;  // EDTCUR
  std::function<void(int& canvas_class, int& zoom)> cangzm;
  std::function<void(int& canvas_class, int& setting)> cangui;
  std::function<void(int (&size)[3], int& count)> dvisiz;
  std::function<void(int (&place)[7])> dvipos;
  std::function<void(int& id, double& x, double& y)> canpn2;
  std::function<void(int& id, int& mode, double& x1, double& y1, double& x2, double& y2)> canzm2;
  std::function<void(int& canvas_class, double& x1, double& y1, double& x2, double& y2)> gtobnd;
  std::function<void(int& id, int& flag, double& x, double& y)> cans12;
  std::function<void(const char* title, int (&place)[7], int (&size)[3], double x1, double y1, double x2, double y2,
                     int canvas_class, CanvasRedrawRoutine redraw, int& status)>
      cansp2;
  std::function<void(int window_number, const char* title)> caninf;
  std::function<void(int& window, int& symbol)> sywkur;
  std::function<void(int& window, int& status)> sywcls;
  std::function<void(int& window, double& x, double& y, int& result)> sywpck;
  std::function<void(double& x, double& y, int& window)> sywdrp;
  std::function<void(int& window_number)> edthk1;
  std::function<void(int& stage, double& a, double& b)> edthk3;
  std::function<void(int& window_number, double& dx, double& dy, int& result)> edthk4;
  // The canvas table of the graphics code.
  std::function<int(int code)> valcan;
  std::function<int(int slot)> cankur;
  std::function<void(int flag)> candrw;
  std::function<void(double (&box)[4])> getmape;
  // Selected sets.
  std::function<void(const char* cover, int code, const char* subclass, int& selected, int& total)> selmem;
  std::function<void(int& id)> selnxt;
  // Colour file and pattern store; 0 done. The pattern store is handed a
  // buffer of kPatternBufferBytes.
  std::function<int(const char* name, double tint, std::int16_t (&word)[6])> clrfile_cmyk_by_name;
  std::function<int(int pattern, int flags, int& columns, int& rows, unsigned char* buffer)> patbm_get;
  // Inter-application link.
  std::function<void()> poll_iac_reply;
  std::function<bool()> iac_poll_active;
  std::function<bool()> check_iac_port;
  // Feature capture; 1 done, 0 failed.
  std::function<int(int code, int value)> capture_simple;
  std::function<int(int code, int x1, int y1, int x2, int y2)> capture_two_point;
  std::function<int(int code, int count, const std::int32_t* points)> capture_multi_point;
  std::function<void(const char* text)> cap_error;
};

// The hooks in force; assigning a member replaces that callback.
GraphicsCallbacks& graphics_callbacks();
// Puts the stand-ins back and empties the record.
void ResetGraphicsCallbacks();
// The stand-ins, as the table holds them before any code fills it.
GraphicsCallbacks StandInCallbacks();
// Every entry of the table in force by its routine's name ("CANCLR",
// "clrfile_cmyk_by_name" ...) with its state: "joined" when the owning
// code filled it, "stand-in" while it is the stand-in, "empty" when nothing
// is there.
struct CallbackState {
  std::string entry;
  std::string state;
};
std::vector<CallbackState> GraphicsCallbackStates();
// The calls the stand-ins received, one text each ("cb_canclr 3",
// "cb_iglresize 400 300 9999", "cb_cmap", "set_color_device 9999",
// "REDRAW 9999", "cb_edtcur 12.5 40", "cb_canpn2 0 12 30" ...).
const std::vector<std::string>& RecordedCallbacks();
// With 1 every stand-in also prints "callback NAME ARG..." (NAME the
// routine of the graphics code) on standard output.
void SetCallbackEcho(int flag);

void cb_canclr(int& canvas_id);
void cb_iglresize(int& width, int& height, int& window_number);
void cb_cmap();
void set_color_device(int device);
void REDRAW(int& window_number);
void cb_edtcur(double& x, double& y);
void cb_cangzm(int& canvas_class, int& zoom);
void cb_cangui(int& canvas_class, int& setting);
void cb_dvisiz(int (&size)[3], int& count);
void cb_dvipos(int (&place)[7]);
void cb_canpn2(int& id, double& x, double& y);
void cb_canzm2(int& id, int& mode, double& x1, double& y1, double& x2, double& y2);
void cb_gtobnd(int& canvas_class, double& x1, double& y1, double& x2, double& y2);
void cb_cans12(int& id, int& flag, double& x, double& y);
void cb_sywkur(int& window, int& symbol);
void cb_sywcls(int& window, int& status);
void cb_sywpck(int& window, double& x, double& y, int& result);
void cb_sywdrp(double& x, double& y, int& window);
void cb_edthk1(int& window_number);
void cb_edthk3(int& stage, double& a, double& b);
void cb_edthk4(int& window_number, double& dx, double& dy, int& result);

}  // namespace wsys
