// One topology sub-program, chosen when it is built (TOPOLOGY_PROGRAM): it
// reads its arguments from the argument file of its parent, does its work
// and ends with "AOK", or through ERROR or FATAL.
#include <string>

#include "topology_programs.hpp"
#include "process/argument_file.hpp"
#include "process/joins.hpp"
#include "process/startup.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/featenv.hpp"

namespace {

std::string text() {
  std::string field;
  vok::ARGRCH(vm::FStr(field, vok::kMaxRecordText));
  return std::string(vm::CFStr(field).trimmed());
}
int integer() {
  int v = 0;
  vok::ARGRIN(v);
  return v;
}

}  // namespace

int main() {
  const std::string name = TOPOLOGY_PROGRAM;
  vok::link_subsystems();
  vok::AENTER();
  vm::MESIAM(name);
  vok::ARGRCV();
  if (name == "BUILD") {
    integer();
    const std::string p = text();
    text();
    const std::string t = text();
    vok::ARGEND();
    gen::topology_build_polygons(p, t);
  } else if (name == "ARF") {
    const std::string p = text();
    const int mode = integer();
    vok::ARGEND();
    gen::topology_arcs(p, mode);
  } else if (name == "PNTPRF") {
    const std::string p = text();
    integer();
    vok::ARGEND();
    gen::topology_points(p);
  } else if (name == "RENODE") {
    const std::string p = text();
    integer();
    vok::ARGEND();
    gen::topology_nodes(p);
  } else if (name == "BUILDTAT") {
    const std::string p = text();
    const std::string sub = text();
    vok::ARGEND();
    gen::topology_annotation(p, sub);
  } else if (name == "REGIONERRORS") {
    vm::RELRCV();
    vok::aexit.relate = 1;
    const std::string p = text();
    text();
    integer();
    vok::ARGEND();
    gen::topology_region_errors(p);
  }
  vok::AEXNRM();
}
