// Start-up and exit of every program of the system.
#pragma once

#include "vmbase/ftext.hpp"

namespace vok {

// The exit flags.
struct ExitFlags {
  int zep;        // send the macro-language state back first
  int hand_back;  // write the status file and send the environment back
  int display;    // send the display section
  int events;     // send the event-source section
  int relate;     // send the relate section
};
extern ExitFlags aexit;

// The version of the libraries this program is built for.
inline constexpr const char* kProgramVersion = "7.1.2";

// Start-up: called first by every main program. A program that takes and
// returns no macro-language state starts without registering the macro
// language and without its record initialisers.
enum class StartUp { kWithMacroLanguage, kWithoutMacroLanguage };
void AENTER(StartUp kind);
inline void AENTER() { AENTER(StartUp::kWithMacroLanguage); }
// The start-up of the libraries above the frame that the program links (the
// graphics kernel, and the joins where one subsystem reaches another through
// a hook), filled by the program before AENTER (vok::link_subsystems,
// process/joins.hpp). AENTER runs `start` before the feature layer starts
// and `join` last; AEXIT runs `leave`. Empty slots do nothing.
struct SubsystemSlots {
  void (*start)() = nullptr;
  void (*join)(StartUp kind) = nullptr;
  void (*leave)() = nullptr;
};
void set_subsystem_slots(const SubsystemSlots& slots);
// The exit handler (base call slot 65): 1 normal end, 2 error, 3 fatal.
// Returns only for code 1.
void AEXIT(int code);
// The normal end. Does not return.
[[noreturn]] void AEXNRM();
void AEXBLK();
void AEXZEP();
void DebugEntryCheck();
void DebugExitHook();

}  // namespace vok
