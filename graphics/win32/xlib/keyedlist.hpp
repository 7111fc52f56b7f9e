// Keyed lists: doubly linked lists of untyped records, each named by a small
// integer id and walked with its own cursor. One registry holds them all.
//
// Statuses: 1 success, 0 failure (no such list, a damaged node), 2 the end of
// the list was reached, 3 its start.
#pragma once
#include <cstdint>

#include "xlib/memory.hpp"

namespace wsys {

// The ids in use and the tags their records end with.
enum KeyedListId : std::int16_t {
  kDialogList = 1,
  kSliderList = 2,
  kIconControlList = 4,
  kStatusLineList = 5,
  kFormControlList = 6,
  kMenuDefinitionList = 7,
  kPopupEntryList = 8,
  kPictureButtonList = 9,
  kToolbarList = 10,
  kCanvasList = 11,
  kCanvasWindowList = 13,
  kDrawingStatusLineList = 14,
  kBitmapScrollList = 15,
  kButtonGridLabelList = 16,
  kMenuButtonPopupList = 17,
  kImageBlockList = 18,
  kFittedControlList = 19,
};

constexpr std::int16_t kLiveNodeMarker = 999;

Status KeyedList(std::int16_t id);
Status KeyedListFirst(std::int16_t id);
Status KeyedListLast(std::int16_t id);
// direction 0 forward, 1 back
Status KeyedListStep(std::int16_t id, int direction);
void* KeyedListCurrent(std::int16_t id);
// position 0 front, 1 back; the cursor stays where it was
Status KeyedListAdd(std::int16_t id, int position, void* payload);
// Frees the current node (not its payload); its successor becomes current.
// The list itself goes when its last node goes.
Status KeyedListDeleteCurrent(std::int16_t id);

// The next id for a per-dialog or per-menu list: 1000 to 31999, skipping
// ids in use; the first is 1001.
std::int16_t NewListId();

// Drops every list and node (for tests; payloads are the owners').
void KeyedListResetForTest();

// The steps the operations above are made of, on a list record and its
// nodes (both the registry's own).
namespace keyed {
struct List;
struct Node;
// The list of that id: the one-entry cache, else a walk of the registry
// chain; the cache keeps the answer, null included.
List* KeyedListFind(std::int16_t id);
// A new node holding the payload, marker 999, unlinked; null without memory.
Node* KeyedListNode(void* payload);
Node* KeyedListHead(const List* list);
Node* KeyedListTail(const List* list);
void KeyedListSetHead(List* list, Node* node);
void KeyedListSetTail(List* list, Node* node);
void KeyedListSetCurrent(List* list, Node* node);
// Links a live node at the front (0) or the back (1); 0 for any other
// position or a node whose marker is not 999.
Status KeyedListInsertNode(List* list, Node* node, int position);
// Joins the node's neighbours and moves head and tail off it.
void KeyedListUnlinkNode(List* list, Node* node);
// A list left without nodes leaves the registry and is freed.
void KeyedListDropIfEmpty(List* list);
}  // namespace keyed

}  // namespace wsys
