// Image recognition as the dataset names offer it: the type's name of an
// image, and whether a name is an image file.
#include <algorithm>
#include <array>
#include <string>

#include "vmbase/dirservices.hpp"
#include "vmbase/text.hpp"
#include "voklib/grid_layout.hpp"
#include "voklib/image_access.hpp"

namespace vok {

// Answers whether the name is a recognised image. The type name stays UNKNOWN if identification or
// the name lookup fails.
bool image_type_known(const char* name, std::string& type_name) {
  type_name = "UNKNOWN";
  if (!name) return false;
  std::string full, tn;
  int type = 0;
  if (img_identify(name, full, type) < 0 || img_type_name(tn, type) != 1) return false;
  type_name = tn;
  // Type 5 delivers its name but is answered with false, so false does not imply UNKNOWN.
  return type != 5;
}

void IMAGE_TYPE_NAME_F(vm::CFStr name, const int& length, vm::FStr type_name, int& known, int& status) {
  if (length >= 128) {
    known = -1;
    status = -1;
    return;
  }
  // The length is held between 0 and name.n, so length 40 on a 20-character name copies 20.
  const int n = std::max(0, std::min(length, name.n));
  std::string tn;
  known = image_type_known(std::string(name.p, static_cast<std::size_t>(n)).c_str(), tn) ? 1 : 0;
  vm::cee2f77(tn, type_name);
}

bool is_image_file(const char* name, bool by_extension) {
  if (!name) return false;
  const std::string n = vm::base::trim_end(name);
  if (by_extension) {
    static constexpr std::array<const char*, 15> kExt = {".rlc", ".gis", ".lan", ".svf", ".lat", ".tif", ".bil", ".bip",
                                                         ".bsq", ".bmp", ".jpg", ".img", ".cph", ".ovr", ".rs"};
    const std::size_t dot = n.rfind('.');
    if (dot == std::string::npos) return false;
    // The extension runs from the last dot and includes it: "MAP.V2.TIF" gives ".tif".
    const std::string ext = vm::base::lower(n.substr(dot));
    return std::find(kExt.begin(), kExt.end(), ext) != kExt.end();
  }
  // Without the extension test, a directory holding stk.adf or hdr.adf counts as an image.
  return editgrid_stub_test(n.c_str()) != 0 || absent::gen_stack_exists(n) || absent::cell_layer_exists(n);
}

void IS_IMAGE_FILE_F(vm::CFStr name, const int& by_extension, int& result) {
  result = is_image_file(vm::f772cee(name).c_str(), by_extension != 0) ? 1 : 0;
}

}  // namespace vok
