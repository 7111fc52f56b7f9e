// Coverage topology and TIN building: the library's common declarations.
#pragma once

namespace gen {

// The library's name as it appears in messages of its own.
inline constexpr const char* kLibraryName = "general";

}  // namespace gen
