// Describing an image by name: identification, the description values in
// one call, and the description report.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

// The values of an image's description, as they stand before anything is
// known.
struct ImageDescription {
  int image_class = 0;  // 0 UNKNOWN, 1 MONOCHROME, 2 GRAYSCALE, 3 PSEUDOCOLOR, 4 MULTIBAND, 5 TRUECOLOR
  std::string type_name;
  int compressed = 0, colormap = 0, rotated = 0;  // 1 true, 2 false, 0 unknown
  int depth = 0, bands = 0;
  int size[2] = {0, 0};  // columns, rows
  float stats[4] = {-9999, -9999, -9999, -9999};
  double box[4] = {-9999, -9999, -9999, -9999};
  double cell[2] = {-9999, -9999};
};

// The name of an image class: MONOCHROME, GRAYSCALE, PSEUDOCOLOR, MULTIBAND
// or TRUECOLOR for 1 to 5, UNKNOWN for any other.
const char* image_class_name(int c);

// Status 0, type -1 and the found name blank, then the identification.
void IMGIDN(int& type, vm::CFStr name, vm::FStr found, int& status);
// 1, or -1 after the failure was reported (informational).
int img_query(const char* name, ImageDescription& d);
// status 0, or -1 when img_query fails.
void IMGQRY(vm::CFStr name, ImageDescription& d, int& status);
// The description report; status 0, or 1 when a line was refused.
void PRTIMG(vm::CFStr name, const ImageDescription& d, int& status);

}  // namespace vok
