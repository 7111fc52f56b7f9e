// The report blocks of &DESCRIBE: what the last description of a coverage,
// grid, grid stack, TIN and image found, and the projection of the last
// dataset described; the report routines that fill them, the getters by
// code, and the menu-key store behind ZEP$MENUKEY.
#pragma once

#include <cstddef>
#include <string>

#include "vmbase/ftext.hpp"

namespace zep {

inline constexpr int kListWidth = 1024;

// Coverage block: reals 1-6 (fuzzy, dangle, box), integer codes 1-27, the
// described flag; words 1 to 37 travel with the environment.
struct RptCov {
  double real[6];
  int code[27];
  int described;
};
static_assert(sizeof(RptCov) == 40 * 4);
struct RptCovText {
  char name[2][128];          // cover, full path
  char list[11][kListWidth];  // RPTCH2 codes 1 to 11
};

// Grid block: reals 1-10, integers 1-5 (words 1-25 travel), described.
struct RptGrd {
  double real[10];
  int code[5];
  int described;
  char name[2][128];
};
static_assert(offsetof(RptGrd, described) == 25 * 4);

struct RptStk {
  double real[6];
  int code[5];
  int described;
  char name[2][128];
};

// TIN block: 13 words, all of which travel.
struct RptTin {
  double real[4];
  float single[2];
  int code[2];
  int described;
  char name[2][128];
};
static_assert(offsetof(RptTin, name) == 13 * 4);

struct RptImg {
  double real[10];
  int code[4];
  int described;
  char text[7][128];
};

// Projection block: 82 words as the argument file carries them.
struct RptPrj {
  double xshift, yshift;
  double runit, rzunit;  // further reals of the reader
  double p[15];
  double densify, generalize;
  int quadrant, sys, zone, units, zunits, spheroid, densify_set, generalize_set, datum;
  int flip;  // further integer of the reader
  char czunit[40];
  char format[80];
};
static_assert(sizeof(RptPrj) == 82 * 4 && offsetof(RptPrj, quadrant) == 168 && offsetof(RptPrj, czunit) == 208);

extern RptCov rptcov;
extern RptCovText rptcovc;
extern RptGrd rptgrd;
extern RptStk rptstk;
extern RptTin rpttin;
extern RptImg rptimg;
extern RptPrj rptprj;
// Back to the state at program start (projection number -1).
void reports_reset();

// Report routines: flag 0 collects only, 1 also writes the report. Status 0,
// -1 failure, 1 when a report line could not be written.
void RPTCOV(vm::CFStr name, const int& flag, int& status);
void RPTGRD(vm::CFStr name, const int& flag, int& status);
void RPTSTK(vm::CFStr name, const int& flag, int& status);
void RPTTIN(vm::CFStr name, const int& flag, int& status);
void RPTIMG(vm::CFStr name, const int& flag, int& status);

// The description of the grid stack NAME: data type (1 integer, 2 floating
// point), cell size, rows and columns, box, layers and the record length of
// its index table; 0, or -1 after the message.
int stack_describe(const std::string& name, int& type, double (&cell)[2], int (&rc)[2], double (&box)[4], int& layers,
                   int& bytes);
// The same for a fixed-width NAME, the result in STATUS.
void STKDSD(vm::CFStr name, int& type, double (&cell)[2], int (&rc)[2], double (&box)[4], int& layers, int& bytes,
            int& status);
// Writes the stack's description report: STATUS 1 when a line could not be
// written.
void PRTSTK(const std::string& name, int type, const double (&cell)[2], const int (&rc)[2], const double (&box)[4],
            int layers, int bytes, int& status);

// Describes a dataset as &DESCRIBE does, with report flag `flag`: the first
// kind the name is (coverage, grid, grid stack, TIN, image) names
// `kind_word` and its report routines run, then its projection is read.
// The description's status; 0 and no kind word when the name is of no kind.
int describe_dataset(vm::CFStr name, const int& flag, const char*& kind_word);

// Getters; a code outside the range ends the program.
int RPTINT(const int& code);
double RPTDBL(const int& code);
void RPTCHR(vm::FStr text, const int& code);
void RPTCH2(vm::FStr text, const int& code);
int RPTDSC();
int RPGINT(const int& code);
double RPGDBL(const int& code);
void RPGCHR(vm::FStr text, const int& code);
int RPGDSC();
int RPKINT(const int& code);
double RPKDBL(const int& code);
void RPKCHR(vm::FStr text, const int& code);
int RPKDSC();
int RTIINT(const int& code);
double RTIDBL(const int& code);
float RTIRL(const int& code);
void RTICHR(vm::FStr text, const int& code);
int RTIDSC();
int RPIINT(const int& code);
double RPIDBL(const int& code);
void RPICHR(vm::FStr text, const int& code);
int RPIDSC();

// Projection block: read through the projection-file reader (base slot 38).
void RPPGET(vm::CFStr name, const int& kind, int& status);
int RPPDSC();
void RPPCHR(vm::FStr text, const int& code);
void RPPDBL(vm::FStr text, const double& value);
void RPPDMS(vm::FStr text, const double& value);
void RPPRAD(vm::FStr text, const double& value);

// Menu key: code 0 reads, 1 stores the first character.
void SMGMKY(const int& code, vm::FStr key);

// The environment exchange of the blocks (argument file words).
void rpt_send();
void rpt_receive();
void prj_send();
void prj_receive();

}  // namespace zep
