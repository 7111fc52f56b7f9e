// The display capture's calls into map composition and the window system:
// the current window's size and selection, the canvas count, and the
// capture environment, in which the page and map are set to the capture
// extent and raster while a coverage is captured and restored after it.
#pragma once

namespace mc {

// Puts these calls in the display capture's host.
void install_capture_environment();

}  // namespace mc
