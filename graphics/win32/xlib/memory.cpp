#include "xlib/memory.hpp"

#include <cstdio>

#include "win32/kernel.hpp"

namespace wsys {

Status MemAlloc(void** block, std::size_t size) {
  if (block == nullptr || size == 0) AssertFailed("graphics/win32/xlib/memory", 21);
  void* p = win32::LocalAlloc(win32::LMEM_FIXED, size);
  if (block == nullptr) {
    // Nowhere to hand the block to: give it back rather than lose it.
    if (p) win32::LocalFree(p);
    return 0;
  }
  *block = p;
  return p ? 1 : 0;
}

Status MemFree(void* block) {
  if (block) win32::LocalFree(block);
  return 1;
}

void AssertFailed(const char* file, int line) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::fprintf(stderr, "\nAssertion failed:  %s, line %d\n", file ? file : "", line);
}

void TraceEntry(const char*, const char*, int) {}

}  // namespace wsys
