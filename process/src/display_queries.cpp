#include "process/display_queries.hpp"

#include "evtenv.hpp"
#include "process/dvisys.hpp"

namespace vok {

void DVISIZ(int (&values)[3], int& count) {
  for (int i = 0; i < 3; ++i) values[i] = dvisys.word(24 + i);
  count = dvisys.word(27);
}

void DVIPOS(int (&values)[7]) {
  static constexpr int kWords[7] = {32, 30, 31, 33, 34, 35, 36};
  for (int i = 0; i < 7; ++i) values[i] = dvisys.word(kWords[i]);
}

}  // namespace vok
