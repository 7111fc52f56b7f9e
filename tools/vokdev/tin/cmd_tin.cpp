// vokdev tin: builds, describes, lists, locates in and checks TINs.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmd_tin_breaklines.hpp"
#include "cmd_tin_road.hpp"
#include "vokdev.hpp"
#include "voklib/tin.hpp"
#include "voklib/tin_build.hpp"

namespace vokdev::tin_script {
int run(const std::string& path);
}

namespace {

using namespace vok;

int usage() {
  std::fprintf(stderr,
               "usage: vokdev tin run SCRIPT\n"
               "       vokdev tin insert POINTS.xyz OUT [--order spatial|file]\n"
               "       vokdev tin info TIN\n"
               "       vokdev tin triangles TIN [--xy]\n"
               "       vokdev tin locate TIN X Y\n"
               "       vokdev tin check TIN\n"
               "       vokdev tin build OUT [--cover COVERAGE CLASS ZITEM] [--points GEN] [--lines GEN]\n"
               "                 [--sftype T] [--select E] [--weed W] [--densify D] [--clip X0 Y0 X1 Y1]\n"
               "                 [--breaks FILE] [--tolerance T] [--three-node] [--node-order] [--typed]\n"
               "       vokdev tin describe TIN\n"
               "       vokdev tin hull TIN\n"
               "       vokdev tin find TIN X Y\n"
               "       vokdev tin breakline TIN LINES.gen [--swap] [--type T]\n"
               "       vokdev tin edges TIN\n"
               "       vokdev tin modify TIN BREAKS [--hull GEN]\n"
               "       vokdev tin nodtri TIN NODE\n");
  return 2;
}

bool parse_double(const char* s, double& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s, &end);
  return end != s && *end == '\0' && errno != ERANGE;
}

// Points as "x y [z]" lines; blank lines and lines starting with '#' are skipped.
bool read_points(const char* path, std::vector<TinPoint>& points) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "vokdev tin: cannot read %s\n", path);
    return false;
  }
  std::string line;
  long lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string a, b, c, extra;
    if (!(ls >> a)) continue;
    if (a[0] == '#') continue;
    ls >> b >> c >> extra;
    TinPoint p;
    double z = 0;
    if (b.empty() || !parse_double(a.c_str(), p.x) || !parse_double(b.c_str(), p.y) ||
        (!c.empty() && !parse_double(c.c_str(), z)) || !extra.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) {
      std::fprintf(stderr, "vokdev tin: %s line %ld is not \"x y [z]\"\n", path, lineNo);
      return false;
    }
    p.z = static_cast<float>(z);
    points.push_back(p);
  }
  return true;
}

TIN_Object* open_tin(const char* name) {
  TIN_Object* tin = TIN_OpenTin(name, nullptr, 0);
  if (tin == nullptr) std::fprintf(stderr, "vokdev tin: cannot open %s\n", name);
  return tin;
}

// Spatial order (the default) inserts the nodes along a space-filling curve
// in rounds; file order takes them as they come. The triangles are the same,
// their record numbers differ.
int cmd_insert(int argc, char** argv) {
  TinBuildOrder order = TinBuildOrder::Spatial;
  if (argc == 6 && std::strcmp(argv[4], "--order") == 0) {
    if (std::strcmp(argv[5], "spatial") == 0) order = TinBuildOrder::Spatial;
    else if (std::strcmp(argv[5], "file") == 0) order = TinBuildOrder::File;
    else return usage();
  } else if (argc != 4) {
    return usage();
  }
  std::vector<TinPoint> points;
  if (!read_points(argv[2], points)) return 1;
  if (points.size() > 0x3FFFFFFF / 3) {
    std::fprintf(stderr, "vokdev tin: too many points\n");
    return 1;
  }
  TinBuildSettings settings;
  settings.order = order;
  TIN_Object* tin = TIN_BuildFromPoints(points, settings);
  if (tin == nullptr) return 1;
  const int r = TIN_SaveTin(tin, argv[3], nullptr, 0);
  std::printf("nodes %d triangles %d\n", tin->nodeCount, tin->triangleCount);
  TIN_CloseTin(tin);
  if (r < 0) {
    std::fprintf(stderr, "vokdev tin: saving %s failed (%d)\n", argv[3], r);
    return 1;
  }
  return 0;
}

int cmd_info(int argc, char** argv) {
  if (argc != 3) return usage();
  TIN_Object* tin = open_tin(argv[2]);
  if (tin == nullptr) return 1;
  int masked = 0;
  for (int t = 1; t <= tin->triangleCount; ++t) masked += TIN_Unmasked(tin, t) ? 0 : 1;
  std::printf("nodes %d\ntriangles %d\nversion %d\nlayout %d\nmasked %d\n", tin->nodeCount, tin->triangleCount,
              tin->version, tin->layout, masked);
  std::printf("data nodes %d\ndata triangles %d\nbox %.17g %.17g %.17g %.17g\nz %.9g %.9g\n", tin->dataNodeCount,
              tin->dataTriangleCount, tin->box[0], tin->box[1], tin->box[2], tin->box[3], tin->zMin, tin->zMax);
  TIN_CloseTin(tin);
  return 0;
}

int cmd_triangles(int argc, char** argv) {
  if (argc != 3) return usage();
  TIN_Object* tin = open_tin(argv[2]);
  if (tin == nullptr) return 1;
  for (const auto& t : TIN_TriangleSet(tin)) std::printf("%d %d %d\n", t[0], t[1], t[2]);
  TIN_CloseTin(tin);
  return 0;
}

int cmd_locate(int argc, char** argv) {
  if (argc != 5) return usage();
  double p[2];
  if (!parse_double(argv[3], p[0]) || !parse_double(argv[4], p[1])) return usage();
  TIN_Object* tin = open_tin(argv[2]);
  if (tin == nullptr) return 1;
  TinCursor* c = TIN_LocateCursor(tin, p);
  const int node = c->vertexHit == 1 ? c->node1 : c->vertexHit == 2 ? c->node2 : c->vertexHit == 3 ? c->node3 : 0;
  const float z = tin->cursorZ(c);
  std::printf("triangle %d vertex %d edge %d exit %d outside %d node %d\n", c->triangle, c->vertexHit, c->onEdge,
              c->exitEdge, c->outside ? 1 : 0, node);
  std::printf("weights %.17g %.17g %.17g\nz %.9g\n", c->w1, c->w2, c->w3, z);
  TIN_CloseTin(tin);
  return 0;
}

int cmd_check(int argc, char** argv) {
  if (argc != 3) return usage();
  TIN_Object* tin = open_tin(argv[2]);
  if (tin == nullptr) return 1;
  const TinCheck r = TIN_CheckTriangulation(tin);
  TIN_CloseTin(tin);
  std::printf("clockwise %s adjacency %s delaunay %s triangles 2n-h-2 %s data nodes %s\n",
              r.clockwise ? "ok" : "FAILED", r.adjacency ? "ok" : "FAILED", r.delaunay ? "ok" : "FAILED",
              r.count ? "ok" : "FAILED", r.data_nodes ? "ok" : "FAILED");
  std::printf("nodes %d hull %d triangles %d\n", r.nodes, r.hull, r.triangles);
  for (const auto& f : r.faults) std::printf("%s\n", f.c_str());
  return r.ok() ? 0 : 1;
}

int run_tin(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string sub = argv[1];
  if (sub == "run") return argc == 3 ? vokdev::tin_script::run(argv[2]) : usage();
  if (sub == "insert") return cmd_insert(argc, argv);
  if (sub == "info") return cmd_info(argc, argv);
  if (sub == "triangles") return argc == 4 ? tin_breaklines::triangles_xy(argc, argv) : cmd_triangles(argc, argv);
  if (sub == "locate") return cmd_locate(argc, argv);
  if (sub == "check") return cmd_check(argc, argv);
  if (sub == "build") return tin_road::build(argc, argv);
  if (sub == "describe") return tin_road::describe(argc, argv);
  if (sub == "hull") return tin_road::hull(argc, argv);
  if (sub == "find") return tin_road::find(argc, argv);
  if (sub == "breakline") return tin_breaklines::breakline(argc, argv);
  if (sub == "edges") return tin_breaklines::edges(argc, argv);
  if (sub == "modify") return tin_breaklines::modify(argc, argv);
  if (sub == "nodtri") return tin_breaklines::nodtri(argc, argv);
  return usage();
}

}  // namespace

VOKDEV_COMMAND("tin", run_tin);
