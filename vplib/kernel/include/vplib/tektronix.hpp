// Storage-tube terminals of the 4010 family over a character line: the byte
// buffer, the address encoders, the output, send and input entries, the
// timed delay, and the control and graphics entries of device switches 1
// (10-bit addressing) and 2 (12-bit addressing with line styles).
//
// Coordinates handed to the address encoders are percentages of the
// terminal's smaller page side S (device units); an address is
// trunc(S * value / 100 + 0.5).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vplib/kernel.hpp"

namespace vp {

// What the terminal entries keep between calls beside `iglsta` and
// `wsfields` (graph mode, the pen-moved flag, the graphic-input flag and
// the last function are there). The prefix count is `iglsta.buffer_preamble`
// and the prefix-sent switch `iglsta.output_enabled`.
struct TerminalFields {
  std::vector<std::int32_t> buffer;       // bytes queued for the line
  int usable = 0;                         // usable length; 0: `terminal_buffer`
  std::array<std::int32_t, 10> prefix{};  // sent at the start of a new buffer
  int restore_after_send = 0;             // graph-mode continuation
  // Last address bytes sent: high y, extra, low y, high x, low x.
  std::array<std::int32_t, 5> last{};
  float page_side = 3120.0f;  // S, device units
  float text_line = 100.0f;   // current (top) text line, per cent
  int input_kind = 1;         // 0 none, 1 standard answers, 2 12-bit answers
  int extra_line = 0;         // text input one line higher
  int reading = 1;            // text input reads characters from the line
};
extern TerminalFields tekfields;

// The terminal line seen from the kernel: where COMMOT's bytes go and where
// the line input routine reads from. Without one, COMMOT writes through
// ASYOUT and reading gives nothing.
struct TerminalLine {
  void (*write)(std::span<const std::int32_t> bytes, void* self) = nullptr;
  // Reads at most bytes.size() bytes; returns how many.
  int (*read)(std::span<std::int32_t> bytes, void* self) = nullptr;
  void* self = nullptr;
};
// Installs the line (nullptr removes it); the record must outlive its use.
void set_terminal_line(const TerminalLine* line);

// Buffer, delay and line input.
void DDELAY(float seconds, int queued);
void COMMIN(int count, std::span<std::int32_t> bytes, int& read);

// Address encoders: the bytes of point (x, y), a move (GS first) when MOVE
// is non-zero.
void XY014(float x, float y, int move);
void XY010(float x, float y, int move);

// Input entries: TYPE 1-2 a text line, 3 one point, 4 several points, 7 one
// point and its key's low five bits; POINTS holds x, y pairs (per cent).
void DI014(int type, int count, int& read, std::span<std::int32_t> characters, std::span<float> points, int& moved);
void DI010(int type, int count, int& read, std::span<std::int32_t> characters, std::span<float> points, int& moved);

// Control (codes 1-17) and graphics (codes 1-11) entries of switches 2 and 1.
void DC014(int code, int n, Words data);
void DC010(int code, int n, Words data);
void DG014(int code, int n, Words values);
void DG010(int code, int n, Words values);
// Puts switches 1 and 2 (and the table-driven terminal, 101) in the device
// switch.
void install_terminal_workstations();

// ---- the table-driven terminal (switch 101) ----
// A terminal model without an entry of its own, described by the text file
// "T" followed by the last four digits of model + 10,000, read with
// list-directed input: own model; emulated model and variant; the no-delays
// logical; the size factor; the open, close, graphics-on, graphics-off,
// after-text, before-text, erase-colour and colour-prefix sequences (a count
// and that many byte values each, at most 50, 50, 50, 50, 10, 10, 20 and 20);
// the number of colours; per colour a count and at most 12 byte values.
struct TerminalDescription {
  int own_model = 0;
  int emulated_model = 0;
  int emulated_variant = 0;
  int no_delays = 0;
  float size_factor = 1.0f;
  std::vector<std::int32_t> open, close, graphics_on, graphics_off, after_text, before_text, erase_colour,
      colour_prefix;
  std::vector<std::vector<std::int32_t>> colours;
};
extern TerminalDescription utdcmn;
// The description file's name for MODEL ("T4025" for 4025, "T2345" for 12345).
std::string terminal_description_name(int model);
// Loads the description of MODEL: FOUND 1 when it was read whole, else 0 (no
// free kernel unit: error 616/21; a missing or short file, an unreadable
// item or a sequence longer than its room: 0 with the unit closed).
void UTDLOD(int model, int variant, int& found);
void UTDCTL(int code, int n, Words data);
void UTDGRA(int code, int n, Words values);
void UTDINP(int type, int count, int& read, std::span<std::int32_t> characters, std::span<float> points, int& moved);
void UTDOUT(int function, int n, std::span<const std::int32_t> ints, std::span<const float> reals);
void UTDSND();

}  // namespace vp
