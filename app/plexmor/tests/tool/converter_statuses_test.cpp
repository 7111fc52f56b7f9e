// Both converters run as the command processor runs them: every request that
// cannot be done ends with its message, the status ERROR (vokrun's code 1)
// or FATAL (2), and leaves the files around it as they were; a run that did
// it all ends AOK with the counts of what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/other_user.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "tool_run.hpp"
#include "vmfix/vmfix.hpp"
#include "vpf/vpf_table.hpp"

namespace {

namespace fs = std::filesystem;
using testkit::Outcome;
using tooltest::last_line;

const fs::path kSample = fs::path(VOK_SHARED_DIR) / "data/vpf/vm2alv2";
const fs::path kExportData = fs::path(VOK_SOURCE_DIR) / "tests/data/export";
const fs::path kDfadData = fs::path(VOK_SOURCE_DIR) / "../quandril/tests/data";

using tooltest::tree;

// The workspace "ws": a coverage without a projection (have), one with a
// geographic projection (net) and one whose edge table cannot be written
// (bad: an arc that is a point); the MERO table EMPTY.
const char* const kWorkspace = R"(workspace ws
coverage ws/have precision=single
  bnd 0 0 1 1
table ws!EMPTY
  item A C 2 2 -1
table ws!T
  item A C 2 2 -1
  rec A="x"
)";
const char* const kBad =
    "workspace ws\ncoverage ws/bad precision=double\n  bnd 0 0 10 10\n"
    "  arc 1 from=1 to=2 left=0 right=0 : 0 0, 10 0\n  arc 2 from=1 to=3 left=0 right=0 : 0 0, 0 10\n"
    "  arc 3 from=1 to=4 left=0 right=0 : 0 0, 0 0\n";

class ConverterStatuses : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kSample)) GTEST_SKIP() << "no VPF sample at " << kSample;
    // What the runs read lies beside the work directory, whose tree each
    // failed run must leave as it was.
    fs::copy(kSample, dir_ / "sample", fs::copy_options::recursive);
    fs::create_directories(dir_ / "work");
    std::string error;
    for (const std::string& d :
         {std::string(kWorkspace), testkit::slurp((kExportData / "net.vmfix").string()), std::string(kBad)})
      ASSERT_TRUE(vmfix::build(d, work(), error)) << error;
    for (const char* cov : {"net", "bad"}) fs::copy_file(kExportData / "geo.prj", work() / "ws" / cov / "prj.adf");
    // An earlier export, and a library with a tile reference.
    ASSERT_EQ(last_line(vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/net", "", "", "0", "0"}).out),
              "status: AOK\n");
    fs::create_directories(work() / "tdb/texash");
    for (const char* f : {"dht.", "lat."}) fs::copy_file(kSample / f, work() / "tdb" / f);
    fs::copy(kSample / "texash/tileref", work() / "tdb/texash/tileref", fs::copy_options::recursive);
    // A workspace whose MERO directory is a file.
    fs::create_directories(work() / "broken");
    testkit::spit(work() / "broken/mero", "not a directory\n");
    // Coverage pairs from a DFAD file.
    ASSERT_EQ(last_line(vokrun({"quandril", "2", "t:" + (kDfadData / "golden.dfad").string(), "t:pairs"}).out),
              "status: AOK\n");
    // A tile directory that the tile reference does not list.
    fs::create_directories(dir_ / "sample/texash/hydro/f/j/hb/9999");
    testkit::spit(work() / "keyword.ccf", "IMPORT\nTINN IGNORE\nEND\n");
    testkit::spit(work() / "value.ccf", "IMPORT\nTIN IGNOR\nEND\n");
    testkit::spit(work() / "export.ccf", "EXPORT\nCOLUMNBECOMES a b\nEND\n");
    // Statements the reader cannot take whole: a name for a TIN one letter
    // off IGNORE, a SET of a table that is no header table, a feature
    // table name cut inside its extension.
    testkit::spit(work() / "tin.ccf", "IMPORT\nTIN IGNVRE\nEND\n");
    testkit::spit(work() / "set.ccf", "EXPORT\nSET LHT DESCRIPTION \"x\"\nSET LHTT DESCRIPTION \"x\"\nEND\n");
    testkit::spit(work() / "cut.ccf", "EXPORT\nSET LHT DESCRIPTION \"x\"\nFEATURECLASS ROUTE.STREETS streets.\nEND\n");
    // A route system written into the arcs' own feature table, a level
    // that no VPF coverage has, a class lost past the reader's 1,024
    // characters.
    testkit::spit(work() / "shared.ccf", "EXPORT\nFEATURECLASS ROUTE.STREETS line.lft \"Streets\" ONE\nEND\n");
    testkit::spit(work() / "level.ccf", "EXPORT\nSET CAT LEVEL 99\nEND\n");
    testkit::spit(work() / "long.ccf", "EXPORT\nSET LHT DESCRIPTION \"x\"" + std::string(1100, ' ') +
                                           "FEATURECLASS ROUTE.STREETS streets.lft\nEND\n");
    // DFAD files: empty, 8 bytes, cut in the first manuscript's features;
    // and one that was written before.
    const std::vector<unsigned char> golden = testkit::read_bytes((kDfadData / "golden.dfad").string());
    testkit::write_bytes(work() / "empty.dfad", {});
    testkit::write_bytes(work() / "eight.dfad", {golden.begin(), golden.begin() + 8});
    testkit::write_bytes(work() / "cut.dfad", {golden.begin(), golden.begin() + 27 + 648 + 2700 + 100});
    testkit::write_bytes(work() / "there.dfad", {'k', 'e', 'e', 'p'});
  }
  fs::path work() const { return fs::path(dir_.path()) / "work"; }
  std::string sample(const std::string& p) const { return (dir_ / "sample/texash/" + p); }
  Outcome vokrun(const std::vector<std::string>& words) const {
    return testkit::run_shell([&] {
      std::string line = "cd '" + work().string() + "' && '" + testkit::built("vokrun") + "'";
      for (const std::string& w : words) line += " '" + w + "'";
      return line + " </dev/null 2>&1";
    }());
  }
  testkit::TempDir dir_{"converter-statuses-"};
};

TEST_F(ConverterStatuses, RequestsThatCannotBeDoneEndErrorOrFatalAndLeaveNothing) {
  const std::string tile = sample("trans/f/j/hb/1500"), long_name(130, 'a');
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string message;
    const char* status;
  };
  const Case cases[] = {
      // Coverage import.
      {"a VPF coverage that is not there",
       {"plexmor", "VPFIMPORT", "COVER", sample("nosuch"), "ws/new", "", "0"},
       " File or directory nosuch doesn't exist.",
       "ERROR"},
      {"a library given as a coverage",
       {"plexmor", "VPFIMPORT", "COVER", sample(""), "ws/new", "", "0"},
       "Insufficient VPF path name <vpf_database/lib/cover{/tile}>",
       "ERROR"},
      {"onto an existing coverage",
       {"plexmor", "VPFIMPORT", "COVER", tile, "ws/have", "", "0"},
       " already exist.",
       "ERROR"},
      {"into a workspace whose tables cannot be kept",
       {"plexmor", "VPFIMPORT", "COVER", tile, "broken/new", "", "0"},
       " Error Creating Vok Coverage <",
       "ERROR"},
      {"a tile that the tile reference does not list",
       {"plexmor", "VPFIMPORT", "COVER", sample("hydro/f/j/hb/9999"), "ws/new", "", "0"},
       " Error retrieving tile id.",
       "ERROR"},
      {"a CCF keyword misspelt",
       {"plexmor", "VPFIMPORT", "COVER", tile, "ws/new", "keyword.ccf", "0"},
       "  rd_import, line 2: Invalid statement in import section <TINN>",
       "ERROR"},
      {"a CCF value misspelt",
       {"plexmor", "VPFIMPORT", "COVER", tile, "ws/new", "value.ccf", "0"},
       " TIN, line 2: Invalid argument <IGNOR>, expected a TIN name or IGNORE.",
       "ERROR"},
      {"a CCF naming a TIN one letter off IGNORE",
       {"plexmor", "VPFIMPORT", "COVER", tile, "ws/new", "tin.ccf", "0"},
       " TIN, line 2: Invalid argument <IGNVRE>, expected a TIN name or IGNORE.",
       "ERROR"},
      {"a CCF setting a table that is no header table",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "set.ccf", "0", "0"},
       "  Set, line 3: Can not use SET command on table <LHTT>",
       "ERROR"},
      {"a CCF naming a feature table cut inside its name",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "cut.ccf", "0", "0"},
       " Featureclass, line 3: Illegal VPF table name <streets..lft>, feature class not exported.",
       "ERROR"},
      {"a CCF refused names the lines it is refused for",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "cut.ccf", "0", "0"},
       " Conversion control file < cut.ccf > refused for its line(s) 3: nothing is converted.",
       "ERROR"},
      {"a CCF writing two classes into one feature table",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "shared.ccf", "0", "0"},
       " Featureclass, line 2: Feature table <line.lft> is already that of the coverage's ARC features: feature "
       "class ROUTE.STREETS refused.",
       "ERROR"},
      {"a CCF setting a value outside its domain",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "level.ccf", "0", "0"},
       "  Set, line 2: <99> is no value of CAT LEVEL, which takes an integer from 0 to 3.",
       "ERROR"},
      {"a CCF line cut by the reader",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "long.ccf", "0", "0"},
       " Conversion control file < long.ccf > refused for its line(s) 2: nothing is converted.",
       "ERROR"},
      {"a CCF that cannot be read",
       {"plexmor", "VPFIMPORT", "COVER", tile, "ws/new", "none.ccf", "0"},
       " Unable to read from none.ccf.",
       "ERROR"},
      {"one argument too many",
       {"plexmor", "VPFIMPORT", "COVER", tile, "ws/new", "", "0", "0"},
       "Error: Wrong number of arguments (PLEXMOR)",
       "ERROR"},
      // Coverage export.
      {"onto an existing VPF coverage",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "db/lib/net", "", "", "0", "0"},
       "/db/lib/net/edg> already exists",
       "ERROR"},
      {"a coverage that is not there",
       {"plexmor", "VPFEXPORT", "COVER", "ws/none", "out/db/lib/none", "", "", "0", "0"},
       " Cannot export coverage ws/none.\n  Coverage does not exist.",
       "ERROR"},
      {"a coverage without a projection",
       {"plexmor", "VPFEXPORT", "COVER", "ws/have", "out/db/lib/have", "", "", "0", "0"},
       "  Coverage is missing projection information.",
       "ERROR"},
      {"a VPF directory name over 8 characters",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/library10/net", "", "", "0", "0"},
       " Illegal VPF directory name: <library10>",
       "ERROR"},
      {"an output path over 128 characters",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/" + long_name, "", "", "0", "0"},
       "Error: Argument value too long (PLEXMOR)",
       "ERROR"},
      {"a tile that the tile reference does not list",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "tdb/texash/net", "z/z/zz/9999", "", "0", "0"},
       "Tile <z/z/zz/9999> does not exist in the tileref.aft",
       "ERROR"},
      {"an import statement in the export section of the CCF",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", "out/db/lib/net", "", "export.ccf", "0", "0"},
       "rd_export, line 2: Invalid statement in export section <COLUMNBECOMES>",
       "ERROR"},
      {"an arc that is a point",
       {"plexmor", "VPFEXPORT", "COVER", "ws/bad", "out/db/lib/bad", "", "", "0", "0"},
       "Fatal error:  Point segment detected.",
       "FATAL"},
      // Tables.
      {"an empty MERO table",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!EMPTY", "db/e.tab", "", "", "0", "0"},
       " vxmero: Empty MERO file, not exported",
       "ERROR"},
      {"a MERO table that is not there",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!NOSUCH", "db/n.tab", "", "", "0", "0"},
       "Fatal error:  Can't open input MERO file: < ws!VOK!NOSUCH >",
       "FATAL"},
      {"a VPF table into a folder that is not there",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!T", "nodir/t.tab", "", "", "0", "0"},
       "/nodir>: No such file or directory",
       "ERROR"},
      {"an integer too few",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!T", "db/t.tab", "", "", "0"},
       "Error: Wrong number of arguments (PLEXMOR)",
       "ERROR"},
      {"two texts too few",
       {"plexmor", "VPFEXPORT", "MERO", "t:ws!VOK!T", "t:db/t.tab", "i:0", "i:0"},
       "Fatal error: Cannot read argument (ARGRCH)",
       "FATAL"},
      {"a VPF table that is not there",
       {"plexmor", "VPFIMPORT", "MERO", sample("nosuch.tab"), "ws!VOK!NEW", "", "0"},
       "Unable to open " + sample("nosuch.tab") + ".",
       "ERROR"},
      // DFAD to coverages.
      {"an empty DFAD file",
       {"quandril", "2", "t:empty.dfad", "t:dws"},
       "Error reading DFAD header, possibly a corrupt file.",
       "ERROR"},
      {"a DFAD file of 8 bytes",
       {"quandril", "2", "t:eight.dfad", "t:dws"},
       "Error reading DFAD header, possibly a corrupt file.",
       "ERROR"},
      {"a DFAD file cut in its features",
       {"quandril", "2", "t:cut.dfad", "t:dws"},
       "Fatal error: End of file error",
       "FATAL"},
      {"a DFAD file that is not there",
       {"quandril", "2", "t:none.dfad", "t:dws"},
       "Fatal error: Error opening DFAD file: < none.dfad >",
       "FATAL"},
      {"onto an existing workspace",
       {"quandril", "2", "t:" + (kDfadData / "golden.dfad").string(), "t:ws"},
       "Workspace already exists: < ws >",
       "ERROR"},
      {"one argument too many",
       {"quandril", "2", "t:empty.dfad", "t:dws", "t:more"},
       "Error: Wrong number of arguments (QUANDRIL)",
       "ERROR"},
      // Coverages to DFAD.
      {"a workspace that is not there",
       {"quandril", "1", "t:nows", "t:out.dfad"},
       "Workspace does not exist: nows",
       "ERROR"},
      {"a workspace without coverage pairs",
       {"quandril", "1", "t:ws", "t:out.dfad"},
       "No coverages in workspace to convert.\nCoverage names must end with L or P to be converted.",
       "ERROR"},
      {"onto an existing DFAD file",
       {"quandril", "1", "t:pairs", "t:there.dfad"},
       "Filename already exists: there.dfad",
       "ERROR"},
  };
  const auto before = tree(work());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = vokrun(c.words);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(last_line(r.out), "status: " + std::string(c.status) + "\n") << r.out;
    // vokrun's code for the child's status; a child that a signal ended has
    // none (it reports "Program failed to start or was killed").
    EXPECT_EQ(r.code, std::string(c.status) == "FATAL" ? 2 : 1) << r.out;
    EXPECT_EQ(r.out.find("was killed"), std::string::npos) << r.out;
    // A user is shown messages, never the program's stack.
    EXPECT_EQ(r.out.find("Traceback"), std::string::npos) << r.out;
    // Nothing made, nothing changed.
    const auto after = tree(work());
    EXPECT_TRUE(after == before) << tooltest::tree_diff(before, after);
  }
}

// A target the user may not write: the run ends with the system's reason
// and the folder it concerns, then the converter's own message.
TEST_F(ConverterStatuses, TargetsTheUserMayNotWriteSayWhy) {
  std::string why;
  const std::optional<testkit::OtherUser> user = testkit::other_user(why);
  if (!user) GTEST_SKIP() << why;
  const fs::path shared = fs::path(dir_.path()) / "shared", ro = shared / "ro";
  ASSERT_TRUE(testkit::make_shared_folder(shared.string()));
  fs::create_directory(ro);  // root's, that others may only read
  fs::permissions(ro, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                          fs::perms::others_exec);
  const struct {
    const char* what;
    std::vector<std::string> words;
    std::string reason, message;
    const char* status;
  } cases[] = {
      {"a coverage import",
       {"plexmor", "VPFIMPORT", "COVER", sample("tileref"), (ro / "new").string(), "", "0"},
       " " + ro.string() + ": Permission denied\n",
       " Error Creating Vok Coverage <",
       "ERROR"},
      {"a coverage export",
       {"plexmor", "VPFEXPORT", "COVER", "ws/net", (ro / "db/lib/net").string(), "", "", "0", "0"},
       "",
       " Cannot prepare the VPF database <" + (ro / "db").string() + "> for the export: Permission denied.",
       "ERROR"},
      {"a table export",
       {"plexmor", "VPFEXPORT", "MERO", "ws!VOK!T", (ro / "t.tab").string(), "", "", "0", "0"},
       "",
       " Cannot export the table into the VPF directory <" + ro.string() + ">: Permission denied",
       "ERROR"},
      {"a DFAD file's import",
       {"quandril", "2", "t:" + (kDfadData / "golden.dfad").string(), "t:" + (ro / "dws").string()},
       "",
       "Error creating workspace: < " + (ro / "dws").string() + " >: Permission denied\n",
       "FATAL"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each run as the other user, in a run folder of its own; what it said
    // comes back through a file.
    const fs::path out = shared / ("out" + std::to_string(++n)), tmp = shared / ("tmp" + std::to_string(n));
    std::string line = "mkdir -m 700 '" + tmp.string() + "' && cd '" + work().string() + "' && TMPDIR='" +
                       tmp.string() + "' '" + testkit::built("vokrun") + "'";
    for (const std::string& w : c.words) line += " '" + w + "'";
    const int code = testkit::run_as(*user, [&] {
      const Outcome r = testkit::run_shell(line + " </dev/null 2>&1");
      testkit::spit(out, r.out);
      return r.code;
    });
    const std::string said = testkit::slurp(out.string());
    EXPECT_EQ(code, std::string(c.status) == "FATAL" ? 2 : 1) << said;
    EXPECT_EQ(last_line(said), "status: " + std::string(c.status) + "\n") << said;
    const std::size_t message = said.find(c.message);
    EXPECT_NE(message, std::string::npos) << said;
    if (!c.reason.empty()) {
      EXPECT_LT(said.find(c.reason), message) << said;
    }
    EXPECT_EQ(said.find("Traceback"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(ro)) << said;
  }
}

// A tile name stored with "/" is said at each look-up of the tile, and the
// run still ends well.
TEST_F(ConverterStatuses, TheTileReferenceSeparatorIsSaidAtEachLookUp) {
  const Outcome r = vokrun({"plexmor", "VPFIMPORT", "COVER", sample("trans/f/j/hb/1500"), "ws/trans", "", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  const std::string warning = " Incorrect separator in tileref.aft, eg F/J/HB/1500, backslash should be used.\n";
  const std::size_t first = r.out.find(warning);
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(warning, first + 1), std::string::npos) << r.out;
}

// The counts at the end of a run: "<name>: <n> features" per written table
// or feature class, then the total; each count is the written table's rows.
struct Counts {
  std::map<std::string, long long> lines;
  long long total = -1;
  long long groups = -1;
};

Counts counts_of(const std::string& out, const std::string& lead) {
  Counts c;
  const auto number = [](const std::string& t, std::size_t& at) {
    const std::size_t from = at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    return at > from ? std::stoll(t.substr(from, at - from)) : -1;
  };
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string l = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    if (l.compare(0, lead.size(), lead) != 0) continue;
    const std::string body = l.substr(lead.size());
    if (body.compare(0, 7, "Total: ") == 0) {
      // "Total: <n> <noun> in <k> <group>"
      std::size_t p = 7;
      c.total = number(body, p);
      const std::size_t in = body.find(" in ", p);
      if (in == std::string::npos) continue;
      p = in + 4;
      c.groups = number(body, p);
      continue;
    }
    // "<name>: <n> <noun>"
    const std::size_t colon = body.rfind(": ");
    if (colon == std::string::npos) continue;
    std::size_t p = colon + 2;
    const long long n = number(body, p);
    const std::string noun = body.substr(p);
    if (n < 0 || (noun != " feature" && noun != " features" && noun != " record" && noun != " records" &&
                  noun != " row" && noun != " rows"))
      continue;
    c.lines[body.substr(0, colon)] = n;
  }
  return c;
}

long long sum(const Counts& c) {
  long long s = 0;
  for (const auto& [name, n] : c.lines) s += n;
  return s;
}

TEST_F(ConverterStatuses, TheSampleImportedAndExportedAgainCountsItsTables) {
  // In: the transport coverage of one tile, every feature class counted by
  // the records of its attribute table.
  Outcome r = vokrun({"plexmor", "VPFIMPORT", "COVER", sample("trans/f/j/hb/1500"), "ws/trans", "", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  Counts in = counts_of(r.out, " ");
  ASSERT_FALSE(in.lines.empty()) << r.out;
  EXPECT_EQ(in.total, sum(in));
  EXPECT_EQ(in.groups, static_cast<long long>(in.lines.size()));
  EXPECT_EQ(in.lines["trans route.roadl"], 5813) << r.out;
  const std::string all = vmfix::dump(work() / "ws");
  const std::size_t cov = all.find("coverage ws/trans ");
  ASSERT_NE(cov, std::string::npos);
  const std::string dump = all.substr(cov, all.find("\ncoverage ", cov + 1) - cov);
  for (const auto& [name, n] : in.lines) {
    // "trans arc" is the table aat, "trans route.roadl" the table rat roadl.
    const std::size_t blank = name.find(' '), dot = name.find('.');
    const std::string cls = name.substr(blank + 1, dot == std::string::npos ? std::string::npos : dot - blank - 1);
    const std::map<std::string, std::string> table = {{"arc", "aat"},         {"polygon", "pat"}, {"node", "nat"},
                                                      {"annotation", "tat"},  {"section", "sec"}, {"route", "rat"},
                                                      {"region", "regionpat"}};
    std::string head = "  table " + table.at(cls);
    if (dot != std::string::npos) head += " " + name.substr(dot + 1);
    const std::size_t from = dump.find(head + "\n");
    ASSERT_NE(from, std::string::npos) << head;
    const std::size_t to = dump.find("\n  table ", from + 1);
    const std::string part = dump.substr(from, to == std::string::npos ? std::string::npos : to - from);
    long long records = 0;
    for (std::size_t at = 0; (at = part.find("\n    rec ", at)) != std::string::npos; ++at) ++records;
    EXPECT_EQ(records, n) << name;
  }

  // Out again: one line per feature table written, with its rows.
  r = vokrun({"plexmor", "VPFEXPORT", "COVER", "ws/trans", "out/db/lib/trans", "", "", "0", "0"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  const Counts out = counts_of(r.out, " ");
  ASSERT_FALSE(out.lines.empty()) << r.out;
  EXPECT_EQ(out.total, sum(out));
  for (const auto& [name, n] : out.lines) {
    vpf::vpf_table_rec t = vpf::vpf_open_table((work() / "out/db/lib/trans" / name).string(), vpf::DISK, "rb", "");
    ASSERT_TRUE(t.fp) << name;
    EXPECT_EQ(t.nrows, n) << name;
    vpf::vpf_close_table(t);
  }
  for (const auto& e : fs::directory_iterator(work() / "out/db/lib/trans")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".lft" || ext == ".aft" || ext == ".pft" || ext == ".tft") {
      EXPECT_TRUE(out.lines.count(e.path().filename().string())) << e.path() << " not counted";
    }
  }

  // To DFAD and back: features per data set, the records of the code tables.
  r = vokrun({"quandril", "2", "t:" + (kDfadData / "golden.dfad").string(), "t:dws"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  const Counts back = counts_of(r.out, "");
  EXPECT_EQ(back.total, sum(back));
  EXPECT_EQ(back.groups, 2);
  const std::string ddump = vmfix::dump(work() / "dws");
  for (int n = 1; n <= 2; ++n) {
    long long records = 0;
    for (const char* t : {"L.XCODE", "L.ACODE", "P.PCODE"}) {
      const std::string head = "table dws!DS0" + std::to_string(n) + t + "\n";
      const std::size_t from = ddump.find(head);
      if (from == std::string::npos) continue;
      const std::size_t to = ddump.find("\ntable ", from + 1);
      const std::string part = ddump.substr(from, to == std::string::npos ? std::string::npos : to - from);
      for (std::size_t at = 0; (at = part.find("\n  rec ", at)) != std::string::npos; ++at) ++records;
    }
    EXPECT_EQ(back.lines.at("Data set " + std::to_string(n)), records) << n;
  }
  r = vokrun({"quandril", "1", "t:dws", "t:again.dfad"});
  ASSERT_EQ(last_line(r.out), "status: AOK\n") << r.out;
  const Counts again = counts_of(r.out, "");
  EXPECT_EQ(again.lines, back.lines) << r.out;
  EXPECT_EQ(again.total, back.total);
}

}  // namespace
