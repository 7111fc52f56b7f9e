// The repaint request that drawing into a scroll canvas sends to the
// bitmap-scroll control showing it. This library makes no bitmap-scroll
// controls yet, so no canvas has one to repaint and the request is only
// counted.
#include "driver/canvas.hpp"

namespace wsys {
namespace {
long g_requests = 0;
}  // namespace

Status BmScrollRefresh(std::int16_t) {
  ++g_requests;
  return 0;
}

long BmScrollRefreshCount() { return g_requests; }

void CanvasScrollNotify(const CanvasRecord& record) {
  if (record.canvasKind == 1) BmScrollRefresh(record.id);
}

}  // namespace wsys
