// Sorting fixed-length records that may not fit in memory: in memory when
// they fit the caller's work area, else through sorted run files (the first
// from the memory load, the rest by replacement selection) merged seven at a
// time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace vp {

// Delivers the next record (L words) or sets EOF non-zero.
using SortGetRecord = std::function<void(int L, std::int32_t* record, int& eof)>;
// -1, 0 or 1: 1 when A sorts after B.
using SortCompare = std::function<int(const std::int32_t* a, const std::int32_t* b)>;
// Receives the records in ascending order.
using SortPutRecord = std::function<void(int L, const std::int32_t* record)>;

// The working area of one sort: its private directory, the reserved file
// whose name the run files are named from, and the run counter.
struct Srtfl2Common {
  std::string directory;
  std::string work_name;
  std::string base_name;
  int base_length = 0;
  int runs = 0;
};
Srtfl2Common& srtfl2();

// One run file of records of L words, written or read in order.
class SortRunFile {
 public:
  SortRunFile() = default;
  SortRunFile(const SortRunFile&) = delete;
  SortRunFile& operator=(const SortRunFile&) = delete;
  ~SortRunFile() { close(); }

  bool create(const std::string& path) { return open(path, "wbx"); }
  bool open_read(const std::string& path) { return open(path, "rb"); }
  bool write(const std::int32_t* record, int L);
  // False at the end of the run (or when no file is open).
  bool read(std::int32_t* record, int L);
  bool close();
  bool is_open() const { return f_ != nullptr; }

 private:
  bool open(const std::string& path, const char* mode);
  std::FILE* f_ = nullptr;
};

// What the steps of one sort work on: the record length, the work area of
// M records with its index array and record buffer, and the caller's
// routines.
struct SortWork {
  int L, M;
  std::span<int> idx;
  std::span<std::int32_t> work;
  std::span<std::int32_t> buf;
  const SortGetRecord& get;
  const SortCompare& cmp;
  const SortPutRecord& put;

  // Record I (1..M) of the work area.
  std::int32_t* slot(int i) { return work.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(L); }
};

// The steps of SRTFL2. FL2QSR sorts the first N entries of IDX (word
// offsets into WORK) by the records they point to.
void FL2QSR(SortWork& s, int n);
// Makes the working area the run files are named from; the run counter
// restarts at 0.
void FL2INI();
// Makes the next run file into UNIT; its number.
int FL2GET(SortRunFile& unit);
// Opens run files FIRST..LAST into UNITS[0..].
void FL2OPN(int first, int last, std::span<SortRunFile> units);
// Closes UNIT and deletes run file NUMBER.
void FL2RMV(int number, SortRunFile& unit);
// Passes run 1 to the caller's PUTREC and deletes it.
void FL2CPY(SortWork& s);
// Deletes the working area.
void FL2END();
// Replacement selection: turns the rest of the input into run files; the
// number of records they hold.
int FL2RUN(SortWork& s);
// Merges all run files, at most seven at a time, into PUTREC; NPASS counts
// the merge groups.
void MERGF2(SortWork& s, int& npass);

// Sorts records of L words through a work area of M records (M at least 5):
// IDX holds M integers, WORK M * L words, BUF one record. NREC returns the
// number of records sorted, NPASS the number of merge groups run.
void SRTFL2(const int& L, const int& M, std::span<int> IDX, std::span<std::int32_t> WORK, std::span<std::int32_t> BUF,
            const SortGetRecord& GETREC, const SortCompare& CMPREC, const SortPutRecord& PUTREC, int& NREC, int& NPASS);

}  // namespace vp
