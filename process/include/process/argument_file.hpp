// The argument file, child side: the tag, the argument-file and status-file
// names, the records of the action and the environment at the end.
#pragma once

#include <string_view>

#include "vmbase/ftext.hpp"

namespace vok {

// The argument-exchange state, one record for the whole run.
struct ArgCommon {
  char status_file[128];
  char tag_sent[128];
  char tag_received[128];
  int receive_zep;
  int receive_display;
  int receive_relate;
  int receive_events;
};
extern ArgCommon argcmn;

// The debug hand-over file in the current directory.
inline constexpr std::string_view kDebugHandOver = "DEBUG_BRAMBLE";
// The longest text a record carries.
inline constexpr int kMaxRecordText = 128;

// Finds the tag and opens the argument file; every failure is fatal.
void ARGRCV();
// Receives the macro-language state.
void ARGRML();
// One record of each kind.
void ARGRIN(int& value);
void ARGRRL(float& value);
void ARGRCH(vm::FStr text);
// Receives the environment and closes the argument file.
void ARGEND();
// True when the records read so far are all that the parent sent before the
// environment: the next word opens its first section. A program checks it
// before ARGEND to name a wrong number of arguments as such.
bool arguments_complete();

// Start values of argcmn.
void ARGBLK();

}  // namespace vok
