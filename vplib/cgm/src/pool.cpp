// Fixed-block pools: blocks of one size handed out from chunks, released
// onto a free list, all freed again at once by a reset.
#include <cstdint>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {
struct Chunk {
  Chunk* next;
  void* allocation;
  unsigned char* first;
  std::size_t blocks;
};
}  // namespace

struct BlockPool {
  std::size_t block_size;
  std::size_t blocks_per_chunk;
  std::size_t chunk_bytes;
  Chunk* chunks;
  std::size_t total_bytes;
  std::size_t free_count;
  void* free_list;
};

namespace {

constexpr std::size_t align_up(std::size_t n) { return (n + 15) & ~static_cast<std::size_t>(15); }

void thread_chunk(BlockPool* pool, Chunk* c) {
  if (c->blocks == 0) return;
  for (std::size_t i = 0; i < c->blocks; ++i) {
    void* next = (i + 1 < c->blocks) ? c->first + (i + 1) * pool->block_size : pool->free_list;
    *reinterpret_cast<void**>(c->first + i * pool->block_size) = next;
  }
  pool->free_list = c->first;
  pool->free_count += c->blocks;
}

}  // namespace

BlockPool* pool_create(std::size_t block_size, std::size_t initial_blocks, std::size_t blocks_per_chunk, int& status) {
  // A free block keeps the link to the next one in its first word.
  std::size_t size = (block_size + 3) & ~static_cast<std::size_t>(3);
  if (size < sizeof(void*)) size = sizeof(void*);
  if (size % alignof(void*)) size += alignof(void*) - size % alignof(void*);
  const std::size_t head = align_up(sizeof(BlockPool)) + align_up(sizeof(Chunk));
  if (initial_blocks > (static_cast<std::size_t>(-1) - head) / size) {
    status = -28;
    return nullptr;
  }
  void* mem = cgx_alloc(head + size * initial_blocks);
  if (!mem) {
    status = -28;
    return nullptr;
  }
  auto* pool = static_cast<BlockPool*>(mem);
  pool->block_size = size;
  pool->blocks_per_chunk = blocks_per_chunk ? blocks_per_chunk : 1;
  pool->chunk_bytes = align_up(sizeof(Chunk)) + size * pool->blocks_per_chunk;
  auto* c = reinterpret_cast<Chunk*>(static_cast<unsigned char*>(mem) + align_up(sizeof(BlockPool)));
  c->next = nullptr;
  c->allocation = pool;
  c->first = static_cast<unsigned char*>(mem) + head;
  c->blocks = initial_blocks;
  pool->chunks = c;
  pool->total_bytes = head + size * initial_blocks;
  pool->free_count = 0;
  pool->free_list = nullptr;
  thread_chunk(pool, c);
  return pool;
}

void* pool_take(BlockPool* pool, int& status) {
  if (!pool->free_list) {
    void* mem = cgx_alloc(pool->chunk_bytes);
    if (!mem) {
      status = -28;
      return nullptr;
    }
    auto* c = static_cast<Chunk*>(mem);
    c->next = pool->chunks;
    c->allocation = mem;
    c->first = static_cast<unsigned char*>(mem) + align_up(sizeof(Chunk));
    c->blocks = pool->blocks_per_chunk;
    pool->chunks = c;
    pool->total_bytes += pool->chunk_bytes;
    thread_chunk(pool, c);
  }
  void* b = pool->free_list;
  pool->free_list = *static_cast<void**>(b);
  --pool->free_count;
  return b;
}

void pool_release(BlockPool* pool, void* block) {
  if (!block) return;
  *static_cast<void**>(block) = pool->free_list;
  pool->free_list = block;
  ++pool->free_count;
}

void pool_reset(BlockPool* pool) {
  pool->free_list = nullptr;
  pool->free_count = 0;
  for (Chunk* c = pool->chunks; c; c = c->next) thread_chunk(pool, c);
}

void pool_destroy(BlockPool* pool) {
  if (!pool) return;
  Chunk* c = pool->chunks;
  while (c) {
    Chunk* next = c->next;
    if (c->allocation != pool) cgx_free(c->allocation);
    c = next;
  }
  cgx_free(pool);
}

std::size_t pool_block_size(const BlockPool* pool) { return pool->block_size; }
std::size_t pool_free_count(const BlockPool* pool) { return pool->free_count; }
std::size_t pool_total_bytes(const BlockPool* pool) { return pool->total_bytes; }

}  // namespace vp::cgm
