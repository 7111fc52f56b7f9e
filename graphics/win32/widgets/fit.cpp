#include "widgets/fit.hpp"

#include <type_traits>
#include <cstring>
#include <new>
#include <vector>

#include "xlib/keyedlist.hpp"
#include "xlib/units.hpp"

namespace wsys {
namespace {
constexpr const char* kUnit = "graphics/win32/widgets/fit";
constexpr int kRows = 200;

struct Metrics {
  std::int16_t R = 0, G = 0, H = 0, choice = 0;
};

// The factors are single precision and the results truncated, as the form
// files' layouts were made with them.
Metrics metrics(std::int16_t cw, std::int16_t ch) {
  Metrics m;
  const float h = ch;
  m.R = static_cast<std::int16_t>(h + h * 0.566f);
  m.G = static_cast<std::int16_t>(h * 0.15f);
  m.H = static_cast<std::int16_t>(static_cast<float>(cw) * 0.5f);
  m.choice = static_cast<std::int16_t>(h + h * 0.5f);
  return m;
}

RECT cell(std::int16_t cw, std::int16_t ch, int row, int column, int rows, int columns) {
  const Metrics m = metrics(cw, ch);
  const auto left = static_cast<std::int16_t>(cw * (column - 1));
  const auto top = static_cast<std::int16_t>(m.R * (row - 1) + m.G * row);
  const auto width = static_cast<std::int16_t>(columns * cw);
  const auto height = static_cast<std::int16_t>(m.G * (rows - 1) + m.R * rows);
  return RECT{left, top, left + width, top + height};
}

std::vector<FitEntry*> entries() {
  std::vector<FitEntry*> out;
  if (KeyedListFirst(kFittedControlList) != 1) return out;
  while (void* p = KeyedListCurrent(kFittedControlList)) {
    out.push_back(static_cast<FitEntry*>(p));
    if (KeyedListStep(kFittedControlList, 0) == 2) break;
  }
  return out;
}

RECT rect_of(const FitEntry& e) {
  RECT r{};
  GetWindowRectInParent(e.window, r);
  return r;
}

void shift(HWND window, int dx, int dy) {
  RECT r{};
  if (GetWindowRectInParent(window, r) != 1) return;
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
  CheckedMoveWindow(window, r);
}

void place_right_of(const FitEntry& e, int left) {
  RECT r = rect_of(e);
  const int w = r.right - r.left;
  r.left = left;
  r.right = left + w;
  CheckedMoveWindow(e.window, r);
}

bool leader(const FitEntry& e) { return e.control == e.group; }

// Moves every entry of the group of a leader.
void move_group(const std::vector<FitEntry*>& all, std::int16_t group, int dx, int dy) {
  for (FitEntry* e : all)
    if (e->group == group) shift(e->window, dx, dy);
}

Status check(const std::vector<FitEntry*>& all) {
  for (FitEntry* e : all)
    if (e->marker != kFitEntryMarker) return kFitEntryMarker;
  return 1;
}

Status arrange_groups(const std::vector<FitEntry*>& all) {
  for (std::size_t i = 0; i < all.size(); ++i) {
    FitEntry& lead = *all[i];
    if (lead.marker != kFitEntryMarker) return kFitEntryMarker;
    if (!leader(lead)) continue;
    if (lead.kind == 3) {
      FitEntry* low = nullptr;
      FitEntry* high = nullptr;
      for (FitEntry* e : all) {
        if (e->group != lead.group || e == &lead) continue;
        if (e->kind == 4) low = e;
        if (e->kind == 5) high = e;
      }
      if (low && high) {
        place_right_of(lead, rect_of(*low).right + 1);
        place_right_of(*high, rect_of(lead).right + 1);
      }
    } else if (lead.kind == 6) {
      FitEntry* before = &lead;
      for (std::size_t j = i + 1; j < all.size() && all[j]->group == lead.group; ++j) {
        if (all[j]->marker != kFitEntryMarker) return kFitEntryMarker;
        place_right_of(*all[j], rect_of(*before).right + 1);
        before = all[j];
      }
    }
  }
  return 1;
}

bool is_static(HWND window) {
  char name[32] = {};
  win32::GetClassNameA(window, name, sizeof name);
  return std::strcmp(name, "Static") == 0 || std::strcmp(name, "STATIC") == 0 || std::strcmp(name, "static") == 0;
}

void move_up_from(const std::vector<FitEntry*>& all, int top, int by) {
  for (FitEntry* e : all)
    if (rect_of(*e).top >= top) shift(e->window, 0, -by);
}

Status compact_rows(const std::vector<FitEntry*>& all, std::int16_t cw, std::int16_t ch) {
  const Metrics m = metrics(cw, ch);
  if (cw == 0 || m.R == 0) {
    AssertFailed(kUnit, __LINE__);
    return 0;
  }
  int used[kRows] = {};
  HWND text[kRows] = {};
  int last = 0;
  for (FitEntry* e : all) {
    const RECT r = rect_of(*e);
    const int c = r.left / cw + 1;
    const int row = (r.top + m.R) / (m.R + m.G);
    const int w = (r.right - r.left) / cw;
    const int step = m.R + m.G - 1;
    const int n = step > 0 ? (r.bottom - r.top) / step : 0;
    if (row < 0 || row + n >= kRows || c + w > kRows) {
      AssertFailed(kUnit, __LINE__);
      return 0;
    }
    for (int k = row; k <= row + n; ++k) ++used[k];
    if (is_static(e->window)) text[row] = e->window;
    if (row + n > last) last = row + n;
  }
  // close the runs of empty rows; each leaves 7 pixels
  int run = 0;
  for (int u = last; u >= 0; --u) {
    if (u >= 1 && used[u] == 0) {
      ++run;
      continue;
    }
    if (run > 0) move_up_from(all, (m.R + m.G) * (u + 1), m.G * (run - 1) + m.R * run - 7 * run);
    run = 0;
  }
  // lines of text one under the other are drawn together
  const auto closer = static_cast<int>(static_cast<float>(m.R) / 2.5f);
  for (int i = last; i >= 2; --i) {
    if (used[i] == 1 && used[i - 1] == 1 && text[i] && text[i - 1]) {
      RECT above{};
      GetWindowRectInParent(text[i - 1], above);
      move_up_from(all, above.bottom, closer);
    }
  }
  return 1;
}

void resolve_overlaps(const std::vector<FitEntry*>& all, std::int16_t cw, std::int16_t ch) {
  const Metrics m = metrics(cw, ch);
  for (FitEntry* a : all) {
    for (FitEntry* b : all) {
      if (a == b) continue;
      RECT ra = rect_of(*a);
      RECT rb = rect_of(*b);
      RECT in{};
      if (!IntersectRectangles(ra, rb, in)) continue;
      int dx = in.right - in.left;
      if (rb.left < ra.left) dx += ra.left - rb.left;
      int dy = in.bottom - in.top;
      if (ra.bottom > rb.bottom) dy += ra.bottom - rb.bottom;
      if (rb.left == ra.left) {
        if (b->kind == 1) {
          const int raise = (m.R - ch) / 2;
          shift(b->window, 0, -raise);
          dy += raise;
          rb = rect_of(*b);
        }
        for (FitEntry* e : all)
          if (e != a && leader(*e) && rect_of(*e).top >= rb.top) move_group(all, e->group, 0, dy + m.G);
      } else if (leader(*b)) {
        if (rb.left >= ra.left) {
          for (FitEntry* e : all)
            if (e != a && leader(*e) && rect_of(*e).left >= rb.left) move_group(all, e->group, dx + m.H, 0);
        } else {
          for (FitEntry* e : all)
            if (e != b && leader(*e) && rect_of(*e).left >= ra.left) move_group(all, e->group, dx + m.H, 0);
        }
      } else {
        int right = 0;
        for (FitEntry* e : all)
          if (e->group == b->group && rect_of(*e).right > right) right = rect_of(*e).right;
        for (FitEntry* e : all)
          if (e != b && leader(*e) && rect_of(*e).left >= ra.left) move_group(all, e->group, right - ra.left + m.H, 0);
      }
    }
  }
}
}  // namespace

Status FitMetrics(std::int16_t cw, std::int16_t ch, std::int16_t& row, std::int16_t& gap, std::int16_t& half) {
  if (cw == 0 || ch == 0) {
    AssertFailed(kUnit, __LINE__);
    row = gap = half = 0;
    return 0;
  }
  const Metrics m = metrics(cw, ch);
  row = m.R, gap = m.G, half = m.H;
  return 1;
}

Status FitCellRect(std::int16_t cw, std::int16_t ch, std::int16_t row, std::int16_t column, std::int16_t rows,
                   std::int16_t columns, RECT& rect) {
  if (cw == 0 || ch == 0) {
    AssertFailed(kUnit, __LINE__);
    return 0;
  }
  rect = cell(cw, ch, row, column, rows, columns);
  return 1;
}

Status FitCellOrigin(std::int16_t cw, std::int16_t ch, std::int16_t row, std::int16_t column, std::int16_t& left,
                     std::int16_t& top) {
  RECT r{};
  if (const Status st = FitCellRect(cw, ch, row, column, 1, 1, r); st != 1) return st;
  left = static_cast<std::int16_t>(r.left);
  top = static_cast<std::int16_t>(r.top);
  return 1;
}

Status FitWindowToCells(std::int16_t cw, std::int16_t ch, HWND window, std::int16_t& row, std::int16_t& column,
                        std::int16_t& width, std::int16_t& height) {
  const Metrics m = metrics(cw, ch);
  if (cw == 0 || m.R + m.G == 0) {
    AssertFailed(kUnit, __LINE__);
    return 0;
  }
  RECT r{};
  if (const Status st = GetWindowRectInParent(window, r); st != 1) return st;
  row = static_cast<std::int16_t>((r.top + m.R) / (m.R + m.G));
  column = static_cast<std::int16_t>(r.left / cw + 1);
  width = static_cast<std::int16_t>((r.right - r.left) / cw);
  height = static_cast<std::int16_t>((r.bottom + m.R) / (m.R + m.G) - row + 1);
  return 1;
}

Status FitWindowToCells(std::int16_t cw, std::int16_t ch, HWND window, int list, std::int16_t& row,
                        std::int16_t& column, std::int16_t& width, std::int16_t& lines) {
  std::int16_t height = 0;
  if (const Status st = FitWindowToCells(cw, ch, window, row, column, width, height); st != 1) return st;
  const Metrics m = metrics(cw, ch);
  lines = static_cast<std::int16_t>(list ? (height * m.R + 17) / ch : (height * m.R) / ch);
  return 1;
}

Status MeasureControlText(HWND control, const char* text, std::int16_t& width, std::int16_t& height) {
  HDC dc = nullptr;
  if (const Status st = CheckedGetDC(control, dc); st != 1) return st;
  auto font = reinterpret_cast<HGDIOBJ>(win32::SendMessage(control, win32::WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? win32::SelectObject(dc, font) : nullptr;
  win32::SIZE size{};
  const int n = text ? static_cast<int>(std::strlen(text)) : 0;
  Status status = 1;
  if (!win32::GetTextExtentPoint32(dc, text ? text : "", n, &size)) {
    ReportWin32Error(kUnit, __LINE__ - 1, "GetTextExtentPoint32", static_cast<int>(win32::GetLastError()));
    status = 0;
  }
  if (old) win32::SelectObject(dc, old);
  CheckedReleaseDC(control, dc);
  width = static_cast<std::int16_t>(size.cx);
  height = static_cast<std::int16_t>(size.cy);
  return status;
}

Status FitTextControl(std::int16_t row, std::int16_t column, std::int16_t width, const char* text, HWND control,
                      std::int16_t cw, std::int16_t ch) {
  const Metrics m = metrics(cw, ch);
  RECT r = cell(cw, ch, row, column, 1, width);
  r.top += (m.R - ch) / 2;
  r.bottom -= (m.R - ch) / 2;
  std::int16_t tw = 0, th = 0;
  if (const Status st = MeasureControlText(control, text, tw, th); st != 1) return st;
  if (tw > r.right - r.left) r.right = r.left + tw;
  if (th > r.bottom - r.top) r.bottom = r.top + th;
  return CheckedMoveWindow(control, r);
}

Status FitInputControl(std::int16_t row, std::int16_t column, std::int16_t width, HWND control, std::int16_t cw,
                       std::int16_t ch) {
  RECT r = cell(cw, ch, row, column, 1, width);
  r.right += cw;
  return CheckedMoveWindow(control, r);
}

Status FitButtonControl(std::int16_t row, std::int16_t column, std::int16_t width, const char* text, HWND control,
                        std::int16_t cw, std::int16_t ch) {
  RECT r = cell(cw, ch, row, column, 1, width);
  std::int16_t tw = 0, th = 0;
  if (const Status st = MeasureControlText(control, text, tw, th); st != 1) return st;
  r.right = r.left + tw + 2 * cw;
  if (th > r.bottom - r.top) r.bottom = r.top + th;
  return CheckedMoveWindow(control, r);
}

Status FitChoiceControl(std::int16_t row, std::int16_t column, std::int16_t width, const char* text, HWND control,
                        std::int16_t cw, std::int16_t ch) {
  const Metrics m = metrics(cw, ch);
  RECT r = cell(cw, ch, row, column, 1, width);
  r.top += (m.R - m.choice) / 2;
  r.bottom -= (m.R - m.choice) / 2;
  std::int16_t tw = 0, th = 0;
  if (const Status st = MeasureControlText(control, text, tw, th); st != 1) return st;
  r.right = r.left + tw + 21;  // the 14-pixel box and half of it again
  if (th > r.bottom - r.top) r.bottom = r.top + th;
  return CheckedMoveWindow(control, r);
}

Status FitCheckBox(std::int16_t row, std::int16_t column, HWND control, std::int16_t cw, std::int16_t ch) {
  const Metrics m = metrics(cw, ch);
  RECT r = cell(cw, ch, row, column, 1, 1);
  r.top += (m.R - 14) / 2;
  r.right = r.left + 14;
  r.bottom = r.top + 14;
  return CheckedMoveWindow(control, r);
}

Status FitSliderBar(std::int16_t row, std::int16_t column, std::int16_t width, HWND control, std::int16_t cw,
                    std::int16_t ch) {
  const Metrics m = metrics(cw, ch);
  RECT r = cell(cw, ch, row, column, 1, width);
  r.top += (m.R - 17) / 2;
  r.bottom = r.top + 17;
  return CheckedMoveWindow(control, r);
}

Status FitListControl(std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t lines, HWND control,
                      std::int16_t cw, std::int16_t ch) {
  RECT r = cell(cw, ch, row, column, 1, width);
  r.bottom = r.top + lines * ch + 17;
  return CheckedMoveWindow(control, r);
}

Status FitBlockControl(std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t rows, HWND control,
                       std::int16_t cw, std::int16_t ch) {
  return CheckedMoveWindow(control, cell(cw, ch, row, column, rows, width));
}

Status FitRowControl(std::int16_t row, std::int16_t column, std::int16_t width, HWND control, std::int16_t cw,
                     std::int16_t ch) {
  return CheckedMoveWindow(control, cell(cw, ch, row, column, 1, width));
}

Status FitRegister(HWND window, std::int32_t kind, std::int16_t control, std::int16_t group) {
  if (KeyedListFirst(kFittedControlList) != 1) {
    if (const Status st = KeyedList(kFittedControlList); st != 1) return st;
  }
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(FitEntry)) != 1) return 999;
  static_assert(std::is_trivially_destructible_v<FitEntry>, "a record in a memory block is never destroyed");
  auto* e = new (block) FitEntry();
  e->window = window;
  e->kind = kind;
  e->control = control;
  e->group = group;
  if (const Status st = KeyedListAdd(kFittedControlList, 1, e); st != 1) {
    MemFree(e);
    return st;
  }
  return 1;
}

void FitClear() {
  while (KeyedListFirst(kFittedControlList) == 1) {
    void* p = KeyedListCurrent(kFittedControlList);
    if (!p || KeyedListDeleteCurrent(kFittedControlList) != 1) break;
    static_cast<FitEntry*>(p)->marker = 0;
    MemFree(p);
  }
}

Status FitFormArrange(std::int16_t cw, std::int16_t ch) {
  const std::vector<FitEntry*> all = entries();
  Status st = check(all);
  if (st == 1) st = arrange_groups(all);
  if (st == 1) resolve_overlaps(all, cw, ch);
  FitClear();
  return st;
}

Status FitFormLayout(std::int16_t cw, std::int16_t ch, int compact, RECT& bounds) {
  const std::vector<FitEntry*> all = entries();
  Status st = check(all);
  if (st == 1) st = arrange_groups(all);
  if (st == 1 && compact == 1) st = compact_rows(all, cw, ch);
  if (st == 1) {
    resolve_overlaps(all, cw, ch);
    const Metrics m = metrics(cw, ch);
    RECT b{2000, 2000, 0, 0};
    for (FitEntry* e : all) {
      const RECT r = rect_of(*e);
      if (r.left < b.left) b.left = r.left;
      if (r.top < b.top) b.top = r.top;
      if (r.right > b.right) b.right = r.right;
      if (r.bottom > b.bottom) b.bottom = r.bottom;
    }
    b.right += m.H;
    b.bottom += m.G;
    bounds = b;
  }
  FitClear();
  return st;
}

}  // namespace wsys
