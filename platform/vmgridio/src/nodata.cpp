#include "vmgridio/nodata.hpp"

namespace vm {

float GetMissingFloat() { return kMissingFloat; }
void FLTNDT(float& value) { value = kMissingFloat; }
void LATNDF() {}

}  // namespace vm
