// Dialogs, form fields and picks through "vokdev win run" with scripted input.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

const std::string kVokdev = testkit::vokdev();

class DialogTool : public ::testing::Test {
 protected:
  testkit::TempDir dir{"winsys-dialog-tool-"};
  testkit::Outcome run(const std::string& script, const std::string& input) {
    testkit::spit(dir / "s.txt", script);
    testkit::spit(dir / "in.txt", input);
    return testkit::run_program({kVokdev, "win", "run", dir / "s.txt"}, dir, {"VMW32_INPUT=" + (dir / "in.txt")});
  }
};

TEST_F(DialogTool, PicksOfAFormByScriptedInput) {
  std::string script =
      "DlgCreate 7 \"Form\" \"\" 0 0 10,10,300,200\n"
      "FormCreateButton 7 1 \"Apply\" 1 1 6\n"
      "FormCreateInput 7 2 \"\" 20 2 1 10\n"
      "show \"red\" \"green\" \"blue\"\n"
      "FormCreateChoice 7 3 3 3 1\n"
      "DlgFitToContents 7\n"
      "FormShowWindow 7 1\n";
  for (int i = 0; i < 7; ++i) script += "FormMessageLoop ? ? ?\n";
  script += "DlgCreate 8 \"Other\" \"\" 0 0 10,10,100,100\nDlgSetTimer 8 100\nFormMessageLoop ? ? ?\n";
  const auto r = run(script,
                     "click #1\n"
                     "click #2\n"
                     "key Enter\n"
                     "rclick #1\n"
                     "click #602\n"
                     "click #3\n"
                     "close \"Form\"\n");
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  const char* picks[] = {"FormMessageLoop -> 1001 7 1 1001\n", "FormMessageLoop -> 1001 7 2 1001\n",
                         "FormMessageLoop -> 1000 7 2 1000\n", "FormMessageLoop -> 1002 7 1 1002\n",
                         "FormMessageLoop -> 1001 7 3 1001\n", "FormMessageLoop -> -99 7 -99 -99\n",
                         "FormMessageLoop -> 0 0 0 0\n"};
  std::size_t at = 0;
  for (const char* pick : picks) {
    const std::size_t found = r.out.find(pick, at);
    ASSERT_NE(found, std::string::npos) << pick << r.out;
    at = found + 1;
  }
  EXPECT_NE(r.out.find("show -> 3\n"), std::string::npos) << r.out;
}

TEST_F(DialogTool, MenusSlidersAndTheMessageDialogs) {
  const std::string script =
      "DlgCreate 5 \"Menu\" \"\" 0 0 10,10,300,200\n"
      "MenuAddHeader \"File\" 0 1\n"
      "MenuAddHeader \"Quit\" -1 -1\n"
      "MenuAddItem 0 \"Open\" 0 1 0 -1\n"
      "MenuAddItem 1 \"Save\" 0 1 0 -1\n"
      "DlgAttachMenu 5 0\n"
      "FormCreateSlider 5 9 0 1 0.1 0 20 1 1\n"
      "FormSetSlider 5 9 0.3\n"
      "FormGetSlider 5 9 ? 16\n"
      "FormCreateStatusLine 5 20 \"Ready\"\n"
      "FormShowWindow 5 1\n"
      "FormMessageLoop ? ? ?\n"
      "FormMessageLoop ? ? ?\n"
      "PopupListAddItem \"a\"\nPopupListAddItem \"b\"\nPopupListAddItem \"c\"\n"
      "PopupListOpen 6 \"\" 0 0\n"
      "FormMessageLoop ? ? ?\n"
      "MessageDialogOpen\n"
      "MessageDialogAddLine \"hello\"\n"
      "MessageDialogWait\n";
  const auto r = run(script,
                     "menu Quit\n"
                     "menu File>Save\n"
                     "dblclick \"c\"\n"
                     "click \"Quit\"\n");
  ASSERT_EQ(r.code, 0) << r.err << r.out;
  const char* lines[] = {"FormGetSlider -> 1 5 9 \"0.300\" 16\n", "FormMessageLoop -> 1001 5 -2 1001\n",
                         "FormMessageLoop -> 1001 5 2 1001\n", "FormMessageLoop -> 0 6 3 0\n",
                         "MessageDialogWait -> -2\n"};
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << r.out;
    at = found + 1;
  }
}

TEST_F(DialogTool, FitMetricsAndCells) {
  const auto r =
      run("FitMetrics 7 16 ? ? ?\n"
          "FitCellRect 7 16 3 5 1 10 ?\n",
          "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("FitMetrics -> 1 7 16 25 2 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FitCellRect -> 1 7 16 3 5 1 10 28,56,98,81\n"), std::string::npos) << r.out;
}

}  // namespace
