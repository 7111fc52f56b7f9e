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
// The private run directory of this user, created with mode 0700 when
// missing: $TMPDIR (or /tmp) and vok-<uid>, when every folder from "/" down
// to $TMPDIR belongs to this user or root and is closed to others (or
// sticky), and vok-<uid> is a directory of this user that no one else may
// write. Otherwise (another user made vok-<uid> first, say) every process
// of this user takes the same folder of its own instead:
// ".vok-run-<uid>-<hash of $TMPDIR>" in $XDG_RUNTIME_DIR, or in $HOME, when
// that is a private folder of this user. Once that folder exists it is
// taken first, so that parent and child never part. Empty, with a reason
// naming both places, when neither can be used.
std::string run_dir(std::string& reason);
// Clears what runs of this user that were killed left in the run
// directory: the argument and status files "<pid>.arg" and "<pid>.sts" and
// the import batches' folders "vokbatch-<pid>-XXXXXX" whose process no
// longer runs, when this user owns them. The files of the tag `keep_tag`
// (this run's) stay. The number of entries cleared.
int clear_leftovers(std::string_view keep_tag);
// The name given to SSETFIL, and whether an SFILE is open.
std::string sfile_name();
bool sfile_open();
// Whole words still to be read from the SFILE open for reading; 0 otherwise.
long long sfile_words_left();
// The next word of the SFILE open for reading, left unread; false at its end.
bool sfile_peek_word(int& word);
// Whether writing the SFILE named last failed (a write, or its flush when it
// was closed); the failure has been reported, naming the file and the
// system's reason ("Cannot write argument file %1%: %2%").
bool sfile_write_failed();
// Closes any open SFILE and forgets its name.
void reset_sfile();

}  // namespace vm::base
