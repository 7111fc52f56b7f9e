/*
 * Builds a TIN from coverages and generate files, or opens a saved one to print its extent, its
 * hull records or the triangle at a point. Building first gathers the command line into a list of
 * sources, then loads them one after another into a scratch TIN, triangulates and writes the
 * result. The other commands open the TIN into a slot, query it and close it again. Most library
 * calls here take no handle and work on state kept inside the library, so the order of the calls
 * matters. Commands return 0 on success, 1 on failure and 2 for wrong usage.
 */
#include "cmd_tin_road.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "general/tin_build_driver.hpp"
#include "general/tin_load.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "voklib/point_grid.hpp"
#include "voklib/tin_handles.hpp"
#include "voklib/tin_sessions.hpp"
#include "voklib/triangle_search.hpp"

namespace tin_road {

namespace {

using namespace vok;

// Takes the text only if all of it parses and the value fits a double: "3.5m" stops at the m, and
// "1e999" sets ERANGE. v is written even when the result is false, so callers must not use it
// then.
bool number(const char* s, double& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s, &end);
  return end != s && *end == '\0' && errno != ERANGE;
}

int usage() {
  std::fprintf(stderr, "usage: see vokdev tin\n");
  return 2;
}

// One input of a build, in one of two forms: a coverage with its class and z item, or a generate
// file with its class. The strings of the other form stay empty, and LODXYZ is handed both.
struct Source {
  std::string coverage;
  int cls = 0;
  std::string zItem;
  std::string file;
};

// Opens a TIN into a slot for the queries; false with the caller's message.
bool open_slot(const char* name) {
  TINCLR();
  int st = 0;
  TINOPN(vm::CFStr(std::string_view(name)), 0, st);
  if (st != 0) {
    vm::MESCHR(vm::CFStr(std::string_view(name)));
    vm::nonftlC("Unable to load environment for %1%");
    return false;
  }
  return true;
}

// The close status is dropped: by then the results are printed, and the exit code does not depend
// on it.
void close_slot() {
  int st = 0;
  TINCLS(st);
}

}  // namespace

// Loading starts only after the whole command line is parsed, so --sftype, --select, --weed,
// --densify and --clip hold for every source, even those named before them; when one is repeated,
// the last value counts.
int build(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string out = argv[2];
  std::vector<Source> sources;
  std::string sftype, select, breaks;
  double weed = 0, densify = 0, tolerance = 0;
  double clip[4] = {0, 0, 0, 0};
  int clipFlag = 0, frame = 1, order = 0, typed = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // True if k more arguments follow the option: with argc 8 and the option at 4, more(3) tests 7
    // < 8 and holds, while at 5 it fails. An option short of values falls through to the usage
    // message.
    auto more = [&](int k) { return i + k < argc; };
    if (a == "--cover" && more(3)) {
      Source s;
      s.coverage = argv[++i];
      s.cls = std::atoi(argv[++i]);
      s.zItem = argv[++i];
      if (s.cls < 1 || s.cls > 4) return usage();
      sources.push_back(s);
    } else if ((a == "--points" || a == "--lines") && more(1)) {
      Source s;
      s.cls = a == "--points" ? 3 : 2;
      s.file = argv[++i];
      sources.push_back(s);
    } else if (a == "--sftype" && more(1)) {
      sftype = argv[++i];
    } else if (a == "--select" && more(1)) {
      select = argv[++i];
    } else if (a == "--breaks" && more(1)) {
      breaks = argv[++i];
    } else if (a == "--weed" && more(1)) {
      if (!number(argv[++i], weed)) return usage();
    } else if (a == "--densify" && more(1)) {
      if (!number(argv[++i], densify)) return usage();
    } else if (a == "--tolerance" && more(1)) {
      if (!number(argv[++i], tolerance)) return usage();
    } else if (a == "--clip" && more(4)) {
      for (double& c : clip) {
        if (!number(argv[++i], c)) return usage();
      }
      clipFlag = 1;
    } else if (a == "--three-node") {
      frame = 0;
    } else if (a == "--node-order") {
      order = 1;
    } else if (a == "--typed") {
      typed = 1;
    } else {
      return usage();
    }
  }
  INIWRK();
  TINCLR();
  int handle = 0, st = 0;
  OpenScratchTin(handle, 1, st);
  if (st != 0) return 1;
  TINRNG();
  // The break record file of the lines that later steps would use.
  int breakUnit = 0;
  // breakUnit stays 0 without --breaks; LODXYZ gets that 0, and the close after the loop is
  // skipped.
  if (!breaks.empty()) {
    vm::VCREAT(vm::CFStr(breaks), 2, 1, 2, 0, 0, breakUnit, st);
    if (st != 0) {
      std::fprintf(stderr, "vokdev tin: cannot create %s\n", breaks.c_str());
      return 1;
    }
  }
  for (const Source& s : sources) {
    // A fresh copy, blank-filled to the fixed width, for each source, so a change made to it
    // during one load cannot reach the next.
    std::string type = sftype;
    type.resize(128, ' ');
    double brkBox[4];
    float brkZ[2];
    int count = 0, barrier = 0;
    LODXYZ(vm::CFStr(s.coverage), s.cls, vm::CFStr(s.zItem), vm::FStr(type, 128), weed, densify, clip, clipFlag,
           vm::CFStr(select), breakUnit, vm::CFStr(s.file), brkBox, brkZ, count, barrier);
    if (count != 0 || barrier != 0) std::printf("break lines %d barrier %d\n", count, barrier);
  }
  // All sources share this one unit, so it is closed only after the last of them is loaded.
  if (breakUnit != 0) vm::VCLOSE(breakUnit, st);
  TBIACT();
  BLDTIN(vm::CFStr(out), tolerance, 1.0f, frame, 1, 1, typed, order);
  int unused = 0;
  TINHUL(unused);
  vm::informC(" Writing TIN data structures...");
  WriteTin(vm::CFStr(out), st);
  ENDWRK();
  TINCLO();
  // st is by now the status of WriteTin, which has replaced that of the earlier calls.
  return st == 0 ? 0 : 1;
}

int describe(int argc, char** argv) {
  if (argc != 3) return usage();
  if (!open_slot(argv[2])) return 1;
  double box[4];
  // Item 6 fills four doubles, so the array must have room for all of them.
  GetTinParam(6, box);
  const float zmin = TinItemFloat(9), zmax = TinItemFloat(10), version = TinItemFloat(12);
  std::printf("version %.2f\nbox %.17g %.17g %.17g %.17g\nz %.9g %.9g\ndata triangles %d\ndata nodes %d\n",
              static_cast<double>(version), box[0], box[1], box[2], box[3], static_cast<double>(zmin),
              static_cast<double>(zmax), TinItemInt(13), TinItemInt(14));
  close_slot();
  return 0;
}

int hull(int argc, char** argv) {
  if (argc != 3) return usage();
  if (!open_slot(argv[2])) return 1;
  const int outer = TinItemInt(15), total = TinItemInt(5);
  std::printf("outer %d\ntotal %d\n", outer, total);
  // Hull records are numbered from 1, and the list runs to the total, not just to the outer count.
  for (int i = 1; i <= total; ++i) std::printf("%d\n", GetTinHullRecord(i));
  close_slot();
  return 0;
}

int find(int argc, char** argv) {
  if (argc != 5) return usage();
  double x = 0, y = 0;
  if (!number(argv[3], x) || !number(argv[4], y)) return usage();
  INIWRK();
  if (!open_slot(argv[2])) return 1;
  double box[4];
  GetTinParam(6, box);
  // The grid is laid out over the TIN's box, and this must happen before INSPNT enters the first
  // node.
  INISTR(box);
  // The data nodes come first; the frame nodes of a framed TIN lie outside
  // the box and are not entered.
  const int nodes = std::min(TinItemInt(3), TinItemInt(14));
  for (int i = 1; i <= nodes; ++i) {
    double nx, ny;
    GetTinNodeXY(nx, ny, i);
    INSPNT(nx, ny, i);
  }
  // The search is started once the grid holds the nodes; the clean-up below runs in the reverse
  // order, search, grid, slot and then workspaces.
  TRIINI();
  int triangle = 0, node = 0, flag = 0;
  TRIFND(x, y, triangle, node, flag);
  std::printf("triangle %d node %d\n", triangle, node);
  TRIEND();
  ENDSTR();
  close_slot();
  ENDWRK();
  return 0;
}

}  // namespace tin_road
