// Device colours: a switch that hands each colour request to the device whose
// code is current (the display, 9999, or the colour module of the hardcopy
// device 1041), and the colour module of device 1041, which keeps the
// hardcopy drivers' colour table through the colour map allocator.
//
// Device colour values: in palette and monochrome mode a slot index; in
// true-colour mode a packed CMYK value, cyan in bits 24-31, magenta 16-23,
// yellow 8-15, black 0-7, each 0..255.
#pragma once

#include <cstdint>
#include <functional>

#include "vplib/iglsta.hpp"

namespace mc {

// ---- the device colour switch: functions that take values ----
int device_colors_ready();
int set_color_device(int code);
int current_color_device();
// 1 for devices 9999 and 1041, -1 for any other.
int get_device_color_model(int& kind, int& levels, int& cube, int& count);
int set_image_color_factor(const float* factor);
int get_image_color_factor(float* factor);
int allocate_device_image_colors(int count, std::int32_t* values, const std::uint8_t* red, const std::uint8_t* green,
                                 const std::uint8_t* blue, int keep);
int map_device_palette_indices(int count, std::int32_t* values);
int strip_device_color_flags(int count, std::int32_t* values);

// ---- the colour module of device 1041 (every entry returns 0) ----
int COLOR1041OPEN(int mode, int colours, int cube, int free, int& status);
// Colour words are taken by value: the module reads its own copy.
int COLOR1041DEFINE(int n, vp::Colour colour);
int COLOR1041FIND(vp::Colour colour, int& value);
int COLOR1041RGB(int value, float& c, float& m, float& y, float& k);
int COLOR1041DISABLE(int& status);
void color1041_model(int& kind, int& cube, int& count);
void color1041_image_colors(int count, std::int32_t* values, const std::uint8_t* red, const std::uint8_t* green,
                            const std::uint8_t* blue);

// Where the module sends the colour-table entries it defines: the update
// drivers' UPDCLT unless replaced (an empty function puts UPDCLT back).
void set_colour_table_sink(std::function<void(int index, const vp::Colour& colour)> sink);
// The switch and the module back at program start (for tests).
void device_colours_reset();

}  // namespace mc
