/*
 * Collects the drawing commands of one feature at a time in a single shared state, packs them into
 * one word array and hands the result to the display list of the current cover. cap_init must run
 * first, then cap_clist_init and cap_cov_start (or cap_cov_reopen for a cover already listed)
 * choose where features go. Between cap_feat_start and cap_feat_end the Capture calls append
 * commands and widen the bounding box. Window system work goes through the host's hooks, which are
 * tested before each call because they may be empty. A failed display list creation or feature
 * insertion releases the whole capture list, not just the item at hand.
 */
#include "vplib/displaylist/capture.hpp"

#include <algorithm>
#include <cmath>

#include "vmbase/datenum.hpp"

namespace vp {
namespace {

CaptureState state;
CaptureHost host;

constexpr std::size_t kNameWidth = 128, kClassWidth = 130;

std::string cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

// Starts the box inside out, so the first point passed to widen sets both its minimum and its
// maximum.
void reset_box() { state.box = {9999999, 9999999, -9999999, -9999999}; }

// The count restarts at 1, not 0, to reserve the 0 word that ends a command area. The box is left
// alone; cap_feat_start resets it.
void close_feature() {
  state.feature.reset();
  state.pending.clear();
  state.cursor = false;
  state.counted = 1;
}

void widen(std::int32_t x, std::int32_t y) {
  state.box[0] = std::min(state.box[0], x), state.box[1] = std::min(state.box[1], y);
  state.box[2] = std::max(state.box[2], x), state.box[3] = std::max(state.box[3], y);
}

void segment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // The subtraction is done in double because the difference of two 32-bit coordinates can
  // overflow an int. The added 0.5 rounds to the nearest pixel: steps of 3 and 4 give 5.5, stored
  // as 5.
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double length = std::sqrt(dx * dx + dy * dy) + 0.5;
  // Converting a double beyond the int range is undefined, so such lengths are stored as the
  // largest int.
  if (length < 2147483647.0)
    state.feature->maxSegment = std::max(state.feature->maxSegment, static_cast<std::int32_t>(length));
  else state.feature->maxSegment = 2147483647;
}

// Searches only the first list entry whose two kinds both equal the given kind. If the cover is
// not under that entry the answer is null, even when a later entry of the same kind holds it;
// each_match does go on to later entries.
CoverEntry* find_cover(std::string_view coverage, int kind, std::string_view subclass) {
  for (auto& e : state.list)
    if (e->kind == kind && e->kind2 == kind) {
      for (auto& c : e->covers)
        if (c->coverage == coverage && c->subclass == subclass) return c.get();
      return nullptr;
    }
  return nullptr;
}

// Every cover list entry of that kind with its first matching cover entry.
template <typename F>
void each_match(std::string_view coverage, int kind, std::string_view subclass, F&& f) {
  for (auto& e : state.list)
    if (e->kind == kind && e->kind2 == kind)
      for (auto& c : e->covers)
        if (c->coverage == coverage && c->subclass == subclass) {
          f(*e, *c);
          break;
        }
}

// Any feature still open is discarded before capture mode goes on, so none carries over into the
// newly chosen cover.
void enter_capture() {
  close_feature();
  if (host.set_capture_mode) host.set_capture_mode(1);
  if (host.environment) host.environment(true);
}

int canvas_count() { return host.canvas_count ? host.canvas_count() : 20; }

bool open_feature() { return state.cursor && state.feature; }

}  // namespace

CaptureHost& capture_host() { return host; }
const CaptureState& capture_state() { return state; }
CaptureState& capture_state_mutable() { return state; }

std::string_view feature_kind_word(int kind) {
  switch (kind) {
    case 1: return "POINT";
    case 2: return "ARC";
    case 3: return "POLY";
    case 4: return "NODE";
    case 6: return "ANNO";
    case 11: return "REGION";
    default: return "";
  }
}

void cap_init(int scale, const std::array<double, 4>& extent) {
  if (!state.list.empty()) cap_clist_free();
  state.extent = extent;
  if (host.set_origin) host.set_origin(extent);
  if (host.select_window) host.select_window();
  state.scale = scale;
  int width = 1000, height = 1000;
  if (host.window_size) host.window_size(width, height);
  state.width = scale * width;
  state.height = scale * height;
  const double dx = extent[2] - extent[0], dy = extent[3] - extent[1];
  const double w = state.width, h = state.height;
  // Takes the smaller of the two pixel-per-unit ratios, so the whole extent fits the raster. For
  // an extent 200 wide and 100 high on 1000 by 1000 pixels, 1 is less than 2, so the factor is
  // 1000 / 200 = 5 and the height fills 500 pixels. An extent without height gives 0.
  state.factor = (h > 0 && dy != 0 && w / h < dx / dy) ? w / dx : (dy != 0 ? h / dy : 0.0);
  if (host.set_extent) host.set_extent(state.width, state.height);
  if (host.set_scale) host.set_scale(state.factor);
  state.list.clear();
  if (host.set_covers) host.set_covers();
  state.coverCount = 0;
  state.current = nullptr;
  state.currentCover = nullptr;
  state.previousValid = false;
  state.started = true;
  close_feature();
}

void cap_clist_init(std::string_view layer, int kind, int kind2, std::string_view class_name, int& number,
                    int& status) {
  // Without a started capture (after a release) there is no list to append
  // to: refused.
  if (!state.started) {
    status = -1;
    return;
  }
  auto e = std::make_unique<CoverListEntry>();
  e->layer = cut(layer, kNameWidth);
  e->className = cut(class_name, kClassWidth);
  e->kind = kind;
  e->kind2 = kind2;
  e->on = 1;
  e->number = ++state.coverCount;
  // The raw pointer stays good after the move below and when the vector grows, since only the
  // owning pointers move, not the entry.
  state.current = e.get();
  state.list.push_back(std::move(e));
  state.previousValid = true;
  // No cover is chosen yet, so cap_feat_end answers -1 until cap_cov_start or cap_cov_reopen sets
  // one.
  state.currentCover = nullptr;
  close_feature();
  number = state.current->number;
  status = 0;
}

// Takes back only the entry added by the latest cap_clist_init, and its number is used again by
// the next one. Clearing previousValid keeps a second call from removing an older entry.
void cap_clist_drop() {
  if (!state.list.empty() && state.previousValid) {
    state.list.pop_back();
    --state.coverCount;
  }
  state.previousValid = false;
  state.current = nullptr;
  state.currentCover = nullptr;
  close_feature();
}

// Also ends the started state, so cap_clist_init refuses new entries until cap_init runs again.
void cap_clist_free() {
  state.list.clear();
  state.current = nullptr;
  state.currentCover = nullptr;
  state.previousValid = false;
  state.started = false;
  close_feature();
}

void cap_cov_start(std::string_view coverage, std::string_view subclass, int& status) {
  const int n = canvas_count();
  if (!state.current) {
    status = -1;
    return;
  }
  auto c = std::make_unique<CoverEntry>();
  c->coverage = cut(coverage, kNameWidth);
  c->subclass = cut(subclass, kClassWidth);
  c->list = CreateDisplayList({0, 0, state.height, state.width}, n);
  if (!c->list) {
    cap_clist_free();
    cap_error("Error in CreateDisplayList");
    status = -1;
    return;
  }
  state.currentCover = c.get();
  state.current->covers.push_back(std::move(c));
  enter_capture();
  status = 0;
}

void cap_cov_reopen(std::string_view coverage, int kind, std::string_view subclass, int& status) {
  CoverEntry* c = find_cover(coverage, kind, subclass);
  if (!c) {
    status = 1;
    return;
  }
  state.currentCover = c;
  enter_capture();
  status = 0;
}

// Leaves capture mode but keeps the current cover and its list.
void cap_cov_env() {
  if (state.list.empty() || !state.currentCover) return;
  if (host.set_capture_mode) host.set_capture_mode(0);
  if (host.environment) host.environment(false);
  close_feature();
}

void cap_cov_exists(std::string_view coverage, int kind, std::string_view subclass, int& status) {
  status = find_cover(coverage, kind, subclass) ? 0 : 1;
}

void cap_feat_start(int recno, int scale_flag, int& status) {
  close_feature();
  state.feature = std::make_unique<FeatureEntry>();
  state.feature->recno = recno;
  state.feature->scaleFlag = scale_flag;
  state.pending.clear();
  state.cursor = true;
  state.counted = 1;
  reset_box();
  if (host.set_capture_feature) host.set_capture_feature(1);
  status = 0;
}

// Appends an empty slot that the calling command function then fills. A slot left empty is skipped
// by cap_feat_end.
int CaptureAddCommand() {
  if (!state.cursor) return 0;
  state.pending.emplace_back();
  return 1;
}

int CaptureSimpleCommand(int op, int value) {
  if (!open_feature() || !CaptureAddCommand()) return 0;
  state.pending.back() = {false, {op, value}};
  state.counted += 2;
  return 1;
}

int CaptureTwoPointCommand(int op, int x1, int y1, int x2, int y2) {
  if (!open_feature() || !CaptureAddCommand()) return 0;
  state.pending.back() = {false, {op, x1, y1, x2, y2}};
  segment(x1, y1, x2, y2);
  widen(x1, y1);
  widen(x2, y2);
  state.counted += 5;
  return 1;
}

int CaptureMultiPointCommand(int op, int n, std::span<const std::int32_t> points) {
  // The negative test comes before the conversion to an unsigned size, and the slot is added last,
  // so a refused call leaves no slot behind.
  if (!open_feature() || n < 0 || points.size() < 2 * static_cast<std::size_t>(n) || !CaptureAddCommand()) return 0;
  CaptureState::Command& c = state.pending.back();
  c.empty = false;
  c.words.reserve(2 + 2 * static_cast<std::size_t>(n));
  c.words = {op, n};
  c.words.insert(c.words.end(), points.begin(), points.begin() + 2 * n);
  for (int k = 0; k < n; ++k) {
    widen(points[2 * k], points[2 * k + 1]);
    // Measures the n - 1 stretches between neighbouring points; the closing edge of a polygon is
    // not measured.
    if (k > 0) segment(points[2 * k - 2], points[2 * k - 1], points[2 * k], points[2 * k + 1]);
  }
  state.counted += 4 * n + 1;
  return 1;
}

void cap_feat_end(int& status) {
  if (state.list.empty() || !state.currentCover || !state.feature) {
    status = -1;
    return;
  }
  const bool any = std::any_of(state.pending.begin(), state.pending.end(), [](auto& c) { return !c.empty; });
  // A feature that drew nothing is dropped and counts as success.
  if (!any) {
    close_feature();
    status = 0;
    return;
  }
  FeatureEntry& f = *state.feature;
  if (f.scaleFlag > 0) f.maxSegment *= state.scale;
  // The box is kept x first, while feature entries and display list rectangles put y first.
  f.ymin = state.box[1], f.xmin = state.box[0], f.ymax = state.box[3], f.xmax = state.box[2];
  // s + 4 bytes: the size word, then the counted words.
  const std::int32_t s = 4 * state.counted;
  // For a single simple command the count is 1 + 2 = 3, so s is 12 and the area has four words:
  // 12, opcode, value, 0.
  f.commands.assign(static_cast<std::size_t>(state.counted) + 1, 0);
  f.commands[0] = s;
  std::size_t at = 1;
  for (const auto& c : state.pending) {
    if (c.empty) continue;
    const std::int32_t op = c.words[0];
    const bool packed = (op >= 1 && op <= 4) || op == 8 || op == 9 || op == 6 || op == 7 || op == 10;
    // Other opcodes are written without operands, which is how command_area_valid reads them.
    const std::size_t count = packed ? c.words.size() : 1;
    std::copy_n(c.words.begin(), count, f.commands.begin() + static_cast<std::ptrdiff_t>(at));
    at += count;
  }
  f.commands[at] = 0;
  std::unique_ptr<FeatureEntry> entry = std::move(state.feature);
  state.pending.clear();
  if (!InsertFeature(state.currentCover->list.get(), std::move(entry))) {
    cap_clist_free();
    cap_error("InsertFeature failed in cap_feat_end");
    status = -1;
    return;
  }
  close_feature();
  status = 0;
}

void cap_feat_delete(std::string_view coverage, int kind, std::string_view subclass, int recno) {
  each_match(coverage, kind, subclass, [&](CoverListEntry&, CoverEntry& c) {
    // The one-feature tree points at an entry the list owns, so drawing and freeing the tree must
    // come before DeleteFeature.
    if (!AVLfind(c.list->avl.get(), recno)) return;
    std::unique_ptr<FeatureTree> tree = CreateSingleFeatureTree(c.list.get(), recno);
    if (host.draw_feature_tree) host.draw_feature_tree(tree.get(), kind);
    single_feature_tree_free(std::move(tree));
    DeleteFeature(c.list.get(), recno);
  });
}

void cap_feat_renumber(std::string_view coverage, int kind, std::string_view subclass, int count,
                       const std::function<int(int)>& aka) {
  each_match(coverage, kind, subclass, [&](CoverListEntry&, CoverEntry& c) {
    // Numbers are taken in rising order, so moving 5 to 3 happens after step 3 has passed. A new
    // number of 0 leaves the feature as it is.
    for (int i = 1; i <= count; ++i) {
      const int to = aka ? aka(i) : 0;
      if (to != 0 && to != i) ChangeRecno(c.list.get(), i, to);
    }
  });
}

void cap_get_extent(std::array<double, 4>& extent) { extent = state.extent; }

void cap_restore_window() {
  if (host.restore_window) host.restore_window();
  if (host.reset_display_lists) host.reset_display_lists();
}

void EUCCHK(int& result) { result = vm::ceucchk(); }

// Steps from opcode to opcode by operand count and accepts only on meeting a 0 word inside the
// stated size. For 12, 1, 5, 0 the end is word 4; opcode 1 takes one operand and the next word is
// the 0. Opcodes without a case here count as having no operands.
bool command_area_valid(std::span<const std::int32_t> area) {
  if (area.empty()) return false;
  const std::int64_t s = area[0];
  if (s < 4 || s % 4 != 0 || static_cast<std::size_t>(s / 4 + 1) > area.size()) return false;
  const std::size_t end = static_cast<std::size_t>(s / 4 + 1);  // words in the area
  std::size_t at = 1;
  while (at < end) {
    const std::int32_t op = area[at++];
    if (op == 0) return true;
    std::size_t operands = 0;
    if ((op >= 1 && op <= 4) || op == 8 || op == 9) {
      operands = 1;
    } else if (op == 6) {
      operands = 4;
    } else if (op == 7 || op == 10) {
      // The point count must itself lie inside the area before it is read, and must not be
      // negative, as it is turned into an unsigned size next.
      if (at >= end || area[at] < 0) return false;
      operands = 1 + 2 * static_cast<std::size_t>(area[at]);
    }
    // Comparing with the words left, rather than adding to the position first, avoids running past
    // the end.
    if (operands > end - at) return false;
    at += operands;
  }
  return false;
}

}  // namespace vp
