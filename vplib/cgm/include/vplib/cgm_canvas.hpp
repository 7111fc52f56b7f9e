// Drawing a metafile through the graphics kernel onto an in-memory
// framebuffer of the Windows layer, written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vp::cgm {

struct CanvasResult {
  int code = 0;                          // the result of cgmimp_draw
  double extent[4] = {0, 0, 0, 0};       // x1, y1, x2, y2 in inches (metric pictures)
  double scale = 0, xoff = 0, yoff = 0;  // what the drawing was given
  std::string error;                     // the PNG could not be written
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB row by row from the top, when kept
};

// Draws the metafile at path onto a white width x height image with the
// scale and offsets that map its first picture's device square onto the
// image (1/100 inch a pixel), and writes the image to png (unless it is
// empty). measure_only only measures; keep_pixels keeps the image in the
// result.
CanvasResult cgm_draw_canvas(const std::string& path, int width, int height, bool measure_only, const std::string& png,
                             bool keep_pixels = false);

}  // namespace vp::cgm
