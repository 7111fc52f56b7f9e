// The capture joined to the window system's display driver.
#include "vplib/displaylist/window_capture.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/callbacks.hpp"
#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "vplib/displaylist/capture.hpp"

namespace vp {

void install_window_capture() {
  wsys::GraphicsCallbacks& cb = wsys::graphics_callbacks();
  cb.capture_simple = [](int code, int value) { return CaptureSimpleCommand(code, value); };
  cb.capture_two_point = [](int code, int x1, int y1, int x2, int y2) {
    return CaptureTwoPointCommand(code, x1, y1, x2, y2);
  };
  cb.capture_multi_point = [](int code, int count, const std::int32_t* points) {
    if (count < 0 || (count > 0 && points == nullptr)) return 0;
    return CaptureMultiPointCommand(code, count, std::span(points, 2 * static_cast<std::size_t>(count)));
  };
  // The driver's display-list faults are the capture's non-fatal reports.
  cb.cap_error = [](const char* text) { cap_error(text); };
  CaptureHost& host = capture_host();
  host.set_capture_mode = [](int on) { wsys::SetCaptureMode(on); };
  host.set_capture_feature = [](int on) { wsys::SetCaptureFeature(on); };
  host.set_extent = [](int width, int height) { wsys::SetCaptureExtent(width, height); };
  host.set_origin = [](const std::array<double, 4>& e) { wsys::SetDisplayListOrigin(e[0], e[1], e[2], e[3]); };
  host.set_scale = [](double factor) { wsys::SetDisplayListScale(factor); };
}

}  // namespace vp
