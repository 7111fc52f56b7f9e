// End-to-end tests of `vokdev dfad`: the built program on sample files and
// on damaged copies of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using Bytes = std::vector<unsigned char>;
using testkit::Outcome;
using testkit::read_bytes;
using testkit::TempDir;
using testkit::write_bytes;

const std::string kData = std::string(VOK_SOURCE_DIR) + "/../../app/quandril/tests/data/";

// Runs vokdev with the arguments, its output caught in files of `dir`.
Outcome vokdev(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), testkit::vokdev());
  return testkit::run_program(args, dir);
}

TEST(VokdevDfad, DumpPrintsEveryRecordOneFieldALine) {
  TempDir dir;
  const Outcome r = vokdev(dir, {"dfad", "dump", kData + "two_ms.dfad"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const char* lines[] = {
      ("manuscript 1\nDSH\nlevel: 0 (DFAD Level 1 Manuscript)\nWAC number: 123\nSeries 200 cell: 4\n"
       "Series 50 cell: 17\norigin latitude: 1619400\norigin longitude: 251400\nlatitude extent: 36000\n"
       "longitude extent: 36000\nDSI\nSECURITY: U\nSECCONTROL: NC\nSECDESC: UNCLASSIFIED HANDLING TESTS\n"),
      "\nNEWESTSOURCE: 1988\nACC\nABSHACC: 30\nRELHACC: 20\nVHEIGHTACC: 15\nnumber of accuracy subregions: 2\n",
      "\nsubregion 2 vertex 3: 454505.0N 0075506.0E\nfeature 1\nFAC number: 1\nfeature type: 2 (area)\n",
      ("\nfeature 3\nFAC number: 3\nfeature type: 1 (line)\nheight: 511\nFIC: 1023\nSMC: 31\ndirectivity: 3\n"
       "width: 127\nnumber of points: 700\n"),
      "\npoint 4: latitude offset -603, longitude offset 750\n",
      "\npoint 700: latitude offset 1299, longitude offset 35550\n",
      "\nFAC number: 16383\nfeature type: 0 (point)\n",
      "\nend of manuscript\nmanuscript 2\nDSH\nlevel: 7 (DFAD Level 2 Manuscript)\n",
      "\norigin latitude: -1188600\n",
      "\nend of manuscript\nend-of-file DSH\nfile form: paired\n",
  };
  for (const char* l : lines) EXPECT_NE(r.out.find(l), std::string::npos) << l;
  EXPECT_EQ(r.out.rfind("file form: paired\n"), r.out.size() - 18);

  const Outcome lone = vokdev(dir, {"dfad", "dump", kData + "lone_ms.dfad"});
  EXPECT_EQ(lone.code, 0);
  EXPECT_NE(lone.out.find("\nfile form: lone\n"), std::string::npos);

  const Outcome eof = vokdev(dir, {"dfad", "dump", kData + "eof_only.dfad"});
  EXPECT_EQ(eof.code, 0);
  EXPECT_EQ(eof.out, "end-of-file DSH\n");
}

TEST(VokdevDfad, CheckPassesSoundFiles) {
  TempDir dir;
  for (const char* name : {"two_ms.dfad", "lone_ms.dfad", "eof_only.dfad"}) {
    const Outcome r = vokdev(dir, {"dfad", "check", kData + name});
    EXPECT_EQ(r.code, 0) << name << ": " << r.out;
    EXPECT_NE(r.out.find(": sound, "), std::string::npos) << r.out;
  }
}

struct Fault {
  const char* what;
  std::size_t offset;  // byte to change; SIZE_MAX: cut the file to `size`
  unsigned char value;
  std::size_t size;
  const char* message;
};

TEST(VokdevDfad, CheckReportsWhatIsWrong) {
  constexpr std::size_t kCut = SIZE_MAX;
  const Bytes good = read_bytes(kData + "two_ms.dfad");
  ASSERT_FALSE(good.empty());
  const std::size_t features = 27 + 648 + 2700;
  const Fault faults[] = {
      {"DSH word", 3, 0x55, 0, "manuscript 1: the DSH checksum disagrees"},
      {"DSI sentinel", 28, 'X', 0, "manuscript 1: no DSI record where one must begin"},
      {"ACC sentinel", 27 + 648, 'X', 0, "manuscript 1: no ACC record where one must begin"},
      {"ACC count", 27 + 648 + 55, '9', 0, "manuscript 1: the ACC record's counts are out of range"},
      {"feature word", features + 40, 0x77, 0,
       "manuscript 1, feature 3 (FAC# 3): a checksum word of the feature area disagrees"},
      {"block fill", features + 2709 + 2000, 0x77, 0, "manuscript 1: the last block holds words other than"},
      {"cut in a DSH", kCut, 0, 10, "manuscript 1: the file ends inside the DSH record"},
      {"cut in a DSI", kCut, 0, 300, "manuscript 1: the file ends inside the DSI record"},
      {"cut before a DSI", kCut, 0, 25, "manuscript 1: the file ends inside the DSI record"},
      {"cut in an ACC", kCut, 0, 27 + 648 + 100, "manuscript 1: the file ends inside the ACC record"},
      {"cut in the features", kCut, 0, features + 3000,
       "manuscript 1, feature 3: the file ends inside the feature area"},
      {"no end-of-file DSH", kCut, 0, good.size() - 27, "the file ends without an end-of-file record"},
      {"data after the end", good.size() - 2, 0x01, 0, "unexpected data after the end-of-file record"},
  };
  TempDir dir;
  const std::string path = dir.file("bad.dfad");
  for (const auto& f : faults) {
    Bytes bad = good;
    if (f.offset == kCut) {
      bad.resize(f.size);
    } else {
      bad[f.offset] = f.value;
    }
    write_bytes(path, bad);
    const Outcome check = vokdev(dir, {"dfad", "check", path});
    EXPECT_EQ(check.code, 1) << f.what;
    EXPECT_NE(check.out.find(path + ": " + f.message), std::string::npos) << f.what << "\n" << check.out;
    // dump stops at the same place and says so on the error stream.
    const Outcome dump = vokdev(dir, {"dfad", "dump", path});
    EXPECT_EQ(dump.code, 1) << f.what;
    EXPECT_NE(dump.err.find(f.message), std::string::npos) << f.what << "\n" << dump.err;
  }
}

TEST(VokdevDfad, RunCallsTheRecordRoutinesByName) {
  // A manuscript written record by record reads back the same and checks
  // sound; the running block sum passes from feature to end of manuscript.
  TempDir dir;
  const std::string file = dir / "w.dfad";
  testkit::spit(dir / "w.txt", "dfad_stream_open \"" + file +
                                   "\" \"wb\" @S\n"
                                   "dfad_stream_state @S 1 0\n"
                                   "write_dsh [7 101 3 4 1296000 -2592000 1800 3600] @S\n"
                                   "write_dsi \"U\" \"NC\" \"HANDLING\" @S\n"
                                   "write_acc 10 20 30 1 [1 2 1 45 30 5 78 7 55 6.5 69] @S\n"
                                   "dfad_stream_state @S 1 0\n"
                                   "write_dfad_feature 1 1 -5 301 2 1 10 0 2 [100 200 -300 400] @S 0 @N @SUM\n"
                                   "end_manuscript @S @SUM\n"
                                   "end_dfad_file @S\n"
                                   "dfad_stream_close @S\n"
                                   "dfad_stream_open \"" +
                                   file +
                                   "\" \"rb\" @T\n"
                                   "read_dsh @T\nread_dsi @T\nread_acc @T\nread_dfad_feature @T\nread_dfad_feature @T\n"
                                   "dfad_stream_close @T\n"
                                   "upcase_text \"abc Def\"\nsubstring \"abcdef\" 2 4\nsubstring \"abcdef\" 4 2\n");
  const Outcome r = vokdev(dir, {"dfad", "run", dir / "w.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  const char* lines[] = {
      "write_acc 2700 0\n",
      "write_dfad_feature 18 ",
      "read_dsh [7 101 3 4 1296000 -2592000 1800 3600] 0\n",
      "read_dsi \"U\" \"NC\" \"HANDLING                   \" ",
      "read_acc 10 20 30 1 [1 2 1 45 30 5 78 7 55 6.5 69] 0\n",
      "read_dfad_feature 1 1 -5 301 2 1 10 0 2 [100 200 -300 400] 0\n",
      "read_dfad_feature 0 3 0 0 0 0 0 0 0 [] 0\n",
      "upcase_text \"ABC DEF\"\nsubstring \"cde\"\nsubstring \"\"\n",
  };
  for (const char* l : lines) EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
  const Outcome check = vokdev(dir, {"dfad", "check", file});
  EXPECT_EQ(check.code, 0) << check.out;

  testkit::spit(dir / "r.txt", "dfad_stream_open \"" + kData + "two_ms.dfad\" \"rb\" @T\nread_dsh @T\n");
  const Outcome two = vokdev(dir, {"dfad", "run", dir / "r.txt"});
  EXPECT_EQ(two.out, "dfad_stream_open @1 0\nread_dsh [0 123 4 17 1619400 251400 36000 36000] 0\n") << two.err;
}

TEST(VokdevDfad, RunCallsTheWordStreamByName) {
  // Bit fields of a word, the two sums, and words through a file in the
  // lone form.
  TempDir dir;
  const std::string file = dir / "w.bin";
  testkit::spit(dir / "w.txt",
                "put_bits36 3 15 16 0 0 @W\nget_bits36 15 16 @W 0\nget_bits36 1 36 68719476734 1\n"
                "ones_add36 68719476735 1\nadd36 68719476735 1\nwords_equal 5 5\n"
                "dfad_stream_open \"" +
                    file +
                    "\" \"wb\" @S\n"
                    "start_word_pair 5 @S\nwrite_word 7 @S\nwrite_lone_word 12 @S\ndfad_stream_close @S\n"
                    "dfad_stream_open \"" +
                    file +
                    "\" \"rb\" @T\n"
                    "read_first_word @T\nread_word @T\nread_lone_word @T\nread_word @T\ndfad_stream_eof @T\n");
  const Outcome r = vokdev(dir, {"dfad", "run", dir / "w.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("put_bits36 3145728\nget_bits36 3\nget_bits36 -1\nones_add36 1\nadd36 0 1\n"
                       "words_equal 1\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("read_first_word 5 0\nread_word 7 0\nread_lone_word 12 0\nread_word 0 3\n"
                       "dfad_stream_eof 1\n"),
            std::string::npos)
      << r.out;
}

TEST(VokdevDfad, UsageAndMissingFiles) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;
  };
  const Case cases[] = {
      {{}, 2, "usage: vokdev COMMAND"},
      {{"nosuch"}, 2, "vokdev: unknown command: nosuch"},
      {{"dfad"}, 2, "usage: vokdev dfad dump FILE"},
      {{"dfad", "show", "x"}, 2, "usage: vokdev dfad dump FILE"},
      {{"dfad", "dump", "a", "b"}, 2, "usage: vokdev dfad dump FILE"},
      {{"dfad", "dump", dir.file("missing.dfad")}, 1, "missing.dfad: cannot open the file"},
  };
  for (const auto& c : cases) {
    const Outcome r = vokdev(dir, c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  const Outcome missing = vokdev(dir, {"dfad", "check", dir.file("missing.dfad")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("cannot open the file"), std::string::npos);
  const Outcome help = vokdev(dir, {"help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find(" dfad"), std::string::npos);
}

}  // namespace
