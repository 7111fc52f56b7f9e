// Starting the base library, its information routine and the terminal.
#pragma once

#include <string>

#include "vmbase/ftext.hpp"

namespace vm {

// Puts the library into its start state. Status 0.
void BASEINIT(int& status);
// Information by code; code 12 is the version text of the libraries.
void ALMINF(const int& code, FStr text);
// The release of the libraries in its three parts, as the version text of
// ALMINF 12 gives them ("7.1.2": 7, 1, 2); a part the text lacks is 0.
void MESREV(int& major, int& minor, int& patch);

// The terminal: lines written to standard output.
void TTINIT();
void TTWLIN(CFStr line);
// One character typed at the terminal (standard input): status 0, or -1 at
// the end of the input.
void TT1IN(char& ch, int& status);
void TTEND();
// Brings the terminal's display up to date: what was written to the terminal
// (standard output and standard error) is shown before the program waits
// for its next line.
void TTDISP();

namespace base {
// The version text the libraries report.
inline constexpr const char* kLibraryVersion = "7.1.2";
// Makes ALMINF(12) answer another version, for tests; nullptr restores it.
void set_version_for_testing(const char* version);
// Reads one line from the terminal without echoing it (standard input when
// there is no terminal). Used for access words; the text is never shown.
bool read_secret(std::string_view prompt, std::string& secret);
// Replaces read_secret's source, for tests; nullptr restores the terminal.
void set_secret_source_for_testing(bool (*source)(std::string&));
}  // namespace base

}  // namespace vm
