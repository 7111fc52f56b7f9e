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

// NUL-terminated forms of the font index: convert the text in BUFFER in place
// (NU: into a buffer of CAPACITY bytes; UN: its first LENGTH bytes) and return
// the number of bytes the text grew by. The system's code page is Latin-1,
// whose characters are single bytes: nothing changes and the answer is 0.
int cpgcnvtnuC(char* buffer, int capacity);
int cpgcnvtunC(char* buffer, int length);

namespace base {

std::string native_code_page();
// The target code page; the native one until SETCPG names another.
std::string target_code_page();

}  // namespace base
}  // namespace vm
