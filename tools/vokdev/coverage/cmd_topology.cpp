// Coverage topology:
//   vokdev nat COVERAGE              the node-arc tables of the coverage's arcs:
//                                    "NNODES n NDAHGH n NXAHGH n PTNHGH n status S",
//                                    then "node N X Y: E1 E2 ..." as the walk gives them
//   vokdev nat COVERAGE NATDMP       the tables as NATDMP writes them
//   vokdev nat COVERAGE NATCNT       "NNODES NDAHGH NXAHGH PTNHGH"
//   vokdev nat COVERAGE NATLST NODE  "status S count C: E1 E2 ..." (the node's arc ends)
//   vokdev measure COVERAGE ARC      "area A perimeter P sx SX sy SY box X0 Y0 X1 Y1"
//   vokdev build COVERAGE CLASS      the messages of BUILD, then "status N"
//   vokdev bincov COVERAGE KIND      builds the spatial bin index, "status N"
//   vokdev bindump COVERAGE KIND [SUB]
//                                    "kind K count C", then per node
//                                    "node N first R count M" and its entries
//                                    "record R box BX0 BY0 BX1 BY1 feature F"
//   vokdev arcpal FILE [--fatal]     FILE: "polygon P", then "ARC FROM TO OTHER AREA"
//                                    lines; prints the triples and "count N status S"
//   vokdev regrep IN OVERLAY OUT MODE
//                                    region propagation ("-" for no overlay)
//   vokdev prj describe FILE         the coordinate system description
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "general/arcpal.hpp"
#include "general/bincov.hpp"
#include "general/build.hpp"
#include "general/measure.hpp"
#include "general/nat.hpp"
#include "general/prjbind.hpp"
#include "general/regrep.hpp"
#include "plexmor/natlist.hpp"
#include "process/argument_file.hpp"
#include "projectsys/prjcall.hpp"
#include "vmbase/baseinit.hpp"
#include "vmbase/byteorder.hpp"
#include "vmbase/components.hpp"
#include "vmbase/memchan.hpp"
#include "vmbase/msg.hpp"
#include "vmbase/vfile.hpp"
#include "vmfeat/coverage.hpp"
#include "vmfeat/featenv.hpp"
#include "vokdev.hpp"

namespace {

void start() {
  int st = 0;
  vm::BASEINIT(st);
  vm::FEATINIT(st);
  vok::ARGBLK();
  vm::MESIAM("VOKDEV");
}

int fail(const char* text) {
  std::fprintf(stderr, "usage: vokdev %s\n", text);
  return 2;
}

int nat(const std::vector<std::string>& a) {
  const bool dump = a.size() == 2 && a[1] == "NATDMP", count = a.size() == 2 && a[1] == "NATCNT",
             list = a.size() == 3 && a[1] == "NATLST";
  if (a.size() != 1 && !dump && !count && !list) return fail("nat COVERAGE [NATDMP | NATCNT | NATLST NODE]");
  int node = 0;
  if (list) {
    char* end = nullptr;
    const long v = std::strtol(a[2].c_str(), &end, 10);
    if (end == a[2].c_str() || *end != '\0' || v < 1 || v > INT32_MAX) return fail("nat COVERAGE NATLST NODE");
    node = static_cast<int>(v);
  }
  start();
  const int st = gen::build_node_arc_tables(a[0].c_str(), " ");
  if (dump) {
    plx::natdmpC();
    return st == 0 ? 0 : 1;
  }
  if (count) {
    int nnodes = 0, ndahgh = 0, nxahgh = 0, ptnhgh = 0;
    plx::NATCNT(nnodes, ndahgh, nxahgh, ptnhgh);
    std::printf("%d %d %d %d\n", nnodes, ndahgh, nxahgh, ptnhgh);
    return st == 0 ? 0 : 1;
  }
  if (list) {
    std::int32_t ends[100];
    int n = 0, status = 0;
    plx::NATLST(node, n, ends, status);
    std::printf("status %d count %d:", status, n);
    for (int i = 0; i < n && status != -1; ++i) std::printf(" %d", ends[i]);
    std::printf("\n");
    return st == 0 && status == 0 ? 0 : 1;
  }
  const auto& c = gen::natcmn;
  std::printf("NNODES %d NDAHGH %d NXAHGH %d PTNHGH %d status %d\n", c.NNODES, c.NDAHGH, c.NXAHGH, c.PTNHGH, st);
  for (int n = 1; n <= c.NDAHGH; ++n) {
    int first = 0;
    gen::ndagetC(n, &first);
    if (first == 0) continue;
    double x = 0, y = 0;
    gen::ptngetC(1, n, &x);
    gen::ptngetC(2, n, &y);
    std::string line = "node " + std::to_string(n);
    char b[64];
    std::snprintf(b, sizeof b, " %.15g %.15g:", x, y);
    line += b;
    int arc = 0, s = 0;
    for (gen::NATNXT(n, arc, s); arc != 0; gen::NATNXT(0, arc, s)) line += " " + std::to_string(arc);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

int measure(const std::vector<std::string>& a) {
  if (a.size() != 2) return fail("measure COVERAGE ARC");
  start();
  int unit = 0, st = 0;
  vm::ARCOPN(unit, a[0], 1, 1, st);
  if (st != 0) {
    std::printf("no arcs\n");
    return 1;
  }
  auto rec = std::make_unique<vm::ArcRecord>();
  vm::ARCRDR(unit, std::stoi(a[1]), *rec, st);
  vm::ARCCLS(unit);
  if (st != 0) {
    std::printf("no arc %s\n", a[1].c_str());
    return 1;
  }
  double area, perimeter, sx, sy, box[4];
  gen::MEASUR(rec->n, rec->xy, area, perimeter, sx, sy, box);
  std::printf("area %.17g perimeter %.17g sx %.17g sy %.17g box %.17g %.17g %.17g %.17g\n", area, perimeter, sx, sy,
              box[0], box[1], box[2], box[3]);
  return 0;
}

int build(const std::vector<std::string>& a) {
  if (a.size() != 2) return fail("build COVERAGE CLASS");
  start();
  int st = 0;
  prj::PRJREG(st);
  gen::BUILD(a[0], a[1], st);
  std::printf("status %d\n", st);
  return st < 0 ? 1 : 0;
}

int bincov(const std::vector<std::string>& a) {
  if (a.size() != 2) return fail("bincov COVERAGE KIND");
  start();
  std::printf("status %d\n", gen::bincovC(a[0].c_str(), std::stoi(a[1])));
  return 0;
}

std::vector<std::int32_t> record(int ch, int n, int& st) {
  std::vector<std::int32_t> w(4096);
  int len = 0;
  vm::VREADR(ch, n, w.data(), static_cast<int>(w.size()), len, st);
  w.resize(st == 0 ? static_cast<std::size_t>(len) : 0);
  vm::SWI4BN(w.data(), static_cast<int>(w.size()));
  return w;
}

int bindump(const std::vector<std::string>& a) {
  if (a.size() < 2 || a.size() > 3) return fail("bindump COVERAGE KIND [SUB]");
  start();
  const int kind = std::stoi(a[1]);
  const int code = kind == 5 ? 93 : 45 + kind;
  const std::string file = vm::base::component_file(a[0], a.size() == 3 ? a[2] : "", code);
  int ch = 0, type = 0, info[4], st = 0;
  if (!file.empty()) vm::VOPEN(file, 1, 0, ch, type, info, st);
  if (file.empty() || st != 0) {
    std::printf("no index\n");
    return 1;
  }
  const int last = vm::VNREC(ch);
  const std::vector<std::int32_t> header = record(ch, last, st);
  std::printf("kind %d count %d\n", type, header.empty() ? 0 : header[0]);
  const std::vector<std::int32_t> dir = record(ch, 1, st);
  for (std::size_t k = 0; k + 1 < dir.size(); k += 2) {
    const int first = dir[k], count = dir[k + 1];
    if (count <= 0) continue;
    std::printf("node %zu first %d count %d\n", k / 2 + 1, first, count);
    int left = count;
    for (int r = first; left > 0; ++r) {
      const std::vector<std::int32_t> e = record(ch, r, st);
      if (st != 0 || e.empty()) break;
      for (std::size_t i = 0; i + 1 < e.size() && left > 0; i += 2, --left) {
        const std::uint32_t b = static_cast<std::uint32_t>(e[i]);
        std::printf("record %d box %u %u %u %u feature %d\n", r, b >> 24, b >> 16 & 0xff, b >> 8 & 0xff, b & 0xff,
                    e[i + 1]);
      }
    }
  }
  vm::VCLOSE(ch, st);
  return 0;
}

int arcpal(const std::vector<std::string>& a) {
  if (a.empty() || a.size() > 2 || (a.size() == 2 && a[1] != "--fatal")) return fail("arcpal FILE [--fatal]");
  start();
  std::ifstream in(a[0]);
  if (!in) {
    std::printf("cannot read %s\n", a[0].c_str());
    return 1;
  }
  std::string word;
  int polygon = 0;
  in >> word >> polygon;
  if (word != "polygon") return fail("arcpal FILE: the file starts with \"polygon P\"");
  int ich = 0, och = 0, st = 0, n = 0;
  vm::MEMCRE(6, ich, st);
  vm::MEMCRE(3, och, st);
  std::int32_t w[6];
  double area = 0;
  while (in >> w[0] >> w[1] >> w[2] >> w[3] >> area) {
    std::memcpy(&w[4], &area, sizeof area);
    vm::MEMPUT(ich, ++n, w);
  }
  int count = 0;
  if (a.size() == 2) gen::ARCPAL(1, polygon, n, ich, count, och);
  else gen::ARCPAL_sts(1, polygon, n, ich, count, och, st);
  for (int i = 1; i <= count; ++i) {
    std::int32_t t[3];
    int g = 0;
    vm::MEMGET(och, i, t, g);
    std::printf("%d %d %d\n", t[0], t[1], t[2]);
  }
  std::printf("count %d status %d\n", count, a.size() == 2 ? 0 : st);
  return 0;
}

int regrep(const std::vector<std::string>& a) {
  if (a.size() != 4) return fail("regrep IN OVERLAY OUT MODE");
  start();
  gen::regrepC(a[0].c_str(), a[1] == "-" ? "" : a[1].c_str(), a[2].c_str(), std::stoi(a[3]));
  std::printf("status 0\n");
  return 0;
}

}  // namespace

// The "describe" word of "vokdev prj".
int prj_describe(const std::vector<std::string>& a) {
  if (a.size() != 2) return fail("prj describe FILE");
  start();
  int st = 0;
  prj::PRJREG(st);
  gen::PRJDSC(a[1], 5, 1, st);
  std::printf("status %d\n", st);
  return st < 0 ? 1 : 0;
}

VOKDEV_COMMAND("nat", nat, "COVERAGE: node-arc tables");
VOKDEV_COMMAND("measure", measure, "COVERAGE ARC: area, perimeter, moments and box of an arc");
VOKDEV_COMMAND("build", build, "COVERAGE CLASS: topology building");
VOKDEV_COMMAND("bincov", bincov, "COVERAGE KIND: spatial bin index");
VOKDEV_COMMAND("bindump", bindump, "COVERAGE KIND [SUB]: spatial bin index contents");
VOKDEV_COMMAND("arcpal", arcpal, "FILE [--fatal]: polygon rings from arcs");
VOKDEV_COMMAND("regrep", regrep, "IN OVERLAY OUT MODE: region propagation");
