// Hash tables on scratch files: fixed-length records whose first bytes are
// the key, several records to a key, found in the order they were stored.
// The records stay in memory up to the limit set with htlimit and go to the
// table's file beyond it. Also the free space of a directory and scratch
// names for such files.
#pragma once

#include <string>

namespace vm {

// Opens a table on `file` (an existing empty scratch file, or a new name
// that is created exclusively with mode 0600) for records of `reclen` bytes
// whose first `keylen` bytes are the key, sized for `nrec` records. Mode 5
// holds at most `nrec` records; mode 1 grows past them. A handle above 0, or
// -1. The file is removed when the table is closed.
int htopen(const std::string& file, int reclen, int keylen, int nrec, int mode);

// Mode 0 stores `record`: its number (from 1), or -1 when the table is full
// or the record cannot be written. Mode 1 looks the key at the start of
// `record` up: the number of its first record, copied into `record`, or 0.
// Mode 2 finds the first record of that key (copied, its number, or 0) and
// mode 4 the next record of the key found last (copied, its number, or -2
// when there is none). Any other mode or handle: -3.
int htsearch(int handle, void* record, int mode);

// Sets the memory that tables opened later may hold in records: `count`
// buffers of `size` bytes each.
void htlimit(int count, long size);

void htclose(int handle);

// The smallest prime not below n (2 for n below 2).
long prime(long n);

// 1 when the key is in the key set `keyset` (a table opened with htopen),
// else 0.
int HSHFUN(int keyset, const void* key);

// The free space of the file system of `dir` in kilobytes, or -1.
long kbavailable(const std::string& dir);

// A new scratch file in the private run directory (scratch.hpp), its name
// NUL-terminated in `name` (room for `size` bytes). Status 0 or -1.
void scrnamC(char* name, int size, int& status);

}  // namespace vm
