// Programs and the command line: PRGEXE starts a program from an argument
// vector (never through a shell), OPRSYS hands one command to /bin/sh, OSLINE
// gives this program's command-line arguments.
#pragma once

#include <string>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {

// Runs a command line: the words separated by blanks are the program and its
// arguments (double quotes group words). Modes 1, 2, 4 and 5 wait for the
// program, mode 3 leaves it running. A non-blank input file becomes its
// standard input, a non-blank output file its standard output.
void PRGEXE(CFStr command, const int& mode, CFStr infile, CFStr outfile);
// Runs a command through /bin/sh -c and waits for it.
void OPRSYS(CFStr command);
// The command-line arguments joined by blanks. Status 0; -1 when there are
// none; 1 when they do not fit the field (it then holds the first part).
void OSLINE(FStr text, int& status);
// This process's number.
void CHRPNO(int& pid);
// 1 when this program runs inside the interactive shell program; never here.
int AM_I_ZUB();
// Whether the inter-application link is open (the routine of base slot 73;
// 0 when the slot is empty).
int QIACOPEN();
// The reply the link sends back to the dispatcher for the current request
// (the first `length` characters of `value`); iac_reply() reads it.
void SetIacReply(CFStr value, const int& length);
// Ends the link through base slot 74 (nothing when the slot is empty).
void VMSRVR_DISCONNECT();

namespace base {

std::string iac_reply();

// Starts argv[0] (resolved without regard to case when it names a path) with
// the argument vector. Input and output file names may be empty. Returns the
// program's exit status when it waited, 0 when it left it running, -1 when it
// could not be started, -2 when it was killed.
int run_program(const std::vector<std::string>& argv, int mode, const std::string& infile, const std::string& outfile);
// Starts one of this system's programs as run_program does; while an import
// batch is open and the program is waited for, the program takes part in
// the batch (vmbase/import_batch.hpp) instead of the batch being flushed.
int run_batch_program(const std::vector<std::string>& argv, int mode, const std::string& infile,
                      const std::string& outfile);
// Runs `command` through /bin/sh -c, with the given files (may be empty) as
// standard input and output. The names are opened here and never become part
// of the command text. Returns as run_program.
int run_shell(const std::string& command, const std::string& infile, const std::string& outfile);
// Splits a command line into words: blanks separate, double quotes group.
std::vector<std::string> split_command(std::string_view line);
// The arguments this process was started with (without the program name).
std::vector<std::string> command_arguments();
// Replaces them, for tests; an empty optional restores the real ones.
void set_command_arguments_for_testing(const std::vector<std::string>* args);

}  // namespace base
}  // namespace vm
