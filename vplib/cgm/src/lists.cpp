// Doubly linked lists kept in a caller's order, with their headers and
// nodes taken from two fixed-block pools.
#include <type_traits>
#include <new>

#include "vplib/cgm.hpp"

namespace vp::cgm {

namespace {

// Keeps lists of caller-owned item pointers whose order is set by a caller's comparison. Each
// header embeds a head and a tail node that hold no item, so linking and unlinking need no special
// case for an empty list or its ends. Headers and nodes come from two shared pools, which
// list_pools_create must set up before the first list_new and which go away with the last user.
BlockPool* g_headers = nullptr;
BlockPool* g_nodes = nullptr;
int g_users = 0;  // pool_create calls not yet matched by a destroy

void init(OrderedList* l) {
  l->head.next = &l->tail;
  l->head.prev = nullptr;
  l->head.data = nullptr;
  l->tail.next = nullptr;
  l->tail.prev = &l->head;
  l->tail.data = nullptr;
  l->count = 0;
}

ListNode* take_node(void* item) {
  if (!g_nodes) return nullptr;
  int st = 0;
  void* mem = pool_take(g_nodes, st);
  if (!mem) return nullptr;
  static_assert(std::is_trivially_destructible_v<ListNode>, "a record in a memory block is never destroyed");
  auto* n = new (mem) ListNode();
  n->data = item;
  return n;
}

// at may be the head but not the tail, because at->next is written through.
void link_after(OrderedList* list, ListNode* at, ListNode* n) {
  n->prev = at;
  n->next = at->next;
  at->next->prev = n;
  at->next = n;
  ++list->count;
}

// Leaves the count and n's own links as they were; list_sort relies on this when it moves a node.
void unlink(ListNode* n) {
  n->prev->next = n->next;
  n->next->prev = n->prev;
}

}  // namespace

int list_pools_create() {
  if (g_users++ > 0) return 0;
  int st = 0;
  g_headers = pool_create(sizeof(OrderedList), 8, 8, st);
  g_nodes = pool_create(sizeof(ListNode), 32, 32, st);
  if (!g_headers || !g_nodes) {
    // Takes back the user just counted, so a later call tries again from the start.
    list_pools_destroy();
    return -28;
  }
  return 0;
}

void list_pools_destroy() {
  if (g_users > 0) --g_users;
  if (g_users > 0) return;
  pool_destroy(g_headers);
  pool_destroy(g_nodes);
  g_headers = g_nodes = nullptr;
}

OrderedList* list_new() {
  if (!g_headers) return nullptr;
  int st = 0;
  void* mem = pool_take(g_headers, st);
  if (!mem) return nullptr;
  static_assert(std::is_trivially_destructible_v<OrderedList>, "a record in a memory block is never destroyed");
  auto* l = new (mem) OrderedList();
  init(l);
  return l;
}

void list_clear(OrderedList* list) {
  if (!list) return;
  for (ListNode* n = list->head.next; n && n != &list->tail;) {
    // The link must be read before the node goes back to the pool. The items themselves are not
    // freed.
    ListNode* next = n->next;
    pool_release(g_nodes, n);
    n = next;
  }
  init(list);
}

void list_delete(OrderedList* list) {
  if (!list) return;
  list_clear(list);
  pool_release(g_headers, list);
}

ListNode* list_insert_after(OrderedList* list, ListNode* node, void* item) {
  if (node == &list->tail) return list_insert_before(list, node, item);
  ListNode* n = take_node(item);
  if (!n) return nullptr;
  link_after(list, node, n);
  return n;
}

ListNode* list_insert_before(OrderedList* list, ListNode* node, void* item) {
  if (node == &list->head) return list_insert_after(list, node, item);
  ListNode* n = take_node(item);
  if (!n) return nullptr;
  link_after(list, node->prev, n);
  return n;
}

// The list must already be sorted by the same comparison; the hint only shortens the walk. It also
// decides the place among equals: adding 3 to 1, 3, 3, 5 puts it before the other 3s with the hint
// at 5, but after them without a hint.
ListNode* list_insert_ordered(OrderedList* list, ListNode* hint, void* item, ListBefore before) {
  if (hint && hint != &list->head && hint != &list->tail && before(item, hint->data)) {
    ListNode* n = hint->prev;
    while (n != &list->head && !before(n->data, item)) n = n->prev;
    return list_insert_after(list, n, item);
  }
  ListNode* n = (hint && hint != &list->tail) ? hint->next : list->head.next;
  if (hint == &list->head) n = list->head.next;
  while (n != &list->tail && !before(item, n->data)) n = n->next;
  return list_insert_before(list, n, item);
}

void list_remove(OrderedList* list, ListNode* node) {
  // The two end nodes are part of the header and must never reach the node pool.
  if (!node || node == &list->head || node == &list->tail) return;
  unlink(node);
  --list->count;
  pool_release(g_nodes, node);
}

// An insertion sort that relinks the existing nodes, so it allocates nothing and node pointers
// stay valid. p is the last node of the sorted part and q the next to place. With a strict
// comparison, equal items end up in reverse order.
void list_sort(OrderedList* list, ListBefore before) {
  ListNode* p = list->head.next;
  if (p == &list->tail) return;
  ListNode* q = p->next;
  while (q != &list->tail) {
    ListNode* next = q->next;
    if (!before(p->data, q->data)) {
      unlink(q);
      ListNode* n = p->prev;
      while (n != &list->head && !before(n->data, q->data)) n = n->prev;
      q->prev = n;
      q->next = n->next;
      n->next->prev = q;
      n->next = q;
    } else {
      p = q;
    }
    q = next;
  }
}

void list_for_each(OrderedList* list, void (*fn)(void* item)) {
  // The link is read after fn returns, so fn must not remove the node being visited.
  for (ListNode* n = list->head.next; n != &list->tail; n = n->next) fn(n->data);
}

}  // namespace vp::cgm
