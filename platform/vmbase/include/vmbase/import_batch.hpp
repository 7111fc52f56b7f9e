// An import batch: many files made in one workspace, flushed to disk once.
//
// Outside a batch every commit is crash-safe on its own: data flushed, the
// name renamed in, the directory flushed, and only then does a registry
// (a MERO directory's vok.dir) name the new file. An import makes hundreds
// of tables that way, several flushes each.
//
// While a batch is open on a workspace directory:
//  - files and directories made inside it under that directory (a file that
//    did not exist when first written, a coverage directory made by the
//    batch and everything in it) are written without flushes of their own,
//    and whole-file rewrites of them go in place (no temporary file and
//    rename: see write_in_place());
//  - the registry files of the workspace are held in memory: changes to
//    them are seen by this process at once (readers take the held copy),
//    the file on disk keeps what it named before the batch;
//  - at the batch's end everything written is flushed (each file written
//    without its own flush, then each directory whose entries it changed)
//    and then each held registry is committed as outside a batch
//    (temporary file, flush, rename, directory flush).
// A crash inside the batch therefore leaves each registry as it was before
// the batch, naming nothing the batch wrote; what the batch wrote stays as
// unnamed files (and the coverage directories it made), the one being
// written perhaps part written.
//
// A program of this system started while the batch is open and waited for
// (run_batch_program: the topology build's programs) takes part in it: it
// is handed the batch (what it made, what it holds) and hands it back when
// it ends, with what it made and held itself; it writes without flushes of
// its own and the batch flushes its files with the others at its end. A
// program killed before it hands the batch back leaves its files unnamed;
// the batch goes on as it was handed over. Any other program started while
// the batch is open (run_program, run_shell, a program left running) reads
// the workspace from disk: the batch is flushed first, as at its end, and
// goes on afterwards. A crash after such a point leaves the workspace as the
// point left it (everything named whole), not as before the batch.
//
// Files that existed before the batch keep their own flushes. A change to a
// registry entry that existed before the batch (a table rewritten under a
// new number, or removed) is not held back: the registry's owner flushes
// the batch at that point (flush()) and commits the change at once.
//
// Other processes see the held registries only after the batch's end. At
// the end a registry changed on disk meanwhile by another process is
// merged by its owner's commit routine (entries the batch did not touch
// stay as the other process left them).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vm::base {

class ImportBatch {
 public:
  // Opens a batch on `workspace` (a directory). Batches do not nest: a
  // batch opened while another is open does nothing of its own.
  explicit ImportBatch(const std::filesystem::path& workspace);
  ~ImportBatch();  // commit() unless done
  ImportBatch(const ImportBatch&) = delete;
  ImportBatch& operator=(const ImportBatch&) = delete;
  // Ends the batch: flushes what it wrote and commits the held registries.
  // False when that failed (a registry not committed keeps its state from
  // before the batch on disk).
  bool commit();

 private:
  bool outer_ = false;
  bool done_ = false;
};

namespace batch {

// Whether a batch is open (and not in its final commit).
bool open();
// Whether `p` was made inside the open batch: it is written without
// flushes of its own (the caller skips its flush: the batch flushes `p` at
// its end).
bool owns(const std::filesystem::path& p);
// owns(p) for a regular file the caller holds open (not asked again).
bool owns_file(const std::filesystem::path& p);
// Notes that `p` (a file or a directory) is made inside the open batch,
// when it lies in the batch's workspace.
void adopt(const std::filesystem::path& p);
// Adopts `p` when it does not exist yet; returns owns(p).
bool adopt_if_new(const std::filesystem::path& p);
// Notes that `p` (a file or a directory) is about to be deleted whole by
// its maker: nothing at or under it is flushed or committed at the
// batch's end (a run's scratch place inside the workspace).
void forget(const std::filesystem::path& p);
// Notes that `from` was just renamed to `to` (a file or a directory, to a
// name that held nothing the batch must keep): what the batch made at or
// under `from` is flushed at its end under the new names, and the
// directories that named both are flushed with it.
void moved(const std::filesystem::path& from, const std::filesystem::path& to);
// Whether the whole-file rewrite of `p` about to start may write it in
// place (no temporary file, no rename): `p` is a file the batch made (or
// a new one, adopted now as by adopt_if_new) that a crash leaves unnamed
// and nothing else needs whole meanwhile. Never a registry the batch
// holds. In a program handed the batch, only what this program made
// itself since (a kill deletes that; what it was handed goes on as it was
// handed over). The caller leaves its flush to the batch, as for owns().
// `made`: the batch made `p` (it may be gone since); `in_made_dir`: `p`
// lies in a directory the batch made and was not written before (it may
// exist, made some other way); `new_file`: `p` did not exist and is
// adopted now.
enum class InPlace { no, made, in_made_dir, new_file };
InPlace write_in_place(const std::filesystem::path& p);

// The commit of a held registry: `base` is what the file held on disk when
// the batch first held it, `now` what it holds in the batch.
using Committer =
    std::function<bool(const std::filesystem::path& file, const std::string& base, const std::string& now)>;
// The held content of `file`, or nullptr when the batch does not hold it.
const std::string* held(const std::filesystem::path& file);
// What `file` held on disk when the batch first held it, or nullptr.
const std::string* held_base(const std::filesystem::path& file);
// Holds `now` as the content of `file` (`base` is used the first time
// only). False when no batch is open or `file` is not in its workspace:
// the caller then writes the file itself (`now` left as it was).
// `settled`: see HeldContent.
bool hold(const std::filesystem::path& file, const std::string& base, std::string&& now, Committer commit,
          bool settled = false);

// A registry the batch holds, for a change made in place.
struct HeldContent {
  std::string* now = nullptr;         // the held content
  const std::string* base = nullptr;  // what the file held on disk when first held
  // Whether its holder found, at its last change, that nothing held needed
  // a commit at once (as a change to an entry of before the batch does):
  // the holder then need look only at what it changes since. False when
  // the holder said otherwise, or the content came from another process.
  bool settled = false;
};
// The registry `file` as the batch holds it, to change in place; `now`
// nullptr when the batch does not hold it (the caller then reads the file
// and holds what it makes with hold()). The pointers stay good until the
// batch's held registries are replaced or dropped: by flush(), by
// take_back() and at the batch's end.
HeldContent held_for_change(const std::filesystem::path& file);
// After a change in place of the content held_for_change() gave: counts
// as a hold() of it. False when the batch does not hold `file`.
bool held_changed(const std::filesystem::path& file, Committer commit, bool settled);
// Flushes everything the batch wrote so far and commits the held
// registries; the batch stays open (further changes are held again).
bool flush();

// The environment entry that hands the open batch to a program about to
// start (its state written where the entry names it), or an empty string
// when no batch is open or it cannot be handed over (the caller flushes).
std::string hand_over();
// Takes the batch back from the program started with hand_over()'s entry,
// once it has ended: what it made and held joins the batch (nothing when it
// did not hand the batch back, as when it was killed).
void take_back();
// In a program started with a batch handed to it: hands the batch back now
// (nothing otherwise). A program does so before it reports how it ended, so
// a parent told that it ended well has what it made; the hand-back at its
// exit repeats it with whatever changed since.
void hand_back_now();
// The name of the environment entry that hands a batch to a program.
inline constexpr const char* kHandOverVariable = "VOK_IMPORT_BATCH";

// The lock of the workspace's table directory (the MERO directory's own
// lock file, below the workspace), which a batch holds from its start.
inline constexpr const char* kWorkspaceLock = "mero/vok.lck";
// Locks the batch holds for its whole life (an exclusive flock of a lock
// file in its workspace). Whether the open batch holds `lockfile` (in a
// program handed the batch: whether the program that handed it holds it):
// the caller then takes no lock of its own, which would wait for ever.
bool holds_lock(const std::filesystem::path& lockfile);
// A number, never 0, that stays the same while the open batch goes on
// holding `lockfile` (named absolute and normal, as the batch took it),
// and 0 when it does not hold it: what a process found out about the
// directory under the lock holds while the number is the same (no other
// process of the system changes it meanwhile). Asks the file system
// nothing.
std::uint64_t lock_term(const std::filesystem::path& lockfile);
// Takes `lockfile` for the batch, waiting for it; true when the batch holds
// it (false: no batch, or not in its workspace: the caller locks as usual).
// A program handed the batch takes none itself.
bool hold_lock(const std::filesystem::path& lockfile);
// Lets the batch's locks go (after a flush, for a program that reads the
// workspace from disk); a lock is taken again as it is needed.
void release_locks();

// Markers of unfinished work: a file written first into what a run makes
// (a coverage directory), naming the process (inside a batch: the one that
// opened it), and removed last, once the batch has named everything it made. A marker left by a process that no
// longer runs says that what holds it was never finished.
bool write_marker(const std::filesystem::path& marker);
// Notes a marker of the open batch: removed at the batch's end.
void note_marker(const std::filesystem::path& marker);
enum class MarkerState { none, live, stale };
// What /proc shows of process `pid` after its name (from its state letter
// on), or "" when it shows nothing.
std::string process_stat(long pid);
// Whether process `pid` runs. One that has ended but is not yet reaped
// (a killed run's program whose parent was killed with it, until the
// system's first process reaps it) runs no more; one /proc does not show
// but the system knows (another user's) runs.
bool process_running(long pid);
MarkerState marker_state(const std::filesystem::path& marker);
// What write_marker() writes, and the state of a marker that holds `text`
// (for a caller that reads its markers itself, without following links).
std::string marker_text();
MarkerState marker_state_of(std::string_view text);
// Whether marker_state() is `stale`: a marker of the open batch never is,
// there or not, and is not looked for.
bool marker_stale(const std::filesystem::path& marker);

}  // namespace batch

namespace testing {
// Stands in for a process killed inside a batch: drops the batch's held
// registries and ownership without writing anything, as a crash would.
void abandon_import_batch();
// Stands in for a program started with a batch handed to it (`entry` as
// hand_over() returned it): drops what this process holds and takes part
// in the handed batch instead.
void join_handed_batch(const std::string& entry);
// Hands the batch back as a program that was handed it does when it ends.
void hand_batch_back();
// The files the open batch has written and not flushed yet, as they lie
// on disk now (one gone since is left out), sorted.
std::vector<std::string> awaiting_flush();
// Kills this process (SIGKILL) at the n-th change to a held registry of the
// next batch, as a crash inside it would; 0 turns it off.
void crash_at_held_change(int n);
}  // namespace testing

}  // namespace vm::base
