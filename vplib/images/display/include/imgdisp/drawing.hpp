// Drawing an image on the current map page: the rotation test and the
// display arguments of an image-to-device transformation, the screen and
// hardcopy drawing routines, and the replay of an image kept in a drawing
// journal. T is (a, b, c, d, e, f): device x = a x + c y + e, y = b x + d y
// + f for image column x and row y; rectangles are device pixels (x0, y0,
// x1, y1), inclusive. Names and option texts are blank-padded.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace vp {

void IMGWIN(const double* t, const int* rect, float& x_scale, float& y_scale, float& start_col, float& start_row,
            int& dev_col, int& dev_row, int& width, int& height, int& status);
void IMGVIS(const double* t, const int* rect, const int& rows, const int& cols, int& visible);

// Band mode 0: v1 is the display mode, v2 and v3 the two further values;
// otherwise v1, v2, v3 are the red, green and blue bands.
void IMGDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status);
void ROWDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status);
void GRDDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status);
void BLKDSP(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int* rect, std::string_view option1, std::string_view option2,
            int& status);
void IMGPLT(const int& type, std::string_view name, const int& band_mode, const int& band, const int& v1, const int& v2,
            const int& v3, const double* t, const int& base_row, const int* rect, std::string_view option1,
            std::string_view option2, int& status);

// The tiles GRDDSP cuts a reduced grid into (each x0, y0, x1, y1); empty
// when one cell-layer display takes the whole rectangle, or when a tile
// would be narrower than a pixel.
struct GridTiles {
  bool whole = false;
  std::vector<std::array<int, 4>> tiles;
};
GridTiles grid_tiles(float x_scale, int dev_col, int dev_row, int width, int height);

void IMGRPL(const int& mode, const int& channel, const double* r, const int& fill, int& status);
// Makes IMGRPL the kernel's image replay.
void install_image_replay();

}  // namespace vp
