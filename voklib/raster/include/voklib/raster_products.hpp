// The table of raster product handler sets (CIB and CADRG frames, NITF
// image files) and the image information record their open fills.
#pragma once

#include <cstdint>
#include <string>

namespace vok {

struct RasterProductSummary {
  double origin_x = 0, origin_y = 0;
  double cell_width = 0, cell_height = 0;
  double stretch_scale = 0;
  double band_stretch_scales[3] = {0, 0, 0};
  std::int32_t type = 0, bits = 0, rows = 0, columns = 0, bands = 0;
  std::int32_t colour_count = 0, lowest_colour = 0, highest_colour = 0;
  std::int32_t stretch_min = 0, stretch_max = 0;
  std::int32_t band_min[3] = {0, 0, 0}, band_max[3] = {0, 0, 0};
  unsigned char* red = nullptr;
  unsigned char* green = nullptr;
  unsigned char* blue = nullptr;
};

struct RasterProductHandlers {
  std::int32_t key;
  // Non-zero when the named file holds this product; `found` gets the file.
  int (*identify)(const char* path, std::string& found);
  // 0 after filling the summary, -1 on failure.
  int (*open)(const char* path, int band, int red, int green, int blue, RasterProductSummary& summary);
  int (*close)();
  int (*read_row)(int row, unsigned char* buffer);
  int (*spare1)();
  int (*spare2)();
  const char* name;
  const char* extension;
};

const RasterProductHandlers* rpf_handler_by_key(int key);
// Positions 0, 1, 2; null for any other.
const RasterProductHandlers* rpf_handler_by_index(int position);
int rpf_summary_reset(RasterProductSummary& summary);
// The key of the first set (in table order) that recognises the file, or 0.
int rpf_identify_any(const char* name, std::string& found);

}  // namespace vok
