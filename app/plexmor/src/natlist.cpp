// The arcs at a node over the node-arc tables, their counters and a dump.
#include "plexmor/natlist.hpp"

#include <algorithm>
#include <string>

#include "general/nat.hpp"
#include "vmbase/msg.hpp"

namespace plx {

// Follows the chain of arc ends at a node. The sign of e picks the link column: a negative entry
// goes on through column 1, a positive one through column 2, and the list gets each with its sign
// turned. With -5 as the first entry and 7 in column 1 of arc 5, the list starts 5, -7 and goes on
// with column 2 of arc 7. A node without arcs gives an empty list and status 0.
int natlstC(int node, std::vector<std::int32_t>& list) {
  list.clear();
  if (node > gen::natcmn.NDAHGH) {
    vm::informC(" Node ID too large.");
    return -1;
  }
  int e = 0;
  gen::NDAGET(node, e);
  // A chain never holds more entries than there are arc ends.
  const std::size_t bound = 2 * static_cast<std::size_t>(std::max(gen::natcmn.NXAHGH, 0)) + 2;
  // The bound also ends a chain that runs in a circle: with NXAHGH 3 it is 8, and the loop stops
  // at nine entries.
  while (e != 0 && list.size() <= bound) {
    list.push_back(-e);
    int next = 0;
    if (e < 0) gen::NXAGET(1, -e, next);
    else gen::NXAGET(2, e, next);
    e = next;
  }
  return 0;
}

// The span may be too short: five ends into room for three copy the first three, set count to 3
// and give status -2. On -1 count and list stay as they were.
void NATLST(const int& node, int& count, std::span<std::int32_t> list, int& status) {
  std::vector<std::int32_t> ends;
  status = natlstC(node, ends);
  if (status != 0) return;
  const std::size_t n = std::min(ends.size(), list.size());
  std::copy_n(ends.begin(), n, list.begin());
  count = static_cast<int>(n);
  if (n < ends.size()) status = -2;
}

// A null list counts as no room, so a node with arcs then gives -2 and a count of 0.
int natlstC(int node, std::int32_t* count, std::int32_t* list, int capacity) {
  int n = 0, status = 0;
  NATLST(node, n, std::span<std::int32_t>(list, list ? static_cast<std::size_t>(std::max(capacity, 0)) : 0), status);
  if (count && status != -1) *count = n;
  return status;
}

void natcntC(std::int32_t* nnodes, std::int32_t* ndahgh, std::int32_t* nxahgh, std::int32_t* ptnhgh) {
  if (nnodes) *nnodes = gen::natcmn.NNODES;
  if (ndahgh) *ndahgh = gen::natcmn.NDAHGH;
  if (nxahgh) *nxahgh = gen::natcmn.NXAHGH;
  if (ptnhgh) *ptnhgh = gen::natcmn.PTNHGH;
}

void NATCNT(int& nnodes, int& ndahgh, int& nxahgh, int& ptnhgh) {
  nnodes = gen::natcmn.NNODES;
  ndahgh = gen::natcmn.NDAHGH;
  nxahgh = gen::natcmn.NXAHGH;
  ptnhgh = gen::natcmn.PTNHGH;
}

void NATDMP(std::FILE* out) {
  // The highs are taken first: reading an entry never moves them then.
  const auto c = gen::natcmn;
  std::fprintf(out, "NNODES =  %d   JNEXT= %d\n", c.NNODES, c.JNEXT);
  std::fprintf(out, "NDAHGH =  %d\n", c.NDAHGH);
  std::fprintf(out, " <NODE>  <ARC> \n");
  for (int n = 1; n <= c.NDAHGH; ++n) {
    int e = 0;
    gen::NDAGET(n, e);
    std::fprintf(out, "%d %d\n", n, e);
  }
  std::fprintf(out, "NXAHGH =  %d\n", c.NXAHGH);
  std::fprintf(out, " <ARC>  <FN_NXTARC>  <TN_NXTARC> \n");
  for (int a = 1; a <= c.NXAHGH; ++a) {
    int fn = 0, tn = 0;
    gen::NXAGET(1, a, fn);
    gen::NXAGET(2, a, tn);
    std::fprintf(out, "%d %d %d\n", a, fn, tn);
  }
  std::fprintf(out, "PTNHGH =  %d\n", c.PTNHGH);
  std::fprintf(out, " <NODE>  <X>    <Y> \n");
  for (int n = 1; n <= c.PTNHGH; ++n) {
    double x = 0, y = 0;
    gen::PTNGET(1, n, x);
    gen::PTNGET(2, n, y);
    // Seventeen significant digits let a double be read back exactly.
    std::fprintf(out, "%d %.17g %.17g\n", n, x, y);
  }
  std::fflush(out);
}

void natdmpC() { NATDMP(stdout); }

}  // namespace plx
