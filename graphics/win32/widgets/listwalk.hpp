// Walking a keyed list of one kind of record: a snapshot of its payloads in
// list order (callers may delete nodes while they go through it), the
// first record that matches, and the removal of one record by address.
#pragma once
#include <cstdint>
#include <vector>

#include "xlib/keyedlist.hpp"

namespace wsys {

template <class Record>
std::vector<Record*> ListRecords(std::int16_t list) {
  std::vector<Record*> out;
  if (KeyedListFirst(list) != 1) return out;
  while (void* p = KeyedListCurrent(list)) {
    out.push_back(static_cast<Record*>(p));
    if (KeyedListStep(list, 0) == 2) break;
  }
  return out;
}

// 1 and the record when one matches; its tag when the matching record is
// damaged; 0 when none matches.
template <class Record, class Match>
Status ListFind(std::int16_t list, std::int16_t tag, Match match, Record*& out) {
  for (Record* r : ListRecords<Record>(list)) {
    if (!match(*r)) continue;
    if (r->marker != tag) return tag;
    out = r;
    return 1;
  }
  return 0;
}

// Unlinks the node that holds `payload` (the payload stays the caller's).
inline Status ListUnlink(std::int16_t list, const void* payload) {
  if (KeyedListFirst(list) != 1) return 0;
  while (void* p = KeyedListCurrent(list)) {
    if (p == payload) return KeyedListDeleteCurrent(list);
    if (KeyedListStep(list, 0) == 2) break;
  }
  return 0;
}

// Appends a record at the back, creating the list when it is missing.
inline Status ListAppend(std::int16_t list, void* payload) {
  if (KeyedListFirst(list) != 1) {
    if (const Status st = KeyedList(list); st != 1) return st;
  }
  return KeyedListAdd(list, 1, payload);
}

}  // namespace wsys
