// Helpers shared by the kernel's own sources.
#pragma once

#include <span>
#include <vector>

#include "vplib/iglsta.hpp"

namespace vp {

// Writes a saved-environment block of KIND from VALUES (elements 3 to L-1);
// records (f, 1) and stops when N does not exceed an element's index.
void save_block(int f, float kind, const std::vector<float>& values, int n, std::span<float> a);

// A real of a saved array or a font word as an integer: truncated, and
// held inside the integer range (no number gives 0).
int saved_int(float v);

// The map composition layer's answers (set_map_composition): 1 while dynamic
// panning is on, and the hand-over of the device matrices.
int map_dynamic_panning();
void map_device_matrices(const Matrix& forward, const Matrix& inverse);

}  // namespace vp
