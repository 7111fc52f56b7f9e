#include "zep/records.hpp"

#include <algorithm>
#include <cstring>

#include "zep/nametab.hpp"

namespace zep {

Zepcmn zepcmn;
Lastpt lastpt;
Debug debug;
alignas(8) Timer timer;
Source source;
Menpos menpos;
Zepufl zepufl;
Putget putget;
// The pool starts as STKINI leaves it, its cells chained into the free list
// in ascending order: the pool's 256 KB are then part of the program's image,
// read from the page cache as they are needed, where a pool of zeros would be
// written through once at every program start (STKINI and STKRCV write only
// the cells that differ).
namespace {
constexpr StackPool pristine_stack() {
  StackPool p{};
  for (int i = 1; i <= kStackCells; ++i) p.cells[i - 1] = {first_free_link(i), 0};
  p.free = 1;
  return p;
}
}  // namespace
constinit StackPool stack = pristine_stack();
Fault fault;
Thread thread;
Kfile kfile;
Smgsys smgsys;
Sm2sys sm2sys;
Fmmenu fmmenu;
Kymenu kymenu;

namespace {

template <std::size_t N>
void blank(char (&f)[N]) {
  std::memset(f, ' ', N);
}

template <std::size_t N>
void put(char (&f)[N], const char* s) {
  const std::size_t k = std::min(N, std::strlen(s));
  std::memcpy(f, s, k);
  std::memset(f + k, ' ', N - k);
}

struct TypeName {
  int code;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {1, "Terminal"},     {2, "ZEP File"},       {3, "Watch File"},     {11, "Digitizer Menu"},
    {12, "Tablet Menu"}, {21, "Pulldown Menu"}, {22, "Sidebar Menu"},  {23, "Matrix Menu"},
    {24, "Key Menu"},    {27, "Form Menu"},     {30, "Command Cache"},
};

// The 31-entry table from source type to name index (0: the blank name).
struct TypeTable {
  int index[31] = {};
  char names[12][14];
  TypeTable() {
    std::memset(names, ' ', sizeof names);
    int n = 0;
    for (const auto& t : kTypeNames) {
      ++n;
      index[t.code] = n;
      std::memcpy(names[n], t.name, std::strlen(t.name));
    }
  }
};
TypeTable& type_table() {
  static TypeTable t;
  return t;
}

}  // namespace

const char* source_type_name(int type) {
  static char out[15];
  const TypeTable& t = type_table();
  const int idx = (type >= 0 && type <= 30) ? t.index[type] : 0;
  std::memcpy(out, t.names[idx], 14);
  out[14] = '\0';
  return out;
}

word* debug_switch(int module) {
  switch (module) {
    case kGen: return &debug.gen;
    case kStr: return &debug.str;
    case kSrc: return &debug.src;
    case kSym: return &debug.sym;
    case kStk: return &debug.stk;
    case kFun: return &debug.fun;
    case kThr: return &debug.thr;
    case kMen: return &debug.men;
    case kIac: return &debug.iac;
    default: return nullptr;
  }
}

void SMGBD() { blank(smgsys.device); }

void SM2BD() {
  sm2sys = Sm2sys{};
  sm2sys.w[8] = 1;  // key-menu help before each key read
  blank(sm2sys.stripe);
}

void FMBD() { fmmenu = Fmmenu{}; }

void ZEPBD() {
  ZepcmnPrompt& p = zepcmn.p;
  blank(p.prompt);
  blank(p.saved_prompt);
  p.prompt_len = 0;
  p.saved_prompt_len = 0;
  p.graphics = 0;
  blank(p.program);
  blank(zepcmn.m.c.station);
  p.tty_push_depth = 0;
  p.tty_push_pending = 0;
  p.initialised = 0;
  p.evaluator_flag = 0;
  put(p.eof_text, "QUIT");
  p.eof_len = 4;
}

void KYBD() { kymenu = Kymenu{}; }

void KFILBD() {
  kfile.caching_off = 0;
  // The text blocks are not blanked: a block is read only once a line has
  // been stored in it, and storing a line blanks its blocks first. With the
  // block map cleared, nothing of an older text can be reached.
  for (auto& w : kfile.block_map) w = 0;
  for (int i = 0; i < kKUnits; ++i) {
    kfile.next[i] = 0;
    kfile.start[i] = 0;
    kfile.end[i] = 0;
    kfile.slot[i] = 0;
    KSlot& k = kfile.slots[i];
    blank(k.path);
    k.lines = 0;
    k.opens = 0;
    k.parent = 0;
    k.age = 0;
    k.stamp = KStamp{};
    k.encoding = 0;
    k.routines = 0;
    std::memset(k.routine, ' ', sizeof k.routine);
    for (auto& l : k.routine_line) l = 0;
    for (auto& w : k.start_map) w = 0;
    for (auto& w : k.end_map) w = 0;
    for (auto& w : k.cut_map) w = 0;
  }
}

void PGTBD() {
  putget.menu_active = 0;
  putget.depth = 1;
}

void SRCBD() {
  blank(source.menufile);
  for (float& f : menpos.pos) f = -1.0f;
  source.notty = 0;
  type_table();
}

void UFLBD() {
  for (int i = 0; i < 20; ++i) {
    zepufl.mode[i] = 0;
    zepufl.handle[i] = 0;
    zepufl.count[i] = 0;
    blank(zepufl.names[i]);
  }
}

void zep_record_init() {
  SMGBD();
  SM2BD();
  FMBD();
  ZEPBD();
  KYBD();
  DIRBD();
  FUNBD();
  KFILBD();
  PGTBD();
  SRCBD();
  UFLBD();
}

}  // namespace zep
