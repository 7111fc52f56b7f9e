// The recording hardcopy output of the image tools: the images that reach
// the hardcopy driver, printed as they arrive and drawn back into a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vokdev_img {

// A recorded image: columns x rows device values over a device rectangle
// whose lower left corner is (x, y) upwards from the base row.
struct PlotImage {
  int columns = 0, rows = 0, width = 0, height = 0, x = 0, y = 0;
  std::vector<std::uint32_t> values;
};

// Sends the hardcopy image output into IMAGES, printing every
// "UPDIMB KIND COLUMNS ROWS WIDTH HEIGHT X Y" and
// "UPDIMG X Y WIDTH HEIGHT COLUMNS ROWS"; nullptr puts the driver back.
void record_plot_images(std::vector<PlotImage>* images);

// Writes the page of a w x h device at one pixel per r x r device pixels as
// a binary PPM; false when it cannot be written.
bool write_plot_page(const std::vector<PlotImage>& images, int w, int h, int r, int base_row, const std::string& file);

}  // namespace vokdev_img
