// The polyline buffer of the display driver.
#pragma once
#include "xlib/memory.hpp"

namespace wsys {

// Draws what the buffer holds and empties it.
Status LineBufferFlush();
// How many times the buffer was flushed (for tests).
long LineBufferFlushCount();

}  // namespace wsys
