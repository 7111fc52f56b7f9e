// vokdev prj xform, arc and box, as a shell user runs them.
#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

using testkit::Outcome;
using testkit::run_shell;

TEST(VokdevPrjPair, XformArcAndBox) {
  const std::string tool = testkit::vokdev();
  if (::access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "vokdev is not built";
  const testkit::TempDir tmp("prjpair-");
  const std::string& dir = tmp.path();
  const auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  const std::string geo27 = file("geo27.prj", "PROJECTION GEOGRAPHIC\nUNITS DD\nDATUM NAD27\nPARAMETERS\n");
  const std::string utm11 = file("utm11.prj", "PROJECTION UTM\nZONE 11\nUNITS METERS\nDATUM NAD27\nPARAMETERS\n");
  const std::string geo = file("geo.prj", "PROJECTION GEOGRAPHIC\nUNITS DD\nPARAMETERS\n");
  const std::string merc = file("merc.prj", "PROJECTION MERCATOR\nPARAMETERS\n0 0 0\n0 0 0\n0\n0\n");

  Outcome r = run_shell("printf -- '-117 34\\n' | " + tool + " prj xform --from " + geo27 + " --to " + utm11);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "500000.000 3761961.527\n");
  r = run_shell("printf '500000 3761961.527\\n' | " + tool + " prj xform --from " + utm11 + " --to " + geo27);
  EXPECT_THAT(r.out, ::testing::StartsWith("-117.000000000 34.0000000"));
  // A point that cannot be projected is told by its status, and the run fails.
  r = run_shell("printf '10 95\\n10 10\\n' | " + tool + " prj xform --from " + geo + " --to " + merc);
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.out, ::testing::StartsWith("status -1\n1113207.021 "));

  r = run_shell("printf '170 10\\n175 10\\n185 10\\n190 10\\n' | " + tool + " prj arc --from " + geo + " --to " + merc);
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.out, ::testing::StartsWith("pieces 2 status 0\npiece 1 start 1 count 2\n18924519.349 "));
  EXPECT_THAT(r.out, ::testing::HasSubstr("piece 2 start 3 count 2\n-19481122.859 "));

  r = run_shell(tool + " prj box --from " + geo + " --to " + merc + " -10 0 10 10");
  EXPECT_EQ(r.code, 0);
  EXPECT_THAT(r.out, ::testing::StartsWith("-1113207.021 0.000 1113207.021 ")) << r.out;
  EXPECT_THAT(r.out, ::testing::HasSubstr("\nratio "));

  EXPECT_EQ(run_shell(tool + " prj box --from " + geo + " --to " + merc + " 1 2 3 2>/dev/null").code, 2);
  EXPECT_EQ(run_shell(tool + " prj xform --from " + dir + "/none.prj --to " + merc + " </dev/null 2>/dev/null").code,
            1);
}

}  // namespace
