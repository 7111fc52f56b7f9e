#include "zep/host_graphics.hpp"

namespace zep {
namespace {

GraphicsDeviceFn& query() {
  static GraphicsDeviceFn fn = nullptr;
  return fn;
}

}  // namespace

void set_graphics_device_query(GraphicsDeviceFn fn) { query() = fn; }

int graphics_device() { return query() ? query()() : 0; }

}  // namespace zep
