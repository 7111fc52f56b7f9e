// Annotation capture: while it is on, text drawn on a map is also written
// as annotation records, text attributes and layer records.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vp {

// The capture settings, one record for the whole run (capture off at
// start).
struct AnnCmn {
  std::string layer = std::string(128, ' ');  // layer that receives annotation
  int output = 0;                             // non-zero: writing suppressed (ANNZZZ)
  int layer_switch = 0;                       // non-zero: records go to the named layer
  int unit = 0;                               // open annotation file, 0 or less: none
  int table = 0;                              // open text attribute table, 0 or less: none
  int level = 0;                              // 0: capture off; else the level of every record
  int symbol = 0;                             // text symbol number of every record
};
extern AnnCmn anncmn;

// Sets the output switch (non-zero suppresses writing).
void ANNZZZ(const int& sw);

// Writes the first COUNT characters of TEXT, drawn with the current text
// symbol at the NPTS points of POINTS (x, y pairs, map units; one point:
// where it was drawn with the kernel's justification), as an annotation
// record while capture is on. The drawing position, the text angle and the
// map type are kept.
void ANNPUT(const int& count, std::string_view text, const int& npts, std::span<const double> points);

}  // namespace vp
