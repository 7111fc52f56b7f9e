// DFAD files to workspaces, end to end: the quandril program run through
// vokrun as the command processor would run it, its workspace printed by
// vmdump and compared with the expected description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "dfad_to_cover.hpp"
#include "vmbase/msg.hpp"
#include "vmfix/vmfix.hpp"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;
using testkit::Outcome;
using testkit::TempDir;

const std::string kData = std::string(VOK_SOURCE_DIR) + "/tests/data/";

// Runs `vokrun quandril ACTION t:FIRST t:SECOND`.
Outcome quandril(const TempDir& dir, const std::string& action, const std::string& first, const std::string& second) {
  return testkit::run_program({testkit::built("vokrun"), "quandril", action, "t:" + first, "t:" + second}, dir);
}

std::string vmdump(const TempDir& dir, const std::string& path) {
  return testkit::run_program({testkit::built("vmdump"), path}, dir).out;
}

// The last line of vokrun's output.
std::string status_of(const Outcome& r) {
  const std::size_t at = r.out.rfind("status:");
  return at == std::string::npos ? std::string() : r.out.substr(at);
}

// The lines of a workspace description that belong to the coverages and
// tables whose names begin with `prefix` ("DS01").
std::string part_of(const std::string& dump, const std::string& prefix) {
  std::string out;
  bool in = false;
  std::size_t at = 0;
  while (at < dump.size()) {
    const std::size_t end = dump.find('\n', at);
    const std::string line = dump.substr(at, end - at + 1);
    at = end == std::string::npos ? dump.size() : end + 1;
    if (line.rfind("coverage ", 0) == 0 || line.rfind("table ", 0) == 0)
      in = line.find("/" + prefix) != std::string::npos || line.find("!" + prefix) != std::string::npos;
    if (in) out += line;
  }
  return out;
}

// The byte offset of the DSH of manuscript `n` (from 1) of a file in the
// paired form: 27 bytes before its DSI.
std::size_t dsh_offset(const Bytes& b, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) {
    const auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(at ? at + 1 : 0), b.end(), std::begin("DSI"),
                                std::end("DSI") - 1);
    at = static_cast<std::size_t>(it - b.begin());
  }
  return at - 27;
}

class Conversion : public ::testing::Test {
 protected:
  TempDir dir_{"quandril-"};
  std::string dfad_ = dir_ / "in.dfad";
  std::string ws_ = dir_ / "ws";
  Bytes golden_ = testkit::read_bytes(kData + "golden.dfad");

  std::string expected(const char* name) {
    std::string text = testkit::slurp(kData + name);
    return text;
  }
};

TEST_F(Conversion, TheGoldenFileBecomesTheExpectedWorkspace) {
  testkit::write_bytes(dfad_, golden_);
  // The fixture is a sound DFAD file by the format's own checker.
  const Outcome check = testkit::run_program({testkit::vokdev(), "dfad", "check", dfad_}, dir_);
  EXPECT_EQ(check.code, 0) << check.out;

  const Outcome r = quandril(dir_, "2", dfad_, ws_);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(status_of(r), "status: AOK\n") << r.out;
  const std::string report =
      "\nData Set #1...\n"
      "DFAD Level 1 Manuscript\n"
      "WAG (WAC) number: 1234  Series 200 cell: 17  Series 50 cell: 3\n"
      "Data Set reference number: E12345678901234   Edition: 01\n"
      "Compilation date: 8812\n"
      "Geographic extent: (45 00 00.0 N, 010 00 00.0 E) SW\n"
      "                   (45 30 00.0 N, 010 30 00.0 E) NE\n"
      "Security Classification: UNCLASSIFIED   RELEASE TO TEST ONLY\n\n"
      "\nData Set #2...\n"
      "DFAD Level 2 Manuscript\n"
      "WAG (WAC) number: 88  Series 200 cell: 2  Series 50 cell: 31\n"
      "Data Set reference number: W00000000000002   Edition: 01\n"
      "Compilation date: 9001\n"
      "Geographic extent: (33 15 00.0 S, 070 30 00.0 W) SW\n"
      "                   (33 00 00.0 S, 070 00 00.0 W) NE\n"
      "Security Classification: UNCLASSIFIED   RELEASE TO TEST ONLY\n\n"
      "End of DFAD file.\n"
      "Done converting " +
      dfad_ +
      ".\n"
      "Data set 1: 6 features\n"
      "Data set 2: 4 features\n"
      "Total: 10 features in 2 data sets\n"
      "status: AOK\n";
  EXPECT_EQ(r.out, report);

  const std::string dump = vmdump(dir_, ws_);
  EXPECT_EQ(dump, expected("golden.vmfix"));
  // The counts are the records of the code tables: one per feature.
  const auto records = [&](const std::string& table) {
    const std::string part = part_of(dump, table);
    std::size_t n = 0;
    for (std::size_t at = 0; (at = part.find("  rec FACODE=", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(records("DS01L.XCODE") + records("DS01L.ACODE") + records("DS01P.PCODE"), 6u);
  EXPECT_EQ(records("DS02L.XCODE") + records("DS02L.ACODE") + records("DS02P.PCODE"), 4u);
  // The description builds again, and its code and description tables print
  // back the same.
  vmfix::TempWorkspace again(dump);
  ASSERT_TRUE(again.ok()) << again.error();
  const std::string rebuilt = vmfix::dump(again.path() / "ws");
  for (const char* tables : {"DS01L.", "DS01P.", "DS02L.", "DS02P."}) {
    EXPECT_NE(part_of(dump, tables), "") << tables;
    EXPECT_EQ(part_of(rebuilt, tables), part_of(dump, tables)) << tables;
  }

  // Relates of the code tables, and a geographic projection file per coverage.
  const auto relate = [&](int n, const char* cov, const char* suffixes) {
    std::string text = "RELATES 1\n";
    for (const char* s = suffixes; *s; s += 6) {
      const std::string suffix(s, 5);
      text += suffix + std::to_string(n) + "\n" + ws_ + "/" + cov + "." + suffix + "\nMERO\n" + cov +
              "-ID\nFACODE\nORDERED\nRW\n";
    }
    return text;
  };
  EXPECT_EQ(testkit::slurp(ws_ + "/DS01L.RELATE"), relate(1, "DS01L", "ACODE,XCODE,"));
  EXPECT_EQ(testkit::slurp(ws_ + "/DS01P.RELATE"), relate(1, "DS01P", "PCODE,"));
  EXPECT_EQ(testkit::slurp(ws_ + "/DS02L.RELATE"), relate(2, "DS02L", "ACODE,XCODE,"));
  EXPECT_EQ(testkit::slurp(ws_ + "/DS02P.RELATE"), relate(2, "DS02P", "PCODE,"));
  for (const char* cov : {"DS01L", "DS01P", "DS02L", "DS02P"})
    EXPECT_EQ(testkit::slurp(ws_ + "/" + cov + "/prj.adf"),
              "PROJECTION GEOGRAPHIC\nSPHEROID WGS84\nUNITS DD\nPARAMETERS\n")
        << cov;
}

// What the expected workspace holds where the conversion rules bite: labels
// with their attribute records, and arcs that end where a line or ring ends.
TEST_F(Conversion, LabelsAndFullArcsInTheExpectedWorkspace) {
  const std::string golden = expected("golden.vmfix");
  // One attribute record per label, at the label's number, its -ID the FAC
  // number: the three labels of FAC 6 have records 2 to 4.
  for (const char* line :
       {"    rec AREA=0 PERIMETER=0 DS01L#=1 DS01L-ID=5\n", "    rec AREA=0 PERIMETER=0 DS01L#=2 DS01L-ID=6\n",
        "    rec AREA=0 PERIMETER=0 DS01L#=3 DS01L-ID=6\n", "    rec AREA=0 PERIMETER=0 DS01L#=4 DS01L-ID=6\n",
        "    rec AREA=0 PERIMETER=0 DS02L#=1 DS02L-ID=7\n"})
    EXPECT_NE(golden.find(line), std::string::npos) << line;
  // Arcs by coverage: (coverage, user id, vertex count) in file order.
  struct Arc {
    std::string cover;
    std::string head;
    std::size_t vertices;
  };
  std::vector<Arc> arcs;
  std::string cover;
  std::size_t at = 0;
  while (at < golden.size()) {
    const std::size_t end = golden.find('\n', at);
    const std::string line = golden.substr(at, end - at);
    at = end + 1;
    if (line.rfind("coverage ", 0) == 0) cover = line.substr(12, 5);
    if (line.rfind("  arc ", 0) != 0) continue;
    const std::size_t colon = line.find(" : ");
    arcs.push_back(
        {cover, line.substr(2, colon - 2), static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1});
  }
  const std::vector<std::tuple<std::string, std::string, std::size_t>> want = {
      {"DS01L", "arc 3 from=1 to=2 left=0 right=0", 2},
      // 1,200 points: 500, 500 and 202 vertices, each arc sharing its end vertex.
      {"DS01L", "arc 4 from=3 to=4 left=0 right=0", 500},
      {"DS01L", "arc 4 from=4 to=5 left=0 right=0", 500},
      {"DS01L", "arc 4 from=5 to=6 left=0 right=0", 202},
      // The boundary: its four corners closed.
      {"DS01P", "arc 1 from=1 to=1 left=0 right=0", 5},
      {"DS01P", "arc 2 from=2 to=2 left=0 right=0", 5},
      // A line of 500 points and a ring of 500: one arc each, no one-vertex arc after it.
      {"DS02L", "arc 3 from=1 to=2 left=0 right=0", 500},
      {"DS02P", "arc 1 from=1 to=1 left=0 right=0", 5},
      {"DS02P", "arc 2 from=2 to=2 left=0 right=0", 500},
  };
  ASSERT_EQ(arcs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(arcs[i].cover, std::get<0>(want[i])) << i;
    EXPECT_EQ(arcs[i].head, std::get<1>(want[i])) << i;
    EXPECT_EQ(arcs[i].vertices, std::get<2>(want[i])) << i;
  }
}

TEST_F(Conversion, FlaggedPointsBreakLinesAndBecomeNodesOfRings) {
  testkit::write_bytes(dfad_, testkit::read_bytes(kData + "flagged.dfad"));
  const Outcome r = quandril(dir_, "2", dfad_, ws_);
  EXPECT_EQ(status_of(r), "status: AOK\n") << r.out;
  const std::string dump = vmdump(dir_, ws_);
  EXPECT_EQ(dump, expected("flagged.vmfix"));
  // The line's exit node carries the negative latitude offset, its entry
  // node the positive one; the ring goes 2 to 3 and back to 2.
  for (const char* line :
       {"    rec ARC#=1 DS01L#=2 DS01L-ID=2 MAGNITUDE=-5200 LONGITUDE=3000\n",
        "    rec ARC#=2 DS01L#=3 DS01L-ID=3 MAGNITUDE=5200 LONGITUDE=3000\n", "  arc 2 from=2 to=3 left=0 right=0 :",
        "  arc 2 from=3 to=2 left=0 right=0 :", "    rec ARC#=2 DS01P#=3 DS01P-ID=3 MAGNITUDE=-3000 LONGITUDE=3000\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line;
}

// Damaged files: the message and status, and no workspace left: neither the
// manuscripts before the damage nor an empty workspace, nor the rest of a
// file whose feature is damaged.
TEST_F(Conversion, DamageGivesItsMessageAndLeavesNoWorkspace) {
  const std::size_t ms2 = dsh_offset(golden_, 2);
  const std::size_t features1 = 27 + 648 + 2700;
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
    const char* status;
  };
  Bytes flipped_dsh = golden_, flipped_feature = golden_;
  flipped_dsh[ms2 + 6] ^= 0x10;                    // in the DSH's second word
  flipped_feature[features1 + 9 * 5 + 3] ^= 0x01;  // a point of FAC 2, in the first block
  const char* const kCorrupt = "Error reading DFAD header, possibly a corrupt file.\n";
  const Case cases[] = {
      {"empty", Bytes(), kCorrupt, "status: ERROR\n"},
      {"8 bytes", Bytes(golden_.begin(), golden_.begin() + 8), kCorrupt, "status: ERROR\n"},
      {"cut in a DSH", Bytes(golden_.begin(), golden_.begin() + static_cast<std::ptrdiff_t>(ms2 + 12)), kCorrupt,
       "status: ERROR\n"},
      {"DSH checksum", flipped_dsh, kCorrupt, "status: ERROR\n"},
      {"cut in a feature area",
       Bytes(golden_.begin(), golden_.begin() + static_cast<std::ptrdiff_t>(ms2 + 27 + 648 + 2700 + 100)),
       "Fatal error: End of file error\n", "status: FATAL\n"},
      // The end of the file is only met by the next header's read.
      {"no end-of-file DSH", Bytes(golden_.begin(), golden_.end() - 27), kCorrupt, "status: ERROR\n"},
      // Cut after a manuscript's last feature: in the end words that fill
      // its last block, or in that block's checksum word. What follows the
      // cut is missing as when the cut comes after the checksum.
      {"cut in the end words", Bytes(golden_.begin(), golden_.begin() + static_cast<std::ptrdiff_t>(ms2 - 9 - 90)),
       kCorrupt, "status: ERROR\n"},
      {"cut in the last checksum word", Bytes(golden_.begin(), golden_.end() - 27 - 4), kCorrupt, "status: ERROR\n"},
      // A checksum that disagrees inside the feature area: the feature in
      // which the block ends (the line of FAC 4) would be left out.
      {"a feature's checksum", flipped_feature,
       "Checksum error in feature 4 of data set 1: feature left out\n"
       "Error: The DFAD file is damaged, nothing is converted: < ",
       "status: ERROR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(ws_);
    testkit::write_bytes(dfad_, c.bytes);
    const Outcome r = quandril(dir_, "2", dfad_, ws_);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(status_of(r), c.status) << r.out;
    // vokrun's code for the status: 1 ERROR, 2 FATAL (none for a signal).
    EXPECT_EQ(r.code, std::string(c.status) == "status: FATAL\n" ? 2 : 1) << r.out;
    EXPECT_EQ(r.out.find("Done converting"), std::string::npos) << "a damaged file is not done: " << r.out;
    EXPECT_FALSE(fs::exists(ws_)) << "nothing of the workspace stays";
  }
}

TEST_F(Conversion, RequestsThatConvertNothing) {
  testkit::write_bytes(dfad_, golden_);
  testkit::write_bytes(dir_ / "eof.dfad", testkit::read_bytes(kData + "eof_only.dfad"));
  ASSERT_EQ(quandril(dir_, "2", dfad_, dir_ / "existing").code, 0);
  const std::string before = vmdump(dir_, dir_ / "existing");
  struct Case {
    std::string action, first, second;
    std::string message;
    const char* status;
  } cases[] = {
      {"2", dir_ / "missing.dfad", ws_, "Fatal error: Error opening DFAD file: < " + (dir_ / "missing.dfad") + " >\n",
       "status: FATAL\n"},
      {"2", dfad_, dir_ / "existing", "Workspace already exists: < " + (dir_ / "existing") + " >\n", "status: ERROR\n"},
      {"3", dfad_, ws_, "Error: Invalid action code (QUANDRIL)\n", "status: ERROR\n"},
      {"0", dfad_, ws_, "Error: Invalid action code (QUANDRIL)\n", "status: ERROR\n"},
      // Action 1 takes the workspace first.
      {"1", ws_, dfad_, "Workspace does not exist: " + ws_ + "\n", "status: ERROR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " " + c.first);
    const Outcome r = quandril(dir_, c.action, c.first, c.second);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(status_of(r), c.status) << r.out;
    EXPECT_FALSE(fs::exists(ws_)) << "no workspace";
  }
  EXPECT_EQ(vmdump(dir_, dir_ / "existing"), before) << "the existing workspace is untouched";

  // A file of only the end-of-file DSH gives an empty workspace.
  const Outcome r = quandril(dir_, "2", dir_ / "eof.dfad", ws_);
  EXPECT_EQ(r.out, "End of DFAD file.\nDone converting " + (dir_ / "eof.dfad") +
                       ".\nTotal: 0 features in 0 data sets\nstatus: AOK\n");
  EXPECT_EQ(vmdump(dir_, ws_), "workspace ws\n");
}

// Random bytes, and random damage to the golden file: the run ends with a
// status, never a crash or a hang.
TEST_F(Conversion, RandomBytesEndWithAStatus) {
  std::mt19937 rng(20261227);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    Bytes b;
    if (i < 4) {
      b.resize(rng() % 4000);
      for (auto& x : b) x = static_cast<unsigned char>(rng());
      // Some begin like a DSH in the paired form, to get past the header.
      if (i % 2 == 1 && b.size() > 40) std::copy(golden_.begin(), golden_.begin() + 40, b.begin());
    } else {
      b = golden_;
      for (int k = 0; k < 20; ++k) b[rng() % b.size()] = static_cast<unsigned char>(rng());
      if (i % 3 == 0) b.resize(rng() % b.size());
    }
    fs::remove_all(ws_);
    testkit::write_bytes(dfad_, b);
    const Outcome r = quandril(dir_, "2", dfad_, ws_);
    EXPECT_TRUE(r.code >= 0 && r.code <= 2) << r.out << r.err;
    EXPECT_NE(status_of(r), "") << r.out;
  }
}

}  // namespace
