// vokdbchild: the sub-program of "vokdev db run --child". It receives the
// call lines in its argument file, attaches to its parent's segment at its
// start, runs the lines (its connects go to the parent through the callback)
// and ends as a sub-program does.
#include "db_lines.hpp"
#include "db_records.hpp"
#include "process/argument_file.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "vmbase/msg.hpp"

int main() {
  vok::link_subsystems();
  vok::AENTER();
  vm::MESIAM("VOKDBCHILD");
  vok::ARGRCV();
  const auto lines = vokdev::db::receive_lines();
  vok::ARGEND();
  vokdev::db::run_lines(lines);
  vok::AEXNRM();
}
