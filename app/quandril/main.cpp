// QUANDRIL: reads its action and the two names from the argument file and
// runs the conversion.
#include "process/argument_file.hpp"
#include "process/startup.hpp"
#include "cover_to_dfad.hpp"
#include "dfad_to_cover.hpp"
#include "quandril.hpp"
#include "vmbase/msg.hpp"

int main() {
  vok::AENTER(vok::StartUp::kWithoutMacroLanguage);
  int status = 0;
  quandril::PRJREG(status);
  vm::MESIAM("QUANDRIL");
  vok::ARGRCV();
  int action = 0;
  vok::ARGRIN(action);
  if (action != 1 && action != 2) vm::ERROR("Invalid action code (QUANDRIL)");
  char first[128], second[128];
  vok::ARGRCH(first);
  vok::ARGRCH(second);
  vok::ARGEND();
  if (action == 1) quandril::cover_to_dfad(first, second);
  else quandril::dfad_to_cover(first, second);
  vok::AEXNRM();
}
