// The device switches: control requests, primitives, output and send reach
// the driver of the open device by its switch number.
#include <array>
#include <vector>

#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

constexpr int kPlotFile = 102;
constexpr int kLastSwitch = 200;
std::array<const WorkstationDriver*, kLastSwitch + 1> g_drivers{};

// The driver a switch selects: nullptr when the request is ignored. Sets
// `error` to the switch's error number for unavailable devices.
const WorkstationDriver* select(int sw, int& error) {
  static const bool builtin = (install_builtin_workstations(), true);
  (void)builtin;
  error = 0;
  if (sw >= 3 && sw <= 18) {
    error = sw + 30;
    return nullptr;
  }
  if (sw >= 103 && sw <= 105) {
    error = 30;
    return nullptr;
  }
  if (sw < 0) return nullptr;
  // Every number above 109 is the window display.
  const int at = sw > 109 ? 100 : sw;
  return at <= kLastSwitch ? g_drivers[static_cast<std::size_t>(at)] : nullptr;
}

void switch_error(int f, int e) {
  iglsta.error_origin = 0;
  IGLERR(f, e);
}

}  // namespace

void set_workstation(int sw, const WorkstationDriver* driver) {
  if (sw >= 0 && sw <= kLastSwitch) g_drivers[static_cast<std::size_t>(sw)] = driver;
}
const WorkstationDriver* workstation(int sw) {
  return sw >= 0 && sw <= kLastSwitch ? g_drivers[static_cast<std::size_t>(sw)] : nullptr;
}

void DDCNTL(int icode, int n, Words array) {
  IglSta& s = iglsta;
  if (s.plot_copy != 0 && s.device_switch != kPlotFile && icode > 0) {
    if (const WorkstationDriver* p = g_drivers[kPlotFile]; p && p->control) p->control(icode, n, array);
  }
  int error = 0;
  const WorkstationDriver* d = select(s.device_switch, error);
  bool failed = false;
  if (error != 0) {
    switch_error(223, error);
    failed = s.device_switch >= 3 && s.device_switch <= 18;
  } else if (d && d->control) {
    d->control(icode, n, array);
  }
  if (icode == 17 && failed) {
    s.device_switch = 0;
    s.device_number = 0;
    s.device_qualifier = 1;
  }
}

void DDGRPH(int icode, int n, Words array) {
  IglSta& s = iglsta;
  if (s.plot_copy != 0 && s.device_switch != kPlotFile) {
    if (const WorkstationDriver* p = g_drivers[kPlotFile]; p && p->graphics) {
      // The copy must not move the open device's own pen, nor change
      // whether that pen has been moved since its last line.
      const float dx = s.positions[0], dy = s.positions[2];
      const int moved = wsfields.pen_moved;
      p->graphics(icode, n, array);
      s.positions[0] = dx;
      s.positions[2] = dy;
      wsfields.pen_moved = moved;
    }
  }
  int error = 0;
  const WorkstationDriver* d = select(s.device_switch, error);
  if (error != 0) switch_error(220, error);
  else if (d && d->graphics) d->graphics(icode, n, array);
}

void DDOUT(int function, int count, std::span<const std::int32_t> ints, std::span<const float> reals) {
  IglSta& s = iglsta;
  if (s.plot_copy != 0 && s.device_switch != kPlotFile) {
    if (const WorkstationDriver* p = g_drivers[kPlotFile]; p && p->output) p->output(function, count, ints, reals);
  }
  int error = 0;
  const WorkstationDriver* d = select(s.device_switch, error);
  if (error != 0) {
    switch_error(222, error);
  } else if (d && d->output) {
    d->output(function, count, ints, reals);
  } else if (s.device_switch == 1) {
    DO010(function, count, ints, reals);
  } else if (s.device_switch == 2) {
    DO014(function, count, ints, reals);
  } else if ((s.device_switch <= 0 || (s.device_switch >= 19 && s.device_switch <= 99)) && VALOF(2) == 1.0f) {
    COMMOT(count, ints);  // a terminal device without a driver of its own
  }
}

void DDSEND() {
  int error = 0;
  const WorkstationDriver* d = select(iglsta.device_switch, error);
  if (error != 0) switch_error(228, error);
  else if (iglsta.device_switch == kPlotFile) return;  // the plot file needs no flush
  else if (d && d->send) d->send();
  else if (iglsta.device_switch == 1) DS010();
  else if (iglsta.device_switch == 2) DS014();
}

void NEWPAG() {
  journal(40, {}, {});
  JournalScope scope(40);
  DDCNTL(1, 0, {});
  CLRNUL();
  if (VALCAN(2) <= 1) {
    OVPRST(1);
    RGLEND();
  }
}

void CLRNUL() {
  IglSta& s = iglsta;
  if (s.erase_mode != 0) return;
  journal(941, {}, {});
  JournalScope scope(941);
  Colour words{};
  int st = 0;
  HDWCLR(0, words, st);
  const double w[3] = {static_cast<double>(words[0]), static_cast<double>(words[1]), static_cast<double>(words[2])};
  DDGRPH(7, 3, w);
  s.line_colour = s.text_colour = s.shade_colour = s.tile_background = words;
  s.marker_colour = s.current_colour = s.text_mask_colour = s.marker_mask_colour = words;
  s.text_changed = 1;
}

}  // namespace vp
