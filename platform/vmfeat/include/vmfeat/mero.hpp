// MERO tables: a workspace's directory of tables (mero/vok.dir, one 380-byte
// record per table), their data files (fixed records, or for an external
// table a path to the real data file) and item files (144-byte item records).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"

namespace vm {
namespace feat {

// Item type codes.
enum ItemType { kDate = 1, kChar = 2, kInt = 3, kNum = 4, kBin = 5, kFloat = 6 };

inline constexpr int kDirRecord = 380;
inline constexpr int kItemRecord = 144;

// The fields of a directory record (kDirRecord bytes), where its readers
// and writers find them: texts blank padded, numbers big-endian (2 bytes,
// the record length and count 4).
namespace dir_field {
inline constexpr int kName = 0, kNameWidth = 32;          // the table's name, upper case
inline constexpr int kUser = 32, kUserWidth = 3;          // the owner
inline constexpr int kNumber = 35, kNumberWidth = 5;      // "NNNN " the table's number
inline constexpr int kItems = 40;                         // items defined
inline constexpr int kTotal = 42;                         // items with the redefined ones
inline constexpr int kRecordLength = 44;                  // 4 bytes
inline constexpr int kCount = 48;                         // 4 bytes: the records, where kCounted says so
inline constexpr int kCounted = 52, kCountedWidth = 2;    // "RC" when kCount is the data file's record count
inline constexpr int kFree = 62;                          // 1 for a free record
inline constexpr int kSpare = 70;                         // written 0
inline constexpr int kExternal = 78, kExternalWidth = 2;  // "XX" for an external data file
}  // namespace dir_field

// The fields of an item record (kItemRecord bytes): texts blank padded,
// numbers 2-byte big-endian.
namespace item_field {
inline constexpr int kName = 0, kNameWidth = 16;
inline constexpr int kWidth = 16;
inline constexpr int kKeyType = 18;
inline constexpr int kPosition = 20;
inline constexpr int kProtect = 22;
inline constexpr int kSpare = 24;  // written 0
inline constexpr int kOutput = 26;
inline constexpr int kDecimals = 28;
inline constexpr int kType = 30;
inline constexpr int kAccess = 32;
inline constexpr int kKeyLevel = 34;
inline constexpr int kIndex = 36;
inline constexpr int kOccurrence = 38;
inline constexpr int kSpare2 = 40;  // written 0
inline constexpr int kAltName = 42, kAltNameWidth = 32;
inline constexpr int kConcordance = 74;
inline constexpr int kAltRule = 76;
inline constexpr int kConcordCase = 110;
inline constexpr int kConcordNumber = 112;
inline constexpr int kLogicalIndex = 114;
inline constexpr int kKeyCount = 116;
}  // namespace item_field
inline constexpr int kMaxTables = 10000;
// The most items a table holds: its item file is read back with no more
// (the directory entry's signed 16-bit count would allow more).
inline constexpr int kMaxItems = 4096;
inline constexpr int kMaxChannels = 64;
inline constexpr int kPathWidth = 128;
inline constexpr int kTableWidth = 32;
inline constexpr int kItemWidth = 16;
inline constexpr int kUserWidth = 8;
// MERPUT refuses to extend a table by more blank records than this at once.
inline constexpr std::int64_t kMaxGrowth = std::int64_t{1} << 20;

struct ItemDef {
  std::string name;  // at most 16 characters
  int width = 0;
  int keytype = 0;
  int position = 0;  // start column, from 1
  int protect = 0;
  int outwidth = 0;
  int dec = -1;
  int type = kChar;
  int access = 0;
  int keylvl = 0;
  int index = 0;  // 1 when the item has an index file
  int occ = 0;
  std::string altname;     // at most 32 characters
  bool redefined = false;  // set from the position of the item in the file
};

// The 144-byte item record and back.
std::array<char, kItemRecord> encode_item(const ItemDef& d);
ItemDef decode_item(const char* rec);

// True when the width is allowed for the type (D 8, C 1-320, I/N 1-16, B 2|4, F 4|8).
// Asked for every value encoded and decoded.
inline bool width_ok(int type, int width) {
  switch (type) {
    case kDate: return width == 8;
    case kChar: return width >= 1 && width <= 320;
    case kInt:
    case kNum: return width >= 1 && width <= 16;
    case kBin: return width == 2 || width == 4;
    case kFloat: return width == 4 || width == 8;
    default: return false;
  }
}
// True when a count of decimal places can format a value: no field is wider
// than 320 characters, so none has more decimals (fewer than none is none).
inline bool decimals_ok(int dec) { return dec <= 320; }

// A table's directory entry, decoded.
struct DirEntry {
  std::string name;  // upper case
  int number = -1;   // file number (the record index)
  bool free = true;
  bool external = false;
  int nitems = 0;
  int total = 0;
  int reclen = 0;
  // The records the data file holds, as the entry counts them: -1 when the
  // entry keeps no count (an external table, whose data others write too,
  // or an entry written before counts were kept).
  int count = -1;
};

// Whether the data file of the table of entry `e` of `merodir` (for `user`)
// is as long as the records the entry counts: an empty text, or one that
// names the table, the file and both sizes. An entry that keeps no count
// gives an empty text.
std::string data_file_fault(const std::filesystem::path& merodir, std::string_view user, const DirEntry& e);

// One directory record (kDirRecord bytes) as a reader of the directory file
// sees it, whether it walks the file record by record (IRDDIR) or rewrites
// it: the library decides through these what it decides itself.
// Free: its free word is 1, or it names no table (its name is all blanks,
// tabs, NULs and newlines).
bool dir_record_free(const char* rec);
// The table's name as the library compares it: without the blanks, tabs,
// NULs and newlines after it and the blanks and tabs before it (a view of
// the record).
std::string_view dir_record_name(const char* rec);
// The file number's field as stored: "NNNN " ("NNN  " in a directory file
// of the three-digit numbers).
std::string_view dir_record_number(const char* rec);
// Writes the owner's and the file number's fields, each blank padded (and
// cut) to its width.
void set_dir_record_number(char* rec, std::string_view owner, std::string_view number);
// The table's data lies in an external file ("XX").
bool dir_record_external(const char* rec);
// The spare word: 0 for an ordinary table, whose data and item files exist
// (the only kind this library writes); any other value marks a table of
// another kind, whose files need not exist.
int dir_record_spare(const char* rec);

// Names of a MERO directory's files.
std::filesystem::path mero_dir_of(const std::filesystem::path& workspace);
std::filesystem::path dir_file(const std::filesystem::path& merodir, std::string_view user);
std::filesystem::path table_file(const std::filesystem::path& merodir, std::string_view user, int number,
                                 std::string_view ext);

// Reads a directory file. False when it cannot be read; a partial record at
// the end is ignored (and counted in `tail`).
bool read_directory(const std::filesystem::path& dirfile, std::vector<DirEntry>& out, int* tail = nullptr);

// Workspaces.
bool is_workspace(const std::filesystem::path& dir);
bool create_mero_dir(const std::filesystem::path& workspace);

// A table location as MERPTH splits it.
struct TablePath {
  std::string dir;    // the workspace (or the MERO directory itself)
  std::string user;   // "VOK" by default
  std::string table;  // upper case
};
// -1 when the name is empty or a part is over its width.
int split_table_path(std::string_view name, TablePath& out);
// The MERO directory a TablePath's dir names.
std::filesystem::path resolve_mero_dir(const std::string& dir);
// After a failed import inside an import batch, once what it made is
// removed: when the table directory the batch holds for workspace `dir`
// differs from what it held on disk only by free slots (the slots the
// import took and gave back), the batch keeps the directory as it was on
// disk, so that the failed run leaves it byte for byte as before. Entries
// still named are kept as they are.
void restore_freed_slots(const std::string& dir);

// Record encoding of one item. st: 0, -1 bad type or width, -2 value does
// not fit (the field is filled with '*').
int encode_value(char* rec, int reclen, int start, int width, int type, int dec, double value, std::string_view text);
int decode_value(const char* rec, int reclen, int start, int width, int type, int dec, double& value, std::string& text,
                 int outwidth = 0);
// decode_value without the value's text, for callers that use the number
// alone: the same status and value.
int decode_number(const char* rec, int reclen, int start, int width, int type, int dec, double& value);
void blank_record(const std::vector<ItemDef>& items, char* rec, int reclen);

// The open table behind a channel (for this library's own modules).
struct Table;
Table* table_of(int ch);
const std::vector<ItemDef>& table_items(int ch);
std::filesystem::path table_data_path(int ch);

// Core operations used by the tools and tests.
int table_create(const std::string& dir, const std::string& user, const std::string& name,
                 const std::vector<ItemDef>& items, int& ch);
// External variant: the data lies at `data` (inside the workspace).
int table_create_external(const std::string& dir, const std::string& user, const std::string& name,
                          const std::vector<ItemDef>& items, const std::filesystem::path& data, int& ch);
int table_open(const std::string& dir, const std::string& user, const std::string& name, int mode, int& ch, int& nrec,
               int& reclen);
int table_close(int ch);
int table_count(int ch);
// Reads record n: 0, -1 past the end, -2 deleted, -3 an error.
int table_get(int ch, int n, char* buf);
// Reads record n whether deleted or not: 0, -1 past the end, -3 an error.
int table_get_raw(int ch, int n, char* buf);
int table_reclen(int ch);
bool table_external(int ch);
// The record numbers of the table open on `ch` in ascending order of item
// `key` (numbers by value, texts byte by byte, records of one key in record
// order), deleted records left out: the order MERSRT copies them in,
// without a copy. 0, -1 no such channel or item, -3 a record that cannot
// be read.
int table_sorted_order(int ch, std::string_view key, std::vector<int>& recnos);
// Deleted record numbers of an open table, ascending.
std::vector<int> table_deleted(int ch);
// The whole item records of the item file of the table open on `ch`, read
// from the file now (what MERFTI's unit reads record by record), and the
// table's count of ordinary items: false when there is no such channel or
// the file cannot be opened as a regular file.
bool table_item_file(int ch, std::string& records, int& nitems);
// Registered tables of a MERO directory whose names start with `prefix`.
std::vector<DirEntry> list_tables(const std::filesystem::path& merodir, std::string_view user,
                                  std::string_view prefix = {});
// The tables of a coverage: those named after it ("COVER.SUFFIX") and the
// external tables whose data lies in its directory.
std::vector<DirEntry> coverage_tables(const std::filesystem::path& merodir, std::string_view user,
                                      const std::filesystem::path& coverage);
// The external tables whose data lies in the directory `dir` (that very
// directory, whatever its name), and no others.
std::vector<DirEntry> tables_kept_in(const std::filesystem::path& merodir, std::string_view user,
                                     const std::filesystem::path& dir);
// Erases a table: the directory entry first, then its files (keep_external
// keeps the real data file of an external table).
int table_erase(const std::string& dir, const std::string& user, const std::string& name, bool keep_external);
// Where an external table's data lies, or empty when the stored path is
// damaged or outside the workspace.
std::filesystem::path external_target(const std::filesystem::path& merodir, const std::filesystem::path& datfile);

}  // namespace feat

// ---- the routines by their system names ----

int WRKEXI(CFStr path, int& flag);
int wrkexiC(const char* path);
void CREIFT(CFStr name, int& st);
int creiftC(const char* name);

// st: 0, -1 a name that is none or too long for its field.
void MERPTH(CFStr name, FStr dir, FStr user, FStr table, int& st);
int merpthC(const char* name, char* dir, char* user, char* table);  // NUL-terminated outputs: 129, 9, 33
int VS_MERPTH_F(CFStr name, FStr dir, FStr user, FStr table);
void MERFUL(CFStr dir, CFStr user, CFStr table, FStr full, int& st);
void MERARC(CFStr cov, FStr dir, FStr user, FStr stem, int& st);
int merarcC(const char* cov, char* dir, char* user, char* stem);
// Table names for a code: 1 PAT, 2 AAT, 4 NAT, 5 TIC, 10 TRN, 11 ADD, 12 BND,
// 17 VAT (a grid's value attribute table).
void MERNAM(CFStr stem, const int& code, FStr table, int& st);
int mernamC(const char* stem, int code, char* table);
// Attribute table of a feature kind (and subclass) of a coverage.
void MERCOV(CFStr cover, const int& kind, CFStr sub, FStr table, int& st);
int mercovC(const char* cover, int kind, const char* sub, char* table);
void MERBD0(CFStr dir, CFStr user, FStr dirfile, int& st);
int merbd0C(const char* dir, const char* user, char* dirfile);
void MERTMP(CFStr dir, CFStr prefix, FStr name, int& st);
int mertmpC(const char* dir, const char* prefix, char* name);
void MERLOC(CFStr table, CFStr dir, CFStr user, FStr datafile, int& st);

// 0 absent, -1 error, 1 internal, 2 external.
int MEREXF(CFStr table, CFStr dir, CFStr user);
int merexfC(const char* table, const char* dir, const char* user);

// ch < 1 on failure: -1 no such table, -2 no MERO directory, -3 damaged,
// -4 too many open tables.
void MEROPN(CFStr table, CFStr dir, CFStr user, const int& mode, int& ch, int& nrec, int& reclen);
int meropnC(const char* table, const char* dir, const char* user, int mode, int* ch, int* nrec, int* reclen);
void MERCLS(const int& ch);
// 0, or -1 when what was written could not be put down (a write-out that
// fails is reported with the file and the system's reason).
int merclsC(int ch);
// Creates an empty table (with the items of the table open on `model`, or
// none when model is 0) and opens it in mode 2. Non-zero when it exists or
// the directory is missing.
int MERDEF(CFStr table, CFStr dir, CFStr user, const int& model, int& ch);
int merdefC(const char* table, const char* dir, const char* user, int model, int* ch);
// Adds an item; pos 0 adds at the end of the record, a position inside the
// record makes a redefined item. 0, or -1 on failure.
int MERADI(const int& ch, const int& pos, CFStr name, CFStr altname, CFStr txt, const int& type, const int& width,
           const int& outwidth, const int& dec, const int& prot, const int& access, const int& keylvl,
           const int& keytype, const int& index, const int& occ, const int& position);
int meradiC(int ch, int pos, const char* name, const char* altname, const char* txt, int type, int width, int outwidth,
            int dec, int prot, int access, int keylvl, int keytype, int index, int occ, int position);
void MERERS(CFStr table, CFStr dir, CFStr user, int& st);
int merersC(const char* table, const char* dir, const char* user);
void MERRNF(CFStr oldname, CFStr newname, CFStr dir, CFStr user, int& st);
// Copies a table under a new name (records and items); -2 when the target exists.
void CPYMER(CFStr from, CFStr fromdir, CFStr to, CFStr todir, CFStr user, int& st);
// Appends the records of the table on `from` to the table on `to`, item by
// item where the names agree.
void MERCPY(const int& from, const int& to, int& st);
int mercpyC(int from, int to);
// Copies the table on `from` into a new table `to` sorted on an item.
void MERSRT(const int& from, CFStr to, CFStr todir, CFStr user, CFStr key, int& st);
int mersrtC(int from, const char* to, const char* todir, const char* user, const char* key);
// Makes the table external with its data at `path` (inside the workspace).
void MERXTN(const int& ch, CFStr path, int& st);
int merxtnC(int ch, const char* path);

// Item lookup: def = start, width, type, decimals. ans 0 none, 1 ordinary,
// 2 redefined, +100 when indexed.
void MEREXI(const int& ch, CFStr name, int (&def)[4], int& ans);
int merexiC(int ch, const char* name, int* def5);
// def adds the output width.
void MEREX2(const int& ch, CFStr name, int (&def)[5], int& ans);
int merex2C(int ch, const char* name, int* def5);
int MERORD(const int& ch, CFStr item);
int merordC(int ch, const char* item);
// 2 the record length, 4 the item count, 6 the record count.
int MERINF(const int& ch, const int& code);
void MERFTI(const int& ch, int& unit, int& nitems, int& reclen, int& st);
int merftiC(int ch, int* unit, int* nitems, int* reclen);
void IRDITM(const int& ch, const int& i, char* rec144, int& st);
int irditmC(int ch, int i, char* rec144);
// The index file of item k.
void MERCNM(const int& ch, const int& k, FStr idxname, int& st);
void MERXNM(const int& ch, const int& k, FStr idxname, int& st);
int merxnmC(int ch, int k, char* idxname);
int merxxfC(const char* idxname);
// Builds the index of an item: the sorted (key, record) pairs.
void INXITM(CFStr name, const int& ch, int (&def)[4], int& st);
int inxitmC(const char* name, int ch, int* def);

// Records. st -1 past the end, -2 deleted, -3 an error.
void MERGET(const int& ch, const int& n, char* buf, int& st);
int mergetC(int ch, int n, char* buf);
void MERPUT(const int& ch, const int& n, const char* buf, int& st);
int merputC(int ch, int n, const char* buf);
void MERDEL(const int& ch, const int& n, int& st);
void MERIBF(const int& ch, char* buf, const int& len);
void meribfC(int ch, char* buf, int len);
void MERENC(const int& start, const int& width, const int& type, const int& dec, const double& value, CFStr txt,
            const int& reclen, char* buf, int& st);
int merencC(int start, int width, int type, int dec, double value, const char* txt, int reclen, char* buf);
// txt320 receives the text, blank-padded.
void MERDEC(const char* buf, const int& reclen, const int& start, const int& width, const int& type, const int& dec,
            double& value, FStr txt320, int& st);
// txt321 receives the text; with none given only the value is decoded.
int merdecC(const char* buf, int reclen, int start, int width, int type, int dec, double* value, char* txt321);
// Binary search of a table sorted on the key item: found 1 and its record
// number, else found 0 and the record before which the key would go.
void MERBIN(const int& ch, const int (&keydef)[4], const int& n, const double& value, CFStr text, int& found,
            int& recno);

// The MERO directory file, read record by record.
void MEROD0(CFStr dirfile, const int& mode, int& unit, int& st);
int merod0C(const char* dirfile, int mode);
void IRDDIR(const int& unit, const int& n, char* rec380, int& st);
int irddirC(int unit, int n, char* rec380);

// Points the external tables registered for a dataset at its current directory.
void EXMERO(CFStr path, int& st);
// Drops a coverage's registry entries; code 2 keeps the external data files.
void KLMERO(CFStr cov, const int& code, int& st);

}  // namespace vm

namespace vm {
// Rolls back the deletions made on a table opened in mode 12 since its open:
// st 0, or -1 when the channel is not open in mode 12.
void MERRBK(const int& ch, int& st);
// Searches item `keydef` (start, width, type, decimals) for a value (a
// number, or for a character or date item the text, compared without
// trailing blanks). MERLIN reads the records in order from record `from`
// (1 when below 1); MERSIX looks the key up in the item's index (built by
// INXITM) and takes the lowest record number holding it, reading the
// records in order when the index is missing or damaged. found 1 and its
// record number, else found 0 and record 0. Deleted records never match.
void MERLIN(const int& ch, const int (&keydef)[4], const int& from, const double& value, CFStr text, int& found,
            int& recno);
void MERSIX(const int& ch, const int (&keydef)[4], const double& value, CFStr text, int& found, int& recno);
}  // namespace vm
