#include <filesystem>

#include "kernel_fixture.hpp"
#include "testkit/files.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"
#include "vplib/workstations.hpp"

namespace {

// Writes the error-text file "iglerr" into DIR from its layout, by a script
// of its own: function 205 lists error 22 (a short text) and error 1 (a text
// of 40 words that runs over three records); function 206 points past the
// end of the file.
void write_error_file(const testkit::TempDir& dir) {
  const std::string script = R"PY(
import struct, sys
recs = [[0.0] * 20 for _ in range(20)]
def put(pos, v, base=17):  # word POS counted from word 1 of record BASE
    recs[base - 1 + (pos - 1) // 20][(pos - 1) % 20] = float(v)
def words(text):
    text = text + ' ' * (len(text) % 2)
    return [ord(text[i]) * 128 + ord(text[i + 1]) for i in range(0, len(text), 2)]
recs[(205 - 1) // 20][(205 - 1) % 20] = 17.0
recs[(206 - 1) // 20][(206 - 1) % 20] = 4000.0
short = words('FILE NOT FOUND')
long_ = words('ABCDEFGHIJKLMNOPQRSTUVWXYZ' * 3 + '0123456789ab')
put(1, 2)
put(2, 4 * 5000 + 22 * 50 + len(short))
put(3, 21 * 5000 + 1 * 50 + len(long_))
for i, w in enumerate(short): put(4 + i, w)
for i, w in enumerate(long_): put(21 + i, w)
with open(sys.argv[1], 'wb') as f:
    for r in recs: f.write(struct.pack('>20f', *r))
)PY";
  testkit::spit(dir / "make.py", script);
  ASSERT_EQ(testkit::run_shell("python3 '" + dir.file("make.py") + "' '" + dir.file("iglerr") + "'").code, 0);
}

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

}  // namespace

class ErrorTexts : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(old);
    KernelTest::TearDown();
  }
  testkit::TempDir dir;
  std::filesystem::path old;
};

TEST_F(ErrorTexts, FixedLinesReadNothingOfTheFile) {
  write_error_file(dir);
  struct Case {
    int number;
    const char* line;
  } cases[] = {{16048, "16048   ROUTINE # 160 NOT SYSGENED"},
               {4198, "04198   ROUTINE # 361 NOT SYSGENED"},
               {16049, "16049   ROUTINE # 160 DOES NOT EXIST"},
               {0, "00000   CAN'T FIND THIS ERROR"}};
  for (const Case& c : cases) {
    std::string text;
    vp::REPORT(c.number, text);
    EXPECT_EQ(text.size(), 80u);
    EXPECT_EQ(trimmed(text), c.line);
  }
  // The file is opened for them all the same, and closed again.
  std::array<std::int32_t, 12> v{};
  vp::HFENQ(1, v);
  EXPECT_EQ(v[0], 0);
}

TEST_F(ErrorTexts, MessagesComeFromTheFile) {
  write_error_file(dir);
  vp::iglsta.error_number = 777;  // pending: left as it was
  struct Case {
    int number;
    std::string line;
  } cases[] = {
      {20522, "20522   FILE NOT FOUND"},
      // 40 words cut to the 36 that fit the line
      {20501, "20501   " + std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "ABCDEFGHIJKLMNOPQRST")},
      {20507, "20507   CAN'T FIND THIS ERROR"},  // not in the list
      {20612, "20612   CAN'T FIND THIS ERROR"},  // its list lies outside the file
      {307, "00307   CAN'T FIND THIS ERROR"},    // an index word of 0
      {32201, "32201   CAN'T FIND THIS ERROR"},  // beyond the function codes
  };
  for (const Case& c : cases) {
    std::string text;
    vp::REPORT(c.number, text);
    EXPECT_EQ(trimmed(text), c.line);
    EXPECT_EQ(vp::iglsta.error_number, 777);
  }
  // The unit it opened is closed again.
  std::array<std::int32_t, 12> v{};
  vp::HFENQ(1, v);
  EXPECT_EQ(v[0], 0);
}

TEST_F(ErrorTexts, AnOpenErrorFileIsUsedAndLeftOpen) {
  write_error_file(dir);
  vp::UIOOPN(3, "IGLERR", 6, 3000, 20);
  ASSERT_EQ(vp::IERRNM(1), 0);
  std::string text;
  vp::REPORT(20522, text);
  EXPECT_EQ(trimmed(text), "20522   FILE NOT FOUND");
  std::array<std::int32_t, 12> v{};
  vp::HFENQ(3, v);
  EXPECT_EQ(v[0], -1);
  vp::HFENQ(1, v);
  EXPECT_EQ(v[0], 0);
  vp::UIOCLS(3, 0);
}

TEST_F(ErrorTexts, MissingFileAndNoFreeUnit) {
  std::string text;
  // Without the file even the lines that need none of its texts say so.
  for (const int number : {20522, 16048, 32201}) {
    vp::REPORT(number, text);
    EXPECT_EQ(trimmed(text).substr(5), "   CAN'T OPEN THE ERROR FILE") << number;
    EXPECT_EQ(vp::IERRNM(1), 0);
  }
  for (int u = 1; u <= 8; ++u) {
    vp::UIOOPN(u, "UNIT" + std::to_string(u), 4, 0, 0);
    ASSERT_EQ(vp::IERRNM(1), 0) << u;
  }
  vp::IGLERR(161, 21);
  const int expected = vp::IERRNM(1);
  for (const int number : {20522, 16048}) {
    text = "untouched";
    vp::REPORT(number, text);
    EXPECT_EQ(text, "untouched") << number;
    EXPECT_EQ(vp::IERRNM(1), expected) << number;
  }
  vp::REPORT(0, text);
  EXPECT_EQ(trimmed(text), "00000   CAN'T FIND THIS ERROR");
  for (int u = 1; u <= 8; ++u) vp::UIOCLS(u, 1);
}
