// Text as the developer tool draws it, beside the title of an independent
// writer's plot, and the tool's listing of the font configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kTool = testkit::vokdev();

// A python3 that has PIL: the one on the path, else the system's.
std::string python_with_pil() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (testkit::run_shell(std::string(p) + " -c 'import PIL' 2>/dev/null").code == 0) return p;
  return {};
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box ink_box(const std::string& python, const std::string& png, int rows) {
  const auto r =
      testkit::run_shell(python + " " VOK_SOURCE_DIR "/cgm/tests/ink_box.py " + png + " " + std::to_string(rows));
  Box b;
  std::istringstream(r.out) >> b.x0 >> b.y0 >> b.x1 >> b.y1;
  return b;
}

// The clear text without the elements of later metafile versions that the
// interpreter's tables lack.
std::string without_later_elements(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("FONTPROP", 0) && line.rfind("RESTRTEXTTYPE", 0) && line.rfind("EDGECAP", 0) &&
        line.rfind("LINECAP", 0) && line.rfind("MITRELIMIT", 0))
      out += line + "\n";
  return out;
}

TEST(CgmTextTool, TitleOfALabelledPlot) {
  const std::string python = python_with_pil();
  if (python.empty()) GTEST_SKIP() << "python3 with PIL not installed";
  if (testkit::run_shell("command -v graph >/dev/null 2>&1").code != 0) GTEST_SKIP() << "plotutils not installed";
  testkit::TempDir dir;
  testkit::spit(dir / "data", "0 0\n1 1\n2 0.5\n3 2\n");
  for (const std::string title : {"Title", "Mean daily flow", "ABCxyz 123"}) {
    SCOPED_TRACE(title);
    const std::string graph = "graph -L '" + title + "' " + dir / "data";
    ASSERT_EQ(testkit::run_shell("CGM_ENCODING=clear_text " + graph + " -T cgm > " + dir / "t.txt").code, 0);
    ASSERT_EQ(testkit::run_shell(graph + " -T png --bitmap-size 400x400 > " + dir / "ref.png").code, 0);
    const std::string text = without_later_elements(testkit::slurp(dir / "t.txt"));
    testkit::spit(dir / "t.cgm", text);
    const auto r =
        testkit::run_program({kTool, "cgm", "draw", dir / "t.cgm", dir / "ours.png", "--size", "400", "400"}, dir);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The title's box in the metafile: width, height, reference point,
    // centred on its bottom line; VDC -8191..8191 fills the image.
    const std::size_t at = text.find("RESTRTEXT");
    ASSERT_NE(at, std::string::npos);
    double w = 0, h = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "RESTRTEXT %lf %lf (%lf, %lf)", &w, &h, &x, &y), 4);
    const double px = 400.0 / 16382.0;
    const double left = 200 + (x - w / 2) * px, right = 200 + (x + w / 2) * px;
    // Rows above the plot's frame hold the title only.
    const Box ours = ink_box(python, dir / "ours.png", 70), ref = ink_box(python, dir / "ref.png", 70);
    EXPECT_GE(ours.x0, left - 3);
    EXPECT_LE(ours.x1, right + 3);
    EXPECT_NEAR((ours.x0 + ours.x1) / 2.0, (ref.x0 + ref.x1) / 2.0, 3);
    EXPECT_NEAR(ours.y1, ref.y1, 3);  // on the same bottom line
    EXPECT_GT(ours.x1 - ours.x0, (right - left) * 0.8);
  }
}

TEST(CgmTextTool, FontsSubcommand) {
  testkit::TempDir dir;
  const auto installed = testkit::run_program({kTool, "cgm", "fonts"}, dir);
  if (installed.out.find("HERSHEY") == std::string::npos) GTEST_SKIP() << "no stroke fonts installed";
  EXPECT_EQ(installed.code, 0);
  EXPECT_THAT(installed.out, testing::HasSubstr("HERSHEY:TRIPLEX_ITALIC\t"));
  EXPECT_THAT(installed.out, testing::HasSubstr("/mdl13.fnt\n"));
  testkit::spit(dir / "my.cfg", "index 1 \"HERSHEY:DUPLEX_ROMAN\" 0.8 1.2\nmatch \"A\" \"Swiss\"\n");
  const auto mine = testkit::run_program({kTool, "cgm", "fonts", dir / "my.cfg"}, dir);
  EXPECT_EQ(mine.code, 0);
  EXPECT_THAT(mine.out, testing::HasSubstr("HERSHEY:DUPLEX_ROMAN\t"));
  EXPECT_THAT(mine.out, testing::HasSubstr("/mdl11.fnt\n"));
  EXPECT_THAT(mine.out, testing::HasSubstr("Swiss\t"));  // not in the table: mdl03.fnt
  testkit::spit(dir / "bad.cfg", "# fonts\nindex 1 \"A\"\nsize 12\n");
  const auto bad = testkit::run_program({kTool, "cgm", "fonts", dir / "bad.cfg"}, dir);
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "Syntax error in font configuration file " + dir / "bad.cfg" + " at line 3\n");
  const auto missing = testkit::run_program({kTool, "cgm", "fonts", dir / "none.cfg"}, dir);
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "Error: Unable to open font name configuration file\n");
}

}  // namespace
