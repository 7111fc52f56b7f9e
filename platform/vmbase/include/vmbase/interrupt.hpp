// The user interrupt (Ctrl-C): BRKSET catches it, QBREAK tells whether one
// came, BRKCLR forgets it; BRKOFF ignores interrupts (while a sub-program
// runs) and BRKON takes them again. A handler of the program's own (one
// that notes the request) stays in place through both.
#pragma once

namespace vm {

void BRKSET();
bool QBREAK();
void BRKCLR();
void BRKON();
void BRKOFF();

}  // namespace vm
