// The answers of SHOW and &SHOW.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace zep {

// Answers the argument text of SHOW: status 0 with the answer in RESULT and
// its LENGTH; 1 not answered here (the host's routine is asked); 2, 3, 4 the
// second, third or fourth word is missing, superfluous or wrong; 11 more
// than ten words; -1 the answer does not fit CAPACITY.
void ZEPSHO(vm::CFStr argument, vm::FStr result, const int& capacity, int& length, int& status);

// The native and target code pages, as SHOW &CODEPAGE gives them.
std::string zep_code_page_text();

}  // namespace zep
