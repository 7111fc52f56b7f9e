#include "zep/scratch.hpp"

#include <cstring>
#include <new>

namespace zep {
namespace {

long& fail_after() {
  static long n = -1;
  return n;
}

bool may_allocate() {
  long& n = fail_after();
  if (n < 0) return true;
  if (n == 0) return false;
  --n;
  return true;
}

}  // namespace

ScratchList::~ScratchList() { scratch_free(*this); }

char* scratch_alloc(ScratchList& list, std::size_t n) {
  if (n == static_cast<std::size_t>(-1) || !may_allocate()) return nullptr;
  std::unique_ptr<ScratchNode> node;
  try {
    node = std::make_unique<ScratchNode>();
    node->block = std::make_unique<char[]>(n + 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  char* p = node->block.get();
  node->next = std::move(list.head);
  list.head = std::move(node);
  return p;
}

char* scratch_strdup(ScratchList& list, std::string_view text) {
  char* p = scratch_alloc(list, text.size());
  if (!p) return nullptr;
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

void scratch_free(ScratchList& list) {
  // Iteratively, so that a long list does not recurse once per node.
  std::unique_ptr<ScratchNode> n = std::move(list.head);
  while (n) n = std::move(n->next);
}

std::size_t scratch_count(const ScratchList& list) {
  std::size_t k = 0;
  for (const ScratchNode* n = list.head.get(); n; n = n->next.get()) ++k;
  return k;
}

namespace testing {
void scratch_fail_after(long n) { fail_after() = n; }
}  // namespace testing

}  // namespace zep
