// The code pages of text: the one the program runs in (native) and the one
// text is converted to (target, set by SETCPG).
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vm {

// Sets the target code page from its name (the first 15 characters).
void SETCPG(CFStr name);

// Converts the first LENGTH characters of TEXT in place from the code page in
// use to the journal's (NU) or back (UN); COUNT gets the converted length.
// The system runs in one code page, so the characters stay as they are.
void CPGCNVTNU(std::string& text, int length, int& count);
void CPGCNVTUN(std::string& text, int length, int& count);

namespace base {

std::string native_code_page();
// The target code page; the native one until SETCPG names another.
std::string target_code_page();

}  // namespace base
}  // namespace vm
