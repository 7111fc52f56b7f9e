// The driver's message pumps: the wait for a pick on a canvas, the pump
// that dispatches what is pending, and the discarding of pending clicks.
// Both pumps translate the Pan/Zoom accelerators for the active canvas
// window.
#pragma once
#include <cstdint>

#include "xlib/error.hpp"

namespace wsys {

struct PickRecord {
  std::int16_t looping = 1;
  std::int16_t canvas = 0, button = 0, x = 0, y = 0;
};
PickRecord& pick_record();

// Dispatches until a pick ends the wait or the inter-application link
// delivers a command (all four then 0).
void DriverMessageLoop(std::int16_t& canvas, std::int16_t& button, std::int16_t& x, std::int16_t& y);
void EndPick(std::int16_t canvas, std::int16_t button, std::int16_t x, std::int16_t y);
int PumpMessages();
void DiscardMouseMessages();

void PumpResetForTest();

}  // namespace wsys
