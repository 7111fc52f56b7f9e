// The capture joined to the window system: while its capture mode is on, the
// window system's attribute setters and line, polyline and polygon
// primitives hand their commands to the capture of this library, the
// capture switches the window system's capture mode, feature start, raster
// size, display-list origin and scale, and the window system redraws, picks
// and lists covers from this library's capture list.
#pragma once

#include "driver/capture_view.hpp"

namespace vp {

// Fills the window system's capture hooks with CaptureSimpleCommand,
// CaptureTwoPointCommand and CaptureMultiPointCommand (and its fault reports
// with cap_error), and the capture host's window-system calls with
// SetCaptureMode, SetCaptureFeature, SetCaptureExtent, SetDisplayListOrigin,
// SetDisplayListScale, SetDisplayListCovers (with the view of the capture
// list), DrawFeatureTree and RESETDISPLAYLISTS. The other members of the
// capture host are left as they are. When a capture is already started the
// window system is switched onto its list at once.
void install_window_capture();

// The capture list as the window system sees it.
wsys::CaptureView& window_capture_view();

}  // namespace vp
