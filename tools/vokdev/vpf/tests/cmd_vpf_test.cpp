// The developer tool's VPF commands: the sample database it writes is read
// back by the tool and, when installed, by an independent VPF reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "fixture.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "test_support.hpp"
#include "vpf/vpf.hpp"

namespace {

// Runs the command-line tool as a separate program and judges it by its output text and exit
// status. Most of the tests first have the tool write its small sample database into a temporary
// directory, then dump, query or damage those files; one builds its own tables, and two use a real
// database and are skipped when it is not there. Commands within a test depend on order, since
// later ones read files that earlier ones wrote. The tests share no state beyond the tool's path.
const std::string kVokdev = testkit::vokdev();

// Runs a command line (built only from our own temporary paths) and gives
// its standard output and exit status.
std::string run(const std::string& command, int* status = nullptr) {
  // Standard error is merged into standard output, so the tests can look for messages, or for
  // their absence, in the one returned string.
  const testkit::Outcome r = testkit::run_shell(command + " 2>&1");
  // A command that could not be started leaves the status as it was, which is why callers begin
  // with -1: a first run that never starts then cannot pass for success.
  if (status && r.started) *status = r.code;
  return r.out;
}

// Looks in two fixed directories and not along PATH, so a copy installed elsewhere counts as
// absent and the test that needs it is skipped.
bool have_ogrinfo() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"})
    if (std::filesystem::exists(std::string(dir) + "/ogrinfo")) return true;
  return false;
}

// Writes the sample once in each byte order, dumps the same ten tables from both, removes the two
// places where a dump names its byte order, and requires the remaining text to be identical.
TEST(VokdevVpf, SampleDatabaseDumpsInBothByteOrders) {
  // GTEST_SKIP returns from the test at once, so a build without the tool is reported as skipped
  // and not as failed.
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  vpftest::TempDir dir;
  std::string dumps[2];
  for (int big = 0; big < 2; ++big) {
    // The same database name in both, so that only the byte order differs.
    std::filesystem::create_directory(dir / (big ? "m" : "l"));
    const std::string db = dir / (big ? "m/db" : "l/db");
    int status = -1;
    run(kVokdev + " vpf sample " + std::string(big ? "--msb " : "") + db, &status);
    ASSERT_EQ(status, 0);
    for (const char* table :
         {"dht", "lat", "samplib/lht", "samplib/cat", "samplib/grt", "samplib/trans/fcs", "samplib/trans/fca",
          "samplib/trans/edg", "samplib/trans/ebr", "samplib/trans/roadl.lft"}) {
      std::string out = run(kVokdev + " vpf dump " + db + "/" + table, &status);
      EXPECT_EQ(status, 0) << table << "\n" << out;
      const std::string order = big ? "byte order: M\n" : "byte order: L\n";
      const std::size_t at = out.find(order);
      // This has to be an assertion that ends the test: erasing at npos would throw
      // std::out_of_range.
      ASSERT_NE(at, std::string::npos) << table << "\n" << out;
      out.erase(at, order.size());
      // The header string begins with the byte-order letter.
      const std::size_t hs = out.find("header string: ");
      ASSERT_NE(hs, std::string::npos) << out;
      // The added 1 takes the newline as well, so the whole line goes. With the label at 20 and
      // the newline at 60, 41 characters are erased.
      out.erase(hs, out.find('\n', hs) - hs + 1);
      dumps[big] += out;
    }
    EXPECT_TRUE(vpf::has_vpf_header(db + "/samplib/trans/roadl.lft"));
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  // Both rows are sought as one string, so they must also be adjacent and in this order.
  EXPECT_NE(dumps[0].find("1: 1 | AP030 | MAIN ROAD | 1\n2: 2 | AP030 | SIDE ROAD | 2\n"), std::string::npos)
      << dumps[0];
  // The coordinates are single-precision values shown with nine significant digits, so 10.1
  // appears as 10.1000004 and 50.1 as 50.0999985.
  EXPECT_NE(
      dumps[0].find("1: 1 | 1 | 2 | (2 0 0) | (1 0 0) | (10.1000004 50.0999985),(10.5 50.5),(10.8999996 50.2000008)"),
      std::string::npos)
      << dumps[0];

  int status = -1;
  const std::string header = run(kVokdev + " vpf dump --header " + dir / "l/db/samplib/trans/roadl.lft", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(header.find("  nam              T     * N  Name | vdt=- index=- narrative=-"), std::string::npos) << header;
  // The header option has to leave out the rows, so text from the first row must not appear.
  EXPECT_EQ(header.find("MAIN ROAD"), std::string::npos);
  // The status still holds 0 from the header dump, so the check below passes only if this run
  // reports a failure of its own.
  run(kVokdev + " vpf dump " + dir / "nosuch", &status);
  EXPECT_NE(status, 0);
}

TEST(VokdevVpf, IndependentReaderListsTheSampleLineLayer) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  if (!have_ogrinfo()) GTEST_SKIP() << "ogrinfo (gdal-bin) not installed";
  vpftest::TempDir dir;
  for (const char* flag : {"", "--msb "}) {
    SCOPED_TRACE(flag);
    const std::string db = dir / (flag[0] ? "dbm" : "dbl");
    int status = -1;
    run(kVokdev + " vpf sample " + flag + db, &status);
    ASSERT_EQ(status, 0);
    // The reader is pointed at the library directory, not at the database above it. The database
    // path is joined directly to the driver name.
    const std::string out = run("ogrinfo -ro -al gltp:/vrf" + db + "/samplib", &status);
    EXPECT_EQ(status, 0) << out;
    // These are the sample's single-precision coordinates again, here with up to 15 significant
    // digits: 10.1000003814697 is the value the tool prints as 10.1000004.
    for (const char* want :
         {"Layer name: roadl@trans(*)_line", "Feature Count: 2", "nam (String) = MAIN ROAD", "nam (String) = SIDE ROAD",
          "LINESTRING (10.1000003814697 50.0999984741211,10.5 50.5,10.8999996185303 50.2000007629395)",
          "LINESTRING (10.8999996185303 50.2000007629395,10.9499998092651 50.9000015258789)"})
      EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
    // The exit status alone is not enough, as a reader can print an error and still end with 0.
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  }
}

TEST(VokdevVpf, DumpsEveryTableOfTheRealDatabase) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  const std::string db = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2";
  if (!std::filesystem::is_directory(db)) GTEST_SKIP() << "no VPF test database at " << db;
  std::vector<std::string> tables;
  for (const auto& e : std::filesystem::recursive_directory_iterator(db))
    if (e.is_regular_file() && vpftest::is_table_file(e.path().filename().string()))
      tables.push_back(e.path().string());
  // Directory iteration has no defined order; sorting makes the command line, and so the order of
  // the output blocks, repeatable.
  std::sort(tables.begin(), tables.end());
  std::string command = kVokdev + " vpf dump";
  for (const std::string& t : tables) command += " " + t;
  int status = -1;
  const std::string out = run(command, &status);
  EXPECT_EQ(status, 0);
  for (const char* report : {"vokdev vpf dump:", "vpf_open_table:", "read_next_row:", "parse_data_def:"})
    EXPECT_EQ(out.find(report), std::string::npos) << report;

  // One block per table, in the order given: its row count is the index's
  // (or, for a fixed-length table, what the file holds), and every row is
  // printed.
  std::vector<std::string> blocks;
  // Splits the output at each line that starts with the table label. A block keeps its final
  // newline: from 0 with the next break at 99, it takes characters 0 to 99 and the next block
  // starts at 100.
  for (std::size_t at = out.find("table: "); at != std::string::npos;) {
    const std::size_t next = out.find("\ntable: ", at);
    blocks.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  ASSERT_EQ(blocks.size(), tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(tables[i]);
    const std::string& b = blocks[i];
    // The 15 and the 7 on the next line are the lengths of the labels searched for, the second
    // counting its leading newline; stoi then stops at the first character after the number.
    const int reclen = std::stoi(b.substr(b.find("record length: ") + 15));
    const int rows = std::stoi(b.substr(b.find("\nrows: ") + 7));
    const bool big = b.find("byte order: M") != std::string::npos;
    int32_t expected;
    // A negative record length marks a table with variable-length rows, whose row count is the
    // first word of its index file.
    if (reclen < 0) {
      expected = vpftest::first_word(vpf::vpf_index_name(tables[i]), big);
    } else {
      const auto size = static_cast<int64_t>(std::filesystem::file_size(tables[i]));
      // The rows follow a 4-byte length word and the header it measures. A 1000-byte file with a
      // header length of 196 and 40-byte records gives (1000 - 196 - 4) / 40 = 20 rows.
      expected = static_cast<int32_t>((size - vpftest::first_word(tables[i], big) - 4) / reclen);
    }
    EXPECT_EQ(rows, expected);
    int lines = 0;
    // Counts the lines that start with a digit, as printed rows do with their row number. The
    // bounds check covers the block's final newline, and the cast is needed because isdigit is
    // undefined for negative char values.
    for (std::size_t at = b.find('\n'); at != std::string::npos; at = b.find('\n', at + 1))
      if (at + 1 < b.size() && std::isdigit(static_cast<unsigned char>(b[at + 1]))) ++lines;
    EXPECT_EQ(lines, rows);
  }
}

TEST(VokdevVpf, PropertiesPathsEdgesIndexesAndRelatesOfTheSample) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  vpftest::TempDir dir;
  const std::string db = dir / "db", cov = db + "/samplib/trans";
  int status = -1;
  run(kVokdev + " vpf sample --msb " + db, &status);
  ASSERT_EQ(status, 0);
  struct Case {
    std::string args;
    std::string want;
  };
  // The order matters: the index case creates f_code.lti, which both searches then read. Its two
  // rows share the code AP030, hence one value and rows 1 and 2. A search for AP031 finds nothing
  // yet still exits with 0, so an empty answer is not an error.
  const Case cases[] = {
      {"props " + db,
       "library samplib extent 10 50 11 51\n  coverage trans level 0\n"
       "    feature class roadl primitives edge relationship 3\n"},
      {"path " + cov + "/", "coverage=" + cov + " tile=\n"},
      {"edges " + cov,
       "edges: 2\n1: nodes 1 2 faces 1 1 edges 2 1 points (10.1000004 50.0999985) (10.5 50.5) "
       "(10.8999996 50.2000008)\n"},
      {"index " + cov + "/roadl.lft f_code", cov + "/f_code.lti: 1 values\n"},
      {"search " + cov + "/f_code.lti AP030", "rows: 2\n1 2\n"},
      {"search " + cov + "/f_code.lti AP031", "rows: 0\n\n"},
      {"relate " + cov + " roadl 2", "edg: 2\n"},
  };
  for (const Case& c : cases) {
    const std::string out = run(kVokdev + " vpf " + c.args, &status);
    EXPECT_EQ(status, 0) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.want), std::string::npos) << c.args << "\n" << out;
  }
  // The failures below separate two exit codes: 1 for a path that is no coverage or an index that
  // does not exist, 2 for a command given without its arguments.
  run(kVokdev + " vpf path " + dir.path(), &status);
  EXPECT_EQ(status, 1);
  run(kVokdev + " vpf search " + cov + "/none.lti 1", &status);
  EXPECT_EQ(status, 1);
  run(kVokdev + " vpf relate", &status);
  EXPECT_EQ(status, 2);
}

// A reader of the tool that meets a damaged table says so and fails, where
// it would otherwise list part of the table or rows made up of placeholders.
TEST(VokdevVpf, ReadersFailOnDamagedTables) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  struct Case {
    const char* what;
    const char* table;  // relative to the library
    std::size_t at;     // a byte to change, or where to cut when value < 0
    int value;
    const char* command;  // after the database, library or coverage path
    const char* message;
  };
  // The offsets hold only for the exact bytes of the little-endian sample, so a change to what the
  // sample command writes can move them. Byte 15 is the top byte of the word at 12 to 15, so 0x80
  // there makes that length negative.
  const Case cases[] = {
      {"coverage table cut inside its row", "cat", 240, -1, "props", "ends inside a row"},
      {"edge whose index gives a negative length", "trans/edx", 15, 0x80, "edges", "has a bad length"},
      {"feature row whose name runs past the row", "trans/roadl.lft", 0xa6, 30, "relate roadl 1",
       "truncated or damaged"},
      // The listing stops at the first row it cannot read: no placeholder
      // lines for the rows the table no longer holds.
      {"edge table cut inside its second row", "trans/edg", 330, -1, "edges", "row 2 of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vpftest::TempDir dir;
    const std::string db = dir / "db", lib = db + "/samplib";
    int status = -1;
    run(kVokdev + " vpf sample " + db, &status);
    ASSERT_EQ(status, 0);
    auto bytes = vpftest::read_bytes(lib + "/" + c.table);
    // Ensures that a cut really shortens the file and that a changed byte lies inside it.
    ASSERT_LT(c.at, bytes.size());
    if (c.value < 0) bytes.resize(c.at);
    else bytes[c.at] = static_cast<unsigned char>(c.value);
    vpftest::write_bytes(lib + "/" + c.table, bytes);
    const std::string command = c.command;
    const std::string where = command == "props" ? db : lib + "/trans";
    const std::string verb = command.substr(0, command.find(' '));
    // The rest keeps its leading space, so "relate roadl 1" splits into "relate" and " roadl 1"
    // and the path fits between them; a command of one word leaves nothing.
    const std::string rest = command.find(' ') == std::string::npos ? "" : command.substr(command.find(' '));
    const std::string out = run(kVokdev + " vpf " + verb + " " + where + rest, &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    if (verb == "edges") {
      EXPECT_EQ(out.find("2: nodes"), std::string::npos) << out;
    }
  }
  // An index whose row lists are cut answers with an error, not with no rows.
  int status = -1;
  const std::string out = run(
      kVokdev + " vpf search " + std::string(VOK_SOURCE_DIR) + "/../../app/plexmor/vpf/fuzz/index_seeds/row_list_cut 7",
      &status);
  EXPECT_EQ(status, 1) << out;
  // "rows: 0" is the valid answer for a value that is not in the index, so it must not appear for
  // a damaged one.
  EXPECT_EQ(out.find("rows: 0"), std::string::npos) << out;
}

TEST(VokdevVpf, PointInFace) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  vpftest::TempDir d;
  using vpftest::col;
  // Two closed edges, each starting and ending at its own node: a square from 0 to 10 and, inside
  // it, one from 4 to 6. Both run counter-clockwise, so the left face is the inner side: face 2
  // for the large square, face 3 for the small one.
  vpftest::make_table(
      d / "edg",
      vpftest::header(
          "Edges", {col("start_node", "I,1"), col("end_node", "I,1"), col("right_face", "I,1"), col("left_face", "I,1"),
                    col("right_edge", "I,1"), col("left_edge", "I,1"), col("coordinates", "C,*")}),
      {{"1", "1", "1", "1", "2", "1", "1", "0^0|10^0|10^10|0^10|0^0"},
       {"2", "2", "2", "2", "3", "2", "2", "4^4|6^4|6^6|4^6|4^4"}});
  vpftest::make_table(d / "fac", vpftest::header("Faces", {col("ring_ptr", "I,1")}),
                      {{"1", "1"}, {"2", "2"}, {"3", "4"}});
  // Face 2 owns rings 2 and 3, its outer boundary and its hole, and its ring pointer names the
  // first of them. Ring 4 uses the small square again, as the outer boundary of face 3.
  vpftest::make_table(d / "rng", vpftest::header("Rings", {col("face_id", "I,1"), col("start_edge", "I,1")}),
                      {{"1", "1", "1"}, {"2", "2", "1"}, {"3", "2", "2"}, {"4", "3", "2"}});
  int status = -1;
  EXPECT_EQ(run(kVokdev + " vpf inface " + d.path() + " 2 0.5 0.5", &status), "1\n");
  // The point (5, 5) lies within the large square but in its hole, so it is outside face 2 and, in
  // the next query, inside face 3.
  EXPECT_EQ(run(kVokdev + " vpf inface " + d.path() + " 2 5 5", &status), "0\n");
  EXPECT_EQ(run(kVokdev + " vpf inface " + d.path() + " 3 5 5", &status), "1\n");
  EXPECT_EQ(status, 0);
}

TEST(VokdevVpf, PropertiesAndRelatesOfTheRealDatabase) {
  if (!std::filesystem::exists(kVokdev)) GTEST_SKIP() << "vokdev not built";
  const std::string db = std::string(VOK_SHARED_DIR) + "/data/vpf/vm2alv2";
  if (!std::filesystem::is_directory(db + "/texash")) GTEST_SKIP() << "no VPF test database at " << db;
  int status = -1;
  const std::string props = run(kVokdev + " vpf props " + db, &status);
  EXPECT_EQ(status, 0);
  for (const char* want : {"library texash extent -97.75 31 -97.5 31.25\n", "  coverage tileref level 3\n",
                           "  coverage elev level 2\n", "    feature class roadl primitives edge relationship 1\n",
                           "    feature class fordc primitives connected_node relationship 1\n"})
    EXPECT_NE(props.find(want), std::string::npos) << want;
  const std::string trans = db + "/texash/trans";
  // Unlike the sample's untiled coverage, this path goes on below the coverage directory, and
  // everything after it must come back as the tile name.
  EXPECT_EQ(run(kVokdev + " vpf path " + trans + "/f/j/hb/1500", &status), "coverage=" + trans + " tile=f/j/hb/1500\n");
  EXPECT_EQ(run(kVokdev + " vpf relate " + trans + " roadl 5", &status), "edg: 5\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
