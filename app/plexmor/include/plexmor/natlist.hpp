// The arcs at a node over the node-arc tables, the tables' counters, and a
// dump of the three tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace plx {

// The signed arc ends at a node (+a leaves, -a arrives), latest arc first:
// 0, or -1 for a node above the highest one held.
int natlstC(int node, std::vector<std::int32_t>& list);
// The same by reference into the caller's array: status 0, -1 for a node
// above the highest one held (nothing filled), -2 when the node has more
// arc ends than `list` holds (the first ones filled, count their number).
void NATLST(const int& node, int& count, std::span<std::int32_t> list, int& status);
// natlstC into a caller's array of `capacity` entries.
int natlstC(int node, std::int32_t* count, std::int32_t* list, int capacity);

// NNODES, NDAHGH, NXAHGH and PTNHGH; a null argument is skipped.
void natcntC(std::int32_t* nnodes, std::int32_t* ndahgh, std::int32_t* nxahgh, std::int32_t* ptnhgh);
void NATCNT(int& nnodes, int& ndahgh, int& nxahgh, int& ptnhgh);

// The counters, the node-arc table, the next-arc table and the node
// coordinates, one line per entry.
void NATDMP(std::FILE* out = stdout);
void natdmpC();

}  // namespace plx
