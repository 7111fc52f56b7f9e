// What the library services ask of the selection subsystem: its shared
// selection state, the bit map channel of the current selected set and the
// segment test against a box. The selection subsystem keeps selected sets;
// until it does, there is none and every record is read.
#pragma once

#include <array>

namespace vok {

// The selection state (set to its start values by SELINI).
struct SelCommon {
  std::array<char, 128> temp_name{};  // the temporary selection file's name
  std::array<char, 128> cover{};      // coverage path or table designation of the current set
  std::array<char, 128> subclass{};
  int largest = 0;   // the current set's bit map size
  int selected = 0;  // selected count
  int cls = 0;       // feature class of the current set; 0 a MERO table
  int lookup_context = 0;
  int set_context = 0;
  int flag5 = 1;
  int value7 = 1;
  int value8 = 0;
  int saved_count = 0;  // saved sets in the temporary selection file
  int saved_index = 0;
  int temp_channel = 0;  // the record-file channel of the temporary selection file
};
extern SelCommon selcmn;

void SELINI();

// The bit map channel of the current selected set (0: none). The selection
// library that keeps the sets installs the hook that answers it.
void SELBIT(int& bitmap);
void set_selbit_hook(int (*hook)());

// 1 when the segment from p1 to p2 crosses the box (xmin, ymin, xmax, ymax),
// else 0: the end points are classified by outcodes and the segment halved
// until that decides.
void SELSEG(const double (&p1)[2], const double (&p2)[2], const double (&box)[4], int& result);

}  // namespace vok
