// Variables: global (names beginning "."), program (":") and local to the
// current local context (any other name). Values live in the string pool.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace zep {

inline constexpr int kNameMax = 128;
inline constexpr int kValueMax = 1024;
inline constexpr int kChains = 151;

void SYMINI();
// Returns 0, or -1 when the variable was not set (after a message).
int SYMSET(vm::CFStr name, vm::CFStr value, const int& length);
void SYMGET(vm::CFStr name, int& handle);
void SYMVAL(vm::CFStr name, vm::FStr value, int& length, int& found);
void SYMDEL(vm::CFStr name, int& status);
void SYMLST(const int& type);
void SYMSHW(vm::CFStr pattern);
void SYMSAV(const int& scope, vm::CFStr pattern, vm::CFStr tmpl, vm::CFStr file);
void SYMDMP();
void SYMLOC(const int& code);
void SYMCTX(int& id);
void SYMNLC(int& count);
void SYMNGL(int& count);
void SYMFRE();
// The tables to and from the open argument file.
void SYMSND(const int& force);
void SYMRCV();

void RSVTOK(vm::FStr token, int& length, int& handle);
void RSVHDL(vm::CFStr token, const int& length, int& handle);

int symsetC(const char* name, const char* value, int length);
void symdelC(const char* name, int& status);
void symgetC(const char* name, int& handle);
void symvalC(const char* name, char* value, int& length, int& found);
void symsavC(int scope, const char* pattern, const char* tmpl, const char* file);
void symshwC(const char* pattern);
void rsvtokC(char* token, int& length, int& handle);
void rsvhdlC(const char* token, int length, int& handle);

// The host program's program variables (beside ":PROGRAM"). Without hooks
// the host knows none.
struct ProgvarHooks {
  bool (*find)(std::string_view name) = nullptr;
  bool (*value)(std::string_view name, std::string& value) = nullptr;
  void (*set)(std::string_view name, std::string_view value) = nullptr;
  void (*list)(std::string_view pattern) = nullptr;
  void (*describe)(std::string_view name) = nullptr;
};
void set_progvar_hooks(const ProgvarHooks& hooks);
const ProgvarHooks& progvar_hooks();

}  // namespace zep
