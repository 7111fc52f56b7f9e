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
// Image recognition for the dataset names: the type's name ("UNKNOWN" when
// it is none) and whether it is a known image (known -1 and status -1 for a
// name of 128 characters or more); whether a name is an image file, by its
// extension or as a grid or stack.
bool image_type_known(const char* name, std::string& type_name);
void IMAGE_TYPE_NAME_F(vm::CFStr name, const int& length, vm::FStr type_name, int& known, int& status);
bool is_image_file(const char* name, bool by_extension);
void IS_IMAGE_FILE_F(vm::CFStr name, const int& by_extension, int& result);

}  // namespace vok
