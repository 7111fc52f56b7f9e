// Projection files of any content through the reader: the definition parser,
// the datum lookup and the parameter prompts in file mode.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "projectsys/prjcmn.hpp"
#include "projectsys/prjdef.hpp"
#include "vmbase/msg.hpp"

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vm::base::set_stdout_enabled(false);
  const FuzzInputFile input(data, size, "prjget-fuzz");
  if (!input.ok()) return 0;
  const std::string& path = input.path();
  prj::reset_pair();
  prj::ProjectionDefinition def;
  int status = 0;
  prj::PRJGET(path, 5, def, status);
  return 0;
}
