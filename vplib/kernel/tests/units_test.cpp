/*
 * Exercises the numbered file units and the conversions between text, character codes and
 * integers. The fixture works inside a temporary directory, so that files can be opened by bare
 * name and then inspected directly on disk. A typical test opens a unit, writes, closes it to get
 * the finished file, and opens it again to read. Error numbers are taken with IERRNM after the
 * calls, which also pins down which check comes first when several would fail.
 */
#include <bit>
#include <filesystem>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_dir.hpp"

namespace fs = std::filesystem;

// The working directory belongs to the whole process, so the old one is kept in back_ and restored
// by TearDown. Units are closed before the directory is left, and it is left before dir is
// destroyed.
class Units : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    back_ = fs::current_path();
    fs::current_path(dir.path());
  }
  void TearDown() override {
    for (int u = 1; u <= 16; ++u) vp::UIOCLS(u, 0);
    // Closing a unit that is not open gives an error, so the loop leaves one pending; it is taken
    // here before the base class finishes.
    vp::IERRNM(1);
    fs::current_path(back_);
    KernelTest::TearDown();
  }
  static std::vector<std::int32_t> codes(std::string_view t) {
    // The vector is sized first because UIOSTI fills a buffer the caller provides, one code to a
    // character.
    std::vector<std::int32_t> c(t.size());
    vp::UIOSTI(static_cast<int>(t.size()), t, c);
    return c;
  }
  testkit::TempDir dir{"vplib-units-"};
  fs::path back_;
};

TEST_F(Units, OpenRefusals) {
  vp::UIOOPN(1, "first1.txt", 2, 0, 0);
  ASSERT_EQ(vp::IERRNM(1), 0);
  struct Case {
    int unit;
    const char* name;
    // Types 1 and 2 read and write text lines, 3 and 4 read and write unformatted records, and 5
    // and 6 are direct access: 5 creates the file, 6 needs an existing one. Units run from 1 to
    // 16, so 0 and 17 are the nearest refused numbers.
    int type;
    int error;
  } cases[] = {
      {1, "other1.txt", 2, 20521},  // unit already open
      {0, "xfile1.txt", 2, 20501},  {17, "xfile1.txt", 2, 20501}, {2, "xfile1.txt", 7, 20503},
      {2, "fonts/x.dat", 1, 30412},  // sixth character a slash
      {3, "first1.txt", 2, 30421},   // the same name on a second unit
      {2, "1abc", 2, 30402},        {2, "ab cd", 2, 30422},       {2, "subdir/missing.txt", 1, 20522},
      {2, "missing.txt", 1, 20522},  // not in the installation's place either
      {2, "direct.dat", 5, 20505},   // no records
  };
  for (const Case& c : cases) {
    vp::UIOOPN(c.unit, c.name, c.type, 0, 1);
    EXPECT_EQ(vp::IERRNM(1), c.error) << c.name;
  }
  // The first file is still open and takes lines.
  vp::UIOWRL(1, 5, "hello");
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::UIOOPN(2, "direct.dat", 6, 3, 0);
  EXPECT_EQ(vp::IERRNM(1), 20504);  // the lengths are checked before the open
  vp::UIOOPN(2, "direct.dat", 6, 3, 20);
  EXPECT_EQ(vp::IERRNM(1), 20522);  // type 6 must exist
  testkit::spit(dir / "direct.dat", std::string(80, '\0'));
  // The file now exists and holds one record of 20 four-byte words, yet a record length of 0 is
  // still refused.
  vp::UIOOPN(2, "direct.dat", 6, 1, 0);
  EXPECT_EQ(vp::IERRNM(1), 20504);
}

TEST_F(Units, TextLinesRoundTrip) {
  vp::UIOOPN(4, "textln.txt", 2, 0, 0);
  // A count of 0 writes no line at all, not an empty one. The count cuts a longer string (three
  // characters of "abcdef") and may exceed a shorter one; both are padded with blanks to 80
  // columns.
  vp::UIOWRL(4, 0, "nothing");
  vp::UIOWRL(4, 3, "abcdef");
  vp::UIOWRL(4, 5, "xy");
  vp::UIOWRL(4, 81, "x");
  EXPECT_EQ(vp::IERRNM(1), 21102);
  vp::UIOCLS(4, 0);
  const std::string text = testkit::slurp(dir / "textln.txt");
  EXPECT_EQ(text, "abc" + std::string(77, ' ') + "\nxy" + std::string(78, ' ') + "\n");
  // Written again with fewer lines, the file ends after the last of them.
  vp::UIOOPN(4, "textln.txt", 2, 0, 0);
  vp::UIOWRL(4, 1, "q");
  vp::UIOCLS(4, 0);
  EXPECT_EQ(testkit::slurp(dir / "textln.txt"), "q" + std::string(79, ' ') + "\n");
  vp::UIOOPN(4, "textln.txt", 2, 0, 0);
  vp::UIOWRL(4, 3, "abcdef");
  vp::UIOWRL(4, 5, "xy");
  vp::UIOCLS(4, 0);
  vp::UIOOPN(4, "textln.txt", 1, 0, 0);
  std::string line;
  int eof = -1;
  // Only four characters are asked for, but the whole line is used up: the next read begins with
  // the second line.
  vp::UIORDL(4, 4, line, eof);
  EXPECT_EQ(line, "abc ");
  EXPECT_EQ(eof, 0);
  vp::UIORDL(4, 80, line, eof);
  EXPECT_EQ(line.size(), 80u);
  // The first read past the end sets the flag without an error; only a further one is refused.
  vp::UIORDL(4, 80, line, eof);
  EXPECT_EQ(eof, 1);
  EXPECT_EQ(vp::IERRNM(1), 0);
  vp::UIORDL(4, 80, line, eof);
  EXPECT_EQ(vp::IERRNM(1), 21023);
  // The checks in their order.
  struct Case {
    // Unit 0 is out of range and unit 5 is not open. On unit 4 a count of 90 is more than a line
    // holds, but having passed the end is reported first.
    int unit, n, error;
  } cases[] = {{0, 5, 21001}, {5, 5, 21021}, {4, 90, 21023}};
  for (const Case& c : cases) {
    vp::UIORDL(c.unit, c.n, line, eof);
    EXPECT_EQ(vp::IERRNM(1), c.error);
  }
  vp::UIOOPN(5, "output.txt", 2, 0, 0);
  // This unit was opened for writing, so it cannot be read.
  vp::UIORDL(5, 5, line, eof);
  EXPECT_EQ(vp::IERRNM(1), 21022);
  // A second argument of 1 deletes the file on closing. The unit is then free, and closing it
  // again is an error.
  vp::UIOCLS(5, 1);
  EXPECT_FALSE(fs::exists(dir / "output.txt"));
  vp::UIOCLS(5, 0);
  EXPECT_EQ(vp::IERRNM(1), 20621);
}

TEST_F(Units, UnformattedRecordsRoundTrip) {
  vp::UIOOPN(6, "words1.bin", 4, 0, 0);
  const std::vector<std::int32_t> a{1, -2, 3}, b(25, 7);
  vp::UIOWRU(6, 3, a);
  vp::UIOWRU(6, 25, b);
  // The refused count must add nothing to the file; the size taken below is later compared with a
  // run that leaves this call out.
  vp::UIOWRU(6, -1, a);
  EXPECT_EQ(vp::IERRNM(1), 21302);
  vp::UIOCLS(6, 0);
  const auto size = fs::file_size(dir / "words1.bin");
  // Written again with one record, the file holds that record only.
  vp::UIOOPN(6, "words1.bin", 4, 0, 0);
  vp::UIOWRU(6, 3, a);
  vp::UIOCLS(6, 0);
  // Three words take 12 bytes, and the record's framing takes the other 8.
  EXPECT_EQ(fs::file_size(dir / "words1.bin"), 20u);
  vp::UIOOPN(6, "words1.bin", 4, 0, 0);
  vp::UIOWRU(6, 3, a);
  vp::UIOWRU(6, 25, b);
  vp::UIOCLS(6, 0);
  EXPECT_EQ(fs::file_size(dir / "words1.bin"), size);
  vp::UIOOPN(6, "words1.bin", 3, 0, 0);
  std::vector<std::int32_t> got(20, 0);
  int eof = -1;
  vp::UIORDU(6, 3, got, eof);
  EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.begin() + 3), a);
  // Only 20 of the record's 25 words are wanted. The remaining five are skipped, since the next
  // read finds the end of the file and not more sevens.
  vp::UIORDU(6, 20, got, eof);
  EXPECT_EQ(got, std::vector<std::int32_t>(20, 7));
  vp::UIORDU(6, 0, got, eof);
  EXPECT_EQ(eof, 1);
  vp::UIORDU(6, 0, got, eof);
  EXPECT_EQ(vp::IERRNM(1), 21223);
  // A damaged record length is a read error, not a large allocation.
  testkit::write_bytes(dir / "badrec.bin", {0xff, 0xff, 0xff, 0x7f, 1, 2});
  vp::UIOOPN(7, "badrec.bin", 3, 0, 0);
  vp::UIORDU(7, 5, got, eof);
  EXPECT_EQ(vp::IERRNM(1), 21224);
}

TEST_F(Units, DirectAccessRecords) {
  vp::UIOOPN(2, "direct.dat", 5, 3, 20);
  ASSERT_EQ(vp::IERRNM(1), 0);
  EXPECT_EQ(fs::file_size(dir / "direct.dat"), 3u * 80u);
  std::vector<float> buf(20, 1.0f);
  // Records count from 1, the call returns the record number, and a new file reads as zeros. With
  // three records, number 4 is refused.
  EXPECT_EQ(vp::UIORDR(2, 3, buf), 3);
  EXPECT_EQ(buf, std::vector<float>(20, 0.0f));
  vp::UIORDR(2, 4, buf);
  EXPECT_EQ(vp::IERRNM(1), 21402);
  for (int i = 0; i < 20; ++i) buf[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(i);
  EXPECT_EQ(vp::UIOWRR(2, 2, buf), 2);
  EXPECT_FLOAT_EQ(buf[3], 1.5f);  // the caller's values are put back
  vp::UIOCLS(2, 0);
  // On the file the reals are big-endian.
  const auto bytes = testkit::read_bytes(dir / "direct.dat");
  // Record 2 starts at byte 80, and its fourth word, the value 0.5 * 3 = 1.5, lies 12 bytes
  // further on.
  const std::uint32_t u = (std::uint32_t{bytes[80 + 12]} << 24) | (std::uint32_t{bytes[80 + 13]} << 16) |
                          (std::uint32_t{bytes[80 + 14]} << 8) | bytes[80 + 15];
  EXPECT_EQ(std::bit_cast<float>(u), 1.5f);
  vp::UIOOPN(2, "direct.dat", 6, 3, 20);
  std::vector<float> back(20);
  vp::UIORDR(2, 2, back);
  EXPECT_FLOAT_EQ(back[19], 9.5f);
  vp::UIOWRR(2, 2, back);
  EXPECT_EQ(vp::IERRNM(1), 21522);  // read only
}

TEST_F(Units, DecimalCodes) {
  struct Read {
    // The position counts from 1 and names the code that stopped the scan, or one past the end if
    // none did. "  -123x" stops at 7 with an error, yet -123 is still delivered; even a trailing
    // blank counts as a stop.
    std::string text;
    int n, value, pos, error, origin;
  } reads[] = {
      {"  -123x", 7, -123, 7, 31221, 0},
      {"42", 2, 42, 3, 0, 0},
      {"  +7 ", 5, 7, 5, 31221, 0},
      {"   ", 3, 0, 0, 31223, 1},
      {"x1", 2, 0, 1, 31224, 0},
      {"99999999999", 11, 0, 0, 31222, 1},
      {"2147483647", 10, 2147483647, 11, 0, 0},
  };
  for (const Read& r : reads) {
    int value = 0, pos = 0;
    vp::iglsta.error_origin = -1;
    vp::UIOATI(r.n, codes(r.text), value, pos);
    EXPECT_EQ(vp::IERRNM(1), r.error) << r.text;
    if (r.error != 0) {
      EXPECT_EQ(vp::iglsta.error_origin, r.origin) << r.text;
    }
    // After a blank field or an overflow the value and position are not checked, so the zeros in
    // the table are only fillers.
    if (r.error == 0 || r.error == 31221 || r.error == 31224) {
      EXPECT_EQ(value, r.value) << r.text;
      EXPECT_EQ(pos, r.pos) << r.text;
    }
  }
  int value = 0, pos = 0;
  // These digits would overflow too, but the count of 26 is refused before that.
  vp::UIOATI(26, codes(std::string(26, '1')), value, pos);
  EXPECT_EQ(vp::IERRNM(1), 31201);

  struct Write {
    // The width may be negative, and -4 fills four columns just as 4 does. A number that does not
    // fit fills the field with asterisks: -123 needs four columns and gets three. The most
    // negative integer is included because its magnitude has no positive int.
    int value, n;
    std::string text;
    int error;
  } writes[] = {{-12, 3, "-12", 0},
                {-123, 3, "***", 31121},
                {5, 4, "   5", 0},
                {0, 1, "0", 0},
                {-5, 1, "*", 31121},
                {77, -4, "  77", 0},
                {-2147483647 - 1, 11, "-2147483648", 0}};
  for (const Write& w : writes) {
    std::vector<std::int32_t> c(static_cast<std::size_t>(std::abs(w.n)), 0);
    vp::UIOITA(w.value, w.n, c);
    std::string t;
    vp::UIOITS(static_cast<int>(c.size()), c, t);
    EXPECT_EQ(t, w.text) << w.value;
    EXPECT_EQ(vp::IERRNM(1), w.error) << w.value;
  }
  std::vector<std::int32_t> c(3);
  vp::UIOSTI(-1, "abc", c);
  EXPECT_EQ(vp::IERRNM(1), 18001);
}

TEST_F(Units, InitialisationSetsTheConstantsAndHooks) {
  // Wrong values are put in first, so that finding the right ones afterwards proves that UIOINI
  // set them.
  vp::iglsta.epsilon = 0.5f;
  vp::iglsta.significant_digits = 3;
  vp::UIOOPN(9, "keepit.txt", 2, 0, 0);
  vp::UIOINI();
  EXPECT_EQ(vp::iglsta.epsilon, 1.0e-5f);
  EXPECT_EQ(vp::iglsta.significant_digits, 75);
  EXPECT_EQ(vp::iglsta.largest_integer, 2147483647);
  EXPECT_EQ(vp::terminal_line_open(), 1);
  // The units are free again.
  vp::UIOOPN(9, "keepit.txt", 2, 0, 0);
  EXPECT_EQ(vp::IERRNM(1), 0);
}
