// The code pages of text: the one the program runs in (native) and the one
// text is converted to (target, set by SETCPG).
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vm {

// Sets the target code page from its name (the first 15 characters).
void SETCPG(CFStr name);

namespace base {

std::string native_code_page();
// The target code page; the native one until SETCPG names another.
std::string target_code_page();

}  // namespace base
}  // namespace vm
