// PLEXMOR: reads its action, option and the action's arguments from the
// argument file and runs one of the four conversion drivers.
#include "plexmor/drivers.hpp"
#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/msg.hpp"

int main() {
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
  char t1[128], t2[128], t3[128], t4[128];
  int i1 = 0, i2 = 0;
  if (action == 1) {
    if (option != 1 && option != 2) vm::ERROR("Invalid option code (VPFIMPORT)", 31);
    vok::ARGRCH(t1);
    vok::ARGRCH(t2);
    vok::ARGRCH(t3);
    vok::ARGRIN(i1);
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
    vok::ARGEND();
    if (option == 1) plx::VXCOVE(t1, t2, t3, t4, i1, i2, status);
    else plx::VXMERO(t1, t2, t4, i1, status);
  } else {
    vm::ERROR("Invalid action code (PLEXMOR)", 29);
  }
  vok::AEXNRM();
}
