// PLEXMOR: reads its action, option and the action's arguments from the
// argument file and runs one of the four conversion drivers. A driver that
// did not do what was asked has said why; the run then ends with the status
// ERROR (a fatal report ends it at once with FATAL). An import asked to end
// (SIGTERM, SIGINT) is so from the start: it stops between its steps, takes
// back what it made and ends ERROR; one asked after it is whole ends AOK.
#include <optional>
#include <span>

#include "plexmor/drivers.hpp"
#include "process/argument_file.hpp"
#include "process/joins.hpp"
#include "process/plexmor_arguments.hpp"
#include "process/startup.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/end_request.hpp"
#include "vmbase/msg.hpp"

namespace {

// The records read are all the parent sent, and no text was cut to the
// 128 characters a record holds.
void arguments_read(std::span<const char[vok::kMaxRecordText]> texts) {
  if (!vok::arguments_complete()) vm::ERROR("Wrong number of arguments (PLEXMOR)");
  for (const char* t : texts)
    if (t[vok::kMaxRecordText - 1] != ' ') vm::ERROR("Argument value too long (PLEXMOR)");
}

}  // namespace

int main() {
  // A request to end is noted from the start, until the action is known:
  // an import keeps noting it to its end, and asks between its steps; an
  // export takes requests its own way.
  std::optional<vm::base::EndRequestScope> ends(std::in_place);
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
  namespace px = vok::plexmor;
  const px::Action* a = px::action_of(action);
  if (!a) {
    vm::ERROR("Invalid action code (PLEXMOR)", 29);
  } else if (!px::is_option(option)) {
    vm::ERROR(action == px::kImport ? "Invalid option code (VPFIMPORT)" : "Invalid option code (VPFEXPORT)", 31);
  } else {
    char t[px::kMostTexts][vok::kMaxRecordText];
    int n[px::kMostIntegers] = {};
    for (int k = 0; k < a->texts; ++k) vok::ARGRCH(t[k]);
    for (int k = 0; k < a->integers; ++k) vok::ARGRIN(n[k]);
    arguments_read(std::span(t, static_cast<std::size_t>(a->texts)));
    vok::ARGEND();
    if (action != px::kImport) {
      ends.reset();
      if (vm::base::end_requested()) vm::ERROR("Export interrupted before it began (PLEXMOR)");
    }
    if (action == px::kImport) {
      if (option == px::kCoverage) plx::VICOVE(t[0], t[1], t[2], n[0], status);
      else plx::VIMERO(t[0], t[1], t[2], n[0], status);
    } else {
      if (option == px::kCoverage) plx::VXCOVE(t[0], t[1], t[2], t[3], n[0], n[1], status);
      else plx::VXMERO(t[0], t[1], t[3], n[0], status);
    }
  }
  // The exit routine with the end code of an error: status ERROR.
  if (status < 0) vm::AEXEND(2);
  vok::AEXNRM();
}
