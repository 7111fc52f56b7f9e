// Drawing scripts from outside.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "win32/draw_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  win32::run_draw_script(
      in, [](win32::HDC, std::string&) { return true; }, error);
  return 0;
}
