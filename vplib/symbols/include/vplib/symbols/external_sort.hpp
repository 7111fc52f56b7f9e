// Sorting fixed-length records that may not fit in memory: in memory when
// they fit the caller's work area, else through sorted run files (the first
// from the memory load, the rest by replacement selection) merged seven at a
// time.
#pragma once

#include <cstdint>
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

// Sorts records of L words through a work area of M records (M at least 5):
// IDX holds M integers, WORK M * L words, BUF one record. NREC returns the
// number of records sorted, NPASS the number of merge groups run.
void SRTFL2(const int& L, const int& M, std::span<int> IDX, std::span<std::int32_t> WORK, std::span<std::int32_t> BUF,
            const SortGetRecord& GETREC, const SortCompare& CMPREC, const SortPutRecord& PUTREC, int& NREC, int& NPASS);

}  // namespace vp
