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

// Ends in a slash, so a sample's bare file name can be appended to it directly.
const std::string kData = std::string(VOK_SOURCE_DIR) + "/../../app/quandril/tests/data/";

// Runs vokdev with the arguments, its output caught in files of `dir`.
Outcome vokdev(const TempDir& dir, std::vector<std::string> args) {
  // run_program takes the program as the first element, ahead of its arguments. args is passed by
  // value, so the insertion changes this copy and not the caller's list.
  args.insert(args.begin(), testkit::vokdev());
  return testkit::run_program(args, dir);
}

TEST(VokdevDfad, DumpPrintsEveryRecordOneFieldALine) {
  TempDir dir;
  const Outcome r = vokdev(dir, {"dfad", "dump", kData + "two_ms.dfad"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each entry is a stretch of the dump that must appear unbroken. A leading newline ties it to
  // the start of a line, so "\norigin latitude: -1188600\n" cannot match the tail of another line.
  // The entries are looked up one by one, so their order relative to each other is not tested,
  // only the order of lines inside an entry.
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
  // "file form: paired" and its newline make 18 characters, so the last match must start 18 before
  // the end. This pins the form line as the very last thing printed.
  EXPECT_EQ(r.out.rfind("file form: paired\n"), r.out.size() - 18);

  const Outcome lone = vokdev(dir, {"dfad", "dump", kData + "lone_ms.dfad"});
  EXPECT_EQ(lone.code, 0);
  EXPECT_NE(lone.out.find("\nfile form: lone\n"), std::string::npos);

  const Outcome eof = vokdev(dir, {"dfad", "dump", kData + "eof_only.dfad"});
  EXPECT_EQ(eof.code, 0);
  // Compared whole, unlike the dumps above: a file with nothing but the end record prints that one
  // line, with no manuscript and no file form line.
  EXPECT_EQ(eof.out, "end-of-file DSH\n");
}

TEST(VokdevDfad, CheckPassesSoundFiles) {
  TempDir dir;
  for (const char* name : {"two_ms.dfad", "lone_ms.dfad", "eof_only.dfad"}) {
    const Outcome r = vokdev(dir, {"dfad", "check", kData + name});
    // The failure text shows r.out because check reports its findings on standard output, whereas
    // dump reports them on the error stream.
    EXPECT_EQ(r.code, 0) << name << ": " << r.out;
    EXPECT_NE(r.out.find(": sound, "), std::string::npos) << r.out;
  }
}

// One way to damage a good file, and the complaint it must cause. A row either overwrites one byte
// or shortens the file, never both: offset selects which, and the fields of the other way are
// ignored and filled with 0.
struct Fault {
  const char* what;
  std::size_t offset;  // byte to change; SIZE_MAX: cut the file to `size`
  unsigned char value;
  std::size_t size;
  // The beginning of the complaint as it follows the path and a colon. It may stop short of the
  // full text, as the block fill row does.
  const char* message;
};

TEST(VokdevDfad, CheckReportsWhatIsWrong) {
  constexpr std::size_t kCut = SIZE_MAX;
  const Bytes good = read_bytes(kData + "two_ms.dfad");
  // Has to stop the test here: the rows below compute good.size() - 27 and write at fixed offsets,
  // which would wrap around or run out of bounds on an empty vector.
  ASSERT_FALSE(good.empty());
  // Offset of the first feature: the DSH takes 27 bytes, the DSI 648 and the ACC 2700, so the area
  // starts at byte 3375. The rows below build on the same lengths; the ACC sentinel, for instance,
  // is hit at 27 + 648 = 675.
  const std::size_t features = 27 + 648 + 2700;
  // Offsets and sizes fit the layout of two_ms.dfad, so a change to that sample can move the
  // damage into another record. Two rows are less obvious. A cut to 25 bytes, though 2 short of
  // the 27, is expected to be blamed on the DSI and not on the DSH. "data after the end" does not
  // lengthen the file; it changes the last byte but one.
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
    // A fresh copy for each row, so that one damage never hides or adds to another.
    Bytes bad = good;
    if (f.offset == kCut) {
      // The sizes used are smaller than the file, so this drops the tail; a larger one would pad
      // with zero bytes instead.
      bad.resize(f.size);
    } else {
      bad[f.offset] = f.value;
    }
    write_bytes(path, bad);
    const Outcome check = vokdev(dir, {"dfad", "check", path});
    EXPECT_EQ(check.code, 1) << f.what;
    // Searching for path, colon and message together makes the message start right after the path,
    // so a complaint about another manuscript or feature does not match.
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
  // The script holds one call per line. A name such as @S, @N or @SUM receives a result of one
  // call and hands it to later ones: write_dfad_feature fills @SUM and end_manuscript takes it, so
  // these lines cannot trade places. The stream is closed before the same file is opened again for
  // reading as @T.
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
  // Stops here on failure, since the lines below look at what the script printed and at the file
  // it wrote.
  ASSERT_EQ(r.code, 0) << r.err;
  // Each output line is the routine's name and its results. Entries ending in a space leave the
  // rest of the line open, as for the running sum after the 18 of write_dfad_feature. SECDESC
  // comes back padded with blanks to its field width. The second read_dfad_feature meets the end
  // of the manuscript and gives 0 as its first result, with no points.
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
  // Matched whole, so nothing else may be printed. A handle shows as a number, @1, not under the
  // script's name @T. The DSH numbers are those the dump test expects from the same file: 123, 4,
  // 17, 1619400 and so on.
  EXPECT_EQ(two.out, "dfad_stream_open @1 0\nread_dsh [0 123 4 17 1619400 251400 36000 36000] 0\n") << two.err;
}

TEST(VokdevDfad, RunCallsTheWordStreamByName) {
  // Bit fields of a word, the two sums, and words through a file in the
  // lone form.
  TempDir dir;
  const std::string file = dir / "w.bin";
  // put_bits36 and get_bits36 name a field by its first and last bit, counted from 1 at the high
  // end of the 36-bit word. Bits 15 to 16 are two bits wide, so the value 3 fills them and lands
  // 36 - 16 = 20 places up: 3 * 1048576 = 3145728. Bits 1 to 36 are the whole word.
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
  // 68719476734 is 2^36 - 2, every bit set but the lowest, which is -1 in ones' complement. Adding
  // 1 to 2^36 - 1 overflows the word: ones_add36 brings the carry around and gives 1, while add36
  // wraps to 0.
  EXPECT_NE(r.out.find("put_bits36 3145728\nget_bits36 3\nget_bits36 -1\nones_add36 1\nadd36 0 1\n"
                       "words_equal 1\n"),
            std::string::npos)
      << r.out;
  // Three words were written, the last without a partner, and the reads mirror the writes. The
  // fourth read finds nothing: it yields 0 with status 3 instead of the 0 of a good read, and only
  // then is the end of file asked for.
  EXPECT_NE(r.out.find("read_first_word 5 0\nread_word 7 0\nread_lone_word 12 0\nread_word 0 3\n"
                       "dfad_stream_eof 1\n"),
            std::string::npos)
      << r.out;
}

TEST(VokdevDfad, RunCallsTheConversionsAndTheirStepsByName) {
  // A DFAD file into a workspace and back, and on the way the steps of the
  // way back on the workspace's pairs: the box, the description, the first
  // feature code records and an area's ring of points.
  TempDir dir;
  const std::string ws = dir / "ws", back = dir / "back.dfad";
  // dfad_to_cover has to run first, because all the later calls work on the pairs it leaves in ws.
  // Both table handles are closed again before cover_to_dfad goes through the same workspace.
  testkit::spit(dir / "c.txt", "dfad_to_cover \"" + kData + "golden.dfad\" \"" + ws +
                                   "\"\n"
                                   "list_coverage_pairs \"" +
                                   ws +
                                   "\"\n"
                                   "read_pair_box \"" +
                                   ws + "/DS01L\" \"" + ws +
                                   "/DS01P\"\n"
                                   "read_pair_description \"\" \"" +
                                   ws +
                                   "/DS01P\"\n"
                                   "open_l_tables \"" +
                                   ws +
                                   "/DS01L\" \"ds01l\" @L\n"
                                   "read_point_header @L 1 1\nread_line_header @L 1 1\nread_line_header @L 9 0\n"
                                   "open_p_tables \"" +
                                   ws +
                                   "/DS01P\" \"ds01p\" @P\n"
                                   "read_area_header @P 2 1\nread_arc_data 2 @P 2 0 0 [] []\n"
                                   "close_l_tables @L\nclose_p_tables @P\n"
                                   "cover_to_dfad \"" +
                                   ws + "\" \"" + back + "\"\n");
  const Outcome r = vokdev(dir, {"dfad", "run", dir / "c.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Strings, not char pointers, since one entry contains the workspace path. Asking for line
  // record 9 gives 32767, the number that next_feature_kind answers with 0 when all three of its
  // arguments have it. The area's five points repeat the first as the last, which closes the ring;
  // divided by 36000 they fall inside the box, as 372000 / 36000 = 10.33 lies between 10 and 10.5.
  const std::string lines[] = {
      "dfad_to_cover 0\n",
      "list_coverage_pairs 2 \"" + ws + "/DS01L\" \"" + ws + "/DS01P\" \"" + ws + "/DS02L\" \"" + ws + "/DS02P\"\n",
      "read_pair_box 0 [10 45 10.5 45.5]\n",
      "read_pair_description 1 [0 1234 17 3] \"U\" \"NC\" \"RELEASE TO TEST ONLY\" ",
      "open_l_tables @1 1\nread_point_header 1 5 0 90 101 3 12 30 20\nread_line_header 1 3 1 -12 301 7 2 25 0\n"
      "read_line_header 1 32767 ",
      "read_area_header 1 2 2 0 400 5 3 4 5\n"
      "read_arc_data 1 5 [372000 1629000 369000 1632000 366000 1629000 369000 1626000 372000 1629000]\n",
      "cover_to_dfad 0\n",
  };
  for (const std::string& l : lines) EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
  // Tests that the file written back is sound, not that it equals golden.dfad byte for byte.
  const Outcome check = vokdev(dir, {"dfad", "check", back});
  EXPECT_EQ(check.code, 0) << check.out;
}

TEST(VokdevDfad, RunCallsTheChainingOfArcsByName) {
  // ARC FROM TO LEFT RIGHT: a line stored out of order and partly reversed
  // is ordered from its free end; a branch and a gap are refused; a ring
  // closes; an exit node decides where a line starts.
  TempDir dir;
  // Arcs come in groups of five numbers. In the first call arcs 7 (3 to 2), 8 (1 to 2) and 9 (3 to
  // 4) form the path 1-2-3-4, so the order is 8, 7, 9 from node 1. In the second, three arcs meet
  // at node 2; in the third, nothing joins nodes 2 and 3. In the fourth the exit entry for node 1
  // makes the line start at its other end, node 3.
  testkit::spit(dir / "a.txt",
                "order_line_arcs [7 3 2 0 0 8 1 2 0 0 9 3 4 0 0] [] [] 9\n"
                "order_line_arcs [7 1 2 0 0 8 2 3 0 0 9 2 4 0 0] [] [] 9\n"
                "order_line_arcs [7 1 2 0 0 8 3 4 0 0] [] [] 9\n"
                "order_line_arcs [7 2 3 0 0 8 1 2 0 0] [1 -5 6] [] 9\n"
                "order_area_arcs [7 1 2 0 0 8 3 1 0 0 9 2 3 0 0] 4\n"
                "advance_chain [7 1 2 0 0 8 2 3 0 0 9 2 2 0 0] 2 0\n"
                "count_listed_ends [7 1 2 0 0 8 2 3 0 0] [3 -5 6 1 -4 2] 0 0\n"
                "find_break_node 4 [5 1 1 4 -1 2 4 -2 3]\nfind_break_node 6 [5 1 1 4 -1 2]\n"
                "swap_arcs [1 1 2 0 0 2 2 3 0 0] 0 1\n"
                "next_feature_kind 4 4 4\nnext_feature_kind 32767 32767 32767\nnext_feature_kind 2 3 3\n"
                "to_dms_pair 7.99999 -45.5\nformat_dms_pair 45 7 5.5 \"N\" 7 30 0 \"W\"\n"
                "format_dsi_latitude \"450705.5N\"\nformat_dsi_longitude \"0073000.0W\"\n");
  const Outcome r = vokdev(dir, {"dfad", "run", dir / "a.txt"});
  // The script exits with 0 although two of its calls refuse their arcs: a refusal is a result of
  // the routine, not a failure of the run.
  ASSERT_EQ(r.code, 0) << r.err;
  // Compared whole, so messages must come just before the result of the call that caused them. Arc
  // 7 is walked backwards, yet its row stays 3 2: ordering moves rows and does not flip them.
  // Refused lists keep their order. On a tie of 4 4 4, next_feature_kind picks 3. to_dms_pair
  // takes longitude first but returns latitude first, and 7.99999 degrees is 7 59 59.964, which
  // rounds up and carries to 8 0 0.
  EXPECT_EQ(r.out,
            "order_line_arcs 1 1 [8 1 2 0 0 7 3 2 0 0 9 3 4 0 0]\n"
            "Error: Invalid DFAD line feature(FACODE 9): More than two arcs at a node.\n"
            "order_line_arcs 0 1 [7 1 2 0 0 8 2 3 0 0 9 2 4 0 0]\n"
            "Error: Invalid DFAD line feature(FACODE 9): Noncontiguous segments.\n"
            "order_line_arcs 0 1 [7 1 2 0 0 8 3 4 0 0]\n"
            "order_line_arcs 1 3 [7 2 3 0 0 8 1 2 0 0]\n"
            "order_area_arcs 1 1 [7 1 2 0 0 9 2 3 0 0 8 3 1 0 0]\n"
            "advance_chain 3 3 1\n"
            "count_listed_ends 2 2 1\n"
            "find_break_node 0\nfind_break_node -1\n"
            "swap_arcs [2 2 3 0 0 1 1 2 0 0]\n"
            "next_feature_kind 3\nnext_feature_kind 0\nnext_feature_kind 1\n"
            "to_dms_pair 45 30 0 \"S\" 8 0 0 \"E\"\n"
            "format_dms_pair \"450705.5N\" \"0073000.0W\"\n"
            "format_dsi_latitude \"45 07 05.5 N\"\nformat_dsi_longitude \"007 30 00.0 W\"\n");
}

TEST(VokdevDfad, RunCallsTheDescriptionTableAndItsTableHandlesByName) {
  // A manuscript's description through its table and back: a SECDESC longer
  // than its field comes back cut, the subregion rows follow the 27 fixed
  // ones; a table made row by row reads back as what its rows say; an item
  // name that differs in case is refused.
  TempDir dir;
  const std::string ws = dir / "ws";
  // Converting eof_only.dfad comes first to provide the workspace the other calls name. Row 29 is
  // the second one after the 27 fixed rows, so it belongs to the first subregion, whose list
  // starts 60 40 2; the 2 is followed by two vertices of eight numbers each. The second table,
  // n.des, is given just two rows and is released before it is read.
  testkit::spit(dir / "d.txt",
                "dfad_to_cover \"" + kData + "eof_only.dfad\" \"" + ws +
                    "\"\n"
                    "write_des_table \"" +
                    ws +
                    "\" \"m.des\" [5 12 3 4 0 0 0 0] \"S\" \"NC\" \"A VERY LONG SECURITY DESCRIPTION TEXT\" 50 30 20 1 "
                    "[60 40 2 45 7 5.5 78 7 30 0 69 46 0 0 78 8 0 0 69]\n"
                    "read_des_table \"" +
                    ws +
                    "\" \"m.des\"\n"
                    "open_mero_file \"" +
                    ws +
                    "\" \"m.des\" 1 @F\nread_mero_item_defs @F\nread_des_row @F 29\n"
                    "encode_mero_item @F \"value\" 0 \"x\"\n"
                    "create_mero_file \"" +
                    ws +
                    "\" \"n.des\" \"IDENTIFIER 20 2 -1 20\" \"VALUE 30 2 -1 30\" @G\n"
                    "write_des_number_row \"LEVEL\" 7 @G\nwrite_des_text_row \"SECURITY\" \"u\" @G\nfree_mero_file @G\n"
                    "read_des_table \"" +
                    ws +
                    "\" \"n.des\"\n"
                    "format_des_vertex 45 7 5.5 \"N\" 7 30 0 \"E\"\n");
  const Outcome r = vokdev(dir, {"dfad", "run", dir / "d.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The long SECDESC keeps its first 27 characters. Item VALUE starts at 21 because IDENTIFIER
  // takes 1 to 20. Row 29 holds the 40 of the list above. Item "value" does not match VALUE, hence
  // the 0. In n.des the rows never written read back as 0 or empty text, and the "u" returns as
  // "U".
  const char* lines[] = {
      "write_des_table 1\nread_des_table 1 [5 12 3 4] \"S\" \"NC\" \"A VERY LONG SECURITY DESCRI\" \"\" ",
      " 50 30 20 1 [60 40 2 45 7 5.5 78 7 30 0 69 46 0 0 78 8 0 0 69]\n",
      "read_mero_item_defs 2 \"IDENTIFIER 1 20 2 -1 20\" \"VALUE 21 30 2 -1 30\"\nread_des_row 0 \"RELHACC1\" \"40\"\n"
      "encode_mero_item 0 0\n",
      "free_mero_file 0\nread_des_table 1 [7 0 0 0] \"U\" \"\" ",
      "format_des_vertex \"450705.5N 0073000.0E\"\n",
  };
  for (const char* l : lines) EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
}

TEST(VokdevDfad, UsageAndMissingFiles) {
  TempDir dir;
  // One command line with the exit code and a piece of the error output it must give.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;
  };
  // Exit code 2 stands for a command line that cannot be used, including one argument too many; 1
  // stands for a proper command whose file cannot be opened.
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
  // The same missing file under check: the code is again 1, but the complaint is on standard
  // output, as with its other findings.
  const Outcome missing = vokdev(dir, {"dfad", "check", dir.file("missing.dfad")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("cannot open the file"), std::string::npos);
  const Outcome help = vokdev(dir, {"help"});
  EXPECT_EQ(help.code, 0);
  // The leading space makes sure dfad is found as a word of its own start, not as the tail of a
  // longer one.
  EXPECT_NE(help.out.find(" dfad"), std::string::npos);
}

}  // namespace
