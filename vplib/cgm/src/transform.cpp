// The 3x3 linear solve, the picture set-up with its VDC-to-device transform
// and device-unit sizes, the defaults a VDC extent implies, and the clip
// rectangle sent to the host.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "vplib/cgm.hpp"

namespace vp::cgm {

// Gauss-Jordan elimination with full pivoting (Numerical Recipes, 2nd ed.,
// section 2.1): the matrix becomes its inverse, each right-hand side the
// solution.
void cgxs3b3(float* a, float* b, int count) {
  // The matrix is stored by rows, and b holds count right-hand sides of three values one after
  // another. used marks the columns already reduced; the two pivot arrays remember the exchanges
  // for the end.
  int used[3] = {0, 0, 0}, pivot_row[3] = {0, 0, 0}, pivot_col[3] = {0, 0, 0};
  for (int step = 0; step < 3; ++step) {
    float big = 0.0f;
    int r = 0, c = 0;
    for (int j = 0; j < 3; ++j) {
      if (used[j] == 1) continue;
      for (int k = 0; k < 3; ++k) {
        if (used[k] == 0) {
          // The largest remaining element becomes the pivot, which keeps rounding errors in float
          // small.
          if (std::fabs(a[j * 3 + k]) >= big) {
            big = std::fabs(a[j * 3 + k]);
            r = j;
            c = k;
          }
        } else if (used[k] > 1) {
          std::printf("cgxs3b3:Singular Matrix\n");
        }
      }
    }
    ++used[c];
    // Exchanging rows brings the pivot onto the diagonal. The right-hand sides must follow, or
    // they would belong to other equations.
    if (r != c) {
      for (int k = 0; k < 3; ++k) std::swap(a[r * 3 + k], a[c * 3 + k]);
      for (int m = 0; m < count; ++m) std::swap(b[m * 3 + r], b[m * 3 + c]);
    }
    pivot_row[step] = r;
    pivot_col[step] = c;
    if (a[c * 3 + c] == 0.0f) std::printf("cgxs3b3:Singular Matrix\n");
    const float inverse = 1.0f / a[c * 3 + c];
    // The inverse is built in the place of the matrix: the pivot is replaced by 1 before its row
    // is scaled, so a pivot of 4 ends as 0.25.
    a[c * 3 + c] = 1.0f;
    for (int k = 0; k < 3; ++k) a[c * 3 + k] *= inverse;
    for (int m = 0; m < count; ++m) b[m * 3 + c] *= inverse;
    for (int e = 0; e < 3; ++e) {
      if (e == c) continue;
      const float f = a[e * 3 + c];
      // Cleared first for the same reason: the subtraction then leaves the inverse's element here.
      a[e * 3 + c] = 0.0f;
      for (int k = 0; k < 3; ++k) a[e * 3 + k] -= a[c * 3 + k] * f;
      for (int m = 0; m < count; ++m) b[m * 3 + e] -= b[m * 3 + c] * f;
    }
  }
  // The row exchanges left the columns of the inverse out of order. They are undone last to first;
  // the solutions in b need no such step.
  for (int step = 2; step >= 0; --step)
    if (pivot_row[step] != pivot_col[step])
      for (int k = 0; k < 3; ++k) std::swap(a[k * 3 + pivot_row[step]], a[k * 3 + pivot_col[step]]);
}

// Derives from the default extent the attributes whose defaults depend on its size. It has to run
// again whenever that extent changes, since the results are stored values.
void cgx_defaults_from_extent(CgmContext& ctx) {
  PictureDefaults& d = ctx.defaults;
  const double x1 = d.vdc[0], y1 = d.vdc[1], x2 = d.vdc[2], y2 = d.vdc[3];
  for (int k = 0; k < 4; ++k) d.clip[k] = d.vdc[k];
  d.attr.fill_ref[0] = x1;
  d.attr.fill_ref[1] = y1;
  // Two vectors: the pattern's height (0, dy), then its width (dx, 0). They keep the signs of a
  // reversed extent.
  d.attr.pattern_size[0] = 0;
  d.attr.pattern_size[1] = y2 - y1;
  d.attr.pattern_size[2] = x2 - x1;
  d.attr.pattern_size[3] = 0;
  // Absolute values keep the sizes positive when an extent runs backwards. An extent of 1000 by
  // 500 gives a character height of 5, line and edge widths of 1 and a marker size of 10.
  const double small = std::min(std::fabs(x2 - x1), std::fabs(y2 - y1));
  const double large = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
  d.attr.char_height = 0.01 * small;
  // The up vector is (0, height) and the base vector (height, 0); equal lengths mean characters
  // are not stretched.
  d.attr.orientation[0] = 0;
  d.attr.orientation[1] = d.attr.char_height;
  d.attr.orientation[2] = d.attr.char_height;
  d.attr.orientation[3] = 0;
  d.attr.line_width_vdc = d.attr.edge_width_vdc = 0.001 * large;
  d.attr.marker_size_vdc = 0.01 * large;
}

// Works in place on x, y pairs. Both are copied first because the new y still needs the old x.
void cgx_transform_points(const CgmContext& ctx, double* xy, std::size_t points) {
  const VdcTransform& t = ctx.xf;
  for (std::size_t i = 0; i < points; ++i) {
    const double x = xy[2 * i], y = xy[2 * i + 1];
    xy[2 * i] = t.a * x + t.b * y + t.c;
    xy[2 * i + 1] = t.d * x + t.e * y + t.f;
  }
}

// Leaves out the offsets c and f: a direction or size must not depend on where the origin lies.
void cgx_transform_vector(const CgmContext& ctx, double& x, double& y) {
  const VdcTransform& t = ctx.xf;
  const double u = t.a * x + t.b * y, v = t.d * x + t.e * y;
  x = u;
  y = v;
}

// Measures along the VDC x axis and keeps the sign of s. With a 0.5 and d 0, a length of -10
// becomes -5.
double cgx_device_length(const CgmContext& ctx, double s) {
  double x = s, y = 0;
  cgx_transform_vector(ctx, x, y);
  const double len = std::hypot(x, y);
  return s < 0 ? -len : len;
}

int cgx_send_clip(CgmContext& ctx) {
  // Until the picture gives a clip rectangle of its own, the clip follows the current extent.
  if (!ctx.clip_given_in_picture)
    for (int k = 0; k < 4; ++k) ctx.clip[k] = ctx.vdc[k];
  double box[4];
  const double vx1 = std::min(ctx.vdc[0], ctx.vdc[2]), vx2 = std::max(ctx.vdc[0], ctx.vdc[2]);
  const double vy1 = std::min(ctx.vdc[1], ctx.vdc[3]), vy2 = std::max(ctx.vdc[1], ctx.vdc[3]);
  if (ctx.clip_indicator) {
    // The clip is cut to the extent, after ordering corners that may come in either order. A clip
    // from 80 to 120 in an extent from 0 to 100 becomes 80 to 100.
    box[0] = std::max(vx1, std::min(ctx.clip[0], ctx.clip[2]));
    box[2] = std::min(vx2, std::max(ctx.clip[0], ctx.clip[2]));
    box[1] = std::max(vy1, std::min(ctx.clip[1], ctx.clip[3]));
    box[3] = std::min(vy2, std::max(ctx.clip[1], ctx.clip[3]));
  } else {
    box[0] = vx1, box[1] = vy1, box[2] = vx2, box[3] = vy2;
  }
  cgx_transform_points(ctx, box, 2);
  // A mirrored transform turns the corners round, so they are ordered again for the host.
  if (box[0] > box[2]) std::swap(box[0], box[2]);
  if (box[1] > box[3]) std::swap(box[1], box[3]);
  CgmCell args[4] = {CgmCell::of_real(box[0]), CgmCell::of_real(box[1]), CgmCell::of_real(box[2]),
                     CgmCell::of_real(box[3])};
  return cgx_call(ctx, 12, args);
}

int cgx_picture_setup(CgmContext& ctx) {
  // 1. The picture window is the whole extent.
  const double x1 = ctx.vdc[0], y1 = ctx.vdc[1], x2 = ctx.vdc[2], y2 = ctx.vdc[3];
  // Mirrored means that exactly one axis runs backwards; with both reversed the picture is only
  // turned by 180 degrees. The device viewport is judged by the same rule below.
  ctx.vdc_mirrored = ((x2 < x1) != (y2 < y1));

  // 2. Where the picture goes.
  {
    CgmCell args[7] = {CgmCell::of_int(ctx.scaling_mode),
                       CgmCell::of_real(ctx.metric_scale),
                       CgmCell::of_real(x1),
                       CgmCell::of_real(y1),
                       CgmCell::of_real(x2),
                       CgmCell::of_real(y2),
                       CgmCell::of_int(1)};
    int st = cgx_call(ctx, 72, args);
    if (st) return st;
    // A result of 0 asks for the workstation descriptions again.
    if (args[6].i == 0 && (st = cgx_describe_workstations(ctx)) != 0) return st;
  }
  double vp[4] = {0, 0, 1, 1};
  if (cgx_has(ctx, 40)) {
    CgmCell args[4] = {CgmCell::of_real(0), CgmCell::of_real(0), CgmCell::of_real(1), CgmCell::of_real(1)};
    const int st = cgx_call(ctx, 40, args);
    if (st) return st;
    // The host may answer with integer cells as well as real ones.
    for (int k = 0; k < 4; ++k) vp[k] = args[k].kind == CgmCell::Real ? args[k].r : static_cast<double>(args[k].i);
  }
  for (int k = 0; k < 4; ++k) ctx.device_viewport[k] = vp[k];
  ctx.device_mirrored = ((vp[2] < vp[0]) != (vp[3] < vp[1]));

  // 3. The viewport of each workstation: the largest rectangle of the
  // extent's shape in its area, at the lower-left corner.
  const double vw = std::fabs(x2 - x1), vh = std::fabs(y2 - y1);
  for (int k = 0; k < 4; ++k) ctx.device_viewport_adj[k] = vp[k];
  for (std::size_t w = 0; w < ctx.workstations.size(); ++w) {
    WorkstationDescription& ws = *ctx.workstations[w];
    double aw = ws.width, ah = ws.height;
    if (ctx.scaling_mode == 1 && ws.metric && ws.unit_mm_x > 0 && ws.unit_mm_y > 0) {
      // In metric scaling the size in millimetres is divided by the size of a device unit. An
      // extent 100 wide at scale 0.5 is 50 mm, or 200 units of 0.25 mm; min keeps it within the
      // area.
      aw = std::min(aw, vw * ctx.metric_scale / ws.unit_mm_x);
      ah = std::min(ah, vh * ctx.metric_scale / ws.unit_mm_y);
    }
    double fw = aw, fh = ah;
    if (vh > 0 && aw > 0 && ah > 0) {
      // The tighter side decides. An extent of 200 by 100 in an area of 100 by 100 is wider in
      // shape, so the width is filled and the height becomes 50.
      if (vw / vh > aw / ah) fh = aw * vh / vw;
      else fw = ah * vw / vh;
    }
    ws.viewport[0] = 0;
    ws.viewport[1] = 0;
    ws.viewport[2] = static_cast<float>(fw);
    ws.viewport[3] = static_cast<float>(fh);
    if (cgx_has(ctx, 18)) {
      CgmCell args[5] = {CgmCell::of_int(ws.type), CgmCell::of_real(0), CgmCell::of_real(0), CgmCell::of_real(fw),
                         CgmCell::of_real(fh)};
      const int st = cgx_call(ctx, 18, args);
      if (st) return st;
    } else if (w == 0 && ws.width > 0 && ws.height > 0) {
      // Without slot 18 the reduced size is carried by the device viewport instead, in proportion
      // to the first workstation's area: 500 of 1000 units halves the viewport's width. The signed
      // differences keep a mirrored viewport mirrored.
      const double dx = vp[2] - vp[0], dy = vp[3] - vp[1];
      ctx.device_viewport_adj[2] = vp[0] + dx * fw / ws.width;
      ctx.device_viewport_adj[3] = vp[1] + dy * fh / ws.height;
    }
  }

  // 4. The transform from three corresponding points.
  const double* d = ctx.device_viewport_adj;
  const double dw = d[2] - d[0], dh = d[3] - d[1];
  const double r_vdc = vh != 0 ? vw / vh : 0.0;
  const double r_dev = dh != 0 ? std::fabs(dw / dh) : 0.0;
  double win[4] = {d[0], d[1], d[2], d[3]};
  // The window keeps the extent's shape inside the adjusted viewport. A shape of 2 to 1 in a
  // square of side 1 gets a height of 0.5, with the sign of dh kept so that the direction
  // survives.
  if (r_vdc > r_dev) {
    const double h = r_vdc != 0 ? std::fabs(dw) / r_vdc : 0.0;
    win[3] = d[1] + (dh < 0 ? -h : h);
  } else {
    const double w = std::fabs(dh) * r_vdc;
    win[2] = d[0] + (dw < 0 ? -w : w);
  }
  // Each row is a corner as x, y, 1: the first, the one beside it along x, and the opposite one.
  // Three corners that are not on a line fix all six coefficients.
  float m[9] = {static_cast<float>(x1), static_cast<float>(y1), 1.0f,
                static_cast<float>(x2), static_cast<float>(y1), 1.0f,
                static_cast<float>(x2), static_cast<float>(y2), 1.0f};
  // First the three device x values, then the three device y values. The solve replaces them with
  // a, b, c and d, e, f, which is why rhs can be copied into the transform in order.
  float rhs[6] = {static_cast<float>(win[0]), static_cast<float>(win[2]), static_cast<float>(win[2]),
                  static_cast<float>(win[1]), static_cast<float>(win[1]), static_cast<float>(win[3])};
  cgxs3b3(m, rhs, 2);
  ctx.xf = VdcTransform{rhs[0], rhs[1], rhs[2], rhs[3], rhs[4], rhs[5]};
  double corners[4] = {x1, y1, x2, y2};
  cgx_transform_points(ctx, corners, 2);
  for (int k = 0; k < 4; ++k) ctx.device_window[k] = corners[k];

  // 5. The device window.
  {
    CgmCell args[4] = {CgmCell::of_real(corners[0]), CgmCell::of_real(corners[1]), CgmCell::of_real(corners[2]),
                       CgmCell::of_real(corners[3])};
    const int st = cgx_call(ctx, 13, args);
    if (st) return st;
  }

  // 6. The smallest size told apart from zero.
  double smallest = 2 * vw;
  for (const WorkstationDescription* ws : ctx.workstations) {
    if (ws->viewport[2] > 0) smallest = std::min(smallest, vw / ws->viewport[2]);
    if (ws->viewport[3] > 0) smallest = std::min(smallest, vh / ws->viewport[3]);
  }
  // Half a viewport unit, but not less than 0.00025 of the extent's width. An extent 1000 wide on
  // a viewport of 500 units gives 1, with 0.25 as the floor.
  ctx.min_size = std::max(smallest / 2, 0.00025 * vw);
  ctx.min_size_device = cgx_device_length(ctx, ctx.min_size);

  // 7. Device-unit sizes.
  if (!ctx.workstations.empty()) {
    const WorkstationDescription& ws = *ctx.workstations[ctx.workstations.size() > 1 ? 1 : 0];
    const double ww = ws.width > 0 ? ws.width : 1, wh = ws.height > 0 ? ws.height : 1;
    // Averages the device size of one workstation unit over x and y. A window of 1 by 1 on 1000 by
    // 500 units gives (0.001 + 0.002) / 2 = 0.0015, the factor for the nominal, minimum and
    // maximum sizes below.
    const double u = (std::fabs(corners[2] - corners[0]) / ww + std::fabs(corners[3] - corners[1]) / wh) / 2;
    ctx.line_dev = {ctx.line_cap.nominal * u, ctx.line_cap.minimum * u, ctx.line_cap.maximum * u};
    ctx.edge_dev = {ctx.edge_cap.nominal * u, ctx.edge_cap.minimum * u, ctx.edge_cap.maximum * u};
    ctx.marker_dev = {ctx.marker_cap.nominal * u, ctx.marker_cap.minimum * u, ctx.marker_cap.maximum * u};
  }

  // 8. Changed colours to their device slots.
  if (ctx.colour_table_changed && ctx.colour_loading == 0) {
    // Each mark is cleared as its colour is set, and the table's own mark only at the end. After a
    // failure the remaining colours are still marked for the next picture.
    for (std::size_t i = 0; i < ctx.colour_table.size() && i < ctx.colour_changed.size(); ++i) {
      if (!ctx.colour_changed[i]) continue;
      const int st = cgx_set_colour(ctx, -1, static_cast<int>(i), ctx.colour_table[i].rgb, 1);
      if (st) return st;
      ctx.colour_table[i].device = static_cast<int>(i);
      ctx.colour_changed[i] = 0;
    }
    ctx.colour_table_changed = false;
  }

  // 9. A picture begins on every workstation.
  for (const WorkstationDescription* ws : ctx.workstations) {
    if (!cgx_has(ctx, 19)) break;
    // Colour 0 of the table is the background; the separate value serves while the table is empty.
    const Rgb& bg = ctx.colour_table.empty() ? ctx.background : ctx.colour_table[0].rgb;
    CgmCell args[9] = {CgmCell::of_int(ws->type),
                       CgmCell::of_real(bg.r),
                       CgmCell::of_real(bg.g),
                       CgmCell::of_real(bg.b),
                       CgmCell::of_real(ws->viewport[0]),
                       CgmCell::of_real(ws->viewport[1]),
                       CgmCell::of_real(ws->viewport[2]),
                       CgmCell::of_real(ws->viewport[3]),
                       CgmCell::of_int(0)};
    const int st = cgx_call(ctx, 19, args);
    if (st) return st;
    // An answer of 1 asks for the background to be painted here: the window is drawn as a filled
    // polygon whose fifth point repeats the first to close it.
    if (args[8].i == 1 && ctx.drawing_enabled) {
      int s2 = cgx_solid_fill(ctx, 0, bg);
      if (s2) return s2;
      double box[10] = {corners[0], corners[1], corners[0], corners[3], corners[2],
                        corners[3], corners[2], corners[1], corners[0], corners[1]};
      CgmCell r[5] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec), CgmCell::of_int(5),
                      CgmCell::of_addr(box), CgmCell::of_int(0)};
      s2 = cgx_call(ctx, 23, r);
      if (s2) return s2;
    }
  }

  // 10. The clip rectangle.
  return cgx_send_clip(ctx);
}

}  // namespace vp::cgm
