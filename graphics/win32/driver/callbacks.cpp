#include "driver/callbacks.hpp"

#include <cstdio>

namespace wsys {
namespace {

std::vector<std::string>& record() {
  static std::vector<std::string> r;
  return r;
}

GraphicsCallbacks recording() {
  GraphicsCallbacks c;
  c.canclr = [](int& id) { record().push_back("cb_canclr " + std::to_string(id)); };
  c.iglresize = [](int& w, int& h, int& n) {
    record().push_back("cb_iglresize " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(n));
  };
  c.cmap = [] { record().push_back("cb_cmap"); };
  c.set_color_device = [](int d) { record().push_back("set_color_device " + std::to_string(d)); };
  c.redraw = [](int& n) { record().push_back("REDRAW " + std::to_string(n)); };
  c.edtcur = [](double& x, double& y) {
    char text[80];
    std::snprintf(text, sizeof text, "cb_edtcur %g %g", x, y);
    record().push_back(text);
  };
  return c;
}

}  // namespace

GraphicsCallbacks& graphics_callbacks() {
  static GraphicsCallbacks c = recording();
  return c;
}

void ResetGraphicsCallbacks() {
  graphics_callbacks() = recording();
  record().clear();
}

const std::vector<std::string>& RecordedCallbacks() { return record(); }

void cb_canclr(int& id) {
  if (graphics_callbacks().canclr) graphics_callbacks().canclr(id);
}
void cb_iglresize(int& w, int& h, int& n) {
  if (graphics_callbacks().iglresize) graphics_callbacks().iglresize(w, h, n);
}
void cb_cmap() {
  if (graphics_callbacks().cmap) graphics_callbacks().cmap();
}
void set_color_device(int device) {
  if (graphics_callbacks().set_color_device) graphics_callbacks().set_color_device(device);
}
void REDRAW(int& n) {
  if (graphics_callbacks().redraw) graphics_callbacks().redraw(n);
}

void cb_edtcur(double& x, double& y) {
  if (graphics_callbacks().edtcur) graphics_callbacks().edtcur(x, y);
}

}  // namespace wsys
