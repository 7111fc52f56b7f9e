#include "xlib/keyedlist.hpp"

namespace wsys {
namespace keyed {

struct Node {
  void* payload;
  Node* next;
  Node* previous;
  std::int16_t marker;
};

struct List {
  std::int16_t id;
  Node* head;
  Node* tail;
  Node* current;
  List* next;
  List* previous;
};

namespace {
List* g_first = nullptr;
List* g_cache = nullptr;
std::int16_t g_list_counter = 1000;
}  // namespace

List* KeyedListFind(std::int16_t id) {
  if (g_cache && g_cache->id == id) return g_cache;
  List* l = g_first;
  while (l && l->id != id) l = l->next;
  g_cache = l;
  return l;
}

Node* KeyedListNode(void* payload) {
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(Node)) != 1) return nullptr;
  auto* n = static_cast<Node*>(block);
  *n = Node{payload, nullptr, nullptr, kLiveNodeMarker};
  return n;
}

Node* KeyedListHead(const List* l) { return l->head; }
Node* KeyedListTail(const List* l) { return l->tail; }
void KeyedListSetHead(List* l, Node* n) { l->head = n; }
void KeyedListSetTail(List* l, Node* n) { l->tail = n; }
void KeyedListSetCurrent(List* l, Node* n) { l->current = n; }

Status KeyedListInsertNode(List* l, Node* n, int position) {
  if (n->marker != kLiveNodeMarker) return 0;
  if (position == 0) {
    Node* old = KeyedListHead(l);
    n->previous = nullptr;
    n->next = old;
    if (old) old->previous = n;
    KeyedListSetHead(l, n);
    if (!KeyedListTail(l)) KeyedListSetTail(l, n);
    return 1;
  }
  if (position == 1) {
    Node* old = KeyedListTail(l);
    n->next = nullptr;
    n->previous = old;
    if (old) old->next = n;
    KeyedListSetTail(l, n);
    if (!KeyedListHead(l)) KeyedListSetHead(l, n);
    return 1;
  }
  return 0;
}

void KeyedListUnlinkNode(List* l, Node* n) {
  if (n->previous) n->previous->next = n->next;
  if (n->next) n->next->previous = n->previous;
  if (KeyedListHead(l) == n) KeyedListSetHead(l, n->next);
  if (KeyedListTail(l) == n) KeyedListSetTail(l, n->previous);
}

void KeyedListDropIfEmpty(List* l) {
  if (l->head) return;
  if (l->previous) l->previous->next = l->next;
  else g_first = l->next;
  if (l->next) l->next->previous = l->previous;
  if (g_cache == l) g_cache = nullptr;
  MemFree(l);
}

}  // namespace keyed

using namespace keyed;

Status KeyedList(std::int16_t id) {
  if (KeyedListFind(id)) return 0;
  void* block = nullptr;
  if (MemAlloc(&block, sizeof(List)) != 1) return 0;
  auto* l = static_cast<List*>(block);
  *l = List{id, nullptr, nullptr, nullptr, g_first, nullptr};
  if (g_first) g_first->previous = l;
  g_first = l;
  return 1;
}

Status KeyedListFirst(std::int16_t id) {
  List* l = KeyedListFind(id);
  if (!l) return 0;
  KeyedListSetCurrent(l, KeyedListHead(l));
  return 1;
}

Status KeyedListLast(std::int16_t id) {
  List* l = KeyedListFind(id);
  if (!l) return 0;
  KeyedListSetCurrent(l, KeyedListTail(l));
  return 1;
}

Status KeyedListStep(std::int16_t id, int direction) {
  List* l = KeyedListFind(id);
  if (!l) return 0;
  Node* c = l->current;
  if (!c) return 1;
  if (c->marker != kLiveNodeMarker) return 0;
  if (direction == 0) {
    if (!c->next) return 2;
    KeyedListSetCurrent(l, c->next);
    return 1;
  }
  if (direction == 1) {
    if (!c->previous) return 3;
    KeyedListSetCurrent(l, c->previous);
    return 1;
  }
  return 0;
}

void* KeyedListCurrent(std::int16_t id) {
  List* l = KeyedListFind(id);
  if (!l || !l->current || l->current->marker != kLiveNodeMarker) return nullptr;
  return l->current->payload;
}

Status KeyedListAdd(std::int16_t id, int position, void* payload) {
  List* l = KeyedListFind(id);
  if (!l || (position != 0 && position != 1)) return 0;
  Node* n = KeyedListNode(payload);
  if (!n) return 0;
  if (KeyedListInsertNode(l, n, position) != 1) {
    MemFree(n);
    return 0;
  }
  return 1;
}

Status KeyedListDeleteCurrent(std::int16_t id) {
  List* l = KeyedListFind(id);
  if (!l || !l->current) return 0;
  Node* n = l->current;
  if (n->marker != kLiveNodeMarker) return 0;
  KeyedListUnlinkNode(l, n);
  KeyedListSetCurrent(l, n->next);
  n->marker = 0;
  MemFree(n);
  KeyedListDropIfEmpty(l);
  return 1;
}

std::int16_t NewListId() {
  do {
    ++g_list_counter;
    // from 31999 back to 1000 itself (1001 only comes first from the start)
    if (g_list_counter >= 32000) g_list_counter = 1000;
  } while (KeyedListFind(g_list_counter));
  return g_list_counter;
}

void KeyedListResetForTest() {
  while (g_first) {
    List* l = g_first;
    g_first = l->next;
    for (Node* n = l->head; n;) {
      Node* next = n->next;
      MemFree(n);
      n = next;
    }
    MemFree(l);
  }
  g_cache = nullptr;
  g_list_counter = 1000;
}

}  // namespace wsys
