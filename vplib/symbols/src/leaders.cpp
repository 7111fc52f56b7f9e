/*
 * Defines the shared leader state and keeps one replaceable leader-line routine, null until
 * set_leader_line installs it.
 */
#include "vplib/symbols/leaders.hpp"

namespace vp {

LdrCmn ldrcmn;

namespace {
LeaderLineRoutine& leader_routine() {
  static LeaderLineRoutine r = nullptr;
  return r;
}
}  // namespace

void set_leader_line(LeaderLineRoutine routine) { leader_routine() = routine; }
LeaderLineRoutine leader_line() { return leader_routine(); }

}  // namespace vp
