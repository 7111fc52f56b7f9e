// The digitizer device layer: requests to the configured tablet.
//
// Device type 0 (no digitizer) holds until a configuration is loaded; every
// request then answers STATUS -9 and leaves its other arguments as they were.
// Device type 1 is a tablet on a serial port that reports text lines of a key
// code and two coordinates. Requests: 1 open, 2 point, 3 key, 4 close,
// 5 tracked point, 6 flush, 7 prompt, 8 drain, 9 point mode.
#pragma once

#include <array>
#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

// The digitizer configuration and state.
struct DgCommon {
  char input_format[40];
  char sync_response[40];
  std::array<std::array<char, 4>, 16> key_codes{};
  char port[128];
  // init, terminate, stream-mode, point-mode, prompt, sync
  std::array<std::array<char, 30>, 6> commands{};
  double xmax = 0, xdiv = 1, xoff = 0;
  double ymax = 0, ydiv = 1, yoff = 0;
  double last_x = 0, last_y = 0;
  int device_type = 0;
  std::array<int, 6> command_length{};
  int key_count = 0;
  int key_state = -99;
  std::array<int, 16> key_values{};
  int menu = 0;
  int menu_ignore = 0;
  int point_mode = 0;
  int wait_release = 0;
  int rubber_band = 0;

  DgCommon();
};
extern DgCommon dgcom;

// The commands by their place in DgCommon::commands.
enum DgCommand : int { kDgInit = 0, kDgTerminate, kDgStream, kDgPoint, kDgPrompt, kDgSync };

// The positioning feedback on the current canvas while points stream in:
// started at an anchor point, moved to each point, ended. The program's
// start-up puts the window system's here; without it nothing is shown.
struct PositionFeedback {
  void (*start)(double x, double y) = nullptr;
  void (*update)(double x, double y) = nullptr;
  void (*end)() = nullptr;
};
void set_position_feedback(const PositionFeedback& feedback);
const PositionFeedback& position_feedback();

// What a digitized point asks of the current canvas: its parameter CODE
// (parameter 7 is 1 when digitized points go on through the page
// transformation) and that transformation (mode 2: the current window's
// forward one). The program's start-up puts map composition's here;
// without it points stay as the digitizer transformation gives them.
struct DigitizerCanvas {
  int (*valcan)(int code) = nullptr;
  void (*trnpge)(double x, double y, double& xo, double& yo, int mode) = nullptr;
};
void set_digitizer_canvas(const DigitizerCanvas& canvas);

// Runs REQUEST on the configured device; -9: no digitizer.
void DGINTF(const int& request, double& x, double& y, int& key, int& status);
// The driver of device type 1.
void DGSUBS(const int& request, double& x, double& y, int& key, int& status);
// Request 2: a point in tablet coordinates and its key.
void DGCOR(double& x, double& y, int& key);
// Request 5: a tracked point in tablet coordinates and its key.
void DGTRAK(double& x, double& y, int& key);
// Request 3: a key.
void DGKEY(int& key);
// Request 6 (flush with sync) when FLAG is 1, else request 8 (drain).
void DGFLSH(const int& flag);
// A number typed on the puck's keypad.
void DGNUMB(int& number);
// Code 1: the device type; code 2: 1 when keys are returned on release.
int VALDG(const int& code);

// The serial port.
void dgport_open(vm::CFStr spec, int& status);
void dgport_close();
void dgport_write(vm::CFStr command, const int& length);
void dgport_readline(char (&buffer)[32], int& count);
void dgport_pollline(char (&buffer)[32], int& count);
// Device name, baud rate, parity (0 none, 1 even, 2 odd) and data bits.
void dgport_parse_spec(vm::CFStr spec, std::string& device, int& baud, int& parity, int& bits);
void dgport_timeout();

// Reads a line of a tablet report with the formatted-read FORMAT (fields
// A, X, F and I): the first A field is the key code, the first two numeric
// fields raw x and raw y. False on a format error or at the end of the text.
bool dg_read_report(std::string_view format, std::string_view line, std::array<char, 4>& key, double& x, double& y);

// Fills the configuration from a description file of lines
//   port SPEC | format FORMAT | scale XDIV XOFF XMAX YDIV YOFF YMAX |
//   key CODE VALUE | command init|terminate|stream|point|prompt|sync TEXT |
//   menu | ignore | release
// ("#" begins a comment line) and sets device type 1. Status 0; -1 when the
// file cannot be read or a line is wrong (reported; the configuration is
// then left as it was).
void dg_load_config(vm::CFStr file, int& status);
// Back to no digitizer.
void dg_reset();

}  // namespace vok
