// The polygon library: the PIT scratch tables that collect what is learnt
// about a coverage's polygons in any order and hand it back polygon by
// polygon, the writers of one output polygon's records, and the polygon
// report that rebuilds a coverage's polygon files from its arcs and labels.
#pragma once

#include <string_view>

#include "vmbase/ftext.hpp"

namespace gen {

// ---- PIT sort channels ----
struct PolRtn {
  int units[3][3] = {};  // per PIT code 1, 2: the three record files
  int sums[3] = {};      // running-sum channel per code
  int current = 0;
  int NPOLY = 0;
  bool at_end[3][3] = {};
  int buffer[3][3][7] = {};
  bool saved = false;
  int saved_channel = 0;
};
extern PolRtn polrtn;

void POLCRE(vm::CFStr coverage);
void POLOPN(vm::CFStr coverage, int& status);
void POLARC(const int& polygon, const int& arc, const int& from, const int& to, const int& other, const double& area,
            const double& perimeter, const double& sx, const double& sy, const double (&box)[4]);
void POLXRF(const int& polygon, const int& a, const int& b, const double& value);
void POLLAB(const int& polygon, const int& label);
void POLNUM(int& count);
void POLALI(const int& a, const int& b, int& id);
void POLGET(const int& id, int& out);
void POLCLS();
void POLSAV(vm::CFStr coverage);
void POLDEL(vm::CFStr coverage);
// Removes the coverage's PIT scratch files (unsorted, sorted, sums), open
// or not: what a polygon report that ends early leaves.
void remove_pit_files(std::string_view coverage);

void PITCRE(int& pit, vm::CFStr coverage, const int& code, int& status);
void PITOPN(int& pit, vm::CFStr coverage, const int& code, int& status);
void PITCLS(const int& pit);
void PITREW(const int& pit);
void PITDEL(vm::CFStr coverage, const int& code, int& status);
void PITBGN(const int& pit);
// kind 1 cross-reference, 2 label, 3 arc; done 1 when all files are read.
void PITNXT(const int& pit, int& kind, int (&record)[7], int& done);
void PITACC(const int& pit, const int& polygon, double& perimeter, double& sx, double& sy, double (&box)[4]);
void PITSAV(vm::CFStr coverage);
void PITINI();
void PITSRT(const int& option, const int& in, const int& out, vm::CFStr coverage, int* work, const int& size);

// The sort's state: the PITs it reads and writes, its option word (kept,
// not read) and the file being sorted (1 to 3).
struct SrtCmn {
  int in = 0, out = 0, option = 0, file = 0;
};
extern SrtCmn srtcmn;
// The sort's record source, order and sink: the next record of the current
// file of the input PIT (END 1 when none is left; a polygon of files 1 and 2
// through the alias table), the order of two records (-1, 0, 1: polygon,
// then the second word, then for file 1 the third), and the record appended
// to the same file of the output PIT. SIZE is the record length in words.
void PITGET(const int& size, int* record, int& end);
int PITCMP(const int* a, const int* b);
void PITPUT(const int& size, const int* record);
// The same three under their entry point names.
void POLSRG(const int& size, int* record, int& end);
int POLSRC(const int* a, const int* b);
void POLSRP(const int& size, const int* record);

// ---- records of one output polygon ----
void RECINI(vm::CFStr first, vm::CFStr second, vm::CFStr output, const int& label_mode, const int& kxref,
            const int& id_rule, const int& label_rule);
// Entries of 4 words: key A, key B, value (8-byte real).
void RECKEY(const int& polygon, const int* entries, const int& count, int& key_a, int& key_b);
void RECLAB(const int& polygon, const double& cx, const double& cy, const int* labels, const int& count,
            const int& key_a, const int& key_b, int& user_id, int& source, double (&label_box)[4]);
void RECLABX(const int& polygon, const int& label, const int& key_a, const int& key_b, double (&label_box)[4]);
void RECPAL(const int& polygon, const double (&box)[4], const int& arc_channel, const int& arc_count);
void RECREP(const int& polygon, const int& key_a, const int& key_b, const double& area, const double& perimeter,
            const int& user_id, const int& source);
void RECUID(const int& key, const int& which, int& user_id);
void RECEND();
void PATCRE(vm::CFStr first, vm::CFStr output, const int& precision, int& status);
void WRTPAT(const double& area, const double& perimeter, const int& polygon, const int& user_id, const int& source,
            const int& mode);
void PATCLS();

// ---- polygon report ----
void COVPAL(vm::CFStr coverage, int* work, const int& size);
int covpalC(const char* coverage, int* work, int size);
void POLREP(vm::CFStr first, vm::CFStr second, vm::CFStr output, const int& label_mode, const int& kxref,
            const int& sort_option, const int& id_rule, const int& label_rule, int* work, const int& size);
void POLSCN(vm::CFStr first, vm::CFStr second, vm::CFStr output, const int& label_mode, const int& kxref,
            const int& id_rule, const int& label_rule, const int& pit, int* work, const int& size);

// Writes the polygon record of `polygon` from `count` triples of a channel,
// in blocks of 10,000 entries (the feature library's PALWTX).
void PALWTX(const int& unit, const int& mode, const int& polygon, const double (&box)[4], const int& count,
            const int& channel);

}  // namespace gen
