// The graphic-file routines for a NUL-terminated name, as the metafile
// driver's open measures its input.
#include <array>
#include <string_view>

#include "vplib/picsys.hpp"
#include "vplib/hardcopy/wmf_driver.hpp"

namespace vp {

int graext_c(const char* name, float& xmin, float& ymin, float& xmax, float& ymax, std::array<float, 2>& scale) {
  int status = 0;
  GRAEXT(name ? std::string_view(name) : std::string_view(), xmin, ymin, xmax, ymax, scale, status);
  return status;
}

int graexi_c(const char* name, int& kind) {
  kind = 0;
  GRAEXI(name ? std::string_view(name) : std::string_view(), kind);
  return kind;
}

int graplt_c(const char* name, float scale, float xoff, float yoff) {
  int status = 0;
  GRAPLT(name ? std::string_view(name) : std::string_view(), scale, xoff, yoff, status);
  return status;
}

}  // namespace vp
