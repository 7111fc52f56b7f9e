// The hardcopy workstation (device switch 107, device model 1041): the
// kernel's workstation protocol translated into calls of the update-driver
// switch, which writes the file UPDOPN opened (PostScript, EPS, CGM or a
// metafile). Pixel values are p(v) = trunc(device_resolution / 100 * v).
#pragma once

#include <cstdint>
#include <span>

#include "vplib/kernel.hpp"

namespace vp {

// Control: 2 clear, 7 colour N of the 1041 colour module, 15 end and close,
// 17 begin (the device description from UPDBGN); 1 and codes outside 1..36
// the driver's after-control hook; the rest nothing.
void DCUPDD(int code, int n, Words data);
// Input: 3 and 7 the device position, 4 N picks asked of the driver.
void DIUPDD(int code, int n, int& count, std::span<int> buttons, std::span<float> points, int& status);
void DGUPDD(int code, int n, Words values);
void DOUPDD(int code, int n, std::span<const std::int32_t> ints, std::span<const float> reals);
void DSUPDD();
// Puts the hardcopy workstation in the device switch at number 107.
void install_hardcopy_workstation();

}  // namespace vp
