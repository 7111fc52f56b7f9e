// Directories and the names inside them: the current directory, creating,
// copying, renaming and deleting directory trees, reading a directory entry
// by entry, joining path parts, access tests, the clock of log lines, map
// library places and the conversions between fixed-width and NUL-terminated
// texts.
//
// Tree operations never follow a symbolic link out of the tree: a link is
// copied as a link and deleted as a link.
#pragma once

#include <string>
#include <string_view>

#include "vmbase/ftext.hpp"
#include "vmbase/baseops.hpp"

namespace vm {

// The current directory; DSET makes a directory current (0, or -1).
void DGET(FStr name);
void DSET(CFStr name, int& status);

// Creates one directory (its parent must exist): 0, or -1.
void DCREAT(CFStr name, int& status);
// Copies a directory tree to a new name that must not exist: 0, or -1.
void DDCOPY(CFStr from, CFStr to, int& status);
// Renames a directory (or file): 0, or -1 (also when the target exists).
void DRENAM(CFStr from, CFStr to, int& status);
// Deletes a directory with everything in it: 0, or -1.
void DDELET(CFStr name, int& status);

// Reading a directory: DOPEN gives a channel (> 0) and status 0, or -1.
// DENTRY and DENTSC give the next entry in name order (byte order, "." and
// ".." left out) with its kind: 1 a file, 2 a directory, 3 anything else
// (a symbolic link is never followed). Status 0, -1 at the end, -2 for a
// channel that is not open.
inline constexpr int kEntryFile = 1;
inline constexpr int kEntryDir = 2;
void DOPEN(CFStr dir, int& channel, int& status);
void DENTRY(const int& channel, FStr name, int& kind, int& status);
void DENTSC(const int& channel, FStr name, int& kind, int& status);
void DCLOSE(const int& channel);
// A number told to each opening of a directory (never the same twice in a
// run); 0 for a channel that is not open. Lets a reader of a channel tell a
// new opening from the one it was reading.
long long DSERIAL(const int& channel);

// Joins a directory and a name (ESUB: a place inside a directory). Status
// 0, or -1 when the result would not fit.
void ESUB(CFStr dir, CFStr name, FStr path, int& status);
void EJOIN(CFStr dir, CFStr name, FStr path, int& status);
// The last component without its extension.
void ENAME(CFStr path, FStr name);
// 0 when the file or directory allows the access: mode 0 exists, 2 write,
// 4 read (as the effective user).
int EUIACC(CFStr path, const int& mode);
// 0 when the file exists.
void IEXIST(CFStr name, int& status);
// The path of symbol file `name` of a kind (1 line, 2 marker, 3 shade, ...)
// at a search place: 1 the current directory, 2 the "symbols" folder of the
// installation ($VOKHOME). Status 0, or -1 for another place, a name that is
// empty or a path that would not fit the field.
void SYMNAM(const int& kind, const int& place, CFStr name, FStr path, int& status);

// The date as YYYYMMDD and the time of day as HHMM, local time.
void GETIME(int& date, int& time);

// A path written with forward slashes in this platform's form, which also
// uses forward slashes: the text is kept.
void UNIX2WIN(CFStr from, FStr to);
// The host form of a dataset name for a mode: names are kept as they are.
void HSTNAM_F(CFStr name, const int& mode, FStr out);

// Paths inside a map library: code 0 the named member, 1 the library's
// directory, 2 its tile index coverage, 101 the catalog's place. Status 0,
// or -1 for another code or a path that would not fit.
void MLNAME(CFStr location, CFStr name, const int& code, FStr path, int& status);

// The file name rule: 8.3 names are never in force on this platform, and no
// workspace is held in the 8.3 form.
int YES83ISON();
int IS83WORKSPACE(CFStr name);
void RESET83();
void RESETMERO83();

// Copies n 4-byte words.
void MOVEI(const void* from, void* to, const int& n);

// NUL-terminated forms (results NUL-terminated; the output holds at least
// 129 bytes). Status 0, or -1 when a result would not fit 128 characters or
// an argument is missing.
int anameC(const char* name, char* full, int code);
int esubC(const char* dir, const char* name, char* path);
int ejoinC(const char* dir, const char* name, char* path);
int enameC(const char* path, char* name);
int dopenC(const char* dir, int* channel);
// 0 and the entry, -1 at the end, -2 for a closed channel.
int dentryC(int channel, char* name, int* kind);
void dcloseC(int channel);
int mlnameC(const char* location, const char* name, int code, char* path);

// A fixed-width text as a string without trailing blanks, and a string
// stored blank-padded into a field (cut at its width).
std::string f772cee(CFStr text);
void cee2f77(std::string_view text, FStr field);

// Environment references in a name: "$NAME" and "${NAME}" (NAME letters,
// digits and "_", not beginning with a digit) become the variable's value;
// a reference to a variable that is not set stays as written.
std::string sub_env(std::string_view text);

// A partial name made whole: leading and trailing blanks dropped, a relative
// name joined to the current directory, "." and ".." resolved lexically.
std::string part2full(std::string_view name);
// QORA_getenv: vmbase/baseops.hpp.
// 1 when the workspace holding `name` keeps its names in the 8.3 form.
int is83workspaceC(const char* name);

namespace base {
// True when `path`, taken as a full path, lies inside `base` (its real
// location when both exist, else lexically).
bool path_under(std::string_view base, std::string_view path);
}  // namespace base

}  // namespace vm
