// Helpers shared by the kernel's own sources.
#pragma once

#include <span>
#include <vector>

namespace vp {

// Writes a saved-environment block of KIND from VALUES (elements 3 to L-1);
// records (f, 1) and stops when N does not exceed an element's index.
void save_block(int f, float kind, const std::vector<float>& values, int n, std::span<float> a);

// A real of a saved array or a font word as an integer: truncated, and
// held inside the integer range (no number gives 0).
int saved_int(float v);

}  // namespace vp
