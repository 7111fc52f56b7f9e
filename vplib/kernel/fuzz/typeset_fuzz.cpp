// Type-set text of any content: the input, as character codes, is parsed
// escape by escape, its numbers read on their own, laid out for its extent
// and drawn by the type-set writer, with and without a line width limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vplib/kernel.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min<std::size_t>(size, 2000);
  vp::iglsta = vp::IglSta{};
  vp::UIOINI();
  vp::INIFNT();
  vp::TRIDNT(1);
  vp::ATXESC('!');
  vp::TXSIZE(0, 2.0f, 3.0f);
  std::vector<std::int32_t> codes(data, data + size);
  const int n = static_cast<int>(codes.size());
  for (int i = 0; i < n;) {
    int key = 0, length = 0;
    float value = 0;
    vp::TYPPAR(n - i, std::span<const std::int32_t>(codes).subspan(static_cast<std::size_t>(i)), key, value, length);
    int used = 0;
    vp::CVA2R(std::min(n - i, 25), std::span<const std::int32_t>(codes).subspan(static_cast<std::size_t>(i)), value,
              used);
    i += std::max(length, 1);
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const float margin : {-1.0f, 40.0f}) {
    vp::MARGIN(margin);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (std::size_t at = 0; at < text.size(); at += 300) {
      const std::string_view piece = text.substr(at, 300);
      vp::TYPENT(static_cast<int>(piece.size()), piece, x1, y1, x2, y2);
      vp::ATYPST(static_cast<int>(std::min<std::size_t>(piece.size(), codes.size() - at)),
                 std::span<const std::int32_t>(codes).subspan(at));
    }
    vp::IERRNM(1);
  }
  return 0;
}
