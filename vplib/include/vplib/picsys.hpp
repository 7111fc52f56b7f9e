// Graphic files as the hardcopy drivers see them: the kind and extent of an
// input graphic and the page window of the PAGX1, PAGY1, PAGX2 and PAGY2
// device options. Only encapsulated PostScript is recognised here so far:
// its extent is the %%BoundingBox comment, in points (72 units an inch).
#pragma once

#include <array>
#include <string_view>

namespace vp {

// 0 none, 1 plot file, 2 capture file, 3 picture directory, 4 EPS.
void GRAEXI(std::string_view name, int& kind);
// The extent of a graphic file; scale[1] receives its units per inch. A file
// that cannot be read gives "Cannot open directory/plotfile/CGM/eps %1%"
// (not fatal) and a non-zero status.
void GRAEXT(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale,
            int& status);
// The plotted page size from the page options (99999 when any is missing).
void GRAPLM(float scale, float& width, float& height, float divisor);
// Clips the extent to the page options' window and moves it to the origin.
void GRAPL2(float& xmin, float& ymin, float& xmax, float& ymax, float divisor);

}  // namespace vp
