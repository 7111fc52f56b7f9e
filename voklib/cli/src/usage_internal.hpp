// Shared between the usage files and the command arguments: the value record
// of the argument store and the printing of usages.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "vmbase/ftext.hpp"
#include "vmbase/msg.hpp"
#include "voklib/cliusage.hpp"

namespace vok {

inline constexpr int kArgText = 320;

// One record of the argument store: the stored type (negative for a graphic
// answer) and the value in the member of its type.
struct ArgValue {
  int type = 0;
  int i = 0;                  // INTEGER, KEYWORD
  float r = 0.0f;             // REAL, ANGLE
  int points = 0;             // POLYGON
  std::array<double, 4> d{};  // DOUBLE, VALUE (d[0]); XY (x, y); BOX
  std::array<char, kArgText> text{};
  std::array<double, 2 * kPolygonPoints> xy{};  // POLYGON

  ArgValue() { text.fill(' '); }
  void set_text(std::string_view s) { vm::FStr(text.data(), kArgText).assign(s); }
  std::string_view text_view() const { return vm::CFStr(text.data(), kArgText).trimmed(); }
};
static_assert(sizeof(ArgValue) % 4 == 0);

// The argument store: marked absent, and the defaults of the usage parsed
// last written into it when it exists.
void usage_store_absent();
void usage_store_defaults(const std::vector<ArgValue>& defaults);

// Prints the usage of the current description, the mark (">" or a blank)
// before it when not empty.
void clipru_marked(std::string_view mark);
// Parses and prints the usages in ascending order of their codes. With
// `marks`, each is preceded by ">" when it is alternative `best` (from 0),
// else by a blank.
void print_usages(vm::CFStr full, const std::vector<std::string>& usages, bool marks, int best);

// Holds the reports back (collected) while it lives, then restores the
// message switches as they were.
class MessageHold {
 public:
  MessageHold() : info_(vm::base::info_enabled()), all_(vm::base::all_enabled()), collecting_(vm::base::collecting()) {
    vm::MESCLR();
    vm::MESOFF(2);
  }
  ~MessageHold() { release(); }
  MessageHold(const MessageHold&) = delete;
  MessageHold& operator=(const MessageHold&) = delete;
  void release() {
    if (released_) return;
    released_ = true;
    vm::MESON();
    if (!all_) vm::MESOFF(1);
    else if (!info_) vm::MESOFF(0);
    if (collecting_) vm::MESOFF(2);
  }

 private:
  bool info_, all_, collecting_;
  bool released_ = false;
};

}  // namespace vok
