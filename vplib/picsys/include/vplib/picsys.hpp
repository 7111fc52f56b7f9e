// Graphic files: plot files, capture files, picture directories, CGM
// metafiles and EPS files as drawings to place into a page; their kind,
// their extent and their drawing, and the page area of the PAGX1, PAGY1,
// PAGX2 and PAGY2 device options. Names may carry trailing blanks.
#pragma once

#include <array>
#include <string_view>

namespace vp {

// 0 none, 1 plot file, 2 capture file, 3 picture directory, 4 any other
// existing file (EPS or CGM).
void GRAEXI(std::string_view name, int& kind);
// The extent of a graphic file in its own units (inches for plot files,
// points for EPS files) and its scale pair: (1, 1) unless a capture file's
// header gives one, (0, 72) for EPS. A picture directory gives the union of
// its elements. The empty extent is 9.9e9, 9.9e9, -9.9e9, -9.9e9. A name
// that cannot be measured gives "Cannot open directory/plotfile/CGM/eps %1%"
// (not fatal) and a non-zero status.
void GRAEXT(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale,
            int& status);
// Draws a graphic file into the current page at SCALE and moved by XOFF,
// YOFF; a picture directory's elements land one over the other in number
// order. STATUS 0, or the directory service's status when a picture
// directory does not open. A name of no other kind goes to the CGM
// interpreter.
void GRAPLT(std::string_view name, float scale, float xoff, float yoff, int& status);
// The bounding box of an EPS file: STATUS 1 when it does not open, else the
// count of numbers read after the first "%%BoundingBox:" that gives any (4
// for a whole box), 0 when none does.
void epsbox(std::string_view name, int (&box)[4], int& status);
// STATUS 0 when a file of that name exists, -1 when not.
void fexist(std::string_view name, int& status);
// The extent of a CGM metafile (the page when the metafile reports none);
// STATUS 1 when the interpreter fails.
void PICPLT(std::string_view name, float& xmin, float& ymin, float& xmax, float& ymax, int& status);
// Draws a CGM metafile; FACTOR is not used and STATUS is 0.
void cgmplt(std::string_view name, float scale, float xoff, float yoff, float factor, int& status);

// The plotted page size from the page options (99999 when any is missing).
void GRAPLM(float scale, float& width, float& height, float divisor);
// Clips the extent to the page options' window and moves it to the origin.
void GRAPL2(float& xmin, float& ymin, float& xmax, float& ymax, float divisor);
// Sets the page limits to the page area placed at (X, Y) and returns the
// offset that moves the area's lower left corner to the origin (0, 0 when
// the page area is not defined).
void GRAPL1(float scale, float& x, float& y, float divisor);

}  // namespace vp
