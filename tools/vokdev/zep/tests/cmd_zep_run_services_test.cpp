// "vokdev zep run --routines": the base and feature libraries' services that
// the macro functions call, by their names.
#include <gtest/gtest.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

testkit::Outcome zep_routines(const testkit::TempDir& dir, const std::string& script) {
  testkit::spit(dir / "s.txt", script);
  return testkit::run_program({testkit::vokdev(), "zep", "run", "--routines", dir / "s.txt"}, dir);
}

}  // namespace

// Words of a text by their 1-based starts and ends (more words than MAX:
// status -1 with the first MAX), integers read with their status (1 not an
// integer, 2 outside the 32-bit range), the parts of a path, a field
// upper-cased in place, the attribute table names of a stem by code, an
// integer written left-justified, the wildcard test and a message
// translated (as written: no catalogue is installed).
TEST(ZepRunServices, TextPathAndTableNameServices) {
  testkit::TempDir dir("zep-services-");
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"CHRTKN \"a bb  c\" 5", "CHRTKN [1 3 7] [1 4 7] 3 0"},
      {"CHRTKN \"a bb  c\" 2", "CHRTKN [1 3] [1 4] 2 -1"},
      {"DECINT \"42\"", "DECINT 42 0"},
      {"DECINT \"4x2\"", "DECINT 0 1"},
      {"DECINT \"99999999999\"", "DECINT 0 2"},
      {"EDIR \"/a/b/c.zep\"", "EDIR \"/a/b\""},
      {"EFILE \"/a/b/c.zep\"", "EFILE \"c.zep\""},
      {"ENAME \"/a/b/c.zep\"", "ENAME \"c\""},
      {"EEXTSN \"/a/b/c.zep\"", "EEXTSN \".zep\""},
      {"EEXTSN \"/a/b.d/c\"", "EEXTSN \"\""},
      {"EJOIN \"/tmp\" \"x.txt\"", "EJOIN \"/tmp/x.txt\" 0"},
      {"CHRCAS \"MiXed\"", "CHRCAS \"MIXED\""},
      {"MERNAM \"roads\" 1", "MERNAM \"ROADS.PAT\" 0"},
      {"MERNAM \"roads\" 2", "MERNAM \"ROADS.AAT\" 0"},
      {"MERNAM \"roads\" 99", "MERNAM \"\" -1"},
      {"CHRINT -42", "CHRINT \"-42\""},
      {"CHRFCS8 \"abc Z\"", "CHRFCS8 \"ABC Z\""},
      {"CHRVWD \"a*b\"", "CHRVWD 0"},
      {"CHRVWD \"a?\"", "CHRVWD 0"},
      {"CHRVWD \"ab\"", "CHRVWD 1"},
      {"I18NSUB \"zep\" \"Hello\"", "I18NSUB \"Hello\""},
  };
  std::string script, expected;
  for (const Case& c : cases) {
    script += std::string(c.line) + "\n";
    expected += std::string(c.shown) + "\n";
  }
  const testkit::Outcome r = zep_routines(dir, script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// A chooser's options parsed from one text are what its validator checks a
// typed name against: no coverage of that name is there.
TEST(ZepRunServices, ParsedOptionsReachTheValidator) {
  testkit::TempDir dir("zep-services-");
  const testkit::Outcome r = zep_routines(dir, "FUNSCV \"-POLY\"\nFUNVCV \"nosuch\"\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "FUNSCV 0\nFUNVCV \"nosuch\" -1\n");
}

// GETCHOICE's option parser gathers the entries, the prompt and the -NONE
// flag (1). A form field's choice list parsed from its options: three
// choices, the prompt; the list is then found by its owner and key (the
// same node each time), and a pair that has none finds nothing.
TEST(ZepRunServices, FormChoiceListsAreFoundByOwnerAndKey) {
  testkit::TempDir dir("zep-services-");
  const testkit::Outcome r =
      zep_routines(dir,
                   "getchoice_parse \"a\" \"bb\" \"-PROMPT\" \"Pick one\" \"-NONE\"\n"
                   "zep_choicelist_find 7 1\n"
                   "zep_form_list_set \"a bb c -PROMPT Pick\" 7 1\n"
                   "zep_choicelist_find 7 1\nzep_choicelist_find 7 1\nzep_choicelist_find 8 1\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "getchoice_parse 0 1 \"\" \"Pick one\" 2 \"a\" \"bb\"\n"
            "zep_choicelist_find 0\nzep_form_list_set 3 2 [0 0 0 0] 0 \"Pick\" 0\n"
            "zep_choicelist_find @1\nzep_choicelist_find @1\nzep_choicelist_find 0\n");
}
