// Conversion control file checks:
//   vokdev ccf dump FILE              the record's dump, then "status N" (exit 1
//                                     for a file that the converters refuse)
//   vokdev ccf select VPFPATH [CCF]   the skip flags of a coverage import
//   vokdev ccf level COVERAGE [CCF]   the VPF topology level of an export
#include <cstdio>
#include <string>
#include <vector>

#include "ccf_reader_start.hpp"
#include "plexmor/ccf_reader.hpp"
#include "plexmor/convctrl.hpp"
#include "plexmor/drivers.hpp"
#include "vmbase/msg.hpp"
#include "voklib/parsers.hpp"
#include "voklib/vocab.hpp"
#include "vokdev.hpp"
#include "vpf/vpf_prim.hpp"
#include "zep/lifecycle.hpp"
#include "zep/reader.hpp"
#include "zep/records.hpp"
#include "zep/registration.hpp"

namespace vokdev {

void start_ccf_reader() {
  static bool started = false;
  if (started) return;
  started = true;
  if (vm::meswho().empty()) vm::MESIAM("VOKDEV");
  zep::zep_record_init();
  zep::ZEPINI();
  int st = 0;
  zep::ZEPREG(st);
  zep::set_terminal_reader([](std::string&) { return false; });
  vok::reset_parsers();
  vok::LNTVOC(1);
}

}  // namespace vokdev

namespace {

using vokdev::start_ccf_reader;

int usage() {
  std::fputs("usage: vokdev ccf dump FILE | select VPFPATH [CCF] | level COVERAGE [CCF]\n", stderr);
  return 2;
}

// Reads an optional CCF; false (after the status line) when it failed.
bool read_optional(const std::vector<std::string>& args, std::size_t at, plx::ConvCtrlPtr& cc) {
  if (args.size() <= at) return true;
  start_ccf_reader();
  int status = 0;
  cc = plx::ccf::ConvCtrl(args[at], status);
  if (status == 0) return true;
  std::printf("status %d\n", status);
  return false;
}

int run_ccf(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& what = args[0];
  if (what == "dump" && args.size() == 2) {
    start_ccf_reader();
    int status = 0;
    plx::ConvCtrlPtr cc = plx::ccf::ConvCtrl(args[1], status);
    std::fflush(stdout);
    plx::dump_convctrl(cc.get());
    // A file whose reading reported faults is one the converters refuse
    // (their status -5), however far it read.
    const int faults = plx::ccf_fault_count();
    if (status == 0 && faults > 0) {
      std::printf(" The converters refuse this file: %d fault%s reported.\n", faults, faults == 1 ? "" : "s");
      status = -5;
    }
    std::printf("status %d\n", status);
    return status < 0 ? 1 : 0;
  }
  if (what == "select" && (args.size() == 2 || args.size() == 3)) {
    plx::ConvCtrlPtr cc;
    if (!read_optional(args, 2, cc)) return 1;
    std::string coverage, tile;
    if (vpf::parse_vpf_path(args[1], coverage, tile) != 0) {
      std::printf("status -1\n");
      return 1;
    }
    plx::import_flags f;
    const int type = plx::import_selection(coverage, tile, cc.get(), f);
    std::fflush(stdout);
    std::printf(
        "skip_text %d\nskip_entity_nodes %d\nskip_connected_nodes %d\nskip_edges %d\nskip_faces %d\n"
        "skip_text_features %d\nskip_line_features %d\nskip_area_features %d\ntype %d\n",
        f.skip_text, f.skip_entity_nodes, f.skip_connected_nodes, f.skip_edges, f.skip_faces, f.skip_text_features,
        f.skip_line_features, f.skip_area_features, type);
    return 0;
  }
  if (what == "level" && (args.size() == 2 || args.size() == 3)) {
    plx::ConvCtrlPtr cc;
    if (!read_optional(args, 2, cc)) return 1;
    const int level = plx::export_topology_level(args[1].c_str(), cc.get());
    std::fflush(stdout);
    std::printf("level %d\n", level);
    return 0;
  }
  return usage();
}

}  // namespace

VOKDEV_COMMAND("ccf", run_ccf, "dump FILE | select VPFPATH [CCF] | level COVERAGE [CCF]");
