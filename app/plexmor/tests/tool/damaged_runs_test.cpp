// Damaged input, odd target paths and runs at the same time: every run that
// cannot do all it was asked ends ERROR (vokrun's code 1) with its cause
// and leaves the files around it byte for byte as they were; runs at the
// same time into one library all end whole or are refused harmlessly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ogdi_layers.hpp"
#include "testkit/process_tree.hpp"
#include "tiles_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfeat/mero.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_prop.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;
using tooltest::tree;
using tooltest::tree_diff;

const fs::path kSample = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2";
const fs::path kExportData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
const fs::path kSamples = fs::path(VOK_SOURCE_DIR) / "../../samples";
const fs::path kGolden = fs::path(VOK_SOURCE_DIR) / "../quandril/tests/data/golden.dfad";

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The net fixture under another coverage name (its items follow the name).
std::string net_as(const std::string& name) {
  std::string d = testkit::slurp((kExportData / "net.vmfix").string());
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  replace_all(d, "ws/net", "ws/" + name);
  replace_all(d, "NET", upper);
  return d;
}

void set_le32(const fs::path& file, std::size_t at, std::int32_t v) {
  std::vector<unsigned char> b = testkit::read_bytes(file.string());
  ASSERT_GE(b.size(), at + 4);
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  testkit::write_bytes(file, b);
}
std::int32_t le32(const fs::path& file) {
  const std::vector<unsigned char> b = testkit::read_bytes(file.string());
  return b.size() < 4 ? -1 : static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
}

// The item names of table `name` of workspace `ws`, or "none" when it does
// not open.
std::string table_items(const fs::path& ws, const std::string& name) {
  int ch = 0, nrec = 0, reclen = 0;
  if (vm::feat::table_open(ws.string(), "VOK", name, 1, ch, nrec, reclen) != 0 || ch <= 0) return "none";
  std::string out;
  for (const vm::feat::ItemDef& d : vm::feat::table_items(ch)) out += (out.empty() ? "" : " ") + d.name;
  vm::feat::table_close(ch);
  return out;
}

// The tables of workspace `ws` whose names start with `prefix`.
std::vector<std::string> tables_named(const fs::path& ws, const std::string& prefix) {
  std::vector<std::string> out;
  for (const vm::feat::DirEntry& e : vm::feat::list_tables(ws / "mero", "VOK", prefix)) out.push_back(e.name);
  return out;
}

// The lookup tables an import of the sample's transportation coverage
// makes from its character value descriptions: one for each feature
// table's feature code.
const char* const kCodeTables[] = {"AEROFACA.AFT.F_CODE", "BRIDGEL.LFT.F_CODE", "FORDC.PFT.F_CODE",
                                   "PIERL.LFT.F_CODE",    "RAILRDL.LFT.F_CODE", "ROADL.LFT.F_CODE",
                                   "RUNWAYA.AFT.F_CODE",  "TRAILL.LFT.F_CODE",  "TRANSTXT.TFT.F_CODE"};

class DamagedRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work());
    std::string error;
    // ws: coverages from the net fixture, one per case that damages one,
    // with a geographic projection; the table T.
    for (const char* cov : {"net", "arcs", "tables"}) {
      ASSERT_TRUE(vmfix::build(net_as(cov), work(), error)) << error;
      fs::copy_file(kExportData / "geo.prj", work() / "ws" / cov / "prj.adf");
    }
    ASSERT_TRUE(vmfix::build("workspace ws\ntable ws!T\n  item A C 2 2 -1\n  rec A=\"x\"\n", work(), error)) << error;
    // A library made by an earlier export.
    ASSERT_EQ(last_line(vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/net", "", "", "0", "0"}).out),
              "status: AOK\n");
    ASSERT_TRUE(vmfix::build("workspace imp\n", work(), error)) << error;
  }
  fs::path work() const { return fs::path(dir_.path()) / "work"; }
  Outcome vokrun(const std::vector<std::string>& words) const {
    std::string line = "cd '" + work().string() + "' && '" + testkit::built("vokrun") + "'";
    for (const std::string& w : words) line += " '" + w + "'";
    return testkit::run_shell(line + " </dev/null 2>&1");
  }
  // A copy of the sample library for an import to read, damaged by `harm`.
  std::string sample_copy(const std::string& name, const std::function<void(const fs::path&)>& harm) const {
    const fs::path to = work() / name;
    fs::copy(kSample, to, fs::copy_options::recursive);
    harm(to / "texash");
    return (to / "texash/trans/f/j/hb/1500").string();
  }
  testkit::TempDir dir_{"plx-damaged-"};
};

TEST_F(DamagedRuns, DamagedInputAndOddTargetsEndErrorAndLeaveEverythingAsItWas) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "no VPF sample at " << kSample;
  const fs::path w = work();
  // The damage, made before the runs.
  testkit::write_bytes(w / "ws/arcs/arc.adf", {});
  {
    // A second workspace whose table directory is cut inside its last record.
    std::string error;
    std::string d = net_as("cut");
    replace_all(d, "workspace ws", "workspace wc");
    replace_all(d, "ws/cut", "wc/cut");
    ASSERT_TRUE(vmfix::build(d, w, error)) << error;
    fs::copy_file(kExportData / "geo.prj", w / "wc/cut/prj.adf");
    fs::resize_file(w / "wc/mero/vok.dir", fs::file_size(w / "wc/mero/vok.dir") - 100);
  }
  // Annotation of a subclass with its attribute table: one copy without
  // its text file, one without the table's data file.
  for (const char* ws : {"wt", "wu"}) {
    std::string error;
    ASSERT_TRUE(vmfix::build("workspace " + std::string(ws) + "\ncoverage " + ws +
                                 "/anno precision=double\n"
                                 "  bnd 0 0 100 100\n"
                                 "  tic 1 0 0\n"
                                 "  arc 1 from=1 to=2 left=0 right=0 : 0 50, 100 50\n"
                                 "  anno streets id=1 level=1 symbol=1 gap=-100 height=2.5 offx=0 offy=0 word=0 ppw=1 "
                                 "\"Main St\" : 0 0, 10 50, 30 50\n"
                                 "  table tat streets\n",
                             w, error))
        << error;
    fs::copy_file(kExportData / "geo.prj", w / ws / "anno/prj.adf");
  }
  fs::remove(w / "wt/anno/streets.txt");
  fs::remove(w / "wu/anno/streets.tat");
  testkit::spit(w / "notes", "x");
  // A library whose header table is cut inside a row.
  fs::copy(w / "db", w / "cutdb", fs::copy_options::recursive);
  fs::resize_file(w / "cutdb/lib/lht", fs::file_size(w / "cutdb/lib/lht") - 3);
  fs::create_directories(w / "db/lib/mine");
  testkit::spit(w / "db/lib/mine/own.txt", "the user's\n");
  testkit::spit(w / "keep.tab", "the user's\n");
  fs::create_directories(w / "folder");
  testkit::spit(w / "folder/own.txt", "the user's\n");
  testkit::spit(w / "narrative.ccf", "EXPORT\nSET NARRATIVE LHT ../../x\nEND\n");
  testkit::spit(w / "undefined.ccf", "EXPORT\nSET LHT DESCRIPTION %nosuch%\nFEATURECLASS arc IGNORE\nEND\n");
  testkit::write_bytes(w / "nul.ccf", {'E', 'X', 'P', 'O', 'R', 'T',  '\n', 'I', 'G', 'N', 0,
                                       'O', 'R', 'E', ' ', 'A', '\n', 'E',  'N', 'D', '\n'});
  const std::string no_cnd =
      sample_copy("s-cnd", [](const fs::path& lib) { fs::remove(lib / "trans/f/j/hb/1500/cnd."); });
  const std::string low_edx = sample_copy("s-edx", [](const fs::path& lib) {
    const fs::path edx = lib / "trans/f/j/hb/1500/edx.";
    set_le32(edx, 0, le32(edx) - 1);
  });
  const std::string low_lfx = sample_copy("s-lfx", [](const fs::path& lib) {
    const fs::path lfx = lib / "trans/roadl.lfx";
    set_le32(lfx, 0, le32(lfx) - 1);
  });
  const std::string cut_cat =
      sample_copy("s-cat", [](const fs::path& lib) { fs::resize_file(lib / "cat.", fs::file_size(lib / "cat.") - 7); });
  const std::string cut_vdt = sample_copy("s-vdt", [](const fs::path& lib) {
    fs::resize_file(lib / "trans/char.vdt", fs::file_size(lib / "trans/char.vdt") - 7);
  });
  // The integer value descriptions cut: a feature table's lookup tables
  // from the character ones are made before the import stops. The
  // workspace holds tables of their names of its own.
  const std::string cut_int = sample_copy("s-int", [](const fs::path& lib) {
    fs::resize_file(lib / "trans/int.vdt", fs::file_size(lib / "trans/int.vdt") - 7);
  });
  {
    std::string fix = "workspace imp\n", error;
    for (const char* t : kCodeTables)
      fix += std::string("table imp!") + t + "\n  item MINE C 4 4 -1\n  rec MINE=\"mine\"\n";
    ASSERT_TRUE(vmfix::build(fix, w, error)) << error;
  }
  // A data quality table of the coverage whose narrative, which becomes
  // the coverage's log, is cut inside a row.
  const std::string cut_log = sample_copy("s-log", [](const fs::path& lib) {
    const fs::path tile = lib / "trans/f/j/hb/1500";
    for (const char* f : {"dqt.", "dqx.", "lineage.doc"}) fs::copy_file(lib / f, tile / f);
    fs::resize_file(tile / "lineage.doc", fs::file_size(tile / "lineage.doc") - 7);
  });
  // The last row of a feature table indexed past the table's end.
  sample_copy("s-row", [](const fs::path& lib) {
    const fs::path lfx = lib / "trans/roadl.lfx";
    set_le32(lfx, 8 + 8 * static_cast<std::size_t>(le32(lfx) - 1), 10'000'000);
  });
  std::vector<unsigned char> golden = testkit::read_bytes(kGolden.string());
  testkit::write_bytes(w / "short.dfad", {golden.begin(), golden.end() - 4});
  std::vector<unsigned char> trailing = golden;
  trailing.insert(trailing.end(), {'1', '2', '3', '4', '5'});
  testkit::write_bytes(w / "trailing.dfad", trailing);
  // The first vertex of the first accuracy subregion: latitude DDMMSS.SH.
  const std::size_t vertex = 27 + 648 + 57 + 18;
  for (const char* bad : {"01030-0.0", "0X00000.0"}) {
    std::vector<unsigned char> b = golden;
    std::copy(bad, bad + 9, b.begin() + static_cast<std::ptrdiff_t>(vertex));
    testkit::write_bytes(w / (std::string(bad).substr(0, 2) == "0X" ? "hex.dfad" : "minus.dfad"), b);
  }
  // The sample map (samples/map.vmfix), one copy for each damage to it;
  // the coverages of the real library's hydrography imported, one copy for
  // each damage to them.
  const auto map_copy = [&](const std::string& name, const std::function<void(const fs::path&)>& harm) {
    std::string error;
    fs::create_directories(w / name);
    EXPECT_TRUE(vmfix::build(testkit::slurp(kSamples / "map.vmfix"), w / name, error)) << error;
    for (const char* c : {"roads", "hydro", "bldgs", "names"})
      fs::copy_file(kSamples / "geographic.prj", w / name / "ws" / c / "prj.adf");
    harm(w / name / "ws");
    return name + "/ws/";
  };
  {
    std::string error;
    ASSERT_TRUE(vmfix::build("workspace real\n", w, error)) << error;
    testkit::spit(w / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
    const Outcome r = vokrun({"plexmor", "VPFIMPORT", "COVER", (kSample / "texash/hydro/f/j/hb/1500").string(),
                              "real/hydro", "imp.ccf", "0"});
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  }
  const auto real_copy = [&](const std::string& name, const std::function<void(const fs::path&)>& harm) {
    fs::copy(w / "real", w / name, fs::copy_options::recursive);
    harm(w / name / "hydro");
    return name + "/hydro";
  };
  const auto export_of = [](const std::string& cov, const char* ccf = "") {
    return std::vector<std::string>{"plexmor", "VPFEXPORT", "COVER", cov, "out/db/lib/x", "", ccf, "0", "0"};
  };
  const auto rows_for = [](const std::string& table, int rows, int features, const std::string& what,
                           const std::string& file) {
    return table + "> holds " + std::to_string(rows) + " rows for the " + std::to_string(features) + " " + what +
           " of <" + file + ">: the coverage is damaged, nothing is exported.";
  };
  const std::string map_ccf = (kSamples / "ccf/export.ccf").string();
  const std::string cut_aat =
      map_copy("m-aat", [](const fs::path& ws) { fs::resize_file(ws / "roads/aat.adf", 12500); });
  const std::string empty_pat = map_copy("m-pat", [](const fs::path& ws) { fs::resize_file(ws / "bldgs/pat.adf", 0); });
  const std::string no_arcs = map_copy("m-arc", [](const fs::path& ws) { fs::remove(ws / "hydro/arc.adf"); });
  const std::string no_rxp = map_copy("m-rxp", [](const fs::path& ws) { fs::remove(ws / "hydro/basins.rxp"); });
  const std::string empty_rpat =
      map_copy("m-rpat", [](const fs::path& ws) { fs::resize_file(ws / "hydro/basins.pat", 0); });
  const std::string no_sec = map_copy("m-sec", [](const fs::path& ws) { fs::remove(ws / "roads/streets.sec"); });
  const std::string no_basins = map_copy("m-basins", [](const fs::path& ws) {
    fs::remove(ws / "hydro/basins.rxp");
    fs::remove(ws / "hydro/basins.pat");
  });
  const std::string no_routes = map_copy("m-routes", [](const fs::path& ws) {
    fs::remove(ws / "roads/streets.sec");
    fs::remove(ws / "roads/streets.rat");
  });
  const std::string no_lab = map_copy("m-lab", [](const fs::path& ws) { fs::remove(ws / "bldgs/lab.adf"); });
  const std::string cut_towns =
      map_copy("m-towns", [](const fs::path& ws) { fs::resize_file(ws / "names/towns.txt", 1000); });
  const std::string real_aat = real_copy("r-aat", [](const fs::path& c) { fs::resize_file(c / "aat.adf", 0); });
  const std::string real_pat = real_copy("r-pat", [](const fs::path& c) { fs::resize_file(c / "pat.adf", 0); });
  const std::string real_arcs = real_copy("r-arc", [](const fs::path& c) { fs::remove(c / "arc.adf"); });
  const std::string real_rxp = real_copy("r-rxp", [](const fs::path& c) { fs::remove(c / "coasta.rxp"); });
  const std::string real_rpat = real_copy("r-rpat", [](const fs::path& c) { fs::resize_file(c / "coasta.pat", 0); });
  const std::string real_tat = real_copy("r-tat", [](const fs::path& c) { fs::resize_file(c / "hydrotxt.tat", 0); });
  const std::string real_regions = real_copy("r-regions", [](const fs::path& c) {
    fs::remove(c / "coasta.rxp");
    fs::remove(c / "coasta.pat");
  });
  const std::string real_txt = real_copy("r-txt", [](const fs::path& c) { fs::resize_file(c / "hydrotxt.txt", 0); });

  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      // Coverage export: damaged input.
      {"an emptied arc file",
       {"plexmor", "VPFEXPORT", "COVER", "ws/arcs", "out/db/lib/arcs", "", "", "0", "0"},
       "/ws/arcs/arc.adf>: truncated header."},
      {"a table directory cut short",
       {"plexmor", "VPFEXPORT", "COVER", "wc/cut", "out/db/lib/cut", "", "", "0", "0"},
       "/wc/mero/vok.dir>: it is cut inside a record."},
      {"annotation whose text file is gone",
       {"plexmor", "VPFEXPORT", "COVER", "wt/anno", "out/db/lib/anno", "", "", "0", "0"},
       "/wt/anno/streets.txt>: the file is missing."},
      {"annotation whose attribute table is gone",
       {"plexmor", "VPFEXPORT", "COVER", "wu/anno", "out/db/lib/anno", "", "", "0", "0"},
       "wu/anno/streets.tat"},
      {"a CCF whose reading stopped at a variable it cannot expand",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "undefined.ccf", "0", "0"},
       " Reading of undefined.ccf stopped before its end."},
      {"a CCF with a NUL byte",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "nul.ccf", "0", "0"},
       " nul.ccf holds a NUL byte: it is no text file."},
      {"a narrative table named with a path",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "narrative.ccf", "0", "0"},
       " SetNarrative, line 2: Invalid table name <../../x>."},
      // Coverage export: a workspace that holds less than its features.
      {"an arc attribute table cut short of its arcs", export_of(cut_aat + "roads", map_ccf.c_str()),
       rows_for(cut_aat + "roads/aat.adf", 250, 312, "arcs", (w / cut_aat / "roads/arc.adf").string())},
      {"an emptied point attribute table", export_of(empty_pat + "bldgs", map_ccf.c_str()),
       rows_for(empty_pat + "bldgs/pat.adf", 0, 2400, "label points", (w / empty_pat / "bldgs/lab.adf").string())},
      {"polygons whose arc file is gone", export_of(no_arcs + "hydro", map_ccf.c_str()),
       no_arcs + "hydro/arc.adf>: the file is missing."},
      {"a region subclass the control file names, its polygon list gone", export_of(no_rxp + "hydro", map_ccf.c_str()),
       no_rxp + "hydro/basins.rxp>: the file is missing."},
      {"a region subclass the control file names, its attribute table emptied",
       export_of(empty_rpat + "hydro", map_ccf.c_str()),
       rows_for(empty_rpat + "hydro/basins.pat", 0, 4, "regions", (w / empty_rpat / "hydro/basins.rxp").string())},
      {"a route subclass the control file names, its sections gone", export_of(no_sec + "roads", map_ccf.c_str()),
       " Cannot read attribute table ROADS.SECSTREETS: its data file <" + (w / no_sec / "roads/streets.sec").string() +
           "> is missing."},
      {"a region subclass the control file names, its polygon list and attribute table gone",
       export_of(no_basins + "hydro", map_ccf.c_str()),
       " Cannot read attribute table HYDRO.PATBASINS: its data file <" + (w / no_basins / "hydro/basins.pat").string() +
           "> is missing."},
      {"a route subclass, its sections and attribute table gone", export_of(no_routes + "roads", map_ccf.c_str()),
       " Cannot read attribute table ROADS.RATSTREETS: its data file <" +
           (w / no_routes / "roads/streets.rat").string() + "> is missing."},
      {"label points gone under their attribute table", export_of(no_lab + "bldgs", map_ccf.c_str()),
       no_lab + "bldgs/lab.adf>: the file is missing."},
      {"a text file cut", export_of(cut_towns + "names", map_ccf.c_str()), cut_towns + "names/towns.txt>: "},
      {"the real library's arc attribute table emptied", export_of(real_aat),
       rows_for(real_aat + "/aat.adf", 0, 1632, "arcs", (w / real_aat / "arc.adf").string())},
      {"the real library's polygon attribute table emptied", export_of(real_pat),
       rows_for(real_pat + "/pat.adf", 0, 187, "polygons", (w / real_pat / "pal.adf").string())},
      {"the real library's arcs gone", export_of(real_arcs), real_arcs + "/arc.adf>: the file is missing."},
      {"the real library's region polygon list gone", export_of(real_rxp),
       real_rxp + "/coasta.rxp>: the file is missing."},
      {"the real library's region attribute table emptied", export_of(real_rpat),
       rows_for(real_rpat + "/coasta.pat", 0, 2, "regions", (w / real_rpat / "coasta.rxp").string())},
      {"the real library's region polygon list and attribute table gone", export_of(real_regions),
       " Cannot read attribute table HYDRO.PATCOASTA: its data file <" + (w / real_regions / "coasta.pat").string() +
           "> is missing."},
      {"the real library's text file emptied", export_of(real_txt), real_txt + "/hydrotxt.txt>: truncated header."},
      {"the real library's text attribute table emptied", export_of(real_tat),
       rows_for(real_tat + "/hydrotxt.tat", 0, 58, "texts", (w / real_tat / "hydrotxt.txt").string())},
      // Coverage export: targets.
      {"into a database that is a user's file",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "notes/lib/net", "", "", "0", "0"},
       " Cannot prepare the VPF database <notes> for the export: Not a directory."},
      {"an empty coverage name",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/", "", "", "0", "0"},
       " Invalid VPF path name: db/lib/"},
      {"a library that steps up",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/../net", "", "", "0", "0"},
       " Invalid VPF path name: db/../net"},
      {"a tile that steps up",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/tiled", "../x", "", "0", "0"},
       " Invalid VPF path name: db/lib/tiled/../x"},
      {"below an existing library",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/lib2/veg", "", "", "0", "0"},
       " Cannot export to db/lib/lib2/veg: <db/lib> is inside a VPF library, not a VPF database."},
      {"into a library whose header table is cut",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "cutdb/lib/net2", "", "", "0", "0"},
       "/cutdb/lib/lht>: it cannot be read."},
      {"into a folder that is no coverage",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/mine", "", "", "0", "0"},
       " Cannot export to <db/lib/mine>: the directory exists and is not a VPF coverage."},
      // Table export.
      {"a table onto an existing file",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!T", "keep.tab", "", "", "0", "0"},
       "/keep.tab> already exists"},
      // Coverage import.
      {"a primitive table that features refer to is missing",
       {"plexmor", "VPFIMPORT", "COVER", no_cnd, "imp/trans", "", "0"},
       "/s-cnd/texash/trans/f/j/hb/1500/cnd>, which the coverage refers to."},
      {"an edge index that counts one row less",
       {"plexmor", "VPFIMPORT", "COVER", low_edx, "imp/trans", "", "0"},
       "/s-edx/texash/trans/f/j/hb/1500/edg>, which the coverage refers to."},
      {"a feature index that counts one row less",
       {"plexmor", "VPFIMPORT", "COVER", low_lfx, "imp/trans", "", "0"},
       "/s-lfx/texash/trans/roadl.lft>, which the coverage refers to."},
      {"a coverage table cut inside a row",
       {"plexmor", "VPFIMPORT", "COVER", cut_cat, "imp/trans", "", "0"},
       "/s-cat/texash/cat>, which the coverage refers to."},
      {"a value description table cut inside a row",
       {"plexmor", "VPFIMPORT", "COVER", cut_vdt, "imp/trans", "", "0"},
       " imp_vdt: Cannot read VPF table <" + (w / "s-vdt/texash/trans/char.vdt>.").string()},
      {"a value description table cut after lookup tables were made from the other",
       {"plexmor", "VPFIMPORT", "COVER", cut_int, "imp/trans", "", "0"},
       " imp_vdt: Cannot read VPF table <" + (w / "s-int/texash/trans/int.vdt>.").string()},
      {"the narrative of a data quality table cut inside a row",
       {"plexmor", "VPFIMPORT", "COVER", cut_log, "imp/trans", "", "0"},
       " Cannot read VPF table <" +
           (w / "s-log/texash/trans/f/j/hb/1500/lineage.doc>, which the coverage refers to.").string()},
      {"a CCF whose reading stopped",
       {"plexmor", "VPFIMPORT", "COVER", sample_copy("s-ok", [](const fs::path&) {}), "imp/trans", "undefined.ccf",
        "0"},
       " Reading of undefined.ccf stopped before its end."},
      // Table import.
      {"a table row that cannot be read",
       {"plexmor", "VPFIMPORT", "MERO", (w / "s-row/texash/trans/roadl.lft").string(), "imp!VOK!ROADS", "", "0"},
       " vpf_2_mero_121: row 5813 cannot be read."},
      {"a table name too long for a table",
       {"plexmor", "VPFIMPORT", "MERO", (w / "s-int/texash/trans/traill.lft").string(),
        "imp!VOK!" + std::string(40, 'T'), "", "0"},
       "MERO file <imp!VOK!" + std::string(40, 'T') + "> already exists or Directory not found"},
      {"a table whose second value description table is cut",
       {"plexmor", "VPFIMPORT", "MERO", (w / "s-int/texash/trans/traill.lft").string(), "imp!VOK!TRAILS", "", "0"},
       " imp_vdt: Cannot read VPF table <" + (w / "s-int/texash/trans/int.vdt>.").string()},
      // DFAD to coverages.
      {"a DFAD file 4 bytes short",
       {"quandril", "2", "t:short.dfad", "t:dws"},
       "The DFAD file ends inside its end-of-file record: < short.dfad >"},
      {"a DFAD file with data after its end",
       {"quandril", "2", "t:trailing.dfad", "t:dws"},
       "Unexpected data after the end-of-file record of the DFAD file: < trailing.dfad >"},
      {"a sign inside an accuracy vertex",
       {"quandril", "2", "t:minus.dfad", "t:dws"},
       "Invalid number in the ACC record of data set 1, possibly a corrupt file."},
      {"a letter inside an accuracy vertex",
       {"quandril", "2", "t:hex.dfad", "t:dws"},
       "Invalid number in the ACC record of data set 1, possibly a corrupt file."},
      {"into a folder that is no workspace",
       {"quandril", "2", "t:" + kGolden.string(), "t:folder"},
       "Exists and is not a workspace: < folder >"},
  };
  const auto before = tree(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = vokrun(c.words);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
    EXPECT_EQ(r.code, 1) << r.out;
    const auto after = tree(w);
    EXPECT_TRUE(after == before) << tree_diff(before, after);
  }
  // The undamaged sample and a whole DFAD file still convert; the lookup
  // tables then replace the workspace's tables of their names.
  const std::string whole = sample_copy("s-whole", [](const fs::path&) {});
  ASSERT_EQ(table_items(w / "imp", "TRAILL.LFT.F_CODE"), "MINE");
  EXPECT_EQ(last_line(vokrun({"plexmor", "VPFIMPORT", "MERO", (w / "s-whole/texash/trans/traill.lft").string(),
                              "imp!VOK!TRAILS", "", "0"})
                          .out),
            "status: AOK\n");
  EXPECT_EQ(table_items(w / "imp", "TRAILL.LFT.F_CODE"), "VALUE DESCRIPTION");
  EXPECT_EQ(table_items(w / "imp", "ROADL.LFT.F_CODE"), "MINE");
  EXPECT_EQ(last_line(vokrun({"plexmor", "VPFIMPORT", "COVER", whole, "imp/trans", "", "0"}).out), "status: AOK\n");
  for (const char* t : kCodeTables) EXPECT_EQ(table_items(w / "imp", t), "VALUE DESCRIPTION") << t;
  EXPECT_EQ(tables_named(w / "imp", "VPFIMPORT."), std::vector<std::string>{});
  EXPECT_EQ(last_line(vokrun({"quandril", "2", "t:" + kGolden.string(), "t:dws"}).out), "status: AOK\n");
  // The undamaged map and real coverage export whole.
  const std::string map = map_copy("m-whole", [](const fs::path&) {});
  const std::pair<std::string, std::string> whole_runs[] = {
      {map + "roads", " Total: 338 features in 2 feature classes"},
      {map + "hydro", " Total: 205 features in 2 feature classes"},
      {map + "bldgs", " Total: 2400 features in 1 feature class"},
      {map + "names", " Total: 116 features in 2 feature classes"},
      {"real/hydro", " Total: "}};
  for (const auto& [cov, total] : whole_runs) {
    SCOPED_TRACE(cov);
    const bool real = cov.rfind("real", 0) == 0;
    const Outcome r =
        vokrun({"plexmor", "VPFEXPORT", "COVER", cov,
                (real ? "whole-real" : "whole") + std::string("/db/lib/") + fs::path(cov).filename().string(), "",
                real ? "" : map_ccf, "0", "0"});
    EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_NE(r.out.find(total), std::string::npos) << r.out;
  }
}

// Puts `v` as the 32-bit little-endian integer at byte `at` of row `row` of
// the VPF table `table` (from the row's end when `at` is negative).
void set_row_int(const fs::path& table, std::int32_t row, int at, std::int32_t v) {
  std::int64_t pos = -1;
  {
    vpf::table_handle t = vpf::vpf_open_table(table.string(), vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp) << table;
    ASSERT_LE(row, t.nrows) << table;
    const std::int32_t length = t.reclen > 0 ? t.reclen : vpf::index_length(row, t);
    pos = vpf::index_pos(row, t) + (at < 0 ? length + at : at);
  }
  set_le32(table, static_cast<std::size_t>(pos), v);
}

// The data file of table `name` of workspace `ws`.
fs::path data_file(const fs::path& ws, const std::string& name) {
  std::vector<vm::feat::DirEntry> entries;
  if (!vm::feat::read_directory(ws / "mero/vok.dir", entries)) return {};
  for (const vm::feat::DirEntry& e : entries)
    if (!e.free && e.name == name) return vm::feat::table_file(ws / "mero", "VOK", e.number, "dat");
  return {};
}

// Input damaged so that a run would leave part of it out: an id of a
// feature or a primitive past the end of the table it names, a face whose
// ring cannot be found, a MERO table whose data file holds fewer or more
// records than its workspace's table directory counts. Each run ends ERROR
// after a message for each part (the table export with its fatal report)
// and leaves every file as it was. (The DFAD export's free directory
// records, which every run of it leaves, are not looked at.)
TEST_F(DamagedRuns, InputThatARunWouldLeavePartOfOutEndsErrorWithNothingLeft) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "no VPF sample at " << kSample;
  const fs::path w = work();
  const std::string far_edge = sample_copy("s-far-edge", [](const fs::path& lib) {
    set_row_int(lib / "trans/roadl.lft", 10, -4, 268435486);  // its edg_id, the last column
  });
  const std::string far_ring = sample_copy("s-far-ring", [](const fs::path& lib) {
    set_row_int(lib / "trans/f/j/hb/1500/fac.", 3, -4, 99999);  // its ring_ptr, the last column
  });
  sample_copy("s-far-feature", [](const fs::path& lib) {
    set_row_int(lib / "elev/f/j/hb/1500/edg.", 5, 4, 99999);  // its contourl.lft_id, after the id
  });
  const std::string far_feature = (w / "s-far-feature/texash/elev/f/j/hb/1500").string();
  std::string error;
  ASSERT_TRUE(
      vmfix::build("workspace ws\ntable ws!CUT\n  item K I 4 4 -1\n  rec K=1\n  rec K=2\n  rec K=3\n"
                   "table ws!LONG\n  item N C 6 6 -1\n  rec N=\"one\"\n  rec N=\"two\"\n",
                   w, error))
      << error;
  const fs::path cut = data_file(w / "ws", "CUT"), longer = data_file(w / "ws", "LONG");
  ASSERT_FALSE(cut.empty());
  ASSERT_FALSE(longer.empty());
  fs::resize_file(cut, 8);
  std::ofstream(longer, std::ios::binary | std::ios::app) << "three ";
  // The DFAD sample's code tables, one cut by four of its records.
  fs::create_directories(w / "q");
  ASSERT_TRUE(vmfix::build(testkit::slurp(fs::path(VOK_SOURCE_DIR) / "../../samples/dfad.vmfix"), w / "q", error))
      << error;
  const fs::path codes = data_file(w / "q/dws", "MAPP.PCODE");
  ASSERT_FALSE(codes.empty());
  fs::resize_file(codes, fs::file_size(codes) - 4 * 22);
  // The DFAD sample again, its area coverage without its tic file.
  fs::create_directories(w / "q2");
  ASSERT_TRUE(vmfix::build(testkit::slurp(fs::path(VOK_SOURCE_DIR) / "../../samples/dfad.vmfix"), w / "q2", error))
      << error;
  fs::remove(w / "q2/dws/MAPP/dbltic.adf");

  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> messages;
    const char* status = "status: ERROR\n";
  };
  const auto damaged = [](const std::string& cov, int n) {
    return " The VPF coverage <" + cov + "> is damaged: " + std::to_string(n) +
           " of its features and primitives cannot be imported.";
  };
  const Case cases[] = {
      {"a feature naming an edge past the edge table",
       {"plexmor", "VPFIMPORT", "COVER", far_edge, "imp/trans", "", "0"},
       {" VPF table <" + far_edge + "/edg> has 6134 rows: 1 rows of <" +
            (w / "s-far-edge/texash/trans/roadl.lft").string() +
            "> name in edg_id rows it does not have (up to row 268435486).",
        damaged(far_edge, 1)}},
      {"an edge naming a feature row past the feature table",
       {"plexmor", "VPFIMPORT", "COVER", far_feature, "imp/elev", "", "0"},
       {" VPF table <" + (w / "s-far-feature/texash/elev/contourl.lft").string() + "> has 909 rows: 1 rows of <" +
            far_feature + "/edg> name in contourl.lft_id rows it does not have (up to row 99999).",
        damaged(far_feature, 1)}},
      {"a face whose ring is past the ring table",
       {"plexmor", "VPFIMPORT", "COVER", far_ring, "imp/trans", "", "0"},
       {"VPF TOPOLOGY ERROR: RING_PTR #99999 in rng does not exist in RNG table.", "POLYGON #3 is invalid.",
        damaged(far_ring, 1)}},
      {"a table whose data file is a record short",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!CUT", "cut.tab", "", "", "0", "0"},
       {"Data file of table CUT is 8 bytes, not the 12 of its 3 records of 4 bytes: " + fs::relative(cut, w).string(),
        " Can't open input MERO file: < ws!VOK!CUT >"},
       "status: FATAL\n"},
      {"a table whose data file has a record more",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!LONG", "long.tab", "", "", "0", "0"},
       {"Data file of table LONG is 18 bytes, not the 12 of its 2 records of 6 bytes: " +
            fs::relative(longer, w).string(),
        " Can't open input MERO file: < ws!VOK!LONG >"},
       "status: FATAL\n"},
      {"code tables of which one is four records short",
       {"quandril", "1", "t:q/dws", "t:q/out.dfad"},
       {"Data file of table MAPP.PCODE is 2134 bytes, not the 2222 of its 101 records of 22 bytes"}},
      {"an area coverage whose tic file is gone",
       {"quandril", "1", "t:q2/dws", "t:q2/out.dfad"},
       {"Coverage mapp holds features but has no TIC file: it cannot be converted.",
        "The workspace is damaged, nothing is converted: "}},
  };
  const auto seen = [&] {
    auto files = tree(w);
    files.erase("q/dws/mero/vok.dir");
    files.erase("q2/dws/mero/vok.dir");
    return files;
  };
  const auto before = seen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = vokrun(c.words);
    for (const std::string& m : c.messages) EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
    EXPECT_EQ(last_line(r.out), c.status) << r.out;
    EXPECT_EQ(r.code, std::string(c.status) == "status: ERROR\n" ? 1 : 2) << r.out;
    const auto after = seen();
    EXPECT_TRUE(after == before) << tree_diff(before, after);
  }
  // The check names both tables of the workspace, their files and sizes.
  const Outcome checked =
      testkit::run_shell("cd '" + w.string() + "' && '" + testkit::built("vmdump") + "' ws --check 2>&1");
  EXPECT_EQ(checked.code, 1) << checked.out;
  EXPECT_NE(checked.out.find("CUT: data file " + fs::relative(cut, w).string() + " is 8 bytes"), std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("LONG: data file " + fs::relative(longer, w).string() + " is 18 bytes"), std::string::npos)
      << checked.out;
}

// A coverage whose folder was removed (rm -rf) leaves its tables in the
// workspace's table directory: each import of it again drops them, says
// so and ends AOK, six times over. One removed by CDELET takes its tables
// with it, and imports again AOK.
TEST_F(DamagedRuns, ACoverageRemovedByItsFolderOrByCdeletImportsAgain) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "no VPF sample at " << kSample;
  const fs::path w = work();
  const std::string trans = (kSample / "texash/trans/f/j/hb/1500").string();
  const std::vector<std::string> words{"plexmor", "VPFIMPORT", "COVER", trans, "imp/trans", "", "0"};
  const fs::path cov = fs::canonical(w / "imp") / "trans";
  ASSERT_EQ(last_line(vokrun(words).out), "status: AOK\n");
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(w / "imp/trans");
    const Outcome r = vokrun(words);
    EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_NE(r.out.find(" Dropped from the workspace the tables of <" + cov.string() +
                         ">, a coverage that is gone: TRANS.TIC TRANS.BND TRANS.AAT "),
              std::string::npos)
        << r.out;
    std::string report;
    EXPECT_TRUE(vmfix::check(w / "imp", report)) << report;
  }
  // CDELET through the library services' script, as the README gives it.
  const Outcome removed = testkit::run_shell("cd '" + w.string() + "' && echo 'CDELET \"imp/trans\"' | '" +
                                             testkit::vokdev() + "' tin run /dev/stdin 2>&1");
  EXPECT_EQ(removed.code, 0) << removed.out;
  EXPECT_EQ(removed.out, "CDELET 0\n");
  EXPECT_FALSE(fs::exists(w / "imp/trans"));
  EXPECT_EQ(tables_named(w / "imp", "TRANS."), std::vector<std::string>{});
  const Outcome again = vokrun(words);
  EXPECT_EQ(last_line(again.out), "status: AOK\n") << again.out;
  EXPECT_EQ(again.out.find("Dropped from the workspace"), std::string::npos) << again.out;
  std::string report;
  EXPECT_TRUE(vmfix::check(w / "imp", report)) << report;
}

// vokdev ccf dump fails for the files the converters refuse, saying so; a
// valid statement without a word of its own in the dump keeps its valid mark
// and does not fail it.
TEST(CcfDump, ExitsOneForTheFilesTheConvertersRefuse) {
  testkit::TempDir dir("plx-ccfdump-");
  struct Case {
    const char* what;
    std::string text;
    int code;
    std::string shown;
  };
  const Case cases[] = {
      {"the sample's import file", testkit::slurp(std::string(VOK_SOURCE_DIR) + "/../../samples/ccf/import.ccf"), 0,
       "\n       TIN  ** invalid statement ** \n"},
      {"a valid export file", "EXPORT\nSETBYTEORDER MOST\nEND\n", 0,
       "\n       SETBYTEORDER  ** invalid statement ** \n"},
      {"a misspelt keyword", "IMPORT\nTINN IGNORE\nEND\n", 1,
       " The converters refuse this file: 1 fault reported.\nstatus -5\n"},
      {"a variable it cannot expand", "EXPORT\nSET LHT DESCRIPTION %nosuch%\nEND\n", 1, "stopped before its end."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::spit(dir / "c.ccf", c.text);
    const Outcome r =
        testkit::run_shell("cd '" + dir.path() + "' && '" + testkit::vokdev() + "' ccf dump c.ccf </dev/null 2>&1");
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
  }
}

// The rows of a VPF table's text column, trimmed.
std::vector<std::string> column(const fs::path& table, const char* name) {
  std::vector<std::string> out;
  vpf::vpf_table_rec t = vpf::vpf_open_table(table.string(), vpf::DISK, "rb", "");
  if (!t.fp) return out;
  const int col = vpf::find_column(name, t);
  for (std::int32_t r = 1; col >= 0 && r <= t.nrows; ++r)
    if (vpf::row_type row = vpf::read_row_at(r, t)) {
      std::int32_t n = 0;
      char one = ' ';
      const std::vector<unsigned char> many = vpf::get_table_element(col, row.get(), t, &one, n);
      std::string s = many.empty() ? std::string(1, one) : std::string(many.begin(), many.end());
      while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
      out.push_back(s);
    }
  vpf::vpf_close_table(t);
  return out;
}

// 16 exports of different coverages into one new library at once, five
// times: all end AOK, the library lists each coverage once and a reader
// finds them all; the same coverage twice at once: one is refused, the other
// ends whole.
TEST_F(DamagedRuns, ExportsAtOnceIntoOneLibraryEndWholeOrAreRefused) {
  constexpr int kCoverages = 16, kRounds = 5;
  std::string error;
  std::vector<std::string> names;
  for (int i = 1; i <= kCoverages; ++i) {
    names.push_back("c" + std::to_string(i));
    ASSERT_TRUE(vmfix::build(net_as(names.back()), work(), error)) << error;
    fs::copy_file(kExportData / "geo.prj", work() / "ws" / names.back() / "prj.adf");
  }
  std::vector<pid_t> runs;
  for (int round = 0; round < kRounds; ++round)
    for (const std::string& n : names) {
      const std::string target = "r" + std::to_string(round) + "/db/lib/" + n;
      const fs::path log = work() / ("r" + std::to_string(round) + "-" + n + ".log");
      runs.push_back(
          testkit::start_vokrun(work(), {"plexmor", "VPFEXPORT", "COVER", "ws/" + n, target, "", "", "0", "0"}, log));
    }
  for (const pid_t p : runs) {
    int st = 0;
    ASSERT_GT(p, 0);
    ::waitpid(p, &st, 0);
  }
  std::string why;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path db = work() / ("r" + std::to_string(round)) / "db";
    for (const std::string& n : names) {
      const std::string out = testkit::slurp(work() / ("r" + std::to_string(round) + "-" + n + ".log"));
      EXPECT_EQ(last_line(out), "status: AOK\n") << n << ": " << out;
    }
    std::vector<std::string> listed = column(db / "lib/cat", "COVERAGE_NAME");
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(column(db / "lat", "LIBRARY_NAME"), std::vector<std::string>{"lib"});
    const auto layers = ogditest::layers((db / "lib").string(), why);
    if (!why.empty()) continue;
    for (const std::string& n : names) {
      bool found = false;
      for (const auto& [layer, info] : layers) found = found || layer.find("@" + n + "(") != std::string::npos;
      EXPECT_TRUE(found) << n << " is not read back";
    }
  }
  if (!why.empty()) std::printf("[ SKIPPED  ] the reader's check: %s\n", why.c_str());

  // The same coverage twice at once.
  const std::vector<std::string> words{"plexmor", "VPFEXPORT", "COVER", "ws/c1", "twice/db/lib/c1", "", "", "0", "0"};
  const pid_t a = testkit::start_vokrun(work(), words, work() / "a.log");
  const pid_t b = testkit::start_vokrun(work(), words, work() / "b.log");
  int st = 0;
  ::waitpid(a, &st, 0);
  ::waitpid(b, &st, 0);
  const std::string oa = testkit::slurp(work() / "a.log"), ob = testkit::slurp(work() / "b.log");
  const std::set<std::string> statuses{last_line(oa), last_line(ob)};
  EXPECT_EQ(statuses, (std::set<std::string>{"status: AOK\n", "status: ERROR\n"})) << oa << ob;
  EXPECT_NE((oa + ob).find("/twice/db/lib/c1/edg> already exists"), std::string::npos) << oa << ob;
  // Whole: the files of one export alone.
  auto files = [](const fs::path& d) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    return out;
  };
  EXPECT_EQ(files(work() / "twice/db/lib/c1"), files(work() / "r0/db/lib/c1"));
}

using testkit::children_of;

// Every file below `root` with its bytes; the database header table holds
// the day it was written, so only its name counts.
std::map<std::string, std::string> library_files(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& [name, bytes] : tree(root)) out[name] = fs::path(name).filename() == "dht" ? "" : bytes;
  return out;
}

// What a reader of a database finds there: its files, without the stage
// of an export (killed or running), which no reader looks into.
std::map<std::string, std::string> visible_files(const fs::path& db) {
  std::map<std::string, std::string> out = library_files(db);
  // What a killed export cannot take away with it, and the next export
  // does: its stage and its lock file.
  std::erase_if(
      out, [](const auto& f) { return f.first.rfind(".vpfexport-stage-", 0) == 0 || f.first == ".vpfexport.lck"; });
  return out;
}

int stages_in(const fs::path& db) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(db, ec))
    n += e.path().filename().string().rfind(".vpfexport-stage-", 0) == 0 ? 1 : 0;
  return n;
}

int vpf_props(const fs::path& db) {
  return testkit::run_shell("'" + testkit::vokdev() + "' vpf props '" + db.string() + "' >/dev/null 2>&1").code;
}

std::set<std::string> layer_names(const std::map<std::string, ogditest::Layer>& layers) {
  std::set<std::string> out;
  for (const auto& [name, layer] : layers) out.insert(name + " " + std::to_string(layer.count));
  return out;
}

// An export asked to end (SIGTERM to vokrun, which passes it on) or killed
// (kill -9 of the whole run) at 20 moments of its run, a coverage into a
// library and a tile into a coverage of a tiled library (its feature
// tables and feature class table are the coverage's, shared with the
// other tile): right after, before any other run, the library reads as
// before, or whole with the new coverage where the run had put it in
// place; the converter ends with vokrun; the next export of the coverage
// ends well, and its reports name the user's folders.
TEST_F(DamagedRuns, AnExportAskedToEndAtAnyMomentLeavesTheLibraryAsItWas) {
  if (!fs::exists(kSample)) GTEST_SKIP() << "no VPF sample at " << kSample;
  testkit::spit(work() / "imp.ccf", "IMPORT\nTIN IGNORE\nEND\n");
  const std::string hydro = (kSample / "texash/hydro/f/j/hb/1500").string();
  ASSERT_EQ(last_line(vokrun({"plexmor", "VPFIMPORT", "COVER", hydro, "imp/hydro", "imp.ccf", "0"}).out),
            "status: AOK\n");
  // A tiled library: its tile reference and the western tile of a
  // coverage made, the eastern tile to come.
  std::string error;
  fs::create_directories(work() / "t");
  ASSERT_TRUE(vmfix::build(tiletest::kTwoTiles, work() / "t", error)) << error;
  for (const char* c : {"tref", "tw", "te"}) fs::copy_file(kExportData / "geo.prj", work() / "t/ws" / c / "prj.adf");
  testkit::spit(work() / "tref.ccf",
                "EXPORT\nFEATURECLASS POLY tileref.aft\nFEATURECLASS ARC IGNORE\nFEATURECLASS NODE IGNORE\n"
                "FEATURECLASS POINT IGNORE\nFEATURECLASS ANNO IGNORE\nEND\n");
  testkit::spit(work() / "net.ccf",
                "EXPORT\nFEATURECLASS ARC roads.lft\nFEATURECLASS POINT wells.pft\nFEATURECLASS NODE IGNORE\nEND\n");
  for (const std::vector<std::string>& w : {std::vector<std::string>{"plexmor", "VPFEXPORT", "COVER", "t/ws/tref",
                                                                     "tdb/lib/tileref", "", "tref.ccf", "0", "0"},
                                            std::vector<std::string>{"plexmor", "VPFEXPORT", "COVER", "t/ws/tw",
                                                                     "tdb/lib/net", "w/t1", "net.ccf", "0", "0"}}) {
    const Outcome r = vokrun(w);
    ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  }
  struct Target {
    const char* what;
    std::vector<std::string> words;
    const char* db;
    const char* said;  // a report of the run that names a folder of the library
  };
  const Target targets[] = {
      {"a coverage into a library",
       {"plexmor", "VPFEXPORT", "COVER", "imp/hydro", "db/lib/hydro", "", "", "0", "0"},
       "db",
       " Create VPF Coverage: db/lib/hydro"},
      {"a tile into a coverage of a tiled library",
       {"plexmor", "VPFEXPORT", "COVER", "t/ws/te", "tdb/lib/net", "E\\T2", "net.ccf", "0", "0"},
       "tdb",
       " Create VPF Tile    : tdb/lib/net/E/T2"},
  };
  std::string why;
  for (const Target& target : targets) {
    SCOPED_TRACE(target.what);
    const fs::path db = work() / target.db;
    const auto before = visible_files(db);
    const auto layers_before = layer_names(ogditest::layers((db / "lib").string(), why));
    const fs::path pristine = fs::path(dir_.path()) / (std::string("pristine-") + target.db);
    fs::copy(db, pristine, fs::copy_options::recursive);
    // How long a whole run takes, and what it leaves, on a copy.
    const fs::path copy = fs::path(dir_.path()) / (std::string("copy-") + target.db);
    fs::copy(work(), copy, fs::copy_options::recursive);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t p = testkit::start_vokrun(copy, target.words, copy / "run.log");
    int st = 0;
    ::waitpid(p, &st, 0);
    const long long whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    const std::string whole_out = testkit::slurp(copy / "run.log");
    ASSERT_EQ(last_line(whole_out), "status: AOK\n") << whole_out;
    EXPECT_NE(whole_out.find(target.said), std::string::npos) << whole_out;
    EXPECT_EQ(whole_out.find(".vpfexport-"), std::string::npos) << whole_out;
    const auto after = visible_files(copy / target.db);
    const auto layers_after = layer_names(ogditest::layers((copy / target.db / "lib").string(), why));
    ASSERT_NE(after, before);
    // A kill between the exchange of the library and the renaming of the
    // database tables after it: the new library beside the tables of
    // before, finished by the next export.
    auto between = after;
    for (const auto& [name, bytes] : before)
      if (name.rfind("lib/", 0) != 0 && name != "lib") between[name] = bytes;
    for (const auto& [name, bytes] : after)
      if (name.rfind("lib/", 0) != 0 && name != "lib" && !before.count(name)) between.erase(name);

    for (const int sig : {SIGTERM, SIGKILL}) {
      int published = 0;
      for (int moment = 0; moment < 20; ++moment) {
        const long long at = whole * moment / 20;
        SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM" : "SIGKILL") + " after " + std::to_string(at) + " us of " +
                     std::to_string(whole));
        p = testkit::start_vokrun(work(), target.words, work() / "killed.log");
        ASSERT_GT(p, 0);
        ::usleep(static_cast<useconds_t>(at));
        if (sig == SIGTERM) {
          const std::vector<pid_t> converter = children_of(p);
          ::kill(p, SIGTERM);
          ::waitpid(p, &st, 0);
          // An ended converter whose parent is gone stays a zombie until it
          // is reaped: ended all the same. A busy machine may take a while
          // to end it.
          const auto ended = [](pid_t c) { return testkit::state_of(c) == 'X' || testkit::state_of(c) == 'Z'; };
          for (const pid_t c : converter)
            for (int i = 0; i < 60000 && !ended(c); ++i) ::usleep(1000);
          for (const pid_t c : converter) EXPECT_TRUE(ended(c)) << "the converter runs on";
        } else {
          testkit::kill_tree(p);
          ::waitpid(p, &st, 0);
        }
        const std::string out = testkit::slurp(work() / "killed.log");
        const auto now = visible_files(db);
        const bool as_before = now == before, made = now == after;
        EXPECT_TRUE(as_before || made || (sig == SIGKILL && now == between)) << tree_diff(before, now) << out;
        if (sig == SIGTERM) {
          EXPECT_EQ(stages_in(db), 0) << out;
        }
        if (as_before || made) {
          EXPECT_EQ(vpf_props(db), 0) << out;
          if (why.empty()) {
            EXPECT_EQ(layer_names(ogditest::layers((db / "lib").string(), why)), made ? layers_after : layers_before);
          }
        }
        published += as_before ? 0 : 1;
        // The next export: it makes the coverage where the killed run had
        // not, and finishes or takes away what that run left.
        const Outcome next = vokrun(target.words);
        if (as_before) {
          EXPECT_EQ(last_line(next.out), "status: AOK\n") << next.out;
          EXPECT_EQ(next.out.find(".vpfexport-"), std::string::npos) << next.out;
        }
        EXPECT_EQ(stages_in(db), 0);
        EXPECT_TRUE(visible_files(db) == after) << tree_diff(after, visible_files(db));
        fs::remove_all(db);
        fs::copy(pristine, db, fs::copy_options::recursive);
      }
      EXPECT_LT(published, 20) << "no run was stopped";
    }
  }
}

// What a killed export left of its stage, taken on by the next export into
// the database: a stage whose library was not put in place goes, with or
// without its record; one whose library was put in place before the kill
// has its database tables renamed in, so that the killed export is whole.
TEST_F(DamagedRuns, WhatAKilledExportLeftOfItsStageIsFinishedOrTakenAwayByTheNextExport) {
  const fs::path db = work() / "db";
  const fs::path pristine = fs::path(dir_.path()) / "pristine", first_done = fs::path(dir_.path()) / "first";
  fs::copy(db, pristine, fs::copy_options::recursive);
  const std::vector<std::string> first{"plexmor", "VPFEXPORT", "COVER", "ws/tables", "db/lib2/tables",
                                       "",        "",          "0",     "0"};
  const std::vector<std::string> next{"plexmor", "VPFEXPORT", "COVER", "ws/arcs", "db/lib/arcs", "", "", "0", "0"};
  const auto reset = [&] {
    fs::remove_all(db);
    fs::copy(pristine, db, fs::copy_options::recursive);
  };
  ASSERT_EQ(last_line(vokrun(first).out), "status: AOK\n");
  fs::copy(db, first_done, fs::copy_options::recursive);
  ASSERT_EQ(last_line(vokrun(next).out), "status: AOK\n");
  const auto both = library_files(db);
  reset();
  ASSERT_EQ(last_line(vokrun(next).out), "status: AOK\n");
  const auto next_only = library_files(db);
  ASSERT_NE(both, next_only);

  struct Case {
    const char* what;
    bool record;    // the stage's record of the library it puts in place
    bool in_place;  // the library was put in place
    const std::map<std::string, std::string>& expected;
  };
  const Case cases[] = {
      {"a stage without its record", false, false, next_only},
      {"a stage whose library was not yet put in place", true, false, next_only},
      {"a stage whose library was put in place", true, true, both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    const fs::path stage = db / ".vpfexport-stage-99999999";
    fs::create_directories(stage);
    fs::permissions(stage, fs::perms::owner_all);  // as the export makes it
    for (const char* table : {"dht", "lat"}) fs::copy_file(first_done / table, stage / table);
    const fs::path lib = c.in_place ? db / "lib2" : stage / "lib2";
    fs::copy(first_done / "lib2", lib, fs::copy_options::recursive);
    struct stat st {};
    ASSERT_EQ(::stat(lib.c_str(), &st), 0);
    if (c.record)
      testkit::spit(stage / ".publish",
                    "library lib2 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n");
    const Outcome r = vokrun(next);
    EXPECT_EQ(last_line(r.out), "status: AOK\n") << r.out;
    EXPECT_FALSE(fs::exists(stage));
    EXPECT_TRUE(library_files(db) == c.expected) << tree_diff(c.expected, library_files(db));
    EXPECT_EQ(vpf_props(db), 0);
  }
}

// Where the stage would make the export's paths longer than the 128
// characters a path may have, the export writes in place: it ends whole,
// and a failed one leaves the library as it was.
TEST_F(DamagedRuns, AnExportWhoseStageWouldMakeItsPathsTooLongWritesInPlace) {
  // The deepest table the export writes fits, with 22 characters to spare;
  // in a stage it would not.
  const std::size_t above = 100 - work().string().size() - 3;
  ASSERT_GT(above, 0u);
  const std::string db = std::string(above, 'p') + "/db";
  const Outcome made = vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/net", db + "/lib/net", "", "", "0", "0"});
  ASSERT_EQ(last_line(made.out), "status: AOK\n") << made.out;
  EXPECT_EQ(vpf_props(work() / db), 0);
  EXPECT_EQ(stages_in(work() / db), 0);
  testkit::spit(work() / "broken.ccf", "EXPORT\nSETNARRATIVE NOSUCH\nEND\n");
  const auto before = tree(work() / db);
  const Outcome failed =
      vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/tables", db + "/lib/tables", "", "broken.ccf", "0", "0"});
  EXPECT_EQ(last_line(failed.out), "status: ERROR\n") << failed.out;
  EXPECT_TRUE(tree(work() / db) == before) << tree_diff(before, tree(work() / db));
  struct stat lib_before {
  }, lib_after{};
  ASSERT_EQ(::stat((work() / db / "lib").c_str(), &lib_before), 0);
  const Outcome next = vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/tables", db + "/lib/tables", "", "", "0", "0"});
  EXPECT_EQ(last_line(next.out), "status: AOK\n") << next.out;
  EXPECT_EQ(vpf_props(work() / db), 0);
  // Written in place: the library is the folder it was (a staged export
  // puts another one in its place).
  ASSERT_EQ(::stat((work() / db / "lib").c_str(), &lib_after), 0);
  EXPECT_EQ(lib_after.st_ino, lib_before.st_ino);
}

// An export writing in place that is killed leaves the library as it was
// written so far until the next export puts it back: its coverage table
// names no coverage that is not there whole, and an import from that
// library in between ends ERROR, saying so, and makes nothing; after the
// next export it imports. The export is held at its narrative, read from
// a pipe, and killed there.
TEST_F(DamagedRuns, AnImportFromALibraryThatAKilledExportWroteInPlaceEndsError) {
  const std::size_t above = 100 - work().string().size() - 3;
  ASSERT_GT(above, 0u);
  const std::string db = std::string(above, 'q') + "/db";
  ASSERT_EQ(last_line(vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/net", db + "/lib/net", "", "", "0", "0"}).out),
            "status: AOK\n");
  const fs::path pipe = work() / "story.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testkit::spit(work() / "held.ccf", "EXPORT\nCREATE NARRATIVE COVERAGE story.doc story.txt\nEND\n");
  const pid_t pid = testkit::start_vokrun(
      work(), {"plexmor", "VPFEXPORT", "COVER", "ws/tables", db + "/lib/tables", "", "held.ccf", "0", "0"},
      fs::path(dir_.path()) / "held.log", work());
  ASSERT_GT(pid, 0);
  // The pipe opens for writing once the export opened it to read.
  int fd = -1;
  for (int i = 0; i < 6000 && fd < 0; ++i) {
    fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) ::usleep(10000);
  }
  ASSERT_GE(fd, 0) << testkit::slurp(fs::path(dir_.path()) / "held.log");
  EXPECT_TRUE(testkit::kill_tree(pid));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  fs::remove(pipe);
  const auto named = [&] {
    std::int32_t count = 0;
    const std::vector<std::string> names = vpf::library_coverage_names((work() / db / "lib").string(), count);
    return std::set<std::string>(names.begin(), names.end());
  };
  EXPECT_EQ(named(), std::set<std::string>{"net"});
  const std::vector<std::string> import{"plexmor", "VPFIMPORT", "COVER", db + "/lib/net", "imp/net", "", "0"};
  const auto before = tree(work() / "imp");
  const Outcome r = vokrun(import);
  EXPECT_EQ(last_line(r.out), "status: ERROR\n") << r.out;
  EXPECT_NE(r.out.find(": an export into this library did not finish: run it again."), std::string::npos) << r.out;
  EXPECT_TRUE(tree(work() / "imp") == before) << tree_diff(before, tree(work() / "imp"));
  // The next export puts the library back first, and writes it whole.
  const Outcome again = vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/tables", db + "/lib/tables", "", "", "0", "0"});
  ASSERT_EQ(last_line(again.out), "status: AOK\n") << again.out;
  EXPECT_EQ(vpf_props(work() / db), 0);
  EXPECT_EQ(named(), (std::set<std::string>{"net", "tables"}));
  const Outcome imported = vokrun(import);
  EXPECT_EQ(last_line(imported.out), "status: AOK\n") << imported.out;
}

}  // namespace
