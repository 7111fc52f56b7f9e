// Polygon text of any content through the reader, the clipper, the ring
// clean-up and the dicer in both modes; every piece must fit the limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "polydice/polydice.hpp"
#include "polydice/wkt.hpp"

namespace {

struct Check {
  int limit = 0;
};

void piece(int n, std::span<const float> x, std::span<const float> y, void* data) {
  const Check& c = *static_cast<const Check*>(data);
  if (n < 3 || n > c.limit || x.size() != static_cast<std::size_t>(n) || y.size() != static_cast<std::size_t>(n))
    std::abort();
}

void one(std::string_view line) {
  vp::WktPolygons polys;
  std::string error;
  if (!vp::wkt_read(line, polys, error)) return;
  std::size_t points = 0;
  for (const auto& p : polys)
    for (const auto& r : p) points += r.size() / 2;
  if (points > 4000) return;
  if (vp::wkt_stream(polys) != 0) return;
  vp::DicePolygon copy;
  vp::ClipBox box;
  vp::rectclip_copy_bounds(vp::polydice_buffer(), copy, box);
  vp::rectclip_orient(copy);
  // A box over the lower left part of the polygon's own box.
  const vp::ClipBox half{box.xmin, box.ymin, (box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
  vp::DicePolygon out;
  vp::rectclip_polygon(copy, half, false, out);
  std::vector<float> xy(copy.pairs.begin(), copy.pairs.begin() + 2 * copy.count);
  // Room for every ring, rings in a row that share their closing point too.
  const std::size_t room = xy.size() / 2 + xy.size() / 6 + 1;
  std::vector<float> x(room), yv(room);
  std::vector<int> lens(xy.size() / 6 + 1);
  int r = 0;
  vp::ringclean_real(copy.count, xy, r, lens, x, yv, 1, 1, 1, 1);
  Check c;
  c.limit = 8;
  const vp::PanelSinkSlot old = vp::polydice_panel_sink({piece, &c});
  for (bool trapezoids : {false, true}) {
    vp::polydice_set_trapezoid_mode(trapezoids);
    int st = 0;
    vp::polydice_output(c.limit, st);
  }
  vp::polydice_panel_sink(old);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t nl = text.find('\n', at);
    one(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return 0;
}
