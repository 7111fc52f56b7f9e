// The lattice library's no-data values: the single-precision value that
// marks a cell, node or z without value.
#pragma once

namespace vm {

inline constexpr float kMissingFloat = -3.4028235e38f;

// The single-precision no-data value.
float GetMissingFloat();
// Routine forms: FLTNDT gives the value; LATNDF sets up the no-data
// handling of the lattice routines (nothing is kept that needs it yet).
void FLTNDT(float& value);
void LATNDF();

}  // namespace vm
