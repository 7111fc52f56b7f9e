// The capture joined to the window system's display driver.
#include "vplib/displaylist/window_capture.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "driver/callbacks.hpp"
#include "driver/capture_view.hpp"
#include "driver/displist.hpp"
#include "driver/entry.hpp"
#include "vplib/displaylist/capture.hpp"

namespace vp {
namespace {

// The window system's handles are this library's records.
DisplayList* of(const wsys::CaptureDisplayList* l) {
  // Casting const away lets one overload serve both the read queries and the calls that change a
  // list. The pointer value stays the same, so null stays null, and the handle must be one that
  // handle() produced.
  return reinterpret_cast<DisplayList*>(const_cast<wsys::CaptureDisplayList*>(l));
}
const FeatureTree* of(const wsys::CaptureTreeNode* n) { return reinterpret_cast<const FeatureTree*>(n); }
const FeatureEntry* of(const wsys::CaptureFeatureEntry* f) { return reinterpret_cast<const FeatureEntry*>(f); }
wsys::CaptureDisplayList* handle(DisplayList* l) { return reinterpret_cast<wsys::CaptureDisplayList*>(l); }
const wsys::CaptureTreeNode* handle(const FeatureTree* n) { return reinterpret_cast<const wsys::CaptureTreeNode*>(n); }

// The capture list as the window system redraws, lists and selects it.
class CaptureListView final : public wsys::CaptureView {
 public:
  // The view stores no copy of the layers: the count and the queries below read capture_state()
  // afresh, so an index holds good only until a layer is added or dropped.
  std::size_t entry_count() const override { return capture_state().list.size(); }
  wsys::CaptureCoverListEntry entry(std::size_t i) const override {
    const CoverListEntry& e = *capture_state().list[i];
    return {e.number, e.layer, e.className, e.kind, e.kind2, e.on, e.covers.size()};
  }
  wsys::CaptureCoverEntry cover(std::size_t i, std::size_t k) const override {
    const CoverEntry& c = *capture_state().list[i]->covers[k];
    // The handle is borrowed; the cover keeps ownership of its list.
    return {c.coverage, c.subclass, handle(c.list.get())};
  }
  void set_on(std::size_t i, int on) override { capture_state_mutable().list[i]->on = on; }
  int window_count(const wsys::CaptureDisplayList* list) const override {
    // A null list counts as having no windows. window_tree has no such test, so callers ask for
    // the count first.
    return list ? static_cast<int>(of(list)->window.size()) : 0;
  }
  const wsys::CaptureTreeNode* window_tree(const wsys::CaptureDisplayList* list, int w) const override {
    // Windows are numbered from 1 to window_count(list): window 1 is window[0].
    return handle(of(list)->window[static_cast<std::size_t>(w - 1)].featureTree.get());
  }
  wsys::CaptureNode node(const wsys::CaptureTreeNode* n) const override {
    const FeatureTree& t = *of(n);
    // n itself must not be null; a null parent or child handle marks where a walk ends.
    return {reinterpret_cast<const wsys::CaptureFeatureEntry*>(t.feature), t.side, handle(t.parent),
            handle(t.left.get()), handle(t.right.get())};
  }
  wsys::CaptureFeature feature(const wsys::CaptureFeatureEntry* f) const override {
    const FeatureEntry& e = *of(f);
    return {e.recno, e.maxSegment, e.isSelected, e.scaleFlag, e.ymin, e.xmin, e.ymax, e.xmax, e.commands};
  }
  int window_query(wsys::CaptureDisplayList* list, int w, const std::int32_t (&box)[4]) override {
    return WindowQuery(of(list), w, {box[0], box[1], box[2], box[3]});
  }
  const wsys::CaptureTreeNode* create_single_feature_tree(wsys::CaptureDisplayList* list, int recno) override {
    std::unique_ptr<FeatureTree> tree = CreateSingleFeatureTree(of(list), recno);
    if (!tree) return nullptr;
    // The tree stays owned here while the driver holds a bare handle. Growth of the vector moves
    // the owning pointers and not the trees, so handles given out earlier remain valid.
    singles_.push_back(std::move(tree));
    return handle(singles_.back().get());
  }
  void single_feature_tree_free(const wsys::CaptureTreeNode* tree) override {
    for (auto it = singles_.begin(); it != singles_.end(); ++it)
      if (it->get() == of(tree)) {
        // The vp:: prefix is needed, since the plain name would find this member function. Erasing
        // invalidates the iterator, hence the immediate return. A handle that is not in singles_,
        // such as a window's own tree, is left alone.
        vp::single_feature_tree_free(std::move(*it));
        singles_.erase(it);
        return;
      }
  }
  int select_feature(wsys::CaptureDisplayList* list, int recno) override { return SelectFeature(of(list), recno); }
  int set_all_selections(wsys::CaptureDisplayList* list, int flag) override { return SetAllSelections(of(list), flag); }

 private:
  // The one-feature trees handed out and not yet freed.
  std::vector<std::unique_ptr<FeatureTree>> singles_;
};

CaptureListView& view() {
  // Built on first use and the same object from then on, so a tree created through one caller's
  // reference can be freed through another's.
  static CaptureListView v;
  return v;
}

}  // namespace

wsys::CaptureView& window_capture_view() { return view(); }

// Joins both directions: the driver's callbacks feed drawing commands into the capture, and the
// host's hooks let the capture steer the driver.
void install_window_capture() {
  wsys::GraphicsCallbacks& cb = wsys::graphics_callbacks();
  cb.capture_simple = [](int code, int value) { return CaptureSimpleCommand(code, value); };
  cb.capture_two_point = [](int code, int x1, int y1, int x2, int y2) {
    return CaptureTwoPointCommand(code, x1, y1, x2, y2);
  };
  cb.capture_multi_point = [](int code, int count, const std::int32_t* points) {
    // The test comes before the cast because a negative count would turn into a huge size. Each
    // point is an x and a y, so a count of 3 spans 6 numbers; a count of 0 may come with a null
    // pointer.
    if (count < 0 || (count > 0 && points == nullptr)) return 0;
    return CaptureMultiPointCommand(code, count, std::span(points, 2 * static_cast<std::size_t>(count)));
  };
  // The driver's display-list faults are the capture's non-fatal reports.
  cb.cap_error = [](const char* text) { cap_error(text); };
  CaptureHost& host = capture_host();
  host.set_capture_mode = [](int on) { wsys::SetCaptureMode(on); };
  host.set_capture_feature = [](int on) { wsys::SetCaptureFeature(on); };
  host.set_extent = [](int width, int height) { wsys::SetCaptureExtent(width, height); };
  host.set_origin = [](const std::array<double, 4>& e) { wsys::SetDisplayListOrigin(e[0], e[1], e[2], e[3]); };
  host.set_scale = [](double factor) { wsys::SetDisplayListScale(factor); };
  // The driver is given the address of a static object, which stays valid until the program exits.
  host.set_covers = [] { wsys::SetDisplayListCovers(&view()); };
  host.draw_feature_tree = [](const FeatureTree* tree, int kind) { wsys::DrawFeatureTree(handle(tree), kind, 0); };
  host.reset_display_lists = [] { wsys::RESETDISPLAYLISTS(); };
  // A capture already under way is the one the window system shows.
  if (capture_state().started) wsys::SetDisplayListCovers(&view());
}

}  // namespace vp
