// Scratch lists: short-lived blocks kept on a singly linked list and freed
// together in one sweep.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace zep {

struct ScratchNode {
  std::unique_ptr<char[]> block;
  std::unique_ptr<ScratchNode> next;
};

// The head of a list; a new node is linked at the head.
struct ScratchList {
  std::unique_ptr<ScratchNode> head;
  ScratchList() = default;
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  ScratchList(ScratchList&&) = default;
  ScratchList& operator=(ScratchList&&) = default;
  ~ScratchList();
};

// A block of N + 1 bytes linked at the head of LIST; nullptr (LIST
// unchanged) when it cannot be had.
char* scratch_alloc(ScratchList& list, std::size_t n);
// A copy of TEXT with its terminator in a new block; nullptr when it cannot
// be had.
char* scratch_strdup(ScratchList& list, std::string_view text);
// Frees every block and node; the list is empty and can be used again.
void scratch_free(ScratchList& list);
// The number of blocks on the list.
std::size_t scratch_count(const ScratchList& list);

namespace testing {
// Test aid: the next N allocations succeed, then every one fails until
// reset with a negative N.
void scratch_fail_after(long n);
}  // namespace testing

}  // namespace zep
