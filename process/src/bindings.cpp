#include "bindings.hpp"

#include <string_view>

#include "process/argument_file.hpp"
#include "process/subprogram.hpp"
#include "vmbase/msg.hpp"

namespace vok {
namespace {
std::string_view sv(const char* t) { return t ? std::string_view(t) : std::string_view(); }
}  // namespace

void argsinC(int value) { ARGSIN(value); }
void argsrlC(float value) { ARGSRL(value); }
void argschC(const char* text) { ARGSCH(sv(text)); }
void argrinC(int* value) { ARGRIN(*value); }
void argrrlC(float* value) { ARGRRL(*value); }

void argrchC(char* buffer, int length) {
  if (!buffer || length < 0) return;
  vm::FStr f(buffer, length);
  ARGRCH(f);
  buffer[vm::LENCHR(f)] = '\0';
}

int adebugC(const char* text) {
  ADEBUG(sv(text));
  return 0;
}

void inform_str(const char* text) { vm::informC(text); }
void fatal_str(const char* text) { vm::fatalC(text); }

}  // namespace vok
