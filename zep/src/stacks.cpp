#include "zep/stacks.hpp"

#include "stack_spill.hpp"
#include "vmbase/msg.hpp"
#include "zep/records.hpp"
#include "zep/zepmsg.hpp"

namespace zep {
namespace {

// Reads cell `c` into link and value; a cell outside the pool or a failed
// channel read is fatal, naming the routine.
void get_cell(int c, int& link, int& value, const char* failure) {
  if (c >= 1 && c <= kStackCells) {
    link = stack.cells[c - 1].link;
    value = stack.cells[c - 1].value;
    return;
  }
  int st = -1;
  const int r = c - kStackCells;
  if (c > kStackCells && r <= stack.records) spill::MEMGET(stack.channel, r, stack.buffer, st);
  if (st != 0) ZEPMSG(kFatal, std::string_view(failure));
  link = stack.buffer[0];
  value = stack.buffer[1];
}

void put_cell(int c, int link, int value) {
  if (c >= 1 && c <= kStackCells) {
    stack.cells[c - 1].link = link;
    stack.cells[c - 1].value = value;
    return;
  }
  stack.buffer[0] = link;
  stack.buffer[1] = value;
  spill::MEMPUT(stack.channel, c - kStackCells, stack.buffer);
}

void trace(const char* text) {
  if (debug.stk) ZEPMSG(kTrace, std::string_view(text));
}

}  // namespace

void STKIN2() {
  spill::MEMINI();
  int st = 0;
  stack.channel = 0;
  stack.records = 0;
  spill::MEMCRE(2, stack.channel, st);
  if (st != 0) ZEPMSG(kFatal, "~ create channel (STKIN2)");
}

void STKINI() {
  if (debug.stk) ZEPMSG(kTraceIn, "stkini");
  STKIN2();
  // Only cells that differ are written: a pool still as the program's image
  // holds it stays shared with the image.
  for (int i = 1; i <= kStackCells; ++i) {
    StackCell& c = stack.cells[i - 1];
    const word link = first_free_link(i);
    if (c.link != link) c.link = link;
    if (c.value != 0) c.value = 0;
  }
  stack.free = 1;
  if (debug.stk) ZEPMSG(kTraceOut, "stkini");
}

void STKQIT() {
  if (debug.stk) ZEPMSG(kTraceIn, "stkqit");
  spill::MEMDEL(stack.channel);
  stack.channel = 0;
  stack.records = 0;
  if (debug.stk) ZEPMSG(kTraceOut, "stkqit");
}

void STKPSH(int& stk, const int& value) {
  if (debug.stk) {
    vm::MESINT(stk);
    vm::MESINT(value);
    ZEPMSG(kTrace, "stkpsh - stack %1% value %2%");
  }
  if (stack.free == 0) {
    stack.records += 1;
    stack.buffer[0] = 0;
    stack.buffer[1] = 0;
    spill::MEMPUT(stack.channel, stack.records, stack.buffer);
    stack.free = kStackCells + stack.records;
    if (debug.stk) {
      vm::MESINT(stack.records);
      ZEPMSG(kTrace, "extending memsys to %1%");
    }
  }
  const int cell = stack.free;
  int link = 0, dummy = 0;
  get_cell(cell, link, dummy, "~ read record (STKPSH)");
  stack.free = link;
  put_cell(cell, stk, value);
  stk = cell;
}

void STKPOP(int& stk, int& value) {
  trace("stkpop");
  if (stk == 0) vm::FATAL("empty stack (STKPOP)");
  const int cell = stk;
  int link = 0;
  get_cell(cell, link, value, "~ read record (STKPOP)");
  stk = link;
  put_cell(cell, stack.free, value);
  stack.free = cell;
  if (debug.stk) {
    vm::MESINT(stk);
    vm::MESINT(value);
    ZEPMSG(kTrace, "stkpop stack %1% value %2%");
  }
}

void STKTOP(const int& stk, int& value) {
  if (debug.stk) {
    vm::MESINT(stk);
    ZEPMSG(kTrace, "stktop - stack %1%");
  }
  if (stk == 0) vm::FATAL("empty stack (STKTOP)");
  int link = 0;
  get_cell(stk, link, value, "~ read record (STKTOP)");
  if (debug.stk) {
    vm::MESINT(value);
    ZEPMSG(kTrace, "value %1%");
  }
}

int STKSIZ(const int& stk) {
  int n = 0;
  // A chain can hold no more cells than the pool has; a longer walk is a
  // loop in damaged links.
  const long limit = static_cast<long>(kStackCells) + stack.records;
  for (int c = stk; c != 0; ++n) {
    if (n > limit) ZEPMSG(kFatal, "~ read record (STKSIZ)");
    int value = 0;
    get_cell(c, c, value, "~ read record (STKSIZ)");
  }
  if (debug.stk) {
    vm::MESINT(stk);
    vm::MESINT(n);
    ZEPMSG(kTrace, "stksiz - stack %1%, size %2%");
  }
  return n;
}

void STKSCN(const int& stk, const int& direction, int& position) {
  trace("stkscn");
  if (stk == 0) vm::FATAL("empty stack (STKSCN)");
  position = direction == 1 ? -STKSIZ(stk) : stk;
}

void STKNXT(const int& stk, int& position, int& value) {
  trace("stknxt");
  if (stk == 0) vm::FATAL("empty stack (STKNXT)");
  if (position == 0) vm::FATAL("tried to scan past end of stack (STKNXT)");
  int link = 0;
  if (position < 0) {
    const int k = -position;
    int c = stk;
    for (int i = 1; i < k; ++i) {
      int v = 0;
      get_cell(c, c, v, "~ read record (STKNXT)");
      if (c == 0) vm::FATAL("tried to scan past end of stack (STKNXT)");
    }
    get_cell(c, link, value, "~ read record (STKNXT)");
    position = -(k - 1);
  } else {
    get_cell(position, link, value, "~ read record (STKNXT)");
    position = link;
  }
  if (debug.stk) {
    vm::MESINT(value);
    ZEPMSG(kTrace, "stknxt %1%");
  }
}

void STKFRE(int& stk) {
  int value = 0;
  while (stk != 0) STKPOP(stk, value);
}

bool STKEMP(const int& stk, int& flag) {
  flag = stk == 0 ? 1 : 0;
  return stk == 0;
}

void STKDMP(vm::CFStr name, const int& stk) {
  vm::MESCHR(name);
  ZEPMSG(kTrace, "stkdmp - stack %1%");
  if (stk == 0) {
    ZEPMSG(kTrace, "  -- empty stack --");
    return;
  }
  const long limit = static_cast<long>(kStackCells) + stack.records;
  long n = 0;
  for (int c = stk; c != 0 && n <= limit; ++n) {
    int value = 0;
    get_cell(c, c, value, "~ read record (STKNXT)");
    vm::MESINT(value);
    ZEPMSG(kTrace, "  %1,-12%");
  }
}

void CLRWRD(int& w) { w = 0; }

}  // namespace zep
