#include "vmbase/zepentry.hpp"

#include "vmbase/calltable.hpp"
#include "vmbase/rdfile.hpp"

namespace vm {

void RDLINE(FStr line, int& status) { BASE_Call().call<RdlineFn>(kRdlineSlot, line, status); }

void RDLINE2(FStr line, int& status) { BASE_Call().call<RdlineFn>(kRdline2Slot, line, status); }

void ZEPPRM(CFStr prompt) { BASE_Call().call<ZepprmFn>(kZepprmSlot, prompt); }

void ZEPLAT(CFStr prefix, const int& n) { BASE_Call().call<ZeplatFn>(kZeplatSlot, prefix, n); }

void ZEPEOF(CFStr text) { BASE_Call().call<ZepeofFn>(kZepeofSlot, text); }

void ZEPCHS(const int& number, FStr text) { BASE_Call().call<ZepchsFn>(kZepchsSlot, number, text); }

void ZEPSND(const int& force) { BASE_Call().call<ZepsndFn>(kZepsndSlot, force); }

void ZEPRCV() { BASE_Call().call<ZeprcvFn>(kZeprcvSlot); }

int SMGRST() { return BASE_Call().call<SmgrstFn>(kSmgrstSlot); }

void ZEPSTU(CFStr file) { BASE_Call().call<TextFn>(kZepstuSlot, file); }
void ZEPLIN(CFStr line) { BASE_Call().call<TextFn>(kZeplinSlot, line); }
void ZEPATL(CFStr command, int& status) { BASE_Call().call<ZepatlFn>(kZepatlSlot, command, status); }
void ZEPTTD() { BASE_Call().call<VoidFn>(kZepttdSlot); }
void ZEPTTX() { BASE_Call().call<VoidFn>(kZepttxSlot); }
void ZEPNTT() { BASE_Call().call<VoidFn>(kZepnttSlot); }
void ZEPQIT() { BASE_Call().call<VoidFn>(kZepqitSlot); }
void ZEPINI() { BASE_Call().call<VoidFn>(kZepiniSlot); }
void ZEPPRG(CFStr name) { BASE_Call().call<TextFn>(kZepprgSlot, name); }
void ZEPGPR(FStr name) { BASE_Call().call<ZepgprFn>(kZepgprSlot, name); }
void ZEPSPR(CFStr prompt) { BASE_Call().call<TextFn>(kZepsprSlot, prompt); }
void ZEPRPR() { BASE_Call().call<VoidFn>(kZeprprSlot); }
void SRCFNS(CFStr name, const int& kind, FStr result) { BASE_Call().call<SrcfnsFn>(kSrcfnsSlot, name, kind, result); }
void ZEPRST() { BASE_Call().call<VoidFn>(kZeprstSlot); }
void SMGFIL(CFStr file, const int& unit, const int& window, int& status) {
  BASE_Call().call<SmgfilFn>(kSmgfilSlot, file, unit, window, status);
}
int VALSMG(const int& code) { return BASE_Call().call<ValsmgFn>(kValsmgSlot, code); }
void SMGCHK(const int& lines, const int& width, const int& row, const int& column, int& status) {
  BASE_Call().call<SmgchkFn>(kSmgchkSlot, lines, width, row, column, status);
}
void ZEPEND() { BASE_Call().call<VoidFn>(kZependSlot); }
void ZEPTTY() { BASE_Call().call<VoidFn>(kZepttySlot); }
int ZEPINT(const int& number) { return BASE_Call().call<ValsmgFn>(kZepintSlot, number); }
void FUNQRY(CFStr prompt, CFStr dflt, FStr answer, int& length, int& status) {
  BASE_Call().call<FunqryFn>(kFunqrySlot, prompt, dflt, answer, length, status);
}
void ZEPDPR() { BASE_Call().call<VoidFn>(kZepdprSlot); }
void ZEPFIL(CFStr file, CFStr args, int& status) { BASE_Call().call<ZepfilFn>(kZepfilSlot, file, args, status); }

void RPTPRJ(CFStr name, const int& kind, int& status) {
  status = -1;
  if (RppgetFn* f = BASE_Call().get<RppgetFn>(kRppgetSlot)) f(name, kind, status);
}

}  // namespace vm

namespace vm {

void RDFILE(CFStr file, int& status) { ZEPFIL(file, CFStr(""), status); }
void RDZEP() { ZEPEND(); }

}  // namespace vm
