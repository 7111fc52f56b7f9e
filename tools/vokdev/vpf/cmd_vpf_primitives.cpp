// vokdev vpf primitives VPFPATH COVERAGE: the set-up and primitive steps of a
// coverage import alone, as the import runs them without a conversion
// control file: the new coverage (and its point companion COVERAGEpnt when
// the import makes one) with its BND, every primitive kind present, then
// tics, projection, tolerances and log. No feature tables, no topology. The
// import's messages are printed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plexmor/drivers.hpp"
#include "plexmor/edge_arc_map.hpp"
#include "plexmor/import_primitives.hpp"
#include "plexmor/import_setup.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/dirservices.hpp"
#include "vmbase/msg.hpp"
#include "vmfeat/coverage.hpp"
#include "vokdev.hpp"
#include "vpf/vpf_names.hpp"
#include "vpf/vpf_prim.hpp"

namespace {

// Cuts at the last slash: "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result
// is never empty for a path without a directory part.
std::string parent_of(const std::string& p) {
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

std::string last_of(const std::string& p) {
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// An existing coverage is refused, not replaced. The texts queued with meschrC fill %1%, %2% of
// the message that follows, so their order matters.
bool create(const std::string& cov, const char* kind) {
  if (vm::cexistC(cov.c_str())) {
    vm::meschrC((" Coverage " + cov + " already exist.").c_str());
    vm::nonftlC("%1%");
    return false;
  }
  vm::meschrC(kind);
  vm::meschrC(cov.c_str());
  vm::informC(" Creating %1% coverage <%2%>...");
  if (vm::ccreatC(cov.c_str()) < 0) {
    vm::meschrC(cov.c_str());
    vm::nonftlC(" Error Creating Vok Coverage <%1%>.");
    return false;
  }
  return true;
}

// Called once for each coverage made, after its primitives have been tried.
void setup_files(const std::string& lib, const std::string& vpf_name, const std::string& prim, const std::string& cov) {
  plx::import_tic(cov.c_str());
  plx::import_grt(lib.c_str(), cov.c_str());
  plx::import_tol(lib.c_str(), vpf_name.c_str(), cov.c_str());
  plx::implog(prim.c_str(), cov.c_str());
}

int primitives(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vokdev vpf primitives VPFPATH COVERAGE\n");
    return 2;
  }
  int status = 0;
  prj::PRJREG(status);
  std::string vpf_cov, tile;
  if (vpf::parse_vpf_path(args[0], vpf_cov, tile) != 0) return 1;
  // A tiled coverage has its primitives read from the tile's own directory, an untiled one from
  // the coverage directory itself.
  const std::string prim = tile.empty() ? vpf_cov : vpf_cov + "/" + tile;
  const std::string lib = parent_of(vpf_cov), vpf_name = last_of(vpf_cov);
  // Stays 0 for an untiled coverage. A named tile must resolve to an id of 1 or more, or the
  // command stops before anything is created.
  int32_t tile_id = 0;
  if (!tile.empty()) {
    vpf::extent_type extent{};
    if (vpf::tileref_id(lib, tile, tile_id, extent) < 0 || tile_id < 1) {
      vm::informC(" Error retrieving tile id.");
      return 1;
    }
  }
  char full[130] = {};
  if (vm::anameC(args[1].c_str(), full, 0) != 0) return 1;
  const std::string cov = full;
  // The workspace that will hold the coverage.
  std::error_code ec;
  // With an error code this overload reports failure without throwing, and a directory that
  // already exists is no error. The code is not examined; create() below returns the outcome.
  std::filesystem::create_directories(parent_of(cov), ec);
  plx::import_flags f;
  const int type = plx::import_selection(vpf_cov, tile, nullptr, f);
  if (!create(cov, type == 3 ? "POLYGON" : type == 0 ? "POINT" : "LINE")) return 1;
  plx::import_bnd(lib.c_str(), tile.c_str(), cov.c_str());
  // Polygon and point features are split over two coverages only when both faces and entity nodes
  // are imported.
  const bool companion = !f.skip_faces && !f.skip_entity_nodes;
  const std::string pnt = cov + "pnt";
  if (companion) {
    if (!create(pnt, "POINT")) return 1;
    plx::import_bnd(lib.c_str(), tile.c_str(), pnt.c_str());
  }
  // Indexed by primitive kind, 1 edges to 5 connected nodes; slot 0 is padding because kinds start
  // at 1.
  const int32_t skip[] = {0, f.skip_edges, f.skip_faces, f.skip_text, f.skip_entity_nodes, f.skip_connected_nodes};
  // Lives outside the loop so that each kind is given the same map, the edges (kind 1) being first
  // to use it.
  plx::edge_arc_map map;
  int rc = 0;
  // Kind order is fixed, and the first failure ends the loop. Only kind 4, the entity nodes, goes
  // to the companion.
  for (int kind = 1; kind <= 5 && rc == 0; ++kind) {
    if (skip[kind]) continue;
    const std::string& target = kind == 4 && companion ? pnt : cov;
    if (plx::import_primitives(prim.c_str(), target.c_str(), tile_id, kind, map) < 0) rc = 1;
  }
  // Runs even after a failed primitive; rc still carries that failure to the caller.
  setup_files(lib, vpf_name, prim, cov);
  if (companion) setup_files(lib, vpf_name, prim, pnt);
  return rc;
}

}  // namespace

VOKDEV_COMMAND("vpf primitives", primitives, "VPFPATH COVERAGE: coverage set-up and primitives of a VPF import");
