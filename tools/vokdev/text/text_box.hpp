// The text verbs of text boxes, text location and type-setting (text_box.cpp).
#pragma once

#include <string>
#include <vector>

namespace vokdev_text {

// "box", "loc", "parse" and "typeset": their exit code, 2 for bad
// arguments, -1 for another verb.
int text_box(const std::vector<std::string>& args);

// The test page the text verbs draw on: the test device in inches, world
// units its own, no projection, map units page units.
void start_page();
// Text symbol NUMBER from SETUP ("font=F width=W height=H gap=C,L
// spacing=S typeset=0|1"), made current; false when a field is bad.
bool symbol_from(const std::string& setup, int number = 1);

}  // namespace vokdev_text
