// Image recognition as the workspace and dataset-name routines need it.
// The raster image library is not part of these programs yet: no file is
// recognised as an image of a known type.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

void IMGEXI(vm::CFStr name, vm::FStr type_name, int& is_image);
// Negative when the file is not an image of a known type, else the type.
int img_identify(const char* name, std::string& full_name, int& type);
// 1 and the type's name, or -1 for an unknown type.
int img_type_name(std::string& type_name, int type);
int editgrid_stub_test(const char* name);

}  // namespace vok
