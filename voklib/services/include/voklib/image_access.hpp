// Image recognition as the workspace and dataset-name routines need it
// (the whole image-type library is voklib/imginf.hpp).
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vok {

void IMGEXI(vm::CFStr name, vm::FStr type_name, int& is_image);
// 1 with the type code and the file or dataset that holds the image; -1
// (type -1, `full_name` empty) when the name is not an image.
int img_identify(const char* name, std::string& full_name, int& type);
// 1 and the type's name, or -1 for an unknown type.
int img_type_name(std::string& type_name, int type);
int editgrid_stub_test(const char* name);

}  // namespace vok
