// Threads: independent streams of macro-language input, each a slot of the
// thread table that owns its own input-source state. Only the current thread
// feeds the line reader; switches happen only inside these routines.
#pragma once

#include "vmbase/ftext.hpp"

namespace zep {

inline constexpr int kThreadMenuTypes[] = {21, 22, 23, 24, 27, 28, 29};

int THRMAX();

void THRNAM(vm::CFStr name, vm::FStr final_name, int& slot, int& status);
void THRNEW(vm::FStr name, int& status);
void THRCRE(vm::CFStr name, int& status);
void THRCSH(vm::CFStr name);
void THRIAC();

void THRSAV();
void THRCTX(const int& slot);
void THRTYP(const int& type, const int& menuid);
void THRPSH();
void THRPOP();
void THRFND();
void THRMEN(const int& menuid);
int THRCUR();
void THRLOK(vm::CFStr name, int& slot);
void THRSMG(vm::CFStr name, int& menuid);
void THRUID(const int& menuid, int& uid);

void THRKIL(const int& slot);
void THRDEL(vm::CFStr name, int& status);
void THRREM(const int& code);
void THRABO();

void THRFOK(const int& code, vm::CFStr name, const int& focus);
void THRMDL(const int& code, const int& slot);
void THRFCA();
void THRSYN(vm::CFStr name, const int& code);
void THRRMN();
// Orders screen-menu ids by their threads: ID first, the others by unique id,
// highest first. NAMES gets COUNT names of 32 characters, UIDS their ids.
void THRORD(const int& menuid, const int& count, int* ids, char* names, int* uids);
void THRDMP();

}  // namespace zep
