#include "voklib/capture_state.hpp"

namespace vok {

CpCommon cpcmn;

}  // namespace vok
