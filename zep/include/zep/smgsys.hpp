// The menu system's interactive services by display class: the pop-up list,
// the symbol chooser, replies to prompts, timed messages, dialog lines, the
// graphic input device, the locator and the terminal device. Class 1 (a
// terminal) does nothing; class 2 (a screen) runs them in windows.
#pragma once

#include <string_view>

#include "vmbase/ftext.hpp"
#include "zep/choosers.hpp"

namespace zep {

// The pop-up list on a screen: entries 1..COUNT of the string list, with
// "_other_" (flag 2) and "_none_" (flag 1) offered first; the pick is the
// entry, 0 "_none_", -1 "_other_", -99 cancelled.
void SM2POP(int count, int flags, const PopupPosition& position, std::string_view title, int& pick);
// Elements 1..COUNT of TEXTS (numbered from -2 by the caller, so TEXTS[k]
// is element k) into the string list, then the pop-up.
void SMGPOA(const char* const* texts, int count, int flags, const PopupPosition& position, std::string_view title,
            int& pick);
// The symbol chooser: the reply text and 1, -99 for "NONE", -1 for "OTHER".
void SM2SYM(const int& kind, vm::CFStr range, const int& range_kind, const int& buttons, vm::CFStr title,
            vm::FStr reply, int& result);
// The reply to a prompt through the reply form.
void SMGRSP(vm::CFStr prompt, const int& prompt_length, vm::CFStr dflt, const int& default_length, const int& echo,
            vm::FStr reply, int& reply_length);
void SMGTIM(vm::CFStr text, const int& seconds, const int& mode);
void SMGDAL(const int& lines);
void SMGGIN(int& device, int& status);
void SMGLOC(const int& code, double& x, double& y, int& status);
// The screen's graphic input device (1) and locator (none: status -1).
void SM2GIN(int& device, int& status);
void SM2LOC(const int& code, double& x, double& y, int& status);
// The terminal device: only "9999", the screen; status 0, -1 unknown name,
// or the window system's failed start lowered by 10.
void SM2DEV(vm::CFStr name, int& status);
void SMGDEV(vm::CFStr name, int& status);
// A text file in the message window (class 2); UNIT 0 opens FILE.
void SMGFIL(vm::CFStr file, const int& unit, const int& window, int& status);

}  // namespace zep
