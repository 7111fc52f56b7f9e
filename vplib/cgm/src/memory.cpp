// Allocation routines of the interpreter, and a diagnostic allocator that
// records the caller's file and line with each block and guards its end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vplib/cgm.hpp"

namespace vp::cgm {

void* cgx_alloc(std::size_t size) { return std::calloc(1, size ? size : 1); }
void* cgx_alloc_array(std::size_t count, std::size_t size) {
  if (count && size > static_cast<std::size_t>(-1) / count) return nullptr;
  return std::calloc(count ? count : 1, size ? size : 1);
}
void* cgx_realloc(void* block, std::size_t size) { return std::realloc(block, size); }
void cgx_free(void* block) { std::free(block); }

namespace {

struct BlockRecord {
  BlockRecord* next;
  long length;
  const char* file;
  long line;
  unsigned char* guard;
  unsigned char* block;
};

struct DbgState {
  BlockRecord* head = nullptr;
  unsigned long checksum = 0;
  long allocations = 0;
  long current = 0;
  long total = 0;
  long largest = 0;
  long smallest = 1073741824;
  long maximum = 0;
};
DbgState& dbg() {
  static DbgState s;
  return s;
}

unsigned long compute_checksum() {
  unsigned long sum = 0;
  for (BlockRecord* r = dbg().head; r; r = r->next) {
    const auto* b = reinterpret_cast<const unsigned char*>(r);
    for (std::size_t i = 0; i < sizeof(BlockRecord); ++i) sum += b[i];
  }
  return sum;
}

bool guard_ok(const BlockRecord* r) { return r->guard[0] == 15 && r->guard[1] == 90; }

void report_overwrite(const BlockRecord* r, const char* file, long line) {
  std::printf("End of malloced buffer was overwritten\n");
  std::printf("Pointer was allocated in %s, line %ld\n", r->file, r->line);
  std::printf("Problem detected in %s, line %ld\n", file, line);
}

BlockRecord* find(void* block) {
  for (BlockRecord* r = dbg().head; r; r = r->next)
    if (r->block == block) return r;
  return nullptr;
}

}  // namespace

void dbg_check(const char* file, long line) {
  const unsigned long sum = compute_checksum();
  if (sum != dbg().checksum) {
    std::printf("dbg chksum error: found (%ld) expected (%ld)\n", static_cast<long>(sum),
                static_cast<long>(dbg().checksum));
    std::printf("dbg chksum error found in %s at line %ld\n", file, line);
    return;
  }
  for (BlockRecord* r = dbg().head; r; r = r->next)
    if (!guard_ok(r)) report_overwrite(r, file, line);
}

void* dbg_malloc(const char* file, long line, std::size_t size) {
  dbg_check(file, line);
  auto* rec = static_cast<BlockRecord*>(std::malloc(sizeof(BlockRecord)));
  if (!rec) {
    std::printf("dbg_malloc(%ld):Out of Memory in %s at line %ld\n", 24L, file, line);
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + 2));
  if (!block) {
    std::free(rec);
    std::printf("dbg_malloc(%ld): Out of Memory in %s at line %ld\n", static_cast<long>(size), file, line);
    return nullptr;
  }
  std::memset(rec, 0, sizeof(BlockRecord));
  rec->next = dbg().head;
  rec->length = static_cast<long>(size);
  rec->block = block;
  rec->file = file;
  rec->guard = block + size;
  rec->line = line;
  rec->guard[0] = 15;
  rec->guard[1] = 90;
  dbg().head = rec;
  dbg().checksum = compute_checksum();
  DbgState& s = dbg();
  ++s.allocations;
  s.current += static_cast<long>(size);
  s.total += static_cast<long>(size);
  if (static_cast<long>(size) < s.smallest) s.smallest = static_cast<long>(size);
  if (static_cast<long>(size) > s.largest) s.largest = static_cast<long>(size);
  if (s.current > s.maximum) s.maximum = s.current;
  std::memset(block, 0, size);
  return block;
}

void* dbg_calloc(const char* file, long line, std::size_t count, std::size_t size) {
  if (count && size > static_cast<std::size_t>(-1) / count) return nullptr;
  return dbg_malloc(file, line, count * size);
}

void dbg_free(const char* file, long line, void* block) {
  dbg_check(file, line);
  if (!block) {
    std::printf("Attempt to free NULL pointer");
    std::printf("in %s, line %ld\n", file, line);
    return;
  }
  BlockRecord* prev = nullptr;
  BlockRecord* r = dbg().head;
  while (r && r->block != block) {
    prev = r;
    r = r->next;
  }
  if (r) {
    if (!guard_ok(r)) report_overwrite(r, file, line);
    std::memset(r->block, 238, static_cast<std::size_t>(r->length));
    std::free(r->block);
    if (prev) prev->next = r->next;
    else dbg().head = r->next;
    dbg().current -= r->length;
    std::memset(r, 238, sizeof(BlockRecord));
    std::free(r);
  }
  dbg().checksum = compute_checksum();
  if (!r) {
    std::printf("Attempt to free unallocated pointer ");
    std::printf("in %s, line %ld\n", file, line);
  }
}

void* dbg_realloc(const char* file, long line, void* block, std::size_t size) {
  dbg_check(file, line);
  void* fresh = dbg_malloc(file, line, size);
  if (block && fresh) {
    BlockRecord* r = find(block);
    if (r) {
      const std::size_t n = static_cast<std::size_t>(r->length) < size ? static_cast<std::size_t>(r->length) : size;
      std::memcpy(fresh, block, n);
      dbg_free(file, line, block);
    } else {
      std::printf("Attempt to realloc unallocated pointer ");
      std::printf("in %s, line %ld\n", file, line);
    }
  }
  return fresh;
}

void dbg_leak_report() {
  dbg_check("dbgmem", 0);
  if (dbg().current == 0) return;
  std::printf("Allocated memory not freed\n");
  for (BlockRecord* r = dbg().head; r; r = r->next) {
    std::printf("Pointer %lx to %ld bytes not freed\n",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(r->block)), r->length);
    std::printf("Storage was allocated in %s, at line %ld\n", r->file, r->line);
    // The contents as text, never past the block.
    std::printf("string: >%.*s<\n",
                static_cast<int>(strnlen(reinterpret_cast<const char*>(r->block), static_cast<std::size_t>(r->length))),
                reinterpret_cast<const char*>(r->block));
  }
}

void dbg_statistics() {
  const DbgState& s = dbg();
  std::printf("\n");
  std::printf("dlq_malloc statistics:\n");
  std::printf("\tMaximum allocation:       %ld\n", s.maximum);
  std::printf("\tLargest allocated block:  %ld\n", s.largest);
  std::printf("\tSmallest allocated block: %ld\n", s.smallest);
  if (s.allocations > 0) std::printf("\tAverage allocated block:  %ld\n", s.total / s.allocations);
  std::printf("\tNumber of allocations:    %ld\n", s.allocations);
  std::printf("\tCurrent allocation:       %ld\n", s.current);
}

void dbg_exit(const char* file, long line, int status) {
  std::printf("\nExit called in %s, line %ld\n", file, line);
  dbg_leak_report();
  dbg_statistics();
  std::fflush(stdout);
  std::exit(status);
}

void dbg_assert_failed(const char* text, unsigned long line) {
  std::printf("\nAssertion failed: %s, line %lu\n", text, line);
  std::fflush(stdout);
  std::abort();
}

}  // namespace vp::cgm
