/*
 * Finds the handler set for a raster product by numeric key, by position, or by trying the
 * identify functions on a name. The table is constant with static lifetime, so returned pointers
 * stay valid for the whole run and must not be freed.
 */
#include "voklib/raster_products.hpp"

#include <array>

#include "voklib/nitf_products.hpp"

namespace vok {
namespace {

constexpr std::array<RasterProductHandlers, 3> kHandlers = {{
    {1000, cib_identify, cib_open_product, rpf_close_product, cib_read_product_row, nullptr, nullptr, "CIB", ".CIB"},
    {1001, cadrg_identify, cadrg_open_product, rpf_close_product, cadrg_read_product_row, nullptr, nullptr, "CADRG",
     "."},
    {1002, nitf_identify, nitf_open_product, nitf_close_product, nitf_read_product_row, nullptr, nullptr, "NITF",
     ".ntf"},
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
  // Positions are walked from 0 until the lookup gives null, so table order decides which match
  // wins. A return of 0 can mean "no match" because no key is 0.
  for (int i = 0; const RasterProductHandlers* h = rpf_handler_by_index(i); ++i)
    if (h->identify && h->identify(name, found) != 0) return h->key;
  return 0;
}

}  // namespace vok
