// PLEXMOR: reads its action, option and the action's arguments from the
// argument file and runs one of the four conversion drivers. A driver that
// did not do what was asked has said why; the run then ends with the status
// ERROR (a fatal report ends it at once with FATAL).
#include <initializer_list>

#include "plexmor/drivers.hpp"
#include "process/argument_file.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/msg.hpp"

namespace {

// The records read are all the parent sent, and no text was cut to the
// 128 characters a record holds.
void arguments_read(std::initializer_list<const char*> texts) {
  if (!vok::arguments_complete()) vm::ERROR("Wrong number of arguments (PLEXMOR)");
  for (const char* t : texts)
    if (t[vok::kMaxRecordText - 1] != ' ') vm::ERROR("Argument value too long (PLEXMOR)");
}

}  // namespace

int main() {
  vok::link_subsystems();
  vok::AENTER();
  // The projection-file reader and creator into the projection call table;
  // the status word then travels through the bridges.
  int status = 0;
  prj::PRJREG(status);
  vm::MESIAM("PLEXMOR");
  vok::ARGRCV();
  vok::ARGRML();
  int action = 0, option = 0;
  vok::ARGRIN(action);
  vok::ARGRIN(option);
  char t1[vok::kMaxRecordText], t2[vok::kMaxRecordText], t3[vok::kMaxRecordText], t4[vok::kMaxRecordText];
  int i1 = 0, i2 = 0;
  if (action == 1) {
    if (option != 1 && option != 2) vm::ERROR("Invalid option code (VPFIMPORT)", 31);
    vok::ARGRCH(t1);
    vok::ARGRCH(t2);
    vok::ARGRCH(t3);
    vok::ARGRIN(i1);
    arguments_read({t1, t2, t3});
    vok::ARGEND();
    if (option == 1) plx::VICOVE(t1, t2, t3, i1, status);
    else plx::VIMERO(t1, t2, t3, i1, status);
  } else if (action == 2) {
    if (option != 1 && option != 2) vm::ERROR("Invalid option code (VPFEXPORT)", 31);
    vok::ARGRCH(t1);
    vok::ARGRCH(t2);
    vok::ARGRCH(t3);
    vok::ARGRCH(t4);
    vok::ARGRIN(i1);
    vok::ARGRIN(i2);
    arguments_read({t1, t2, t3, t4});
    vok::ARGEND();
    if (option == 1) plx::VXCOVE(t1, t2, t3, t4, i1, i2, status);
    else plx::VXMERO(t1, t2, t4, i1, status);
  } else {
    vm::ERROR("Invalid action code (PLEXMOR)", 29);
  }
  // The exit routine with the end code of an error: status ERROR.
  if (status < 0) vm::AEXEND(2);
  vok::AEXNRM();
}
