// Memory blocks and growing arrays of the base library.
//
// VM_Alloc, VM_ReAlloc and VM_Free hand out plain blocks; a null result is
// a failure. The growing arrays are numbered handles (from 1) over integer
// or real values indexed from 1: a put beyond the end grows the array, a get
// beyond it fails.
#pragma once

#include <cstddef>

namespace vm {

void* VM_Alloc(std::size_t bytes);
// A block of `bytes` holding the start of `block` (null: a new block); null
// on failure, when `block` stays valid.
void* VM_ReAlloc(void* block, std::size_t bytes);
void VM_Free(void* block);

// Creates an array with room for `initial` values; status 0, -1 on failure.
void ARRAYCREINT(const int& initial, int& handle, int& status);
// Value `index` (1..) := value; status 0, -1 for a bad handle or index.
void ARRAYPUTINT(const int& handle, const int& index, const int& value, int& status);
// value := value `index`; status 0, -1 for a bad handle or an index never put.
void ARRAYGETINT(const int& handle, const int& index, int& value, int& status);
void ARRAYCLOSEINT(const int& handle);
// The number of values (the highest index put), -1 for a bad handle.
int ARRAYSIZEINT(const int& handle);

void ARRAYCREREAL(const int& initial, int& handle, int& status);
void ARRAYPUTREAL(const int& handle, const int& index, const double& value, int& status);
void ARRAYGETREAL(const int& handle, const int& index, double& value, int& status);
void ARRAYCLOSEREAL(const int& handle);
int ARRAYSIZEREAL(const int& handle);

// Waits the given number of seconds (fractions allowed; nothing for 0 or less).
void SLEEPF(const double& seconds);

}  // namespace vm
