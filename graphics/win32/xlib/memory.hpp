// Fixed memory blocks, the non-fatal assertion report and the trace hook of
// the window system.
#pragma once
#include <cstddef>
#include <cstdint>

namespace wsys {

using Status = std::int16_t;

// Allocates `size` bytes (contents not cleared) and stores the address in
// `block`, null on failure; 1 when a block was stored. A null reference or a
// size of 0 is reported as a failed assertion first; a null reference is
// never written through.
Status MemAlloc(void** block, std::size_t size);
Status MemFree(void* block);

// Writes "\nAssertion failed:  FILE, line N\n" to standard error after
// flushing both output streams, and returns.
void AssertFailed(const char* file, int line);

// Called first by every entry point of the driver; produces nothing.
void TraceEntry(const char* name, const char* file, int line);

}  // namespace wsys
