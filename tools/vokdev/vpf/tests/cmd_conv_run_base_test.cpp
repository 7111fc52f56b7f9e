// "vokdev conv run": the base library operations of the converters, and the
// feature class export driver, by their names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testkit/files.hpp"
#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

#include "conv_run_script.hpp"

namespace {

using convtest::conv_run;

}  // namespace

// Each line and what it prints: path parts, file tests and copies, item
// names, feature class codes, case, text forms, byte order and bit maps.
TEST(ConvRunBase, OperationsOfTheBaseLibrary) {
  testkit::TempDir dir("conv-base-");
  ::mkdir((dir / "d").c_str(), 0755);
  testkit::spit(dir / "d/f.txt", "hi\n");
  const struct {
    const char* line;
    const char* out;
  } cases[] = {
      {"edirC \"a/b/c.pat\"", "edirC 0 \"a/b\""},
      {"efileC \"a/b/c.pat\"", "efileC 0 \"c.pat\""},
      {"enameC \"a/b/c.pat\"", "enameC 0 \"c\""},
      {"eextsnC \"a/b/c.pat\"", "eextsnC 0 \".pat\""},
      {"ejoinC \"a/b\" \"c\"", "ejoinC 0 \"a/b/c\""},
      {"VexistC \"d/f.txt\"", "VexistC 1"},
      {"dexistC \"d\"", "dexistC 1"},
      {"dcreatC \"d/new\"", "dcreatC 0"},
      {"acopyC \"d/f.txt\" \"d/g.txt\"", "acopyC 0"},
      {"adeletC \"d/g.txt\"", "adeletC 0"},
      {"qnamokC \"GOOD_NAME\" 6", "qnamokC 1"},
      {"qnamokC \"1bad\" 6", "qnamokC 0"},
      {"fc2codC \"route.bus\"", "fc2codC 8 \"bus\" 0"},
      {"fc2codC \"bogus\"", "fc2codC -1 \"\" -1"},
      {"chrcasC \"abC\"", "chrcasC \"ABC\""},
      {"chrlowC \"AbC\"", "chrlowC \"abc\""},
      {"strcasecmp \"abc\" \"ABC\"", "strcasecmp 0"},
      {"f772c \"abc   \" 6", "f772c \"abc\""},
      {"cee2f77 \"ab\" 5", "cee2f77 \"ab   \""},
      {"SWI2BN [1 256]", "SWI2BN [256 1]"},
      {"bitcreC @map", "bitcreC 1"},
      {"bitsetC @map 5 1", "bitsetC"},
      {"bitnxtC @map 1", "bitnxtC 5"},
      {"bitnxtC @map 6", "bitnxtC 0"},
  };
  std::string script, want;
  for (const auto& c : cases) {
    script += std::string(c.line) + "\n";
    want += std::string(c.out) + "\n";
  }
  const testkit::Outcome r = conv_run(dir, script);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(::access((dir / "d/new").c_str(), F_OK), 0);
  EXPECT_NE(::access((dir / "d/g.txt").c_str(), F_OK), 0);
}

// The feature class export driver refuses a coverage that is not there.
TEST(ConvRunBase, FeatureClassesOfACoverageThatIsNotThere) {
  testkit::TempDir dir("conv-base-");
  const testkit::Outcome r = conv_run(dir, "export_feature_classes \"ws/none\" \"db/lib/cov\" \"\" 0 0\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "  ERROR opening coverage: <ws/none>.\nexport_feature_classes -1\n");
}
