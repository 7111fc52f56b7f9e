#include "vplib/annplot/annotation_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/annotation_lines.hpp"
#include "vmfeat/offset.hpp"
#include "voklib/page_state.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/ctxann/line_steps.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxplot/text_plot.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "vplib/featdraw/route_drawing.hpp"
#include "vplib/kernel.hpp"
#include "vplib/symbols/line_symbols.hpp"
#include "vplib/uio/uio.hpp"

namespace vp {

namespace {

constexpr double kRadian = 57.29578;
constexpr double kBarbCos = 0.8910065, kBarbSin = 0.4539905;  // 27 degrees
constexpr int kLeaderSymbol = 1001;
constexpr int kSmoothLimit = 500;
constexpr double kTiny = 1e-8;

TextAlong g_along;

using ann_lines::along;
using ann_lines::flat;
using ann_lines::length_of;
using ann_lines::Line;
using ann_lines::offset;
using ann_lines::Pt;
using ann_lines::trimmed;
using ann_lines::words_of;

// The rotation of points about the map's centre by the map angle.
struct Rotation {
  double cx = 0, cy = 0, c = 1, s = 0;
  Pt operator()(Pt p) const {
    const double dx = p.x - cx, dy = p.y - cy;
    return {cx + c * dx - s * dy, cy + c * dy + s * dx};
  }
};

// Direction of a segment in degrees, [0, 360): 0 for a zero-length one.
double direction(double dx, double dy) {
  if (dx == 0 && dy == 0) return 0;
  double a = std::atan2(std::fabs(dy), std::fabs(dx)) * 180.0 / std::numbers::pi;
  if (dx < 0) a = 180 - a;
  if (dy < 0) a = 360 - a;
  return a;
}

bool segment_against(double dx, double dy, double reading) {
  double d = std::fmod(direction(dx, dy) - reading, 360.0);
  if (d < 0) d += 360;
  return d > 90 && d < 270;
}

// The working line of a piece of three or more points, its placement and
// the sideways distance, as the record's position code asks.
struct Placed {
  Line line;
  bool end = false;
};

Placed text_line(const vm::AnnoRecord& rec, int code, const Pt& ref, const Line& given, std::string_view ptext,
                 double width, double height, double hc, double d0) {
  const int p = std::abs(code);
  const double O0 = rec.offy;
  const double O = code < 0 ? 0.0 : O0, Q = code < 0 ? 0.0 : rec.offx;
  double U = Q, off = O;
  int place = -1;  // -1 start, 0 centre, 1 end
  switch (p) {
    case 1: U = Q; break;
    case 2: U = Q, place = 0; break;
    case 3: U = Q + height, place = 1; break;
    case 4: U = -hc / 2; break;
    case 5: U = -hc / 2, place = 0; break;
    case 6: U = hc / 2 + d0, place = 1; break;
    case 7: U = -(Q + hc); break;
    case 8: U = -(Q + hc), place = 0; break;
    case 9: U = d0 - Q, place = 1; break;
    case 10: U = Q, off = 0; break;
    case 11: U = -hc / 2, off = 0; break;
    case 12: U = -(Q + hc), off = 0; break;
    default: break;
  }
  const int n = static_cast<int>(given.size());
  Line F(static_cast<std::size_t>(n));
  int m = 0, st = 0;
  if (p >= 10)
    vm::ANNPLA(flat(given), n, ref.x, ref.y, ptext, static_cast<int>(ptext.size()), reinterpret_cast<double*>(F.data()),
               m, st);
  else vm::ANNFLP(ref.x, ref.y, flat(given), n, reinterpret_cast<double*>(F.data()), m);
  F.resize(static_cast<std::size_t>(std::clamp(m, 0, n)));
  Placed out;
  if (F.size() < 2) {
    out.line = F;
    return out;
  }
  if (place != -1 && place != 0) {
    out.end = true;
    U = -U;
  }
  Line& E = out.line;
  E = ann_lines::placed_line(F, place, off, width, O0 != 0, O);
  if (std::fabs(U) > 0.01) E = offset(E, U);
  return out;
}

// Draws (1), erases (2) or erases and draws (other modes) what DRAW draws.
template <class F>
void in_mode(int mode, const F& draw) {
  if (mode != 1) {
    REMOVE();
    draw();
    APPEAR();
  }
  if (mode != 2) draw();
}

void plot_text(bool backwards, const std::string& text, const Line& line) {
  TextAlongRoutine r = backwards ? g_along.backward : g_along.forward;
  if (r == nullptr) r = backwards ? &BTXPLT : &TXTPLT;
  std::vector<double> xy(2 * line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    xy[2 * i] = line[i].x;
    xy[2 * i + 1] = line[i].y;
  }
  r(text, 320, static_cast<int>(line.size()), xy);
}

void plot(int mode, const vm::AnnoRecord& record, int length, bool sanplt, double reading, int colour_flag,
          const AnnColour& colour) {
  const int saved_line = static_cast<int>(VALCLN(3));
  const int saved_symbol = static_cast<int>(VALCTX(5));
  const int saved_alignment = static_cast<int>(VALCTX(30));
  if (length < 1) return;
  std::string why;
  if (!annotation_record_ok(record, why) || length < annotation_words(record.npts)) {
    vm::MESRTN(sanplt ? "SANPLT" : "ANNPLT");
    vm::NONFTL(why.empty() ? "Annotation record is shorter than its points" : why);
    return;
  }
  auto copy = std::make_unique<vm::AnnoRecord>();
  std::memcpy(copy.get(), &record, static_cast<std::size_t>(annotation_words(record.npts)) * 4);
  const vm::AnnoRecord& rec = *copy;
  std::string text(vm::kAnnoMaxChars, ' ');
  if (rec.nchar > 0) std::memcpy(text.data(), rec.text, static_cast<std::size_t>(rec.nchar));
  if (trimmed(text).empty()) return;
  const int n = rec.npts;

  double rec_height = rec.height;
  const bool arrow = rec.narrow > 0;
  const int nlead = std::abs(rec.narrow);
  const int p0 = rec.nskip;
  const ann_lines::Pieces parts = ann_lines::pieces_of(rec, text);
  const auto& first = parts.first;
  const int pieces = parts.count;
  const auto& words = parts.words;

  const int saved_canvas = VALCAN(2);
  const int drawing = VALCAN(3);
  const bool loop = !(VALCAN(4) == 1 || drawing == 0);
  CtxCmn& ctx = ctxcmn;
  int scratch = 0;

  auto pass = [&]() {
    int st = 0;
    CTXSCR(scratch, st);
    if (st != 0 || scratch == 0) vm::FATAL("NO FREE SCRATCH TEXT SYMBOLS");
    int exists = 0;
    CTXEXI(rec.symbol, exists);
    const int sym = exists != 0 ? rec.symbol : 1;
    CTXCPY(sym, scratch, st);
    if (st != 0) {
      vm::MESINT(sym);
      vm::NONFTL("Cannot make a copy of symbol %1% ");
      scratch = 0;
      return;
    }
    CTXSYM(scratch);
    if (colour_flag != 0) CTXTRU(colour);

    double s = prj::VALMAP(1);
    if (s == 0) s = 1.0;
    const double h = VALCTX(4), w = VALCTX(6);
    double E = rec_height > 0 ? rec_height : h / s;
    double size_height = 0;
    if (E > 0) size_height = E * s;
    else E = VALCTX(16) * VALOF(38) / s;
    const double size_width = w > 0 && h > 0 ? size_height * w / h : 0.0;
    CTXSIZ({static_cast<float>(size_width), static_cast<float>(size_height)});
    if (rec_height <= 0) rec_height = E;
    double height = sanplt ? rec_height : SYMSCL(static_cast<float>(VALCTX(16))) * rec_height;
    const double hc = VALCTX(8) > 40 ? 0.66 * height : height;
    double d0 = height - hc;
    if (rec.gap > 0 && std::fabs(rec.gap - VALCTX(11)) > 0.00001) {
      CTXSPA(0);
      CTXGAP(rec.gap, -100.0f);
    }
    CTXALN(rec.word);

    const double page_scale = vok::VALPGE(1);
    const double angle = prj::VALMAP(6);
    const bool clipping = prj::VALMAP(16) > 0;
    const double a = angle / kRadian;
    const Rotation rot{prj::VALMAP(14), prj::VALMAP(15), std::cos(a), std::sin(a)};

    // The leader: repeated points dropped, turned with the map.
    Line leader;
    for (int i = 0; i < nlead; ++i) {
      const Pt q{rec.arrows[2 * i], rec.arrows[2 * i + 1]};
      if (!leader.empty() && leader.back().x == q.x && leader.back().y == q.y) continue;
      leader.push_back(q);
    }
    for (Pt& q : leader) q = rot(q);

    if (angle != 0) {
      MAPANG(0.0);
      if (std::fabs(angle) > 5e-8) mc::MAPCLP(0);
    }

    if (leader.size() > 1) {
      const double L = length_of(leader);
      Line drawn = leader;
      if (leader.size() >= 3) {
        Line sm(kSmoothLimit);
        int ms = 0, sst = 0;
        vm::SPLINE(static_cast<int>(leader.size()), flat(leader), L / 250, kSmoothLimit, ms,
                   reinterpret_cast<double*>(sm.data()), sst);
        if (sst == 0 && ms >= 2) {
          sm.resize(static_cast<std::size_t>(ms));
          drawn = std::move(sm);
        }
      }
      std::array<double, 4> barbs{};
      const double K = std::min(0.1 / page_scale / s, L / 4);
      const bool head = arrow && arrow_barbs(static_cast<int>(leader.size()),
                                             std::span<const double>(flat(leader), 2 * leader.size()), K, barbs);
      CLNSYM(kLeaderSymbol);
      if (colour_flag != 0) {
        CLNTRU(colour);
      } else {
        TextColour c{};
        CTXGCL(c);
        CLNTRU(c);
      }
      const Pt tip = leader.back();
      in_mode(mode, [&]() {
        int lst = 0;
        CLINE(static_cast<int>(drawn.size()), std::span<const double>(flat(drawn), 2 * drawn.size()), lst);
        if (head) {
          mc::CMOVE(barbs[0], barbs[1]);
          CDRAW(tip.x, tip.y);
          CDRAW(barbs[2], barbs[3]);
        }
      });
    }

    for (int i = 1; i <= pieces; ++i) {
      const int f = first[static_cast<std::size_t>(i - 1)];
      if (f < 1) continue;
      const int last = i == pieces ? n : std::abs(first[static_cast<std::size_t>(i)]) - 1;
      if (last > n || last - f + 1 < 2) continue;
      std::string ptext;
      if (p0 >= 1) {
        const auto [b, e] = words[static_cast<std::size_t>(i - 1)];
        ptext = text.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b));
      } else {
        ptext = std::string(trimmed(text));
      }
      CTXANG(0.0f);
      mc::CTXIGL();
      std::array<double, 4> ext{};
      if (sanplt) CTXENT(static_cast<int>(ptext.size()), ptext, ext);
      else CTXENTBLK(static_cast<int>(ptext.size()), ptext, ext);
      const double x1 = ext[0], y1 = ext[1], x2 = ext[2], y2 = ext[3];
      const double width = x2 - x1;
      if (sanplt && y2 - y1 > height) {
        height = y2 - y1;
        d0 = height - hc;
      }
      const Pt ref{rec.pts[2 * (f - 1)], rec.pts[2 * (f - 1) + 1]};
      Line given;
      for (int j = f + 1; j <= last; ++j) {
        const Pt q{rec.pts[2 * (j - 1)], rec.pts[2 * (j - 1) + 1]};
        if (!given.empty() && given.back().x == q.x && given.back().y == q.y) continue;
        given.push_back(q);
      }
      const int code = rec.ppw[i - 1];
      Line line;
      bool end = false;
      if (given.size() == 1) {
        int hh = 1, vv = 0;
        if (code >= 10 && code <= 12) vv = code - 10;
        else if (code >= 1 && code <= 9) hh = code % 3, vv = (code - 1) / 3;
        const double O = rec.offy, Q = rec.offx;
        const double dx = hh == 1 ? -O : hh == 2 ? width / 2 : width + O;
        const double dy = vv == 0 ? -Q : vv == 1 ? (y2 - y1) / 2 : y2 - y1 + Q;
        line = {{given[0].x - dx, given[0].y - dy}};
      } else {
        Placed pl = text_line(rec, code, ref, given, ptext, width, height, hc, d0);
        line = std::move(pl.line);
        end = pl.end;
      }
      if (line.empty()) continue;
      for (Pt& q : line) q = rot(q);
      if (n == 2 && angle != 0) {
        CTXANG(static_cast<float>(angle));
        mc::CTXIGL();
      }
      bool backwards = end;
      if (sanplt) {
        std::vector<double> xy(2 * line.size());
        std::memcpy(xy.data(), flat(line), xy.size() * sizeof(double));
        backwards = runs_against(static_cast<int>(line.size()), xy, reading);
        if (end) backwards = !backwards;
      }
      std::string work = ptext;
      work.resize(320, ' ');
      in_mode(mode, [&]() { plot_text(backwards, work, line); });
    }

    if (angle != 0) {
      MAPANG(angle);
      if (std::fabs(angle) > 5e-8) mc::MAPCLP(clipping ? 1 : 0);
    }
    CTXDEL(scratch);
    scratch = 0;
  };

  if (!loop) {
    pass();
  } else {
    mc::CANDRW(0);
    ctx.canvas_loop = 1;
    int passes = 0;
    for (int c = 1; c <= VALCAN(1); ++c) {
      int st = 0;
      mc::CANKUR(c, st);
      if (st != 0 || VALCAN(6) != 1) continue;
      ++passes;
      if (passes > 1) PLTHLD(1);
      pass();
      if (passes > 1) PLTHLD(0);
    }
  }
  ctx.canvas_loop = 0;
  if (loop) {
    int st = 0;
    mc::CANKUR(saved_canvas, st);
    mc::CANDRW(drawing);
  }
  if (scratch != 0) CTXDEL(scratch);
  CTXSYM(saved_symbol);
  CLNSYM(saved_line);
  CTXALN(saved_alignment);
}

}  // namespace

void set_text_along(const TextAlong& routines) { g_along = routines; }

bool runs_against(int n, std::span<const double> points, double reading) {
  n = std::min<int>(n, static_cast<int>(points.size() / 2));
  if (n < 2) return false;
  int against = 0, with = 0;
  for (int i = 1; i < n; ++i) {
    const double dx = points[2 * i] - points[2 * i - 2], dy = points[2 * i + 1] - points[2 * i - 1];
    if (segment_against(dx, dy, reading)) ++against;
    else ++with;
  }
  return against > with;
}

bool arrow_barbs(int n, std::span<const double> points, double length, std::array<double, 4>& barbs) {
  n = std::min<int>(n, static_cast<int>(points.size() / 2));
  if (n < 2) return false;
  const double tx = points[2 * (n - 1)], ty = points[2 * (n - 1) + 1];
  for (int i = n - 2; i >= 0; --i) {
    const double dx = points[2 * i] - tx, dy = points[2 * i + 1] - ty;
    const double d = std::hypot(dx, dy);
    if (d < kTiny) continue;
    const double vx = length * dx / d, vy = length * dy / d;
    barbs = {tx + kBarbCos * vx + kBarbSin * vy, ty - kBarbSin * vx + kBarbCos * vy, tx + kBarbCos * vx - kBarbSin * vy,
             ty + kBarbSin * vx + kBarbCos * vy};
    return true;
  }
  return false;
}

void ANNPLT(const int& mode, const vm::AnnoRecord& rec, const int& length, const int& colour_flag,
            const AnnColour& colour) {
  plot(mode, rec, length, false, 0.0, colour_flag, colour);
}

void SANPLT(const int& mode, const vm::AnnoRecord& rec, const int& length, const float& reading, const int& colour_flag,
            const AnnColour& colour) {
  plot(mode, rec, length, true, reading, colour_flag, colour);
}

}  // namespace vp
