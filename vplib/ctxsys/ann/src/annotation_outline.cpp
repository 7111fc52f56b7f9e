/*
 * Computes the closed outline that an annotation's text covers, for use when annotation is
 * selected by area. The record is checked and copied, then a scratch text symbol takes its size,
 * gap and alignment so that each piece can be measured. A piece with two points gets a straight
 * baseline; a longer one follows its line, which is placed, smoothed, cut or extended to the text
 * and shifted. Each baseline is then widened into a band, and the bands are chained into one point
 * list. The current text symbol is shared state, so the steps after the set-up must run through to
 * the restoring calls at the end.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "driver/driver.hpp"
#include "mapcomp/mapcomp.hpp"
#include "vmfeat/annotation_lines.hpp"
#include "vmfeat/offset.hpp"
#include "vplib/ctxann/annotation.hpp"
#include "vplib/ctxann/line_steps.hpp"
#include "vplib/ctxbox/text_box.hpp"
#include "vplib/ctxsys/ctxsys.hpp"
#include "selsys/box_selection.hpp"
#include "vplib/kernel.hpp"

namespace vp {

namespace {

constexpr double kRadian = 57.29578;
constexpr int kMaxLine = 1000;
constexpr int kSmoothLimit = 500;

using ann_lines::along;
using ann_lines::flat;
using ann_lines::length_of;
using ann_lines::Line;
using ann_lines::offset;
using ann_lines::Pt;
using ann_lines::trimmed;
using ann_lines::words_of;

}  // namespace

// Reports the first count that fails; MESSAGE is left alone on success. The piece loop runs only
// once nskip is known to fit the skip array. Signs are ignored there, since a negative start marks
// an undrawn piece: with 4 points, -4 passes and 5 fails.
bool annotation_record_ok(const vm::AnnoRecord& rec, std::string& message) {
  if (rec.npts < 0 || rec.npts > vm::kAnnoMaxPoints) message = "Annotation has too many points";
  else if (rec.nskip < 0 || rec.nskip > vm::kAnnoMaxSkips) message = "Annotation has too many pieces";
  else if (rec.nchar < 0 || rec.nchar > vm::kAnnoMaxChars) message = "Annotation text is too long";
  else if (std::abs(rec.narrow) > vm::kAnnoMaxArrows) message = "Annotation has too many leader points";
  else {
    for (int i = 0; i < rec.nskip; ++i)
      if (std::abs(rec.skip[i]) > std::max(rec.npts, 1)) {
        message = "Annotation piece starts beyond its points";
        return false;
      }
    return true;
  }
  return false;
}

void ANNCPL(const vm::AnnoRecord& record, const double& margin, const int& piece, int& count, std::span<double> points,
            std::span<double, 4> box) {
  // Cleared before the checks so that the early returns report an empty outline.
  count = 0;
  std::fill(box.begin(), box.end(), 0.0);
  std::string why;
  if (!annotation_record_ok(record, why)) return;
  auto copy = std::make_unique<vm::AnnoRecord>();
  // Copies just the words the record uses, so a record stored without room for unused points is
  // not read past its end: 4 points are 152 words, 608 bytes. The point count must have been
  // checked first, as it sets the size.
  std::memcpy(copy.get(), &record, static_cast<std::size_t>(annotation_words(record.npts)) * 4);
  const vm::AnnoRecord& rec = *copy;
  const int n = rec.npts;
  if (n == 0) return;

  // Heights are multiplied by s for the text symbol and divided by it to return to map units, so a
  // zero scale becomes 1 to keep the divisions defined.
  double s = prj::VALMAP(1);
  if (s == 0) s = 1.0;
  const int saved_symbol = static_cast<int>(VALCTX(5));
  const int saved_alignment = static_cast<int>(VALCTX(30));
  int scratch = 0, st = 0;
  // Size, gap and alignment are set on this scratch symbol, a copy of the record's symbol or of
  // symbol 1 if that does not exist.
  CTXSCR(scratch, st);
  int exists = 0;
  CTXEXI(rec.symbol, exists);
  const int sym = exists != 0 ? rec.symbol : 1;
  if (scratch != 0) CTXCPY(sym, scratch, st);
  CTXSYM(scratch);

  // H is the text height in map units; a record without one takes the symbol's height, or failing
  // that a default, converted from page units.
  double H = rec.height;
  if (H == 0) {
    H = VALCTX(4);
    if (H == 0) H = VALCTX(16) * VALOF(38);
    H /= s;
  }
  const double w = VALCTX(6), h = VALCTX(4);
  // Keeps the symbol's width-to-height ratio: a symbol 1 wide and 2 high, with H 0.2 and scale 1,
  // gives a width of 0.1.
  CTXSIZ({static_cast<float>(w > 0 && h > 0 ? H * s * w / h : 0.0), static_cast<float>(rec.height * s)});
  // Hc serves the shifts across the line; the band's thickness uses the full H.
  const double Hc = VALCTX(8) > 40 ? 0.66 * H : H;
  if (rec.gap > 0 && std::abs(rec.gap - VALCTX(11)) > 0.00001) {
    CTXSPA(0);
    CTXGAP(rec.gap, -100.0f);
  }
  CTXALN(rec.word);

  std::string text(vm::kAnnoMaxChars, ' ');
  if (rec.nchar > 0) std::memcpy(text.data(), rec.text, static_cast<std::size_t>(rec.nchar));
  const int p0 = rec.nskip;
  const ann_lines::Pieces parts = ann_lines::pieces_of(rec, text);
  const auto& first = parts.first;
  const int pieces = parts.count;
  const auto& words = parts.words;
  int from = 1, to = pieces;
  bool any = true;
  if (piece >= 1) {
    // An absent or undrawn piece skips the loop but still reaches the restoring calls.
    if (piece > pieces || first[static_cast<std::size_t>(piece - 1)] < 0) any = false;
    from = to = piece;
  }

  const std::size_t room = points.size() / 2;
  std::size_t out = 0;
  // Points beyond the caller's room are dropped, so COUNT and the box describe just what was
  // stored.
  auto emit = [&](Pt p) {
    if (out >= room) return;
    points[2 * out] = p.x;
    points[2 * out + 1] = p.y;
    ++out;
  };
  std::vector<Pt> starts;
  const double O0 = rec.offy, Q0 = rec.offx;

  for (int i = from; any && i <= to; ++i) {
    const int f = first[static_cast<std::size_t>(i - 1)];
    if (f < 0) continue;
    const std::string_view ptext =
        p0 >= 1 ? std::string_view(text).substr(static_cast<std::size_t>(words[static_cast<std::size_t>(i - 1)].first),
                                                static_cast<std::size_t>(words[static_cast<std::size_t>(i - 1)].second -
                                                                         words[static_cast<std::size_t>(i - 1)].first))
                : trimmed(text);
    // A piece ends one point before the next one starts, even when that next piece is undrawn.
    // With 4 points and starts 1 and 3, the pieces have points 1-2 and 3-4.
    const int last = i == pieces ? n : std::abs(first[static_cast<std::size_t>(i)]) - 1;
    if (f < 1 || last > n || last - f + 1 < 2) continue;
    CTXANG(0.0f);
    mc::CTXIGL();
    std::array<double, 4> ext{};
    CTXENT(static_cast<int>(ptext.size()), ptext, ext);
    const double x1 = ext[0], y1 = ext[1], x2 = ext[2], y2 = ext[3];
    const double width = x2 - x1;
    const int code = rec.ppw[i - 1];
    // Point f is a reference that orients the piece; the line or anchor starts at the point after
    // it.
    const Pt ref{rec.pts[2 * (f - 1)], rec.pts[2 * (f - 1) + 1]};
    Line E;
    bool end = false;
    // Codes 1 to 9 form a grid: code % 3 picks start (1), centre (2) or end (0), and (code - 1) /
    // 3 the row. Code 1 at anchor (2, 3) with offsets 0.5 along and 0.25 across and margin 0.05
    // starts at (2.45, 3.2).
    if (last - f + 1 == 2) {
      int hh = 1, vv = 0;
      if (code >= 10 && code <= 12) vv = code - 10;
      else if (code >= 1 && code <= 9) {
        hh = code % 3;
        vv = (code - 1) / 3;
      }
      const double dx = hh == 1 ? -O0 : hh == 2 ? width / 2 : width + O0;
      const double dy = vv == 0 ? -Q0 : vv == 1 ? (y2 - y1) / 2 : y2 - y1 + Q0;
      const Pt a{rec.pts[2 * f], rec.pts[2 * f + 1]};
      const Pt e1{a.x - dx - margin, a.y - dy - margin};
      E = {e1, {e1.x + width + 2 * margin, e1.y + 2 * margin}};
    } else {
      const int p = std::abs(code);
      // A negative code places the text as its positive twin does, but without the offsets.
      const double O = code < 0 ? 0.0 : O0, Q = code < 0 ? 0.0 : Q0;
      double D = Q, off = O;
      int place = 0;  // -1 start, 0 centre, 1 end
      if (p >= 1 && p <= 9) {
        const int hh = p % 3, vv = (p - 1) / 3;
        place = hh == 1 ? -1 : hh == 2 ? 0 : 1;
        // Shifts the baseline across the line by row: code 5 with Hc 0.2 gives -0.1, half the text
        // on each side.
        D = vv == 0 ? Q : vv == 1 ? -Hc / 2 : -(Q + Hc);
      } else if (p >= 10 && p <= 12) {
        place = -1;
        off = 0;
        D = p == 10 ? Q : p == 11 ? -Hc / 2 : -(Q + Hc);
      } else {
        place = -1;
      }
      D -= margin;
      const int given = std::min(last - f, kMaxLine);
      Line F(static_cast<std::size_t>(given));
      int m = 0, pst = 0;
      const double* lp = rec.pts + 2 * f;
      if (p > 9 && H > 0)
        vm::ANNPLA(lp, given, ref.x, ref.y, ptext, static_cast<int>(ptext.size()), reinterpret_cast<double*>(F.data()),
                   m, pst);
      else vm::ANNFLP(ref.x, ref.y, lp, given, reinterpret_cast<double*>(F.data()), m);
      F.resize(static_cast<std::size_t>(std::clamp(m, 0, given)));
      // placed_line reads the second point, so a shorter line cannot go on.
      if (F.size() < 2) continue;
      if (place != -1 && place != 0) {
        end = true;
        // End placement lays the line backwards, which swaps its sides; the shift changes sign
        // here and the band's offset does so below.
        D = -D;
      }
      E = ann_lines::placed_line(F, place, off, width, O0 != 0, O);
      // Smooth, cut to the text, shift, lengthen and widen by the margin.
      const double step = VALOF(38) / s / 2;
      Line sm(kSmoothLimit);
      int ms = 0, sst = 0;
      vm::SPLINE(static_cast<int>(E.size()), flat(E), step, kSmoothLimit, ms, reinterpret_cast<double*>(sm.data()),
                 sst);
      // A failed smoothing, for instance for lack of room, leaves the unsmoothed line in use.
      if (sst == 0 && ms > static_cast<int>(E.size())) {
        sm.resize(static_cast<std::size_t>(ms));
        E = std::move(sm);
      }
      if (x2 > 0) {
        Pt q{};
        const int k = along(E, x2, q);
        // k is 0 when the text is longer than the line; the line is then extended further down.
        if (k > 0) {
          E.resize(static_cast<std::size_t>(k));
          E.push_back(q);
        }
      }
      if (std::abs(D) > 0.01) E = offset(E, D);
      // Measured after the shift, because offsetting a bent line changes its length.
      const double L = length_of(E);
      if (x2 > L) {
        if (L >= 1e-8) {
          Pt& b = E[E.size() - 1];
          const Pt& a = E[E.size() - 2];
          const double seg = std::hypot(b.x - a.x, b.y - a.y), more = x2 - L;
          if (std::abs(more) > 1e-8 && seg > 1e-8) {
            b.x += (b.x - a.x) / seg * more;
            b.y += (b.y - a.y) / seg * more;
          }
        } else {
          // A line with no length has no direction, so the text is laid horizontally from its
          // point.
          E = {E[0], {E[0].x + x2, E[0].y}};
        }
      }
      if (E.size() >= 2) {
        Pt& a = E[0];
        const Pt& b = E[1];
        const double seg = std::hypot(b.x - a.x, b.y - a.y);
        if (seg >= 1e-8) {
          a.x -= (b.x - a.x) / seg * margin;
          a.y -= (b.y - a.y) / seg * margin;
        } else {
          a.x -= margin;
        }
        Pt& z = E[E.size() - 1];
        const Pt& y = E[E.size() - 2];
        const double seg2 = std::hypot(z.x - y.x, z.y - y.y);
        if (seg2 >= 1e-8) {
          z.x += (z.x - y.x) / seg2 * margin;
          z.y += (z.y - y.y) / seg2 * margin;
        } else {
          z.x += margin;
        }
      }
    }
    // The far side lies the height plus a margin on each side away: H 0.2 and margin 0.1 give 0.4.
    const Line T = offset(E, (2 * margin + H) * (end ? -1 : 1));
    emit(E[0]);
    for (const Pt& t : T) emit(t);
    for (auto it = E.rbegin(); it != E.rend(); ++it) emit(*it);
    starts.push_back(E[0]);
  }
  // Retraces the earlier starts in reverse so that the chained bands close on the first one: three
  // pieces add the second start, then the first.
  for (int j = static_cast<int>(starts.size()) - 2; j >= 0; --j) emit(starts[static_cast<std::size_t>(j)]);
  count = static_cast<int>(out);
  if (count > 0) {
    box[0] = box[2] = points[0];
    box[1] = box[3] = points[1];
    for (std::size_t j = 1; j < out; ++j) {
      box[0] = std::min(box[0], points[2 * j]);
      box[1] = std::min(box[1], points[2 * j + 1]);
      box[2] = std::max(box[2], points[2 * j]);
      box[3] = std::max(box[3], points[2 * j + 1]);
    }
  }
  CTXDEL(scratch);
  CTXSYM(saved_symbol);
  CTXALN(saved_alignment);
}

void install_annotation_outline() { sel::set_annotation_outline(&ANNCPL); }

}  // namespace vp
