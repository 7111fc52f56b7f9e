// Polar drawing about the pivot and circular arcs about the current
// position, in the kernel's angle unit.
#include <cmath>

#include "vplib/kernel.hpp"
#include "vplib/workstations.hpp"

namespace vp {

namespace {

// Switches relative mode off for the life of the object.
struct AbsoluteScope {
  int kept;
  AbsoluteScope() : kept(iglsta.relative_mode) { iglsta.relative_mode = 0; }
  ~AbsoluteScope() { iglsta.relative_mode = kept; }
  AbsoluteScope(const AbsoluteScope&) = delete;
  AbsoluteScope& operator=(const AbsoluteScope&) = delete;
};

}  // namespace

void DPOLAR(float distance, float angle) {
  const float r[2] = {distance, angle};
  journal(6, {}, r);
  JournalScope scope(6);
  IglSta& s = iglsta;
  const AbsoluteScope absolute;
  if (s.polar_valid == 0) {
    float x = 0, y = 0;
    REVTRN(s.positions[1], s.positions[3], x, y);
    const float dx = x - s.pivot[0], dy = y - s.pivot[1];
    s.polar_radius = std::hypot(dx, dy);
    s.polar_angle = s.polar_radius > s.epsilon ? std::atan2(dy, dx) : 0.0f;
  }
  float a = s.angle_factor * angle, d = distance;
  if (absolute.kept != 0) {
    a += s.polar_angle;
    d += s.polar_radius;
  }
  if (s.pen_up != 0) DRAW(s.pivot[0] + d * std::cos(a), s.pivot[1] + d * std::sin(a));
  else EMARC(s.polar_angle, s.polar_radius, a, d, s.pivot[0], s.pivot[1]);
  s.polar_angle = a;
  s.polar_radius = d;
  s.polar_valid = 1;
}

void ARC(float radius, float a1, float a2) {
  const float r[3] = {radius, a1, a2};
  journal(4, {}, r);
  JournalScope scope(4);
  IglSta& s = iglsta;
  const AbsoluteScope absolute;
  if (!(radius > 0.0f)) {
    kernel_error(4, 1);
    return;
  }
  float cx = 0, cy = 0;
  WHERE(cx, cy);
  const float f = s.angle_factor;
  MOVE(cx + radius * std::cos(f * a1), cy + radius * std::sin(f * a1));
  EMARC(f * a1, radius, f * a2, radius, cx, cy);
  MOVE(cx, cy);
}

}  // namespace vp
