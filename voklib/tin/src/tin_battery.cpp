// The box index: a grid of cursors parked at the cell centres, so that every
// walk starts near its target.
#include <cmath>
#include <new>

#include "tin_records.hpp"
#include "vmbase/msg.hpp"
#include "voklib/tin.hpp"

namespace vok {
namespace {
// The cast cuts toward zero, so this rounds to nearest only for values that are not negative; the
// ratios of positive sizes passed here meet that. 4.24 gives 4 and 2.5 gives 3.
int round_half(double v) { return static_cast<int>(v + 0.5); }
}  // namespace

// The new grid is built in a local record and handed to the TIN only when complete. Returns 0 on
// success or for a TIN without triangles, -2 for a box without area and -3 when memory runs out.
int TIN_CreateBattery(TIN_Object* tin) {
  const double W = tin->box[2] - tin->box[0];
  const double H = tin->box[3] - tin->box[1];
  // Written as negated comparisons so that a NaN size is refused as well.
  if (!(W > 0) || !(H > 0)) {
    if (tin->triangleCount == 0) return 0;
    vm::mesrtnC("TIN_CreateBattery");
    vm::nonftlC("Invalid Tin-Box");
    return -2;
  }
  // The old grid goes first and the default locator takes over, so a failed allocation below
  // leaves no locator that expects a grid.
  TIN_FreeBattery(tin->battery);
  tin->locate = TIN_LocateDefault;
  if (tin->density < 1) tin->density = 9;
  const int D = tin->density;
  int rows, columns;
  // The longer side gets more cells, which keeps them roughly square. With density 9 and a box 200
  // wide and 100 high, columns is round(sqrt(18)) = 4 and rows is round(9 / 4) = 2.
  if (H > W) {
    rows = std::min(D, round_half(std::sqrt(D * H / W)));
    rows = std::max(rows, 1);
    columns = std::max(1, round_half(static_cast<double>(D) / rows));
  } else {
    columns = std::min(D, round_half(std::sqrt(D * W / H)));
    columns = std::max(columns, 1);
    rows = std::max(1, round_half(static_cast<double>(D) / columns));
  }
  std::unique_ptr<TinBattery> b;
  try {
    b = std::make_unique<TinBattery>();
    // Eight cursors beyond the grid cells serve points outside the extent, one for each
    // surrounding direction.
    const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) + 8;
    records::reserve_on_large_pages(b->cursors, n);
    b->cursors.resize(n);
    for (TinCursor& c : b->cursors) c.tin = tin;
  } catch (const std::bad_alloc&) {
    // Without memory for the record or its cursors the TIN keeps its default cursor.
    return -3;
  }
  b->rows = rows;
  b->columns = columns;
  b->extentX = 1.1 * W;
  b->extentY = 1.1 * H;
  // The grid overlaps the box on each side: a box from 0 to 100 gets an extent of 110 starting at
  // -5.5.
  b->originX = tin->box[0] - 0.05 * b->extentX;
  b->originY = tin->box[1] - 0.05 * b->extentY;
  b->scaleX = columns / b->extentX;
  b->scaleY = rows / b->extentY;
  for (int i = 0; i < 8; ++i) b->spare[i] = rows * columns + i;
  tin->battery = std::move(b);
  tin->locate = TIN_LocateInBattery;
  return 0;
}

// Leaves the locate pointer alone, so a caller that frees the grid must also replace
// TIN_LocateInBattery, which dereferences it.
int TIN_FreeBattery(std::unique_ptr<TinBattery>& battery) {
  battery.reset();
  return 0;
}

TinCursor* TIN_BoxOfPoint(TinBattery* b, const double point[2]) {
  const double dx = point[0] - b->originX;
  const double dy = point[1] - b->originY;
  const int xs = dx < 0 ? 0 : (dx > b->extentX ? 2 : 1);
  const int ys = dy < 0 ? 0 : (dy > b->extentY ? 2 : 1);
  if (xs != 1 || ys != 1) {
    // The -1 in the middle is unreachable, since the branch excludes points inside the extent in
    // both directions.
    static constexpr int table[3][3] = {{0, 1, 2}, {3, -1, 4}, {5, 6, 7}};
    return &b->cursors[static_cast<std::size_t>(b->spare[table[xs][ys]])];
  }
  // A point exactly on the upper limit would index one past the last cell, hence the clamp. Cells
  // are stored column by column: with 2 rows, i = 3 and j = 1 give cursor 7.
  const int i = std::min(static_cast<int>(dx * b->scaleX), b->columns - 1);
  const int j = std::min(static_cast<int>(dy * b->scaleY), b->rows - 1);
  return &b->cursors[static_cast<std::size_t>(j + i * b->rows)];
}

TinCursor* TIN_LocateInBattery(TIN_Object* tin, const double point[2]) {
  TinCursor* c = TIN_BoxOfPoint(tin->battery.get(), point);
  TIN_MoveCursor(c, point);
  return c;
}

int TIN_PrimeBattery(TIN_Object* tin) {
  TinBattery* b = tin->battery.get();
  if (b == nullptr) return -1;
  const double centre[2] = {b->originX + b->extentX / 2, b->originY + b->extentY / 2};
  int found = tin->locate(tin, centre)->triangle;
  const double w = b->extentX / b->columns, h = b->extentY / b->rows;
  for (int i = 0; i < b->columns; ++i) {
    for (int j = 0; j < b->rows; ++j) {
      TinCursor& c = b->cursors[static_cast<std::size_t>(i * b->rows + j)];
      c.stale = false;
      c.cellBox[0] = b->originX + i * w;
      c.cellBox[1] = b->originY + j * h;
      c.cellBox[2] = b->originX + (i + 1) * w;
      c.cellBox[3] = b->originY + (j + 1) * h;
    }
  }
  for (int i = 0; i < b->columns; ++i) {
    for (int jj = 0; jj < b->rows; ++jj) {
      // Odd columns run backwards, so consecutive centres are neighbours and each walk starts from
      // the triangle found just before.
      const int j = (i % 2 == 0) ? jj : b->rows - 1 - jj;
      TinCursor& c = b->cursors[static_cast<std::size_t>(i * b->rows + j)];
      c.pending = found;
      const double p[2] = {b->originX + (i + 0.5) * w, b->originY + (j + 0.5) * h};
      found = tin->locate(tin, p)->triangle;
    }
  }
  return 0;
}

// Only marks the cursors; none is moved or reloaded here.
int TIN_InvalidateCursors(TIN_Object* tin) {
  if (tin->battery) {
    for (auto& c : tin->battery->cursors) c.stale = true;
  }
  if (tin->defaultCursor) tin->defaultCursor->stale = true;
  if (tin->workCursor) tin->workCursor->stale = true;
  return 0;
}

int TIN_ForgetTriangles(TIN_Object* tin, const double box[4], int t1, int t2) {
  auto on = [&](const TinCursor& c) { return c.triangle == t1 || c.triangle == t2; };
  if (TinBattery* b = tin->battery.get()) {
    // Only grid cells touched by the box are searched. The spare cursors have no cell of their
    // own, so they are all tested afterwards.
    if (box[2] > b->originX && box[3] > b->originY && box[0] < b->originX + b->extentX &&
        box[1] < b->originY + b->extentY) {
      const double fx0 = box[0] - b->originX, fy0 = box[1] - b->originY;
      const int i0 = fx0 > 0 ? static_cast<int>(fx0 * b->scaleX) : 0;
      const int j0 = fy0 > 0 ? static_cast<int>(fy0 * b->scaleY) : 0;
      const int i1 = box[2] >= b->originX + b->extentX
                         ? b->columns - 1
                         : std::min(b->columns - 1, static_cast<int>((box[2] - b->originX) * b->scaleX));
      const int j1 = box[3] >= b->originY + b->extentY
                         ? b->rows - 1
                         : std::min(b->rows - 1, static_cast<int>((box[3] - b->originY) * b->scaleY));
      for (int i = std::min(i0, b->columns - 1); i <= i1; ++i) {
        for (int j = std::min(j0, b->rows - 1); j <= j1; ++j) {
          TinCursor& c = b->cursors[static_cast<std::size_t>(i * b->rows + j)];
          if (on(c)) c.stale = true;
        }
      }
    }
    for (int s = 0; s < 8; ++s) {
      TinCursor& c = b->cursors[static_cast<std::size_t>(b->spare[s])];
      if (on(c)) c.stale = true;
    }
  }
  if (tin->defaultCursor && on(*tin->defaultCursor)) tin->defaultCursor->stale = true;
  TinCursor* w = tin->workCursor.get();
  if (w && on(*w)) {
    w->stale = true;
    w->e1 = w->e2 = w->e3 = 1.0 / 3;
    // The hooks are set aside while the work cursor finds its triangle again, so that a line
    // insertion in progress does not take this walk for one of its own.
    const TinCursorHooks hooks = TIN_TakeCursorHooks(tin);
    const double p[2] = {w->point[0], w->point[1]};
    TIN_MoveCursor(w, p);
    TIN_SetCursorHooks(tin, hooks.pre, hooks.step, hooks.post);
  }
  return 0;
}

}  // namespace vok
