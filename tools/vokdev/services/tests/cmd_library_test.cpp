// End-to-end tests of `vokdev wrk`, `vokdev dsname` and `vokdev vs`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/programs.hpp"
#include "testkit/run_program.hpp"
#include "testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

using Scratch = testkit::TempDir;

// Runs vokdev with VOKHOME set to `home`; its standard output. With `as`
// set, the program runs under setpriv as that user.
std::string run(const Scratch& s, const std::string& home, std::vector<std::string> args, const std::string& as = {}) {
  args.insert(args.begin(), testkit::vokdev());
  if (!as.empty()) args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=" + as, "--regid=" + as, "--clear-groups"});
  const testkit::Outcome r = testkit::run_program(args, s, {"VOKHOME=" + home});
  return r.started ? r.out : "(not started)";
}

TEST(VokdevLibrary, WorkspaceCallsPrintTheirStatus) {
  Scratch s;
  const std::string h = s / "home";
  EXPECT_EQ(run(s, h, {"wrk", "create", s / "w1"}), "0\n");
  EXPECT_EQ(run(s, h, {"wrk", "copy", s / "w1", s / "w2"}), "0\n");
  EXPECT_EQ(run(s, h, {"wrk", "copy", s / "w1", s / "w2"}), "-2\n");
  fs::create_directories(s / "w1/roads");
  std::ofstream(s / "w1/roads/tic.adf");
  EXPECT_EQ(run(s, h, {"wrk", "list", "coverages", s / "w1", "1", "8"}), "roads\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"wrk", "list", "tins", s / "w1"}), "status 0\n");
  EXPECT_EQ(run(s, h, {"wrk", "rename", s / "w2", s / "w3"}), "0\n");
  EXPECT_EQ(run(s, h, {"wrk", "delete", s / "w3"}), "0\n");
  EXPECT_EQ(run(s, h, {"wrk", "delete", s / "w3"}), "-1\n");
}

TEST(VokdevLibrary, NamesAndDescriptions) {
  Scratch s;
  const std::string h = s / "home";
  fs::create_directories(h + "/vokstorm");
  fs::create_directories(s / "db/city");
  std::ofstream(h + "/vokstorm/parcels") << "LOC " << (s / "db") << "\nN node1\nD 7\n";
  std::ofstream(s / "db/city/tiles.ts");
  EXPECT_EQ(run(s, h, {"dsname", "split", "PARCELS@CITY@x:y:roads"}), "PARCELS CITY X y ROADS\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"dsname", "split", "@@roads", "--pair", "parcels", "city"}),
            "PARCELS CITY MERO vok ROADS\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"dsname", "path", ".Parcels.City"}), s / "db/city" + "\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"dsname", "path", "parcels.city.roads"}), s / "db/city/roads" + "\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"dsname", "path", "parcels.city@roads"}), "status -1\n");
  EXPECT_EQ(run(s, h, {"vs", "describe", "2", "0"}), "PARCELS\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"vs", "describe", "3", "1", "parcels"}),
            "7,node1," + (s / "db") + ",owner not found\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"vs", "describe", "4", "1", "parcels"}), "CITY\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"vs", "describe", "25", "0"}), "\nstatus -17\n");
}

// The access answer follows the rights of the user who asks; as the
// super-user every right holds, so the check runs as another user.
TEST(VokdevLibrary, AccessAnswersFollowTheRights) {
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  Scratch s;
  const std::string h = s / "home";
  fs::create_directories(h + "/vokstorm");
  fs::create_directories(s / "ro");
  fs::create_directories(s / "wo");
  std::ofstream(h + "/vokstorm/ro") << "LOC " << (s / "ro") << "\nN n\nD 1\n";
  std::ofstream(h + "/vokstorm/wo") << "LOC " << (s / "wo") << "\nN n\nD 2\n";
  using P = fs::perms;
  fs::permissions(s / "", P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec);
  fs::permissions(s / "ro", P::owner_all | P::others_read | P::others_exec);
  fs::permissions(s / "wo", P::owner_all | P::others_write | P::others_exec);
  fs::permissions(h, P::owner_all | P::others_read | P::others_exec);
  fs::permissions(h + "/vokstorm", P::owner_all | P::others_read | P::others_exec);
  fs::permissions(h + "/vokstorm/ro", P::owner_read | P::owner_write | P::others_read);
  fs::permissions(h + "/vokstorm/wo", P::owner_read | P::owner_write | P::others_read);
  // Output goes to a file the other user may write.
  std::ofstream(s / "stdout.txt");
  fs::permissions(s / "stdout.txt", P::all);
  EXPECT_EQ(run(s, h, {"vs", "describe", "10", "1", "ro"}, "65534"), "READ\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"vs", "describe", "10", "1", "wo"}, "65534"), "WRITE\nstatus 0\n");
  EXPECT_EQ(run(s, h, {"vs", "describe", "10", "1", "ro"}), "READ,WRITE\nstatus 0\n");
}

}  // namespace

namespace {

// Names that do not compose or split are failed calls: their status, and
// exit code 1.
TEST(VokdevLibrary, NamesThatFailExitWithOne) {
  testkit::TempDir s;
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"dsname", "compose", "a@b", "CITY", "/w/mero", "vok", "ROADS"}, "status -1\n"},
      {{"dsname", "compose", "PARCELS", "CITY", "../..", "vok", "ROADS"}, "status -1\n"},
      {{"dsname", "split", "a@b@c@d"}, "status -1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), testkit::vokdev());
    const testkit::Outcome r = testkit::run_program(args, s, {"VOKHOME=" + (s / "home")});
    EXPECT_EQ(r.out, c.out) << c.args[2];
    EXPECT_EQ(r.code, 1) << c.args[2];
  }
}

}  // namespace
