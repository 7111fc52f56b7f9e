// The base library's file sort: records of 4-byte words delivered by a
// read routine are handed to a write routine in the order of a compare
// routine, equal records in the order they were read. What does not fit
// one pass of the caller's work area is sorted in runs, spilled to an
// unnamed temporary file and merged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vm {

// READ (length, record, end): fills RECORD, or sets END non-zero at the end
// of the data. COMPARE (a, b): negative, 0 or positive. WRITE (length,
// record): takes the next record in order.
using SortRead = std::function<void(const int& length, std::int32_t* record, int& end)>;
using SortCompare = std::function<int(const std::int32_t* a, const std::int32_t* b)>;
using SortWrite = std::function<void(const int& length, const std::int32_t* record)>;

// SRTFIL (length, per pass, pointers, records, first, second, read,
// compare, write, count, status). LENGTH words a record; PER_PASS records
// sorted in memory at once, in the caller's work area: POINTERS (room for
// PER_PASS words) and RECORDS (room for PER_PASS records). FIRST and
// SECOND are record buffers of LENGTH words. COUNT is the number of
// records written. STATUS 0; -1 when LENGTH or PER_PASS is below 1 (nothing
// is read); -2 when the temporary file of the runs cannot be written or
// read back (the records written so far stay written).
//
// When every record fits one pass, RECORDS holds them in the order read and
// POINTERS the sorted order as record numbers 1 to COUNT of RECORDS.
void SRTFIL(const int& length, const int& per_pass, std::int32_t* pointers, std::int32_t* records, std::int32_t* first,
            std::int32_t* second, const SortRead& read, const SortCompare& compare, const SortWrite& write, int& count,
            int& status);

// The same with the numbers passed by value and the results returned as
// the status (COUNT through the pointer when it is given).
int srtfilC(int length, int per_pass, std::int32_t* pointers, std::int32_t* records, std::int32_t* first,
            std::int32_t* second, const SortRead& read, const SortCompare& compare, const SortWrite& write,
            int* count = nullptr);

// The name of run file NUMBER of a sort whose runs are spilled to files
// named after BASE: BASE followed by "." and the number in four digits
// (more digits above 9999).
std::string SRTNAM(std::string_view base, int number);

}  // namespace vm
