// The capture joined to the window system: while its capture mode is on, the
// window system's attribute setters and line, polyline and polygon
// primitives hand their commands to the capture of this library, and the
// capture switches the window system's capture mode, feature start, raster
// size, display-list origin and scale.
#pragma once

namespace vp {

// Fills the window system's capture hooks with CaptureSimpleCommand,
// CaptureTwoPointCommand and CaptureMultiPointCommand (and its fault reports
// with cap_error), and the capture
// host's window-system calls with SetCaptureMode, SetCaptureFeature,
// SetCaptureExtent, SetDisplayListOrigin and SetDisplayListScale. The other
// members of the capture host are left as they are.
void install_window_capture();

}  // namespace vp
