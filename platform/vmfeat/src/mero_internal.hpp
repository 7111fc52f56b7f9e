// Helpers shared by the table modules.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vmbase/ifile.hpp"
#include "vmfeat/mero.hpp"

namespace vm::feat {

struct Table {
  std::filesystem::path merodir;
  std::filesystem::path workspace;
  std::string user;
  std::string name;
  int number = -1;
  bool external = false;
  std::filesystem::path data;
  std::vector<ItemDef> items;  // ordinary items first
  int nitems = 0;
  int reclen = 0;
  int mode = 1;
  base::IndexedFile file;
  std::vector<int> deleted;
  bool deleted_dirty = false;
  std::vector<int> deleted_at_open;  // what MERRBK restores in mode 12
  int opened_count = 0;
  int read_set = 0;  // the bit map of the selected set sequential reads follow (MEROPT 3)
  // Items defined in one step (ItemBatch): while `item_batch` is above 0,
  // items added change only `items`; `items_pending` says the item file and
  // the directory entry have yet to be written.
  int item_batch = 0;
  bool items_pending = false;
  std::uint64_t serial = 0;  // tells apart tables opened on one channel in turn
  bool wrote = false;        // records written on the channel (flushed at its close)
  // The records the directory entry counts (DirEntry::count): -1 for none.
  int counted = -1;
};

std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string trim(std::string_view s);
// Reports a damaged or unreadable file through the messages.
void report_file(std::string_view routine, std::string_view what, const std::filesystem::path& file);
// True when `p` lies inside `base` (both made absolute, ".." resolved; an
// empty `base` is the working directory).
bool inside(const std::filesystem::path& base, const std::filesystem::path& p);
// resolve_mero_dir(), telling also whether the MERO directory it names
// held a regular vok.dir when it looked.
std::filesystem::path resolve_mero_dir(const std::string& dir, bool& has_vok_dir);
// Whether `user`'s directory file in `merodir` is a regular file, from
// what resolve_mero_dir(dir, has_vok_dir) found for VOK's.
bool has_dir_file(const std::filesystem::path& merodir, const std::string& user, bool has_vok_dir);

// The external table data path for a registry entry of a coverage.
int register_external(const std::filesystem::path& workspace, const std::string& name,
                      const std::vector<ItemDef>& items, const std::filesystem::path& data, bool replace);

// Removes the table files in the workspace's MERO directory that no entry of
// its directory names (what a run killed part way left), under the
// directory's lock: only this user's own files.
void remove_orphan_tables(const std::filesystem::path& workspace);
// Erases the tables of the workspace above `dir` whose data lies in that
// very directory (a coverage's), matched by the directory itself and not
// by any name. 0, or -1 when one could not be erased.
int erase_tables_kept_in(const std::filesystem::path& dir);

// Writes a changed item list of an open table (no records rewritten).
int update_items(Table& t, const std::vector<ItemDef>& items);
// The same for items being added: within an item batch only the open table
// changes, and commit_pending_items writes them once.
int define_items(Table& t, const std::vector<ItemDef>& items);
int commit_pending_items(Table& t);
// Writes the pending items of every open table (before another channel or a
// routine by table name reads a table's files).
void commit_all_pending_items();

// ---- the directory and table internals of mero_directory.cpp, mero_items.cpp, used by the
// routines of mero_routines.cpp
namespace detail {

// The user's lock on the MERO directory, held for the object's life.
// A lock this process already holds is taken again without a second flock
// (which would wait on the first): an import batch commits its held
// directories from inside a locked change.
inline std::map<std::string, int>& held_dir_locks() {
  static std::map<std::string, int> held;
  return held;
}
// The lock file's descriptor stays open in the process between locks (see
// lock_file_descriptor in mero_directory.cpp): only the flock is taken and
// released, as another process sees it exactly as before.
struct DirLock {
  int fd = -1;
  std::string key;
  DirLock(const std::filesystem::path& merodir, std::string_view user, bool exclusive);
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
};

using RawRec = std::array<char, kDirRecord>;

// The records of a table directory, read and changed. Inside an import
// batch that holds the directory they are the held bytes themselves: the
// records changed are kept aside until save() and only they are looked at
// then. Otherwise they are the file's bytes, read whole. At most
// kMaxTables + 1 records are seen, and save() writes those (with the
// changes), as the directory's rewrite always did.
class DirRecords {
 public:
  // Reads the directory `dirfile`; false when it cannot be read. `tail`
  // (when given) receives the bytes past the last whole record read. With
  // `copy` the held bytes are copied: for a caller that may change the
  // directory otherwise, or start a program, between load() and save().
  bool load(const std::filesystem::path& dirfile, int* tail = nullptr, bool copy = false);
  std::size_t size() const { return count_; }
  // Record i (i < size()).
  const char* operator[](std::size_t i) const;
  // Replaces record i (i < size()).
  void put(std::size_t i, const RawRec& r);
  // The entry named `name` (not free), or -1.
  int find(const std::string& name) const;
  // A free record other than `avoid` (the first), appended when there is
  // none; -1 when the directory is full.
  int free_slot(int avoid = -1);
  // Writes the directory with the changes: inside an import batch it is
  // held (and the batch flushed at once when an entry of before the batch
  // changed), otherwise committed to the file.
  bool save();

 private:
  std::filesystem::path file_;
  std::string own_;                    // the bytes read, when not held
  std::string* held_ = nullptr;        // the held bytes, changed in place
  const std::string* base_ = nullptr;  // what the held bytes were at the batch's start
  bool settled_ = false;
  std::size_t loaded_ = 0, count_ = 0;  // records read, records now
  std::vector<std::pair<std::size_t, RawRec>> changes_;
};

DirEntry decode_dir(const char* r, int number);
inline DirEntry decode_dir(const RawRec& r, int number) { return decode_dir(r.data(), number); }
// Whether an entry is free (as decode_dir's `free`).
bool dir_free(const char* r);
inline bool dir_free(const RawRec& r) { return dir_free(r.data()); }
int record_length(const std::vector<ItemDef>& items);
// The text of an external table's data file naming `data` (relative to the
// workspace of `merodir` when it lies inside it).
std::string external_text(const std::filesystem::path& merodir, const std::filesystem::path& data);
bool valid_name(std::string_view name, std::size_t width);
int replace_table(Table& t, const std::vector<ItemDef>& items, bool external, const std::filesystem::path& extdata,
                  const std::function<bool(base::IndexedFile&, int newlen)>& fill);
int get_record(Table& t, int n, char* buf);
int put_record(Table& t, int n, const char* buf);
const ItemDef* find_item(const Table& t, std::string_view name, int* order = nullptr);
std::filesystem::path index_file(const Table& t, int k);

// table_open(), table_create_external() (`external`) or table_create() and
// table_erase() in the MERO directory `md` that resolve_mero_dir() named
// (`has_vok_dir` what it found there), for `user` in capitals: for a routine
// that works on several tables of one directory and locates it once.
int open_in(const std::filesystem::path& md, bool has_vok_dir, const std::string& user, const std::string& name,
            int mode, int& ch, int& nrec, int& reclen);
int create_in(const std::filesystem::path& md, bool has_vok_dir, const std::string& user, const std::string& name,
              const std::vector<ItemDef>& items, bool external, const std::filesystem::path& extdata, int& ch);
// `listing`, when given, holds the names of the files in `md` as the
// caller listed them before a run of erasures (each erasure would list the
// directory again to find the table's index files).
int erase_in(const std::filesystem::path& md, bool has_vok_dir, const std::string& user, const std::string& name,
             bool keep_external, const std::vector<std::string>* listing = nullptr);
std::string cstr(const char* s);
void copy_out(char* dst, std::size_t cap, const std::string& s);

// Shared by the directory, item, channel and value sources.
std::map<int, std::unique_ptr<Table>>& channels();
void choose_buffering(Table& t);
std::uint64_t next_serial();
std::string_view dir_name(const char* r);
// `count`: the records of the data file, or -1 for an entry that keeps no
// count (an external table's).
RawRec encode_dir(const std::string& name, std::string_view user, int number, bool external, int nitems, int total,
                  int reclen, int count);
// The records of the open table's data file on disk (what its channel
// gathered written out first); -1 when that cannot be told.
int records_on_disk(Table& t);
// A channel that may write the table's data file (mode 2) holds a shared
// lock on it from its open: a reader that finds the file longer than its
// records takes it so for records being written, not for damage, while any
// writer holds one.
void lock_for_writing(Table& t);
// Puts `count` as the record count of the entry of the open table `t`
// (when the entry is still the table's), under the directory's lock.
bool record_count(Table& t, int count);
RawRec free_dir();
std::string item_file_bytes(const std::vector<ItemDef>& items);
bool parse_items(const std::string& all, std::vector<ItemDef>& items, int& nitems, int& reclen);
bool load_items(const std::filesystem::path& nit, std::vector<ItemDef>& items, int& nitems, int& reclen);
bool load_deleted(const std::filesystem::path& set, std::vector<int>& out);
bool save_deleted(const std::filesystem::path& set, const std::vector<int>& del);

}  // namespace detail

}  // namespace vm::feat
