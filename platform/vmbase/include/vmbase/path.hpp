// Path names and files: ANAME and its codes, the parts of a path, existence
// tests and deletion, and the directory stack.
//
// The system lower- or upper-cases names as a case-insensitive file system
// allows. The open and exist calls here therefore resolve a path that does
// not exist as given by matching each missing component without regard to
// case (a unique match only).
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"

namespace vm {

// Paths are at most this long; a longer one is refused, never cut.
inline constexpr int kPathWidth = 128;

// The full path of `name` for a code: 0 relative to the current directory,
// -17 an ordinary file (the same rule), -5 the full path in lower case, and
// the installation's places for the other negative codes (under $VOKHOME; a
// blank name gives the place itself). Returns 0, or -1 (and a blank `full`)
// when the path would not fit or the code is unknown.
int ANAME(CFStr name, FStr full, const int& code);

// The installation directory: $VOKHOME, else the installation found from the
// running program's folder. Blank when there is none or it would not fit the
// field (it is never cut).
void GETEXE(FStr dir);

// The file name of a picture element: DIR (a full path) joined with "E",
// the element's four DIGITS and the extension of its KIND (1 a plot file,
// ".PLT"; 2 a drawing journal, ".GRA"). STATUS 0, or -1 (NAME blank) for
// another kind, digits that are not four, or a name longer than NAME.
void PENAME(int kind, CFStr dir, CFStr digits, FStr name, int& status);

// The directory part of a path (blank when there is none) and the file part.
void EDIR(CFStr path, FStr dir);
void EFILE(CFStr path, FStr file);

// Existence: status 0 when it exists, kNotFound otherwise. AEXIST takes any
// kind of file, MEXIST an ordinary file, DEXIST a directory.
inline constexpr int kNotFound = 1;
void AEXIST(CFStr name, int& status);
void MEXIST(CFStr name, int& status);
void DEXIST(CFStr name, int& status);
// Deletes a file (never a directory): 0, or -1.
void ADELET(CFStr name, int& status);

// The current directory stack (32 deep): DPUSH enters a directory, DPOP
// returns to the one before. Status 0, or -1.
void DPUSH(CFStr dir, int& status);
void DPOP(int& status);

namespace base {

// The installation root: $VOKHOME, or the one found from the running
// program's folder (installation_home).
std::string vok_home();
// The installation seen from a program's folder: share/vok/ of an installed
// prefix (from bin/ or lib/vok/), or the build tree's share/.
std::string installation_home(std::string_view program_folder);
// The directory of the running program.
std::string program_dir();
// Makes a path absolute and removes "." and ".." components lexically.
std::string absolute(std::string_view path);
// The path as it exists, finding missing components without regard to case;
// when nothing matches uniquely, the path as given.
std::string resolve(std::string_view path);
// ANAME without the field: the full name, or an empty string on failure.
std::string aname(std::string_view name, int code);
// Whether a program may be run from where it lies: the program file (the
// file a link names), its folder, and when it lies inside the installation's
// home ($VOKHOME) every folder up to the home itself, must belong to this
// user or to root and be writable by no one else, as the private run
// directory must. False, with the reason naming the file or folder,
// otherwise.
bool program_safe(std::string_view program, std::string& reason);
// The same, reported: a program that may not run is named with the reason
// in a non-fatal message, and false returned.
bool program_may_run(std::string_view program);
bool is_file(std::string_view path);
bool is_dir(std::string_view path);
// What a path must name for `exists`.
enum class PathKind { any, not_directory, regular };
// Whether the path exists as given (no other case of its components is
// looked for) and names that kind of file.
bool exists(std::string_view path, PathKind kind = PathKind::any);
// Whether the path, as given, opens for reading (a directory does).
bool readable(std::string_view path);
// Why a new file or folder `path` cannot be made, as "FOLDER: reason" (its
// folder missing, no folder, or one this user may not write into); empty
// when nothing of that kind is found.
std::string unwritable_reason(std::string_view path);

}  // namespace base
}  // namespace vm
