// The SFILE: a sequential file of 4-byte little-endian words through which a
// parent and a child pass arguments and the environment. One is open at a time.
#pragma once

#include "vmbase/ftext.hpp"

namespace vm {

void SSETFIL(CFStr name);
void SCREAT();
void SOPEN(int& status);
void SWRITE(const int& count, const int* words);
void SREAD(const int& count, int* words, int& status);
void SCLOSE();
void SDELET(int& status);

// Both file names (128 characters each) from one tag, by one rule for parent
// and child.
void GENSFN(FStr argfile, FStr stsfile, CFStr tag);

}  // namespace vm

#include <string>
#include <string_view>

namespace vm::base {

// The longest tag accepted.
inline constexpr std::size_t kMaxTag = 128;
// Whether a tag may become part of a file name: 1 to 128 characters of
// [A-Za-z0-9_-]. On refusal `reason` says why.
bool check_tag(std::string_view tag, std::string& reason);
// The private run directory of this user ($TMPDIR or /tmp, then vok-<uid>),
// created with mode 0700 when missing. Empty, with a reason, when it is not
// safe: not a directory of ours, or writable by others.
std::string run_dir(std::string& reason);
// The name given to SSETFIL, and whether an SFILE is open.
std::string sfile_name();
bool sfile_open();
// Whole words still to be read from the SFILE open for reading; 0 otherwise.
long long sfile_words_left();
// The next word of the SFILE open for reading, left unread; false at its end.
bool sfile_peek_word(int& word);
// Closes any open SFILE and forgets its name.
void reset_sfile();

}  // namespace vm::base
