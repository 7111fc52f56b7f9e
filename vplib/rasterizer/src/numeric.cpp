// The engine's numeric helpers and its one instance of state.
#include <unistd.h>

#include <cmath>

#include "vplib/rasterizer/engine.hpp"
#include "vplib/rasterizer/front.hpp"

namespace vp::fr {

EngineState fs_state;

double fs_fixed_to_float(std::int32_t v, std::int16_t n) {
  if (n > 0) return std::ldexp(static_cast<double>(v), -n);
  if (n < 0) return std::ldexp(static_cast<double>(v), -n);
  return v;
}

std::int16_t fs_trunc_short(double x) {
  if (!(x >= -32767.0 && x <= 32767.0)) {
    fs_state.pending_error = kErrRange;
    return 0;
  }
  return static_cast<std::int16_t>(x);
}

std::int32_t fs_trunc_long(double x) {
  if (!(x >= -2147483647.0 && x <= 2147483647.0)) {
    fs_state.pending_error = kErrRange;
    // Past the range the value is cut to it (a number that is no number
    // gives 0), never converted out of range.
    if (std::isnan(x)) return 0;
    return x < 0 ? -2147483647 : 2147483647;
  }
  return static_cast<std::int32_t>(x);
}

double fs_safe_div(double a, double b) {
  if (b == 0.0) {
    fs_state.pending_error = kErrDivide;
    return 0.0;
  }
  return a / b;
}

std::int16_t fs_float_to_fixed(double x, std::int16_t& shift) {
  int e = 0;
  const double m = std::frexp(x, &e);  // 0.5 <= |m| < 1, or 0
  shift = static_cast<std::int16_t>(15 - e);
  return static_cast<std::int16_t>(static_cast<std::int32_t>(m * 32768.0));
}

int fs_read_block(int fd, std::uint32_t offset, std::uint16_t size, void* buffer) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, static_cast<char*>(buffer) + got, size - got, static_cast<off_t>(offset + got));
    if (n <= 0) return 0;
    got += static_cast<std::size_t>(n);
  }
  return 1;
}

void* fs_load_block(int fd, std::uint16_t size, std::uint32_t offset) {
  void* block = fr_buffer_alloc(size);
  if (!block) return nullptr;
  if (!fs_read_block(fd, offset, size, block)) {
    fr_buffer_free(block);
    return nullptr;
  }
  return block;
}

}  // namespace vp::fr
