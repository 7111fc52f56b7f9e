// QUANDRIL: reads its action and the two names from the argument file and
// runs the conversion. A conversion that did not do all it was asked has
// said why; the run then ends with the status ERROR (a fatal report ends it
// at once with FATAL). A request to end (SIGTERM, SIGINT) is taken from the
// start: the conversion stops between its steps, takes back what it made
// and ends ERROR; one that comes after the output is in place ends AOK.
#include "process/argument_file.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "cover_to_dfad.hpp"
#include "dfad_to_cover.hpp"
#include "quandril.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"

int main() {
  const vm::base::EndRequestScope ends;
  vok::link_subsystems();
  vok::AENTER(vok::StartUp::kWithoutMacroLanguage);
  int status = 0;
  quandril::PRJREG(status);
  vm::MESIAM("QUANDRIL");
  vok::ARGRCV();
  int action = 0;
  vok::ARGRIN(action);
  if (action != 1 && action != 2) vm::ERROR("Invalid action code (QUANDRIL)");
  char first[vok::kMaxRecordText], second[vok::kMaxRecordText];
  vok::ARGRCH(first);
  vok::ARGRCH(second);
  // The two names are all the parent sent, and neither was cut to the 128
  // characters a record holds.
  if (!vok::arguments_complete()) vm::ERROR("Wrong number of arguments (QUANDRIL)");
  for (const char* t : {first, second})
    if (t[vok::kMaxRecordText - 1] != ' ') vm::ERROR("Argument value too long (QUANDRIL)");
  vok::ARGEND();
  const int result = action == 1 ? quandril::cover_to_dfad(first, second) : quandril::dfad_to_cover(first, second);
  // The exit routine with the end code of an error: status ERROR.
  if (result < 0) vm::AEXEND(2);
  vok::AEXNRM();
}
