// Font directories: the entries, their names and the fallback typefaces.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vplib/rasterizer/front.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vp::fr;
  fr_pool_init();
  fr_set_preloaded_directory(std::span<const std::uint8_t>(data, size));
  if (size > 0 && fr_directory_init_from("if.fnt") == 0) {
    for (int i = 0; i < fr_directory_entries(); ++i) (void)fr_directory_name(fr_directory_entry(i)).size();
    for (int style = 0; style < 8; ++style) {
      fr_fallback_setup(style);
      for (int i = 0; i < 5; ++i) (void)fr_directory_name(fr_fallback_entry(i));
    }
  }
  fr_set_preloaded_directory({});
  return 0;
}
