#include "voklib/raster_products.hpp"

#include <array>

namespace vok {
namespace {

// The product sets' own readers are not part of these programs yet: every
// set recognises nothing and opens nothing.
int no_identify(const char*, std::string&) { return 0; }
int no_open(const char*, int, int, int, int, RasterProductSummary&) { return -1; }
int no_close() { return -1; }
int no_read_row(int, unsigned char*) { return -1; }

constexpr std::array<RasterProductHandlers, 3> kHandlers = {{
    {1000, no_identify, no_open, no_close, no_read_row, nullptr, nullptr, "CIB", ".CIB"},
    {1001, no_identify, no_open, no_close, no_read_row, nullptr, nullptr, "CADRG", "."},
    {1002, no_identify, no_open, no_close, no_read_row, nullptr, nullptr, "NITF", ".ntf"},
}};

}  // namespace

const RasterProductHandlers* rpf_handler_by_key(int key) {
  for (const auto& h : kHandlers)
    if (h.key == key) return &h;
  return nullptr;
}

const RasterProductHandlers* rpf_handler_by_index(int position) {
  if (position < 0 || position >= static_cast<int>(kHandlers.size())) return nullptr;
  return &kHandlers[static_cast<std::size_t>(position)];
}

int rpf_summary_reset(RasterProductSummary& summary) {
  summary = RasterProductSummary{};
  return 0;
}

int rpf_identify_any(const char* name, std::string& found) {
  for (int i = 0; const RasterProductHandlers* h = rpf_handler_by_index(i); ++i)
    if (h->identify && h->identify(name, found) != 0) return h->key;
  return 0;
}

}  // namespace vok
