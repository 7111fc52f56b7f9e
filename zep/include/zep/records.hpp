// The shared state records of the macro language. Each record is one global
// instance that lives for the whole run. The records that travel to and from
// other programs keep their word layouts exactly (checked below): 4-byte
// signed words, doubles as two words, texts as blank-padded bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

using word = std::int32_t;

// ---- zepcmn -------------------------------------------------------------

// The prompt group: stays in the program.
struct ZepcmnPrompt {
  char prompt[128];
  char saved_prompt[128];
  char program[32];
  char eof_text[128];
  word prompt_len;
  word saved_prompt_len;
  word graphics;
  word tty_push_depth;
  word tty_push_pending;
  word initialised;
  word evaluator_flag;
  word eof_len;
  char evaluator_text[128];
};

// The main group: 74 words, then a character area of 8896 bytes.
struct ZepcmnWords {
  word block[12];    // 1-12 innermost directive block
  word argpnd;       // 13 arguments pending
  word arglen;       // 14 argument length
  word datdep;       // 15 data depth
  word datunt;       // 16 unit of the data work file
  double dovals[3];  // 17-22 counting loop values
  word doloop[5];    // 23-27 loop words
  word linlen;       // 28 current line length
  word rdw[4];       // 29-32 line-reader words; rdw[2] (31) repetition position
  word toklen;       // 33
  word tokknd;       // 34
  word scnpos;       // 35
  word rtncal;       // 36 routine-call flag
  word qatool;       // 37 tool-run flag
  word evl[2];       // 38-39 function evaluator
  word echo;         // 40 1 off, 2 on, 3 brief
  word watch;        // 41
  word meson;        // 42
  word pton;         // 43
  word abbrev;       // 44
  word linpnd;       // 45
  word msgall;       // 46
  word fullsc;       // 47
  word termset;      // 48
  word modified;     // 49
  word blkdep;       // 50
  word tmpprm;       // 51
  word test;         // 52
  word ifdo;         // 53
  word pass;         // 54
  word ptonce;       // 55
  word rsv56;        // 56
  word brackets;     // 57
  word sevstate;     // 58
  word dow59;        // 59
  word rdw60;        // 60
  word spclen[10];   // 61-70 lengths of the special characters
  word kcache;       // 71 file caching
  word watchxy;      // 72
  word watchcmd;     // 73
  word seed;         // 74
};

struct ZepcmnChars {
  char line[1024];
  char line2[1024];
  char line3[1024];
  char token[1024];
  char watchfile[128];
  char ifsave[1024];
  char args[1024];
  char datacmd[128];
  char datafile[128];
  char dovar[32];
  char dolist[1024];
  char dolist2[1024];
  char station[128];
  char spc[10][16];
};

struct ZepcmnMain {
  ZepcmnWords w;
  ZepcmnChars c;
};

struct Zepcmn {
  ZepcmnPrompt p;
  ZepcmnMain m;
};

static_assert(sizeof(ZepcmnWords) == 74 * 4);
static_assert(offsetof(ZepcmnWords, dovals) == 16 * 4);
static_assert(offsetof(ZepcmnWords, echo) == 39 * 4);
static_assert(offsetof(ZepcmnWords, spclen) == 60 * 4);
static_assert(offsetof(ZepcmnWords, seed) == 73 * 4);
static_assert(sizeof(ZepcmnChars) == 8896);
static_assert(offsetof(ZepcmnChars, watchfile) == 4096);
static_assert(offsetof(ZepcmnChars, ifsave) == 4224);
static_assert(offsetof(ZepcmnChars, args) == 5248);
static_assert(offsetof(ZepcmnChars, datacmd) == 6272);
static_assert(offsetof(ZepcmnChars, datafile) == 6400);
static_assert(offsetof(ZepcmnChars, dovar) == 6528);
static_assert(offsetof(ZepcmnChars, dolist) == 6560);
static_assert(offsetof(ZepcmnChars, dolist2) == 7584);
static_assert(offsetof(ZepcmnChars, station) == 8608);
static_assert(offsetof(ZepcmnChars, spc) == 8736);
static_assert(sizeof(ZepcmnMain) == 74 * 4 + 8896);

// Special-character slots (index into spc/spclen).
enum SpecialChar {
  kFunOpen = 0,
  kFunClose,
  kExpOpen,
  kExpClose,
  kRepOpen,
  kRepClose,
  kSuppress,
  kContinue,
  kSeparate,
  kSubstitute,
};

// The last point of the point directives: x, y and two words.
struct Lastpt {
  double x;
  double y;
  word key;
  word status;
};
static_assert(sizeof(Lastpt) == 6 * 4);

// ---- debug --------------------------------------------------------------

// Trace modules, by code.
enum Module { kGen = 1, kStr, kSrc, kSym, kStk, kFun, kThr, kMen, kIac };

// Ten words: gen, str, src, sym, stk, fun, thr, men, the indentation, iac.
struct Debug {
  word gen;
  word str;
  word src;
  word sym;
  word stk;
  word fun;
  word thr;
  word men;
  word indent;
  word iac;
};
static_assert(sizeof(Debug) == 10 * 4);

// The switch of a module (1 to 9); nullptr for another code.
word* debug_switch(int module);

// ---- timer --------------------------------------------------------------

// 19 words: CPU and I/O baselines, saved CPU and I/O, the frozen word and the
// ten date-and-time integers (the eighth is the time of day in hundredths).
#pragma pack(push, 4)
struct Timer {
  double cpu;
  double io;
  double saved_cpu;
  double saved_io;
  word frozen;
  word ostime[10];
};
#pragma pack(pop)
static_assert(sizeof(Timer) == 19 * 4);

// ---- source -------------------------------------------------------------

// The current input source and the stacks that hold the sources below it.
// The words (177) and the texts (1,408 characters) travel with the
// environment; the screen-menu placement and texts of the current source do
// not (a sender pushes the terminal over a menu before it sends).
inline constexpr int kPathKinds = 4;
inline constexpr int kPathMax = 30;
inline constexpr int kCacheLines = 10;

struct SourceWords {
  word filtyp;       // source type of the current source
  word filnam_len;   // length of filnam
  word filstr;       // string handle holding filnam, 0 none
  word fillun;       // unit of the open file, -1 none
  word fillin;       // line number of the current logical line
  word filcnu;       // continuation lines joined to it
  word qkache;       // read through a macro file unit
  word encoded;      // encoding kind of the file, 0 plain
  word lineread;     // a line was read since the file was positioned
  word menuid;       // screen-menu id of a menu source
  word mendep;       // source depth at which the current screen menu was pushed
  word shown_depth;  // source depth of the screen menu on display
  word wrnact;       // action on a warning: 0 ignore, -1 fail, else a handle
  word erract;       // action on an error, as wrnact
  word qhndlr;       // the current routine runs as a severity handler
  word qmenu;        // a tablet or digitizer menu is the current source
  word qalpha;       // a screen menu is the current source
  word qbrkup;       // the current line is broken up into pieces
  word numlin;
  word blstk;       // starts of the pieces still to be handed out
  word elstk;       // their ends
  word leninp;      // length of inplin
  word srcstk;      // saved sources
  word sevstk;      // saved severity actions
  word menstk;      // saved menu placements
  word linstk;      // saved broken-up lines
  word lclstk;      // saved local-context ids
  word dsstk;       // saved directive stacks
  word dirstk;      // the directive stack of the current source
  word depth;       // number of stacked sources (1: only the terminal)
  word keepopen;    // a pushed file stays open
  word notty;       // no terminal
  word history[2];  // command-history words
  word pending[2];  // two pending words
  word pendstk[2];  // the two pending-line stacks
  word pendflag;
  word err_line;  // last warning or error: line and kind
  word err_kind;
  word cache_low;   // command cache ring: oldest line, 0 when empty
  word cache_high;  // newest line, 0 when empty
  word cache[kCacheLines];
  word paths[kPathKinds][1 + kPathMax];  // search paths by kind: count, then handles
};
static_assert(sizeof(SourceWords) == 177 * 4);
static_assert(offsetof(SourceWords, cache) == 43 * 4);
static_assert(offsetof(SourceWords, paths) == 53 * 4);

struct SourceChars {
  char filnam[128];      // full file name, lower case ("tty", "cache")
  char short_name[128];  // the file name without its directory
  char begin_name[128];  // short name of the file where the broken-up line began
  char inplin[1024];     // the broken-up line
};
static_assert(sizeof(SourceChars) == 1408);
static_assert(offsetof(SourceChars, inplin) == 384);

struct Source : SourceWords, SourceChars {
  // Placement and texts of a screen menu, position of a tablet menu.
  word mentyp;
  word posary[7];
  word sizary[3];
  float dmenxy[4];
  char mnothr[128];
  char stripe[128];
  char pinact[1024];
  char menufile[128];  // current menu file name
  // Last warning or error: file and thread.
  char err_file[128];
  char err_thread[32];
};

// The 14-character name of a source type ("" past 30).
const char* source_type_name(int type);

// ---- menpos, zepufl, putget --------------------------------------------

struct Menpos {
  float pos[4];
};
static_assert(sizeof(Menpos) == 4 * 4);

// The 20 user file units.
struct Zepufl {
  char names[20][128];
  word mode[20];
  word handle[20];
  word count[20];
};
static_assert(offsetof(Zepufl, mode) == 20 * 128);
static_assert(sizeof(Zepufl) == 20 * 128 + 60 * 4);

struct Putget {
  word menu_active;
  word depth;
};
static_assert(sizeof(Putget) == 2 * 4);

// ---- stack --------------------------------------------------------------

inline constexpr int kStackCells = 32768;

// The link of cell `i` in the free list as the stacks start it: cells in
// ascending order, the last linked to none.
constexpr int first_free_link(int i) { return i < kStackCells ? i + 1 : 0; }

struct StackCell {
  word link;
  word value;
};

struct StackPool {
  StackCell cells[kStackCells];  // cell i is cells[i - 1]
  word free;                     // head of the free list, 0 none
  word channel;                  // memory channel of the cells above 32768
  word records;                  // records in the channel
  word buffer[2];                // record buffer of channel reads and writes
};
static_assert(sizeof(StackCell) == 2 * 4);
static_assert(offsetof(StackPool, free) == kStackCells * 2 * 4);

// ---- fault --------------------------------------------------------------

// The fault state of the line reader. The 14 words from x on travel with the
// environment.
struct Fault {
  char query[1024];
  double x;
  double y;
  word raised;
  word code;
  word state;
  word substate;
  word stack;
  word status;
  word space;
  word device;
  word key;
  word keypad;
};
static_assert(sizeof(Fault) - offsetof(Fault, x) == 14 * 4);

// ---- thread (the part the kernel itself needs) --------------------------

inline constexpr int kThreads = 20;

// The words of the thread table (185), then its names (20 of 32 characters).
struct ThreadWords {
  word current;      // slot 1 to 20, 0 none
  word inuse;        // threads in use
  word resume;       // resume stack
  word next_id;      // next unique id
  word focus_count;  // focus list: count and screen-menu ids
  word focus_ids[kThreads];
  word used[kThreads];
  word focus[kThreads];
  word generated[kThreads];
  word uid[kThreads];
  word type[kThreads];
  word menuid[kThreads];
  word save[kThreads];   // save stacks
  word modal[kThreads];  // modal stacks, -1 not modal
};
static_assert(sizeof(ThreadWords) == 185 * 4);

struct Thread : ThreadWords {
  char name[kThreads][32];
};
static_assert(sizeof(Thread) == 185 * 4 + 640);

// ---- macro file units, menu records -------------------------------------

// The macro file units: 24 read-only units served from a cache of whole
// files held in 4,096 blocks of 32 characters.
inline constexpr int kKUnits = 24;
inline constexpr int kKBlocks = 4096;
inline constexpr int kKBlockChars = 32;
inline constexpr int kKMapWords = kKBlocks / 32;
inline constexpr int kKRoutines = 35;
inline constexpr int kKRoutineChars = 24;

// What a cached copy was loaded from: the file's identity, size and
// modification time to the nanosecond.
struct KStamp {
  std::int64_t device;
  std::int64_t inode;
  std::int64_t size;
  std::int64_t seconds;
  std::int64_t nanoseconds;
  bool operator==(const KStamp&) const = default;
};

struct KSlot {
  char path[128];  // the file's full path as it exists; blank when empty
  word lines;      // lines held, 0 empty
  word opens;      // units open on the slot
  word parent;     // slot of the unit it was opened from, 0 none
  word age;        // unit reads since the slot was last used
  KStamp stamp;
  word encoding;  // 0 plain, 1 to 3 encoded
  word routines;  // routine labels indexed
  char routine[kKRoutines][kKRoutineChars];
  word routine_line[kKRoutines];
  std::uint32_t start_map[kKMapWords];
  std::uint32_t end_map[kKMapWords];
  // Bit n - 1 set: line n was longer than the reader's 1,024 characters and
  // was cut; KREAD reports it with status -1.
  std::uint32_t cut_map[kKMapWords];
};

struct Kfile {
  word caching_off;  // 0 caching on
  char text[kKBlocks * kKBlockChars];
  std::uint32_t block_map[kKMapWords];
  word next[kKUnits];   // next line number, 0 unit closed
  word start[kKUnits];  // block of the last delivered line's start
  word end[kKUnits];    // block of its end
  word slot[kKUnits];   // cache slot of the unit's file
  KSlot slots[kKUnits];
};

struct Smgsys {
  char device[128];
  word display_class;  // 1 terminal, 2 screen
};

// The screen-menu table: words 0 to 43 travel with the environment (display
// lines and columns, dialog lines, the key-menu help switch at 8, the
// current screen menu at 9, the stripe length at 10, the next window's
// placement at 11 and size at 18, the windows enabled for input at 21 with
// their identifiers from 22, the screen size at 42); then the stripe, the
// last key typed, the shown menus of each kind by record number and the
// picked form.
struct Sm2sys {
  word w[44];
  char stripe[128];
  char last_key;
  std::vector<bool> pd_shown, mx_shown, fm_shown;
  word pd_count, mx_count, fm_count;
  word picked_form;
  word form_threads[2][20];
};
struct Fmmenu {
  word w[4];
};
struct Kymenu {
  word w[4];
};

// ---- the instances -------------------------------------------------------

extern Zepcmn zepcmn;
extern Lastpt lastpt;
extern Debug debug;
extern Timer timer;
extern Source source;
extern Menpos menpos;
extern Zepufl zepufl;
extern Putget putget;
extern StackPool stack;
extern Fault fault;
extern Thread thread;
extern Kfile kfile;
extern Smgsys smgsys;
extern Sm2sys sm2sys;
extern Fmmenu fmmenu;
extern Kymenu kymenu;

// ---- record initialisers (run once at start-up, in this order) -----------

void SMGBD();
void SM2BD();
void FMBD();
void ZEPBD();
void KYBD();
void DIRBD();
void FUNBD();
void KFILBD();
void PGTBD();
void SRCBD();
void UFLBD();

// Runs all initialisers in the order above.
void zep_record_init();

}  // namespace zep
