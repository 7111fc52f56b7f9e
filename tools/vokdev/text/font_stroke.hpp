// The kernel's stroke fonts: made from Hershey fonts and loaded (font_stroke.cpp).
#pragma once

#include <string>
#include <vector>

namespace vokdev_font {

int hershey(const std::vector<std::string>& args);
int stroke(const std::vector<std::string>& args);

}  // namespace vokdev_font
