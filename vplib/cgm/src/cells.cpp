// CELL ARRAY and GENERALIZED DRAWING PRIMITIVE. Cells are read row by row
// (or the whole array at once when it is small), runs of equal colour are
// merged, offered to the host, and otherwise drawn as one filled rectangle
// or parallelogram per run.
//
// Host slots:
//   21 cell array: P, Q, R (x, y each), the pass's P, Q, R, nx, ny, rows in the
//      pass, runs, number of run values, colour precision, axis-aligned, first
//      pass, answer (1: the interpreter draws the runs)
//   22 generalized drawing primitive: identifier, edge, fill, line, marker and
//      text records, n, points, data record length, data record
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

struct Run {
  double length;
  double colour[3];
  int row;  // row within the pass
};

// Skips to the next 16-bit boundary of the element's data.
void align_row(CgmContext& ctx) {
  if (ctx.encoding != 1) return;
  const int pad = static_cast<int>((16 - ctx.cbpont % 16) % 16);
  if (pad == 0 || ctx.element_bits < pad) return;
  std::uint32_t v = 0;
  (void)binary_read_fields(ctx, pad, 1, &v);
}

// A cell's colour index, rounded; `outside` for one beyond 0 .. the
// maximum colour index.
int cell_index(const CgmContext& ctx, double colour, int outside) {
  const long long ci = std::llround(std::isfinite(colour) ? colour : -1.0);
  return ci < 0 || ci > ctx.max_colour_index ? outside : static_cast<int>(ci);
}

int draw_runs(CgmContext& ctx, const std::vector<Run>& runs, int comps, const double* p, const double* q,
              const double* r, int nx, int rows, bool axis_aligned) {
  const double cs[2] = {(r[0] - p[0]) / nx, (r[1] - p[1]) / nx};
  const double rs[2] = {(q[0] - r[0]) / rows, (q[1] - r[1]) / rows};
  int row = -1;
  long long column = 0;
  for (const Run& run : runs) {
    if (run.row != row) {
      row = run.row;
      column = 0;
    }
    const long long cells = static_cast<long long>(run.length + 0.1);
    long long n = std::min<long long>(cells, nx - column);
    if (n <= 0) continue;
    FillAttributes& f = ctx.fill_rec;
    int index = -1;
    Rgb rgb;
    int st = comps == 1 ? cgx_host_colour(ctx, cell_index(ctx, run.colour[0], 1), Rgb{}, index, rgb)
                        : cgx_host_colour(ctx, 1, {run.colour[0], run.colour[1], run.colour[2]}, index, rgb);
    if (st) return st;
    if (index >= 0) {
      if (f.colour_index != index || !(f.rgb == rgb)) f.changed_bits |= 0x1;
      f.colour_index = index;
      f.rgb = rgb;
    }
    CgmCell fa[1] = {CgmCell::of_addr(&f)};
    st = cgx_call(ctx, 56, fa);
    if (st) return st;
    const double x0 = p[0] + row * rs[0] + static_cast<double>(column) * cs[0];
    const double y0 = p[1] + row * rs[1] + static_cast<double>(column) * cs[1];
    const double ux = static_cast<double>(n) * cs[0], uy = static_cast<double>(n) * cs[1];
    double quad[10] = {x0, y0, x0 + ux, y0 + uy, x0 + ux + rs[0], y0 + uy + rs[1], x0 + rs[0], y0 + rs[1], x0, y0};
    int as_polygon = 1;
    if (axis_aligned && cgx_has(ctx, 36)) {
      CgmCell a[7] = {CgmCell::of_addr(&ctx.edge_rec),
                      CgmCell::of_addr(&ctx.fill_rec),
                      CgmCell::of_real(x0),
                      CgmCell::of_real(y0),
                      CgmCell::of_real(x0 + ux + rs[0]),
                      CgmCell::of_real(y0 + uy + rs[1]),
                      CgmCell::of_int(0)};
      st = cgx_call(ctx, 36, a);
      if (st) return st;
      as_polygon = static_cast<int>(a[6].i);
    }
    if (as_polygon != 0 && cgx_has(ctx, 23)) {
      CgmCell a[5] = {CgmCell::of_addr(&ctx.edge_rec), CgmCell::of_addr(&ctx.fill_rec), CgmCell::of_int(5),
                      CgmCell::of_addr(quad), CgmCell::of_int(0)};
      st = cgx_call(ctx, 23, a);
      if (st) return st;
    }
    column += n;
  }
  return 0;
}

}  // namespace

int cgx_cell_array(CgmContext& ctx) {
  double c[6];
  {
    float v[6];
    const int got = read_parameters(ctx, kPoint, 6, v);
    if (got < 0) return got;
    if (got < 6) return -35;
    for (int k = 0; k < 6; ++k) c[k] = v[k];
  }
  cgx_transform_points(ctx, c, 3);
  float ints[3];
  int got = read_parameters(ctx, kInteger, 3, ints);
  if (got < 0) return got;
  if (got < 3) return -35;
  const long long nx = static_cast<long long>(ints[0]), ny = static_cast<long long>(ints[1]);
  if (nx <= 0 || ny <= 0 || nx > 0x7fffffff || ny > 0x7fffffff) return -51;
  const int comps = ctx.colour_mode == 1 ? 3 : 1;
  int width = cgx_int(ints[2]);
  if (width == 0) width = comps == 3 ? ctx.prec.width[kColourComp] : ctx.prec.width[kColourIndex];
  if (width < 1 || width > 32) return -51;
  bool runs_on = false;
  if (ctx.encoding == 1) {
    float e = 0;
    got = read_parameters(ctx, kEnum, 1, &e);
    if (got < 0) return got;
    if (got < 1) return -35;
    runs_on = cgx_int(e) == 0;
  }
  ctx.colour_list_start = 1;
  const double *P = c, *Q = c + 2, *R = c + 4;
  // The whole array in one pass when it is small or fits the cell buffer as
  // earlier arrays left it; else one row a pass, the buffer made to hold a
  // row.
  const double values = static_cast<double>(nx) * static_cast<double>(ny) * (comps + 1);
  const bool one_pass = values <= 1200 || values <= ctx.cell_capacity;
  const long long rows_per_pass = one_pass ? ny : 1;
  ctx.cell_capacity = std::max(ctx.cell_capacity, one_pass ? values : static_cast<double>(nx) * (comps + 1));
  const long long passes = ny / rows_per_pass;
  const double row_step[2] = {(Q[0] - R[0]) / static_cast<double>(ny), (Q[1] - R[1]) / static_cast<double>(ny)};
  const double dx = R[0] - P[0], dy = R[1] - P[1];
  const double dot = dx * (R[0] - Q[0]) + dy * (R[1] - Q[1]);
  const bool axis_aligned = std::fabs(dot) <= ctx.min_size_device && (std::fabs(R[0] - P[0]) <= ctx.min_size_device ||
                                                                      std::fabs(R[0] - Q[0]) <= ctx.min_size_device);

  const int saved_width = ctx.cell_width;
  const bool saved_runs = ctx.cell_runs;
  ctx.cell_width = width;
  ctx.cell_runs = runs_on;
  int status = 0;
  std::vector<Run> runs;
  bool data_left = true;
  for (long long pass = 0; pass < passes && data_left && status == 0; ++pass) {
    runs.clear();
    for (long long row = 0; row < rows_per_pass && data_left; ++row) {
      align_row(ctx);
      long long covered = 0;
      bool open = false;
      Run cur{};
      while (covered < nx) {
        float v[4];
        const int n = read_parameters(ctx, kCellList, comps + 1, v);
        if (n < 0) {
          status = n;
          data_left = false;
          break;
        }
        if (n < comps + 1) {
          data_left = false;
          break;
        }
        if (v[0] < 0) {
          status = -51;
          data_left = false;
          break;
        }
        double colour[3] = {v[1], 0, 0};
        if (comps == 3) {
          const Rgb rgb = cgx_normalise(ctx, v + 1);
          colour[0] = rgb.r, colour[1] = rgb.g, colour[2] = rgb.b;
        }
        const bool same = open && std::equal(colour, colour + 3, cur.colour);
        if (same) {
          cur.length += v[0];
        } else {
          if (open) runs.push_back(cur);
          cur = Run{v[0], {colour[0], colour[1], colour[2]}, static_cast<int>(row)};
          open = true;
        }
        covered += static_cast<long long>(v[0] + 0.1);
      }
      if (open) {
        try {
          runs.push_back(cur);
        } catch (const std::bad_alloc&) {
          status = -28;
        }
      }
      if (status) break;
    }
    if (status || runs.empty()) break;
    const double pp[2] = {P[0] + pass * rows_per_pass * row_step[0], P[1] + pass * rows_per_pass * row_step[1]};
    const double pr[2] = {R[0] + pass * rows_per_pass * row_step[0], R[1] + pass * rows_per_pass * row_step[1]};
    const double pq[2] = {pr[0] + rows_per_pass * row_step[0], pr[1] + rows_per_pass * row_step[1]};
    // The runs as the host takes colours (its colour capability): direct
    // colours as RGB or as device indices; indices as device indices (runs
    // of a row that meet at one device index merged) or as their RGB.
    std::vector<double>& host = ctx.cell_host_buffer;
    host.clear();
    int last_row = -1;
    for (const Run& r : runs) {
      if (comps != 1) {
        host.push_back(r.length);
        if (ctx.colour_cap.flag_b != 0) host.insert(host.end(), {r.colour[0], r.colour[1], r.colour[2]});
        else host.push_back(cgx_resolve_rgb(ctx, {r.colour[0], r.colour[1], r.colour[2]}));
      } else if (ctx.colour_cap.flag_a != 0) {
        const double device = cgx_resolve_index(ctx, cell_index(ctx, r.colour[0], 0));
        if (r.row == last_row && host.size() >= 2 && host.back() == device) {
          host[host.size() - 2] += r.length;
        } else {
          host.push_back(r.length);
          host.push_back(device);
        }
      } else {
        Rgb rgb;
        (void)cgx_lookup_colour(ctx, cell_index(ctx, r.colour[0], 1), rgb);
        host.push_back(r.length);
        host.insert(host.end(), {rgb.r, rgb.g, rgb.b});
      }
      last_row = r.row;
    }
    int answer = 1;
    if (cgx_has(ctx, 21)) {
      CgmCell a[21] = {CgmCell::of_real(P[0]),
                       CgmCell::of_real(P[1]),
                       CgmCell::of_real(Q[0]),
                       CgmCell::of_real(Q[1]),
                       CgmCell::of_real(R[0]),
                       CgmCell::of_real(R[1]),
                       CgmCell::of_real(pp[0]),
                       CgmCell::of_real(pp[1]),
                       CgmCell::of_real(pq[0]),
                       CgmCell::of_real(pq[1]),
                       CgmCell::of_real(pr[0]),
                       CgmCell::of_real(pr[1]),
                       CgmCell::of_int(nx),
                       CgmCell::of_int(ny),
                       CgmCell::of_int(rows_per_pass),
                       CgmCell::of_addr(host.data()),
                       CgmCell::of_int(static_cast<std::int64_t>(host.size())),
                       CgmCell::of_int(width),
                       CgmCell::of_int(axis_aligned),
                       CgmCell::of_int(pass == 0),
                       CgmCell::of_int(1)};
      status = cgx_call(ctx, 21, a);
      answer = static_cast<int>(a[20].i);
    }
    if (status == 0 && answer == 1) {
      if (pass == 0) {
        const Rgb bg = ctx.colour_table.empty() ? ctx.background : ctx.colour_table[0].rgb;
        status = cgx_solid_fill(ctx, 0, bg);
      }
      if (status == 0)
        status = draw_runs(ctx, runs, comps, pp, pq, pr, static_cast<int>(nx), static_cast<int>(rows_per_pass),
                           axis_aligned);
    }
  }
  ctx.cell_width = saved_width;
  ctx.cell_runs = saved_runs;
  ctx.fill_changed = true;
  return status;
}

int cgx_gdp(CgmContext& ctx) {
  float v[2];
  int got = read_parameters(ctx, kInteger, 1, v);
  if (got < 0) return got;
  if (got < 1) return -35;
  const int id = cgx_int(v[0]);
  long long n = -1;
  if (ctx.encoding == 1) {
    got = read_parameters(ctx, kInteger, 1, v);
    if (got < 0) return got;
    if (got < 1) return -35;
    n = static_cast<long long>(v[0]);
    if (n < 0) return -51;
  }
  std::size_t values = 0;
  std::vector<double>& buf = ctx.point_buffer;
  while (n < 0 || static_cast<long long>(values / 2) < n) {
    got = read_parameters(ctx, kPoint, 2, v);
    if (got < 0) return got;
    if (got < 2) break;
    if (values + 2 > buf.size()) return -21;
    buf[values++] = v[0];
    buf[values++] = v[1];
  }
  cgx_transform_points(ctx, buf.data(), values / 2);
  std::string data;
  std::int32_t cells[2001];
  int length = 0, st = 0;
  read_string(ctx, 2001, length, cells, st);
  if (st < 0) return st;
  if (st == 2 || length > 2000) {
    skip_string(ctx, st);
    return -21;
  }
  // The data record as consecutive 80-character lines.
  for (int k = 0; k < length; ++k) data.push_back(static_cast<char>(cells[k]));
  ctx.escape_text = data;
  if (ctx.line_changed && (st = cgx_deliver_line(ctx)) != 0) return st;
  if (ctx.fill_changed && (st = cgx_deliver_fill(ctx)) != 0) return st;
  if (ctx.edge_changed && (st = cgx_deliver_edge(ctx)) != 0) return st;
  if (ctx.text_changed && (st = cgx_deliver_text(ctx)) != 0) return st;
  if (ctx.marker_changed && (st = cgx_deliver_marker(ctx)) != 0) return st;
  CgmCell a[10] = {CgmCell::of_int(id),
                   CgmCell::of_addr(&ctx.edge_rec),
                   CgmCell::of_addr(&ctx.fill_rec),
                   CgmCell::of_addr(&ctx.line_rec),
                   CgmCell::of_addr(&ctx.marker_rec),
                   CgmCell::of_addr(&ctx.text_rec),
                   CgmCell::of_int(static_cast<std::int64_t>(values / 2)),
                   CgmCell::of_addr(buf.data()),
                   CgmCell::of_int(static_cast<std::int64_t>(ctx.escape_text.size())),
                   CgmCell::of_text(ctx.escape_text.c_str())};
  return cgx_call(ctx, 22, a);
}

}  // namespace vp::cgm
