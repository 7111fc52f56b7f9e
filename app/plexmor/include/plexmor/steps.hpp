// Steps of the conversion drivers whose work is not in this build yet.
#pragma once

#include <string_view>

namespace plx {

// Ends the run through ERROR with "<routine> is not available yet", so that
// a request never pretends to convert.
[[noreturn]] void not_available(std::string_view routine);

}  // namespace plx
